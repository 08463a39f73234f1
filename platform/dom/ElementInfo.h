// ElementInfo.h - what the reader and writer know about element names.
//
// Names are lower-case local names. The sets are HTML 4 plus the old browser's own elements
// (FONT, CENTER, MARQUEE, BGSOUND, NOBR, XML data islands, ...); every other name is unknown and
// is kept as written. One lookup of a name answers every question at once (NameInfo): the reader
// asks many of each tag, and an element keeps the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::dom::info {

// Names of elements and attributes compare without regard to ASCII case.
bool sameName(std::string_view a, std::string_view b);
std::string lowerName(std::string_view name);

// The known names; a known name's id is its place here plus one (0: unknown).
inline constexpr std::string_view kKnownNames[] = {
    "a", "abbr", "acronym", "address", "applet", "area", "b", "base", "basefont", "bdo", "bgsound", "big",
    "blink", "blockquote", "body", "br", "button", "caption", "center", "cite", "code", "col", "colgroup",
    "comment", "dd", "del", "dfn", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "font", "form", "frame",
    "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "html", "i", "iframe", "img", "input", "ins",
    "isindex", "kbd", "label", "legend", "li", "link", "listing", "map", "marquee", "menu", "meta", "nobr",
    "noembed", "noframes", "noscript", "object", "ol", "optgroup", "option", "p", "param", "plaintext", "pre",
    "q", "rt", "ruby", "s", "samp", "script", "select", "small", "span", "strike", "strong", "style", "sub",
    "sup", "table", "tbody", "td", "textarea", "tfoot", "th", "thead", "title", "tr", "tt", "u", "ul", "var",
    "wbr", "xml", "xmp"};

// The id of a known name, for constants (`constexpr auto kTable = idOf("table")`); 0 for others.
constexpr std::uint8_t idOf(std::string_view lower) {
    for (std::size_t i = 0; i < std::size(kKnownNames); ++i)
        if (kKnownNames[i] == lower) return static_cast<std::uint8_t>(i + 1);
    return 0;
}

// What a name is.
enum NameFlag : std::uint32_t {
    Known = 1u << 0,
    Void = 1u << 1,         // takes no content and has no end tag
    RawText = 1u << 2,      // content is text up to the matching end tag (RCDATA too)
    DecodesText = 1u << 3,  // RCDATA: TEXTAREA and TITLE, whose text decodes references
    Block = 1u << 4,        // a start tag of one closes an open P, and text runs break around it
    HeadContent = 1u << 5,  // belongs in the head when met before the body starts
    Heading = 1u << 6,      // H1 to H6
    // The reader's scopes: the elements at which a search of the open elements stops.
    ElementScope = 1u << 7,  // TD, TH, CAPTION, TABLE, HTML, BODY, APPLET, OBJECT, MARQUEE, BUTTON
    TableScope = 1u << 8,    // TABLE, HTML
    ListScope = 1u << 9,     // OL, UL, DIR, MENU, TABLE, TD, TH, BODY, HTML
    DlScope = 1u << 10,      // DL, TABLE, TD, TH, BODY, HTML
    TablePart = 1u << 11,    // an end tag of one looks for its element in the table scope
    TableSection = 1u << 12,  // TBODY, THEAD, TFOOT
    RowStop = 1u << 13,      // TR, TABLE and the sections: where a cell's search for its row stops
};

struct NameInfo {
    std::uint32_t flags = 0;
    std::uint8_t id = 0;  // 0: unknown
    bool has(std::uint32_t f) const { return (flags & f) != 0; }
};

NameInfo lookup(std::string_view lowerName);
// A known name in upper case, as the old browser gives the tag names of known elements.
std::string_view upperName(std::uint8_t id);

inline bool isKnown(std::string_view name) { return lookup(name).id != 0; }
inline bool isVoid(std::string_view name) { return lookup(name).has(Void); }
// Content is text up to the matching end tag, without markup; `decodesEntities` tells RCDATA
// (TEXTAREA, TITLE) from raw text (SCRIPT, STYLE, XMP, ...).
inline bool isRawText(std::string_view name, bool* decodesEntities = nullptr) {
    const NameInfo n = lookup(name);
    if (decodesEntities) *decodesEntities = n.has(DecodesText);
    return n.has(RawText);
}
inline bool isBlock(std::string_view name) { return lookup(name).has(Block); }
inline bool isHeadContent(std::string_view name) { return lookup(name).has(HeadContent); }
// The browser's automation type name of an element ("HTMLTable", "HTMLUnknownElement", ...).
std::string_view typeName(std::string_view name);

}  // namespace platform::dom::info
