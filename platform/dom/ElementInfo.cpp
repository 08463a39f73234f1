// ElementInfo.cpp - the name tables of the reader and the writer.
#include "platform/dom/ElementInfo.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <initializer_list>

#include "platform/com/NoCase.h"

namespace platform::dom::info {

// Answers what an element name is from tables that are built on first use and only read
// afterwards. The flag rows and kKnownNames are merged into one hash table, which gives lookup its
// flags and id. upperName goes back from that id to a name, while typeName has a map of its own
// and falls back on the hash table. The tables compare bytes exactly, so a name in mixed case has
// to be lowered before it is looked up.
bool sameName(std::string_view a, std::string_view b) { return com::iequals(a, b); }

std::string lowerName(std::string_view name) { return com::asciiLowerCopy(name); }

namespace {

// The names of each flag; a table of the known names' flags is made of them once.
struct FlagNames {
    std::uint32_t flag;
    // Only views its elements; they last because kFlagNames is itself a static array initialised
    // in place.
    std::initializer_list<std::string_view> names;
};

// A name may stand in several rows and its flags add up: "textarea" gets Known, RawText and
// DecodesText, 1 + 4 + 8 = 13. A name that is missing from kKnownNames matches nothing here and
// gets no entry.
const FlagNames kFlagNames[] = {
    {Void, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "isindex",
            "link", "meta", "param", "wbr"}},
    {RawText, {"script", "style", "xmp", "plaintext", "listing", "comment", "xml", "noembed", "textarea", "title"}},
    {DecodesText, {"textarea", "title"}},
    {Block, {"address", "blockquote", "center", "dir", "div", "dl", "fieldset", "form", "h1", "h2", "h3", "h4", "h5",
             "h6", "hr", "isindex", "listing", "menu", "noframes", "ol", "p", "plaintext", "pre", "table", "ul", "xmp",
             "dd", "dt", "li"}},
    {HeadContent, {"title", "meta", "link", "style", "script", "base", "basefont", "bgsound"}},
    {Heading, {"h1", "h2", "h3", "h4", "h5", "h6"}},
    {ElementScope, {"td", "th", "caption", "table", "html", "body", "applet", "object", "marquee", "button"}},
    {TableScope, {"table", "html"}},
    {ListScope, {"ol", "ul", "dir", "menu", "table", "td", "th", "body", "html"}},
    {DlScope, {"dl", "table", "td", "th", "body", "html"}},
    {TablePart, {"td", "th", "tr", "thead", "tbody", "tfoot", "caption", "colgroup", "table"}},
    {TableSection, {"tbody", "thead", "tfoot"}},
    {RowStop, {"tr", "table", "tbody", "thead", "tfoot"}},
};

// Open addressing over a table four times the names: a lookup hashes the name's few bytes and
// mostly compares one entry.
class NameTable {
public:
    NameTable() {
        for (std::size_t i = 0; i < std::size(kKnownNames); ++i) {
            std::uint32_t flags = Known;
            for (const auto& f : kFlagNames)
                for (std::string_view n : f.names)
                    if (n == kKnownNames[i]) flags |= f.flag;
            // Linear probing: a taken slot sends the name on to the next, wrapping at the end. An
            // id of 0 marks a free slot, which is why ids start at 1.
            std::size_t s = hash(kKnownNames[i]) & kMask;
            while (slots_[s].info.id) s = (s + 1) & kMask;
            // The id fits a byte, as the size assertion below allows at most 512 / 4 = 128 names.
            slots_[s] = {kKnownNames[i], {flags, static_cast<std::uint8_t>(i + 1)}};
        }
    }
    NameInfo find(std::string_view name) const {
        // Longer names are turned away before any hashing, so a long unknown name costs nothing.
        if (name.empty() || name.size() > kLongest) return {};
        for (std::size_t s = hash(name) & kMask;; s = (s + 1) & kMask) {
            const Slot& slot = slots_[s];
            // Nothing is ever removed, so a free slot proves the name absent. At least three
            // quarters of the slots are free, so the loop ends.
            if (!slot.info.id) return {};
            if (slot.name == name) return slot.info;
        }
    }

private:
    // kSize must stay a power of two for the mask to act as a modulo. kLongest is the length of
    // "blockquote"; a longer known name would be stored but not found unless this grows with it.
    static constexpr std::size_t kSize = 512, kMask = kSize - 1, kLongest = 10;
    static_assert(std::size(kKnownNames) * 4 <= kSize);
    // The final shift folds higher bits into the nine that the mask keeps. For "a": 31 * 33 + 97 =
    // 1120, 1120 ^ 8 = 1128, and 1128 & 511 gives slot 104.
    static std::size_t hash(std::string_view name) {
        std::size_t h = name.size() * 31u;
        for (unsigned char c : name) h = h * 33u + c;
        return h ^ (h >> 7);
    }
    struct Slot {
        std::string_view name;
        NameInfo info;
    };
    Slot slots_[kSize] = {};
};

}  // namespace

NameInfo lookup(std::string_view name) {
    static const NameTable table;
    return table.find(name);
}

std::string_view upperName(std::uint8_t id) {
    // Holds the strings for the rest of the program, so the views handed out stay valid.
    static const auto names = [] {
        std::array<std::string, std::size(kKnownNames)> upper;
        for (std::size_t i = 0; i < upper.size(); ++i)
            for (char c : kKnownNames[i]) upper[i].push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        return upper;
    }();
    // Id 1 gives "A"; 0 or an id past the table gives an empty view.
    return id == 0 || id > names.size() ? std::string_view() : std::string_view(names[id - 1]);
}

std::string_view typeName(std::string_view name) {
    static const std::unordered_map<std::string_view, std::string_view> m = {
        {"a", "HTMLAnchorElement"}, {"area", "HTMLAreaElement"}, {"b", "HTMLPhraseElement"},
        {"base", "HTMLBaseElement"}, {"basefont", "HTMLBaseFontElement"}, {"bgsound", "HTMLBGsound"},
        {"blockquote", "HTMLBlockElement"}, {"body", "HTMLBody"}, {"br", "HTMLBRElement"},
        {"button", "HTMLButtonElement"}, {"caption", "HTMLTableCaption"}, {"center", "HTMLBlockElement"},
        {"col", "HTMLTableCol"}, {"colgroup", "HTMLTableCol"}, {"comment", "HTMLCommentElement"},
        {"dd", "HTMLDDElement"}, {"div", "HTMLDivElement"}, {"dl", "HTMLDListElement"}, {"dt", "HTMLDTElement"},
        {"embed", "HTMLEmbed"}, {"fieldset", "HTMLFieldSetElement"}, {"font", "HTMLFontElement"},
        {"form", "HTMLFormElement"}, {"frame", "HTMLFrameElement"}, {"frameset", "HTMLFrameSetSite"},
        {"h1", "HTMLHeaderElement"}, {"h2", "HTMLHeaderElement"}, {"h3", "HTMLHeaderElement"},
        {"h4", "HTMLHeaderElement"}, {"h5", "HTMLHeaderElement"}, {"h6", "HTMLHeaderElement"},
        {"head", "HTMLHeadElement"}, {"hr", "HTMLHRElement"}, {"html", "HTMLHtmlElement"},
        {"i", "HTMLPhraseElement"}, {"iframe", "HTMLIFrame"}, {"img", "HTMLImg"}, {"input", "HTMLInputElement"},
        {"label", "HTMLLabelElement"}, {"legend", "HTMLLegendElement"}, {"li", "HTMLLIElement"},
        {"link", "HTMLLinkElement"}, {"map", "HTMLMapElement"}, {"marquee", "HTMLMarqueeElement"},
        {"meta", "HTMLMetaElement"}, {"object", "HTMLObjectElement"}, {"ol", "HTMLOListElement"},
        {"option", "HTMLOptionElement"}, {"p", "HTMLParaElement"}, {"param", "HTMLParamElement"},
        {"pre", "HTMLBlockElement"}, {"script", "HTMLScriptElement"}, {"select", "HTMLSelectElement"},
        {"span", "HTMLSpanElement"}, {"strong", "HTMLPhraseElement"}, {"em", "HTMLPhraseElement"},
        {"u", "HTMLPhraseElement"}, {"s", "HTMLPhraseElement"}, {"strike", "HTMLPhraseElement"},
        {"sub", "HTMLPhraseElement"}, {"sup", "HTMLPhraseElement"}, {"style", "HTMLStyleElement"},
        {"table", "HTMLTable"}, {"tbody", "HTMLTableSection"}, {"thead", "HTMLTableSection"},
        {"tfoot", "HTMLTableSection"}, {"tr", "HTMLTableRow"}, {"td", "HTMLTableCell"}, {"th", "HTMLTableCell"},
        {"textarea", "HTMLTextAreaElement"}, {"title", "HTMLTitleElement"}, {"ul", "HTMLUListElement"}};
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    // A known name without a row, such as "nobr", counts as a phrase element.
    return isKnown(name) ? std::string_view("HTMLPhraseElement") : std::string_view("HTMLUnknownElement");
}

}  // namespace platform::dom::info
