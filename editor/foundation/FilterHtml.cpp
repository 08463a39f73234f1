// FilterHtml.cpp - modFilterHtml.
#include "editor/foundation/FilterHtml.h"

#include <iterator>

#include "editor/foundation/ParseHtmlInternal.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Strings.h"

namespace scrivane::modFilterHtml {

// Small filters that tidy HTML text, recognise tags and convert single characters. Those that look
// at single characters decode the UTF-8 text to Chars, work there and encode the result again, so
// positions count characters and not bytes. CollapseLineBreaks and StyleSizesToAttributes rewrite
// the caller's string, while the others return a new value. IsUnknownTag depends on the exact form
// in which KnownTagList writes its entries. The tag and style work itself is done by the htmlscan
// routines.
void CollapseLineBreaks(std::string& textIn) {
    Chars t = text::toChars(textIn);
    Chars out;
    out.reserve(t.size());
    std::size_t i = 0;
    bool changed = false;
    while (i < t.size()) {
        if (t[i] > 13) {
            out += t[i++];
            continue;
        }
        while (i < t.size() && t[i] <= 13) ++i;
        changed = true;
        // Only a space before the run is looked at: "a", space, line break, "b" gives one space,
        // but "a", line break, space, "b" keeps two.
        if (out.empty() || out.back() != ' ') out += ' ';
    }
    // A text without such characters is not written back, so its bytes stay exactly as they were.
    if (changed) textIn = text::toUtf8(out);
}

std::string FromFirstTag(std::string_view textIn) {
    try {
        Chars t = text::toChars(textIn);
        // Writing the bound as i + 1 keeps an empty text from wrapping size() - 1 around. A "<"
        // that is the last character is not looked at, so "ab<" comes back whole.
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i] == '<') return text::toUtf8(CharsView(t).substr(i));
        return std::string(textIn);
    } catch (...) {
        return std::string(textIn);
    }
}

const std::string& KnownTagList() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::string list = [] {
        const char* names[] = {
            "P",       "BR",       "DIV",     "FONT",    "SPAN",     "B",          "STRONG",  "I",        "EM",
            "A",       "IMG",      "TABLE",   "TBODY",   "TD",       "TFOOT",      "TH",      "THEAD",    "TR",
            "TT",      "U",        "LI",      "UL",      "OL",       "CENTER",     "APPLET",  "PARAM",    "OBJECT",
            "AREA",    "EMBED",    "STYLE",   "SCRIPT",  "BDO",      "BIG",        "BLOCKQUOTE", "BUTTON", "ABBR",
            "ACRONYM", "ADDRESS",  "CAPTION", "CITE",    "CODE",     "COL",        "COLGROUP", "COMMENT", "DD",
            "DEL",     "DFN",      "DIR",     "DL",      "DT",       "FIELDSET",   "H1",      "H2",       "H3",
            "H4",      "H5",       "H6",      "HR",      "INS",      "ISINDEX",    "KBD",     "LABEL",    "LEGEND",
            "LINK",    "LISTING",  "MAP",     "MARQUEE", "MENU",     "META",       "PLAINTEXT", "PRE",    "Q",
            "S",       "SAMP",     "SELECT",  "SMALL",   "STRIKE",   "SUB",        "SUP",     "FORM",     "INPUT",
            "TEXTAREA", "OPTGROUP", "OPTION", "FRAME",   "FRAMESET", "IFRAME",     "HTML",    "HEAD",     "TITLE",
            "BODY",    "BGSOUND",  "BASE",    "BASEFONT", "NOBR",    "NOFRAMES",   "NOSCRIPT", "VAR",     "WBR",
            "XMP",     "XML"};
        std::string s;
        // The angle brackets make a search match whole names: "<B>" is not found inside "<BR>".
        for (const char* n : names) s += std::string("<") + n + ">";
        return s;
    }();
    return list;
}

// The list is searched as one string, so the caller passes a bare tag: "<font>" becomes "<FONT>"
// and is known, while a tag with attributes matches no entry and counts as unknown. An empty text
// is found at position 0 and so is not unknown.
bool IsUnknownTag(std::string_view tagText) {
    if (KnownTagList().find(platform::vb::UCase(tagText)) != std::string::npos) return false;
    Chars t = text::toChars(tagText);
    if (t.size() >= 2 && (t[1] == '!' || t[1] == '?' || t[1] == '/')) return false;
    return true;
}

void StyleSizesToAttributes(std::string& html) {
    // One row per style property. size chooses between the size mover and a plain copy of the
    // value; percent is handed to the size mover only.
    struct Move {
        const char32_t* property;
        const char32_t* attribute;
        bool size;
        bool percent;
    };
    static const Move imgMoves[] = {{U"WIDTH", U"width", true, false}, {U"HEIGHT", U"height", true, false}};
    // BACKGROUND-COLOR after BACKGROUND, so the colour wins when a style holds both.
    static const Move tableMoves[] = {{U"BACKGROUND", U"bgcolor", false, false},
                                      {U"BACKGROUND-COLOR", U"bgcolor", false, false},
                                      {U"WIDTH", U"width", true, true}};
    // Decoded outside the try block, so that the tags changed before an error are still written
    // back at the end.
    Chars t = text::toChars(html);
    try {
        for (const char32_t* tag : {U"IMG", U"TABLE", U"TR", U"TD", U"TH"}) {
            const bool img = CharsView(tag) == U"IMG";
            long p = 1;
            for (;;) {
                // Positions are 1-based, and 0 means that no further tag of this name follows.
                p = htmlscan::FindStartTag(p, t, tag, 0);
                if (p == 0) break;
                // A working copy, taken once per tag. All rows work on it in turn, and it is
                // written back once after the last row.
                Chars style = htmlscan::GetAttribute(t, U"style", p);
                if (!style.empty()) {
                    bool changed = false;
                    const Move* moves = img ? imgMoves : tableMoves;
                    const std::size_t count = img ? std::size(imgMoves) : std::size(tableMoves);
                    for (std::size_t k = 0; k < count; ++k) {
                        const Move& m = moves[k];
                        if (m.size) {
                            bool moved = false;
                            htmlscan::MoveStyleSizeToAttribute(t, style, moved, m.property, m.attribute, m.percent, p,
                                                               false);
                            changed = changed || moved;
                        } else {
                            Chars v = htmlscan::GetStyleProperty(style, m.property, 1, true);
                            if (!v.empty()) htmlscan::SetAttribute(t, m.attribute, v, p);
                            changed = true;
                        }
                    }
                    if (changed) htmlscan::SetAttribute(t, U"style", style, p);
                }
                // One step past the tag's start, or the next search would begin on the same tag
                // again.
                p = p + 1;
            }
        }
    } catch (...) {
        platform::com::passOver("what was moved so far stays");
    }
    html = text::toUtf8(t);
}

std::int32_t CharCode(std::string_view textIn) {
    Chars t = text::toChars(textIn);
    if (t.empty()) platform::com::raise(platform::com::err::InvalidProcedureCall);
    char32_t c = t[0];
    // Gives the high surrogate of a character beyond 16 bits: for U+1F600 the offset 0xF600
    // shifted by 10 is 0x3D, which makes 0xD83D.
    if (c >= 0x10000) return static_cast<std::int32_t>(0xD800 + ((c - 0x10000) >> 10));
    // For example, 0xDCE9 gives back the byte value 0xE9.
    if (c >= 0xDC80 && c <= 0xDCFF) return static_cast<std::int32_t>(c - 0xDC00);  // a stray byte
    return static_cast<std::int32_t>(c);
}

std::string NumericCharRef(std::int32_t code) {
    // Casting before the mask turns a negative code into its unsigned 16-bit value: -1 gives
    // "&#65535;".
    return "&#" + std::to_string(static_cast<std::uint32_t>(code) & 0xFFFFu) + ";";
}

long InStrAfter(long start, std::string_view textIn, std::string_view search) {
    if (start < 1) platform::com::raise(platform::com::err::InvalidProcedureCall);
    Chars s = text::toChars(search);
    long p = text::find(text::toChars(textIn), s, start);
    // In "a<b>c" the search for "<b>" finds position 2 and returns 5, the place of "c". A match at
    // the very end gives a position one past the text.
    return p ? p + static_cast<long>(s.size()) : 0;
}

std::string RepeatString(long count, std::string_view t) {
    std::string out;
    for (long i = 0; i < count; ++i) out += t;
    return out;
}

}  // namespace scrivane::modFilterHtml
