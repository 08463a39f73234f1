// ElementInfo.cpp - the name tables of the reader and the writer.
#include "platform/dom/ElementInfo.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace platform::dom::info {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string lowerName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

namespace {

using Set = std::unordered_set<std::string_view>;

const Set& knownSet() {
    static const Set s = {
        "a", "abbr", "acronym", "address", "applet", "area", "b", "base", "basefont", "bdo", "bgsound", "big",
        "blink", "blockquote", "body", "br", "button", "caption", "center", "cite", "code", "col", "colgroup",
        "comment", "dd", "del", "dfn", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "font", "form", "frame",
        "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "html", "i", "iframe", "img", "input", "ins",
        "isindex", "kbd", "label", "legend", "li", "link", "listing", "map", "marquee", "menu", "meta", "nobr",
        "noembed", "noframes", "noscript", "object", "ol", "optgroup", "option", "p", "param", "plaintext", "pre",
        "q", "rt", "ruby", "s", "samp", "script", "select", "small", "span", "strike", "strong", "style", "sub",
        "sup", "table", "tbody", "td", "textarea", "tfoot", "th", "thead", "title", "tr", "tt", "u", "ul", "var",
        "wbr", "xml", "xmp"};
    return s;
}

}  // namespace

bool isKnown(std::string_view name) { return knownSet().count(name) != 0; }

bool isVoid(std::string_view name) {
    static const Set s = {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                          "input", "isindex", "link", "meta", "param", "wbr"};
    return s.count(name) != 0;
}

bool isRawText(std::string_view name, bool* decodesEntities) {
    static const Set raw = {"script", "style", "xmp", "plaintext", "listing", "comment", "xml", "noembed"};
    static const Set rcdata = {"textarea", "title"};
    bool rc = rcdata.count(name) != 0;
    if (decodesEntities) *decodesEntities = rc;
    return rc || raw.count(name) != 0;
}

bool isBlock(std::string_view name) {
    static const Set s = {"address", "blockquote", "center", "dir", "div", "dl", "fieldset", "form", "h1", "h2",
                          "h3", "h4", "h5", "h6", "hr", "isindex", "listing", "menu", "noframes", "ol", "p",
                          "plaintext", "pre", "table", "ul", "xmp", "dd", "dt", "li"};
    return s.count(name) != 0;
}

bool isHeadContent(std::string_view name) {
    static const Set s = {"title", "meta", "link", "style", "script", "base", "basefont", "bgsound"};
    return s.count(name) != 0;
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
    return isKnown(name) ? std::string_view("HTMLPhraseElement") : std::string_view("HTMLUnknownElement");
}

}  // namespace platform::dom::info
