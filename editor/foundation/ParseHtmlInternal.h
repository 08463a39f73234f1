// ParseHtmlInternal.h - the tag, attribute and style scans of modParseHtml and modHtml on code
// points. The UTF-8 routines of ParseHtml.h and Html.h convert once and call these; code that runs
// many scans over one text can call them directly.
#pragma once

#include <vector>

#include "editor/foundation/StringFunctions.h"
#include "editor/foundation/TextChars.h"

namespace scrivane::htmlscan {

inline bool isDelimiter(char32_t c) { return c == '>' || c == '/' || c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
inline bool isQuote(char32_t c) { return c == '"' || c == '\''; }
constexpr bool isWhite(char32_t c) { return modStringFunctions::IsWhiteSpaceChar(c); }

inline long SkipWhiteSpace(CharsView t, long start) {
    if (start < 1) return 0;
    long p = start;
    while (p <= text::len(t) && isWhite(text::at(t, p))) ++p;
    return p;
}
long FindWhiteSpace(CharsView t, long start);

bool IsTagAt(long position, CharsView t, CharsView name);
Chars GetTagName(long position, CharsView t);
Chars GetTagToken(long position, CharsView t);
// The same token, as a view into `t`.
CharsView TagTokenAt(long position, CharsView t);
long FindStartTag(long start, CharsView t, CharsView name, long limit);
long FindMatchingEndTag(long position, CharsView t, CharsView name);
long FindTagEnd(long position, CharsView t);
long FindTagClose(long position, CharsView t, long& kind);
long NextTagStart(long position, CharsView t);

long FindAttributeName(long tagPosition, CharsView t, CharsView name);
bool FindAttributeValue(long tagPosition, CharsView t, CharsView name, long& valueStart, long& valueLength,
                        bool& quoted);
void AttributeValueExtent(long& valueStart, CharsView t, long& length, bool& quoted);
// FindAttributeValue and GetAttribute once the name is found at `namePosition` (0: not found).
bool AttributeValueAfterName(long tagPosition, CharsView t, long namePosition, long nameLength, long& valueStart,
                             long& valueLength, bool& quoted);
Chars AttributeValueAt(long tagPosition, CharsView t, long namePosition, long nameLength);
// The same value as a view into `t`.
CharsView AttributeValueViewAt(long tagPosition, CharsView t, long namePosition, long nameLength);

// One reading of a tag that answers the name search of any attribute, as FindAttributeName
// answers it, without scanning the tag again for each name. The text must outlive it.
class AttributeNames {
public:
    AttributeNames(CharsView t, long tagPosition);
    long find(CharsView name) const;

private:
    CharsView t_;
    long tagPosition_;
    // Where the search may take a name (after white space) or step over a value's start or the
    // tag's end ("=", ">").
    // Each with the characters the search compares there, folded once: the one at the place (a
    // name's first) and the one before it (a name's last, before an "=" or ">").
    struct Mark {
        long at;
        char32_t c;
        char32_t here;
        char32_t before;
        bool word;
    };
    std::vector<Mark> marks_;
};
Chars GetAttribute(CharsView t, CharsView name, long tagPosition);
void SetAttribute(Chars& t, CharsView name, CharsView value, long tagPosition);
bool RemoveAttribute(Chars& t, CharsView name, long tagPosition);
Chars QuoteValue(CharsView value);
Chars FormatAttribute(CharsView name, CharsView value);
long SkipAttribute(long position, CharsView t);

Chars GetStyleProperty(Chars& style, CharsView name, long start, bool remove);
Chars MoveStyleSizeToAttribute(Chars& t, Chars& style, bool& moved, CharsView property, CharsView attribute,
                               bool allowPercent, long tagPosition, bool returnValue);

// The number a text begins with, read as the runtime's Val reads it; the text is a size in pixels
// written in HTML. Formatted back with "." as the decimal separator, whatever the user's locale.
double leadingNumber(CharsView t);
Chars formatNumber(double v);

}  // namespace scrivane::htmlscan
