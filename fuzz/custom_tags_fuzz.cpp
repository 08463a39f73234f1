// custom_tags_fuzz.cpp - protecting markup for the editing view and restoring it, under arbitrary
// input.
//
// Input: byte 0 chooses the collection's mode (bit 0 XML mode, bit 1 the "cleanhtml" publish form
// that closes empty tags with ">", bit 2 object elements not hidden); the rest is the markup.
// Invariants, for every text that holds no placeholder vocabulary itself ("ctag", or the name the
// server blocks are kept under, "NVLANGSRVR", which a text can only hold to be read as one) and
// no attribute value that starts with a control character (see controlValue):
// - nothing crashes or throws;
// - the restored text holds no placeholder;
// - no character is lost or added outside markup: the text, the comments' text and the server
//   blocks' text read in order are the same before and after (line breaks and blanks aside, which
//   the normalisations may add or drop: script wrapping, a BODY start tag of a fragment, "<p></p>");
// - no tag is lost or added: the names of the tags read in order are the same (empty paragraphs
//   and a fragment's leading BODY start tag aside);
// - every attribute value reads back as written: the values of each tag, read as an HTML reader
//   reads them (an unquoted value runs to white space or ">", a "/" included), are the same
//   before and after, where the source's tag reads the same to the tag scanner and to an HTML
//   reader (see attributeValues).
// The markup is read as a browser reads it where the passes agree with one: tag names end at
// white space, "/>" or ">" (a zero or another control character is part of the name); a
// browser's tag without end swallows the rest of the text. Where they part, it is read as the
// passes read it: server blocks (code no browser sees) where the passes read them (see
// markupFrom), tag ends as the tag scanner finds them, nested scripts counted, and "<" before
// "_", ":" or a character beyond ASCII opening a tag. Weaker on purpose:
// - a script's text, which restoring gives back wrapped, is compared without the characters the
//   wrapping is made of ("<", "!", "-", "/", ">");
// - from a tag without end on (a browser drops it and the rest of the text), or a server block
//   without end or holding an end tag (which the passes may end with the placeholder content
//   holding it), the rest is compared in lower case, without empty paragraphs and without those
//   characters: what the passes read there as markup they may normalise;
// - from a tag holding an end tag in its quotes on, the rest is compared likewise (the passes end
//   the tags of an element's content with the content, at the element's end tag);
// - from a comment without end or holding an end tag on (the passes may end it with the
//   placeholder content holding it, a HEAD's from a TITLE in it, and read markup after it), the
//   rest is compared likewise; the "//-->" that script wrapping writes before a script's end tag
//   ends no comment opened before;
// - texts are compared as bytes (malformed bytes a removal brings together may read as one
//   character).
// Not judged: the text of the elements a browser reads as raw text (TITLE, TEXTAREA, STYLE, XMP)
// is read as markup, as the passes read it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/Path.h"
#include "platform/dom/Document.h"
#include "platform/vb/Utf8.h"
#include "platform/win32/Registry.h"

using namespace scrivane;

namespace {

// The protected text of the input at hand, shown with a broken invariant.
const std::string* protectedShown = nullptr;

void check(bool ok, const char* what, const std::string& a, const std::string& b) {
    if (ok) return;
    std::fprintf(stderr, "invariant broken: %s\n--- before\n", what);
    std::fwrite(a.data(), 1, a.size(), stderr);
    if (protectedShown) {
        std::fprintf(stderr, "\n--- protected\n");
        std::fwrite(protectedShown->data(), 1, protectedShown->size(), stderr);
    }
    std::fprintf(stderr, "\n--- after\n");
    std::fwrite(b.data(), 1, b.size(), stderr);
    std::fprintf(stderr, "\n");
    std::abort();
}

struct Editor : IEditorDocument {
    std::shared_ptr<platform::dom::Document> doc = platform::dom::Document::create();
    std::shared_ptr<platform::dom::Document> HtmlDocument() override { return doc; }
};

using Chars = std::vector<char32_t>;

bool lowerIs(const Chars& c, std::size_t at, const char* what) {
    for (std::size_t k = 0; what[k]; ++k) {
        if (at + k >= c.size()) return false;
        char32_t x = c[at + k];
        if (x >= 'A' && x <= 'Z') x += 32;
        if (x != static_cast<unsigned char>(what[k])) return false;
    }
    return true;
}

bool blank(char32_t c) {
    return c < 21 || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// What ends tags and unquoted values is the passes' tag scanner's blank (a control character
// below 20, a space, a no-break space or another Unicode space): the reader takes it from them.
using customtags::scannerBlank;

// What ends a tag name for a browser: a zero or another control character is part of the name.
bool browserWhite(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

bool opensMarkup(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80 || c == '/' ||
           c == '!' || c == '?' || c == '%';
}

// Whether the passes read a text as a whole document: its first tag a declaration or HTML. (A
// fragment's leading BODY start tag, which they drop, makes it none, whatever follows; its
// restored text is judged as the source was.)
bool wholeDocument(const Chars& c) {
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
        if (c[i] != '<' || !opensMarkup(c[i + 1])) continue;
        std::u32string token;
        for (std::size_t k = i + 1; k < c.size(); ++k) {
            const char32_t x = c[k];
            if (x == '>' || x == ' ' || x == '\r' || x == '\n' || x == '\t' || (x == '/' && k + 1 < c.size() && c[k + 1] == '>'))
                break;
            token += x >= 'A' && x <= 'Z' ? x + 32 : x;
        }
        if (token.empty()) continue;  // "</>" is text to them
        const bool declaration = token[0] == '?' || (token[0] == '!' && (token.size() < 2 || token[1] != '-'));
        return declaration || token == U"html";
    }
    return false;
}

// Where the passes begin to read markup: a whole document from its first BODY start tag on,
// everything before it copied as it stands (none: the whole text is copied); a fragment from its
// start. Server blocks are read only from there (a browser reads none: "<%" in a document's head
// is text to both).
std::size_t markupFrom(const Chars& c, bool whole) {
    if (!whole) return 0;
    for (std::size_t at = 0; at + 5 <= c.size(); ++at) {
        if (!lowerIs(c, at, "<body")) continue;
        const char32_t after = at + 5 < c.size() ? c[at + 5] : 0;
        if (after == 0 || after == '>' || after == '/' || after == ' ' || after == '\r' || after == '\n' || after == '\t')
            return at;
    }
    return c.size();
}

// The end of the tag at `lt` as the tag scanner finds it: the first ">" outside a value that
// "=" opened with a quote; none: npos.
std::size_t tagEnd(const Chars& c, std::size_t lt) {
    // A "<![" section ends at its first "]>" where it has one, before any value (as a browser
    // ends it too, at the first ">").
    if (c.size() >= lt + 6 && lowerIs(c, lt, "<![")) {
        for (std::size_t i = lt + 3; i + 1 < c.size(); ++i)
            if (c[i] == ']' && c[i + 1] == '>') return i + 1;
    }
    bool open = false, quoted = false;
    char32_t quote = 0;
    for (std::size_t i = lt + 1; i < c.size(); ++i) {
        char32_t x = c[i];
        if (open) {
            if (!(quoted ? x == quote : (scannerBlank(x) || x == '>' || x == '/'))) continue;
            open = false;
        } else if (x == '=') {
            for (++i; i < c.size() && scannerBlank(c[i]); ++i) {}
            if (i >= c.size()) return std::string::npos;
            quote = c[i];
            quoted = quote == '"' || quote == '\'';
            open = true;
            continue;
        }
        if (x == '>') return i;
    }
    return std::string::npos;
}

// What a text holds outside its tags (comment and server block text included, comment markers
// and blanks left out), and the names of its tags in order.
struct Reading {
    std::u32string text;
    std::vector<std::u32string> tags;
    std::vector<std::size_t> textBefore;  // how much text came before each tag
    std::vector<std::vector<std::u32string>> values;  // each tag's attribute values
    std::vector<bool> clear;  // whether the scanner and an HTML reader read the tag's values alike
};

// The attribute values of the tag from `lt` to the ">" at `gt`, as an HTML reader reads them, and
// whether the tag scanner reads them alike. They part where the tag holds, outside its quoted
// values, a blank of the scanner's that is none to a reader (a control character, a no-break or
// another Unicode space), a ">" (the scanner takes a ">" right after "=" for a value), a quote
// left open, or an unquoted value that runs into the tag's closing "/>" (a reader takes the "/"
// into the value, the scanner for the end of an empty tag): the source itself says two things
// there, and restoring keeps one of them. So do they where an "=" stands with no name before it.
std::pair<std::vector<std::u32string>, bool> attributeValues(const Chars& c, std::size_t lt, std::size_t gt) {
    std::vector<std::u32string> values;
    bool clear = true;
    std::size_t k = lt + 1;
    while (k < gt && !browserWhite(c[k]) && c[k] != '/') ++k;  // the name
    auto skipBlanks = [&] {
        while (k < gt && (browserWhite(c[k]) || c[k] == '/')) {
            if (c[k] == '/' && k + 1 < gt) clear = false;  // a "/" between attributes reads as nothing to a reader only
            ++k;
        }
    };
    for (;;) {
        skipBlanks();
        if (k >= gt) break;
        // The attribute's name: to white space, "/", "=" (a name's first character may be "=").
        // An "=" with no name before it the scanner joins to what follows it ("= a" lists as
        // "=a"), where a reader takes it for a name of its own.
        const std::size_t name = k;
        if (c[name] == '=') clear = false;
        ++k;
        while (k < gt && !browserWhite(c[k]) && c[k] != '/' && c[k] != '=') ++k;
        for (std::size_t x = name; x < k; ++x)
            if (c[x] == '"' || c[x] == '\'' || c[x] == '<' || (scannerBlank(c[x]) && !browserWhite(c[x]))) clear = false;
        std::size_t v = k;
        while (v < gt && browserWhite(c[v])) ++v;
        if (v >= gt || c[v] != '=') {
            values.emplace_back();
            continue;
        }
        k = v + 1;
        while (k < gt && browserWhite(c[k])) ++k;
        if (k < gt && (c[k] == '"' || c[k] == '\'')) {
            const char32_t quote = c[k];
            std::size_t close = k + 1;
            while (close < gt && c[close] != quote) ++close;
            if (close >= gt) {
                clear = false;
                break;
            }
            values.emplace_back(c.begin() + static_cast<long>(k) + 1, c.begin() + static_cast<long>(close));
            k = close + 1;
            continue;
        }
        const std::size_t start = k;
        while (k < gt && !browserWhite(c[k])) {
            if (c[k] == '>' || c[k] == '"' || c[k] == '\'' || (scannerBlank(c[k]) && !browserWhite(c[k]))) clear = false;
            ++k;
        }
        if (k == start || (k == gt && c[gt - 1] == '/')) clear = false;
        values.emplace_back(c.begin() + static_cast<long>(start), c.begin() + static_cast<long>(k));
    }
    return {values, clear};
}

// Script wrapping writes comment markers, "//" and line breaks around a script's own text, and
// the XML form a "/" before the ">" of an empty element: texts that may carry them are compared
// without the characters these are made of. (Taking the markers out as strings instead depends
// on what stands beside them: "/<!-" in a script's text is a marker more once wrapped.)
std::u32string withoutWrappingSigns(const std::u32string& text) {
    std::u32string out;
    for (char32_t x : text)
        if (x != '<' && x != '!' && x != '-' && x != '/' && x != '>') out += x;
    return out;
}

// The rest of a text from a tag without end, as it is compared: blanks and the XML form's "/" left
// out, in lower case, every "<p></p>" taken out (again where a removal joins one), then without
// the wrapping's signs.
std::u32string restOfText(const Chars& c, std::size_t from) {
    std::u32string rest;
    for (std::size_t i = from; i < c.size(); ++i) {
        char32_t x = c[i];
        if (blank(x)) continue;
        // The XML form's "/" before a ">" goes first, so that "<p/></p>" is an empty paragraph too.
        if (x == '/' && i + 1 < c.size() && c[i + 1] == '>') continue;
        if (x >= 'A' && x <= 'Z') x += 32;
        rest += x;
        if (rest.size() >= 7 && rest.compare(rest.size() - 7, 7, U"<p></p>") == 0) rest.resize(rest.size() - 7);
    }
    return withoutWrappingSigns(rest);
}

// Whether the "-->" at `at` is the end of script wrapping ("//-->" before a script's end tag).
bool wrapsScriptEnd(const Chars& c, std::size_t at) {
    return at >= 2 && c[at - 1] == '/' && c[at - 2] == '/' && lowerIs(c, at + 3, "\r\n</script>");
}

// Whether a start tag of `name` ("<title") opens at `at`: the name followed by ">", "/" or a blank.
bool startsTag(const Chars& c, std::size_t at, const char* name) {
    const std::size_t n = std::char_traits<char>::length(name);
    if (!lowerIs(c, at, name)) return false;
    const char32_t after = at + n < c.size() ? c[at + n] : '>';
    return after == '>' || after == '/' || after == ' ' || after == '\r' || after == '\n' || after == '\t';
}

// Where the "</script>" ending a script's text that starts at `from` stands (nested start tags
// counted, as the protect pass finds it); the text's size when none.
std::size_t scriptTextEnd(const Chars& c, std::size_t from) {
    std::size_t close = from;
    for (int depth = 1; close < c.size(); ++close) {
        // "<script" ending a script's text is no start tag even when the wrapping's line break
        // follows it.
        if (startsTag(c, close, "<script") && !lowerIs(c, close + 7, "\r\n//-->")) ++depth;
        if (lowerIs(c, close, "</script>") && --depth == 0) break;
    }
    return close;
}

Reading read(const std::string& html, bool whole) {
    const Chars c = platform::vb::utf8::decode(html);
    Reading r;
    auto addText = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to && i < c.size(); ++i)
            if (!blank(c[i])) r.text += c[i];
    };
    const std::size_t from = markupFrom(c, whole);
    std::size_t i = 0;
    while (i < c.size()) {
        if (c[i] != '<' || i + 1 >= c.size() || !opensMarkup(c[i + 1])) {
            if (!blank(c[i])) r.text += c[i];
            ++i;
            continue;
        }
        if (lowerIs(c, i, "<!--")) {
            // "<!-->" and "<!--->" are whole, as the tag scanner reads them.
            std::size_t end = i + 2;
            while (end + 2 < c.size() && !(c[end] == '-' && c[end + 1] == '-' && c[end + 2] == '>' && !wrapsScriptEnd(c, end)))
                ++end;
            // So is one holding an end tag, which such a content may end ("<head><title><!--
            // </title></head><S-->": the XML form's "/" then takes the "-->" of "<S-->" apart).
            bool holdsEndTag = false;
            for (std::size_t k = i + 4; k + 1 < end && !holdsEndTag; ++k) holdsEndTag = c[k] == '<' && c[k + 1] == '/';
            if (end + 2 >= c.size() || holdsEndTag) {
                r.text += restOfText(c, i);
                break;
            }
            addText(i + 4, end);
            i = end + 3;
            continue;
        }
        if (c[i + 1] == '%' && i >= from) {
            std::size_t end = i + 2;
            while (end + 1 < c.size() && !(c[end] == '%' && c[end + 1] == '>')) ++end;
            // A block without end is no block to the passes: it runs on only to the end of the
            // placeholder content it stands in (a HEAD's, from a TITLE in it), and what follows
            // they read as markup and may normalise (script wrapping, the XML form's "/" that
            // takes a later "%>" apart), so the rest is compared as after a tag without end. So is
            // a block holding an end tag, where such a content may end it.
            bool holdsEndTag = false;
            for (std::size_t k = i + 2; k + 1 < end && !holdsEndTag; ++k) holdsEndTag = c[k] == '<' && c[k + 1] == '/';
            if (end + 1 >= c.size() || holdsEndTag) {
                r.text += restOfText(c, i);
                break;
            }
            addText(i + 2, end);
            i = end + 2;
            continue;
        }
        if (c[i + 1] == '%') {
            r.text += c[i++];
            continue;
        }
        const std::size_t end = tagEnd(c, i);
        if (end == std::string::npos) {
            // A tag without end: a browser drops it and everything after it. What the passes read
            // there is theirs to normalise (the case of end tags, the XML form's "/", script
            // wrapping, empty paragraphs), so the rest is compared without those: in lower case,
            // empty paragraphs taken out, and without the characters the normalisations write.
            r.text += restOfText(c, i);
            break;
        }
        // So is a tag holding an end tag in its quotes: the passes find an element's end tag
        // wherever it stands and end the tags of its content with the content, so such a quote
        // may end earlier for them ("<title><:%l R=";</title>").
        // Only inside a quoted value, as the scanner quotes them ("<BODY\r</h>" is a tag with an
        // attribute), and an end tag's name starts with a letter ("<f </>" is the XML form of
        // "<f <>").
        // A fragment's leading BODY start tag, which the passes may drop whole, is judged as such.
        bool holdsEndTag = false;
        char32_t quote = 0;
        for (std::size_t k = startsTag(c, i, "<body") ? end : i + 1; k + 2 < end && !holdsEndTag; ++k) {
            if (quote) {
                if (c[k] == quote) quote = 0;
                else holdsEndTag = c[k] == '<' && c[k + 1] == '/' && ((c[k + 2] | 32) >= 'a' && (c[k + 2] | 32) <= 'z');
            } else if (c[k] == '=') {
                std::size_t v = k + 1;
                while (v < end && scannerBlank(c[v])) ++v;
                if (v < end && (c[v] == '"' || c[v] == '\'')) {
                    quote = c[v];
                    k = v;
                }
            }
        }
        if (holdsEndTag) {
            r.text += restOfText(c, i);
            break;
        }
        std::u32string name;
        // The name is taken whole: cut short, it could end between the "/" and the ">" of a tag
        // that the passes write in the XML form inside it (see below), which then stays unfolded.
        for (std::size_t k = i + 1; k < end && !browserWhite(c[k]) && !(c[k] == '/' && k + 1 == end); ++k) {
            char32_t x = c[k];
            if (x >= 'A' && x <= 'Z') x += 32;
            name += x;
        }
        // A run this reader takes for one tag may hold tags the passes write in the XML form.
        for (std::size_t at = name.find(U"/>"); at != std::u32string::npos; at = name.find(U"/>", at)) name.erase(at, 1);
        r.tags.push_back(name);
        r.textBefore.push_back(r.text.size());
        auto [values, clear] = attributeValues(c, i, end);
        r.values.push_back(std::move(values));
        r.clear.push_back(clear);
        i = end + 1;
        // A script's text is text up to its matching end tag (nested start tags counted, as the
        // protect pass finds it), whatever it holds.
        if (name == U"script") {
            const std::size_t close = scriptTextEnd(c, i);
            if (close < c.size()) {
                // The wrapping's markers are left out of the script's text alone, so that text
                // beside the script is compared as it is.
                const std::size_t kept = r.text.size();
                addText(i, close);
                std::u32string script = r.text.substr(kept);
                r.text.resize(kept);
                r.text += withoutWrappingSigns(script);
                i = close;
            }
        }
    }
    // Empty paragraphs may go: a "<p>" and "</p>" with nothing but blanks between, and so may a
    // paragraph that held only such paragraphs, since restoring removes "<p></p>" again where a
    // removal made one.
    std::vector<std::u32string> kept;
    std::vector<std::size_t> keptBefore;
    std::vector<std::vector<std::u32string>> keptValues;
    std::vector<bool> keptClear;
    for (std::size_t k = 0; k < r.tags.size(); ++k) {
        if (r.tags[k] == U"/p" && !kept.empty() && kept.back() == U"p" && keptBefore.back() == r.textBefore[k]) {
            kept.pop_back();
            keptBefore.pop_back();
            keptValues.pop_back();
            keptClear.pop_back();
            continue;
        }
        kept.push_back(r.tags[k]);
        keptBefore.push_back(r.textBefore[k]);
        keptValues.push_back(r.values[k]);
        keptClear.push_back(r.clear[k]);
    }
    r.tags = std::move(kept);
    r.values = std::move(keptValues);
    r.clear = std::move(keptClear);
    return r;
}

// Text runs that look like tags ("<" to the next ">") are compared as the passes may write them
// where they read a tag that this reader took for text: in any case, and without the "/" that
// the XML form puts before the ">" of an empty element.
std::u32string foldTagLike(const std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    bool inTag = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '<') inTag = true;
        if (inTag) {
            if (c == '/' && i + 1 < text.size() && text[i + 1] == '>') continue;
            if (c >= 'A' && c <= 'Z') c += 32;
        }
        // A ">" right after "=" is a value's first character to the tag scanner ("<t =>>" is one
        // tag), so it ends no run: the "/" the XML form writes before the run's last ">" goes too.
        if (c == '>' && !(inTag && i > 0 && text[i - 1] == '=')) inTag = false;
        out += c;
    }
    return out;
}

std::string utf8Of(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) platform::vb::utf8::append(out, c);
    return out;
}

bool holdsMarks(const std::string& html) {
    std::string lower = html;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower.find("ctag") != std::string::npos || lower.find("nvlangsrvr") != std::string::npos;
}

// A control character (other than tab and line ends) as an attribute value's first character:
// the tag scanner skips it as a blank, the markup parser (as a browser) takes it for the value,
// so the two end such a tag apart by design and no single reading can judge the passes.
bool controlValue(const std::string& html) {
    for (std::size_t at = html.find('='); at != std::string::npos; at = html.find('=', at + 1)) {
        std::size_t v = at + 1;
        while (v < html.size() && (html[v] == ' ' || html[v] == '\t' || html[v] == '\n' || html[v] == '\r')) ++v;
        if (v < html.size() && static_cast<unsigned char>(html[v]) < 0x20 && html[v] != '\f') return true;
    }
    return false;
}

// The settings of one mode, read once.
struct Settings {
    CConfigStore store;
    CPath path;
    CLocale locale;
    explicit Settings(int mode) {
        store.OpenConfiguration(std::string("<config><features><standard publish=\"") +
                                ((mode & 2) ? "cleanhtml" : "xhtml") + "\"/><clean hideobject=\"" +
                                ((mode & 4) ? "false" : "true") + "\"/></features></config>");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] & 7;
    const std::string html(reinterpret_cast<const char*>(data + 1), size - 1);
    if (holdsMarks(html) || controlValue(html)) return 0;

    static const platform::win32::Registry registry(std::filesystem::temp_directory_path() / "custom-tags-fuzz-none");
    static Settings* settings[8] = {};
    if (!settings[mode]) settings[mode] = new Settings(mode);
    CConfigStore& store = settings[mode]->store;
    CPath& path = settings[mode]->path;
    CLocale& locale = settings[mode]->locale;
    Editor editor;
    CCustomTagsColl tags(&registry);
    tags.Init(&store, &path, &locale, &editor, nullptr);
    if (mode & 1) {
        tags.XmlMode(true);
        tags.LoadDefinitions(&store, &path, &locale, "", false);
    }

    const std::string protectedHtml = tags.ProtectHtml(html);
    protectedShown = &protectedHtml;
    const std::string restored = tags.UnprotectHtml(protectedHtml);
    check(restored.find("ctagnomen") == std::string::npos, "no placeholder is left", html, restored);
    const bool whole = wholeDocument(platform::vb::utf8::decode(html));
    const Reading before = read(html, whole), after = read(restored, whole);
    const std::u32string textBefore = foldTagLike(before.text), textAfter = foldTagLike(after.text);
    // Compared as bytes: malformed bytes that a removal brings together may read as one character
    // ("\xE5<p></p>\x82\x82"), every byte kept; read again, a character so made may be a blank
    // ("\xC2<p></p>\xA0"), which the reading leaves out, so blanks are left out once more.
    auto asRead = [](const std::u32string& text) {
        std::u32string out;
        for (char32_t c : platform::vb::utf8::decode(utf8Of(text)))
            if (!blank(c)) out += c;
        return utf8Of(out);
    };
    const bool textKept = asRead(textBefore) == asRead(textAfter);
    if (!textKept) {
        // Where the two readings part, for the one who reads the report.
        std::size_t at = 0;
        while (at < textBefore.size() && at < textAfter.size() && textBefore[at] == textAfter[at]) ++at;
        const std::size_t from = at > 40 ? at - 40 : 0;
        std::fprintf(stderr, "texts part at character %zu:\n  before: %s\n  after:  %s\n", at,
                     utf8Of(textBefore.substr(from, 80)).c_str(), utf8Of(textAfter.substr(from, 80)).c_str());
    }
    check(textKept, "the text is kept", html, restored);
    // A fragment's leading BODY start tags may go.
    bool bodyDropped = false;
    for (std::size_t k = 0; k < before.tags.size() && before.tags[k] == U"body" && !bodyDropped; ++k)
        bodyDropped = std::equal(before.tags.begin() + static_cast<long>(k) + 1, before.tags.end(), after.tags.begin(),
                                 after.tags.end());
    if (before.tags != after.tags && !bodyDropped) {
        std::string a, b;
        for (const auto& t : before.tags) a += utf8Of(t) + " ";
        for (const auto& t : after.tags) b += utf8Of(t) + " ";
        std::fprintf(stderr, "tags before: %s\ntags after:  %s\n", a.c_str(), b.c_str());
    }
    check(before.tags == after.tags || bodyDropped, "the tags are kept", html, restored);
    // The values of each tag, where the source's tag reads alike to the scanner and a reader.
    if (before.tags == after.tags) {
        for (std::size_t k = 0; k < before.tags.size(); ++k) {
            if (!before.clear[k] || before.values[k] == after.values[k]) continue;
            std::string a, b;
            for (const auto& v : before.values[k]) a += "[" + utf8Of(v) + "]";
            for (const auto& v : after.values[k]) b += "[" + utf8Of(v) + "]";
            std::fprintf(stderr, "tag %zu (%s) values before: %s\n  after: %s\n", k, utf8Of(before.tags[k]).c_str(),
                         a.c_str(), b.c_str());
            check(false, "every attribute value reads back as written", html, restored);
        }
    }
    return 0;
}
