// ParseHtml.h - modParseHtml: tags and attributes of HTML held as text, without building a tree.
//
// Positions are 1-based characters; the position of a tag is that of its "<"; 0 means "not found".
// Tag and attribute names compare without regard to case; attribute names handed in are lower
// case. Every scan that looks for a tag end, a tag start or an attribute name steps over attribute
// values (quoted with " or ', or unquoted up to "/", ">" or white space). A position below 1 raises
// error 5, except in FindTagClose, which traps its errors. The same routines on code points, for
// callers that scan one text many times, are in ParseHtmlInternal.h.
#pragma once

#include <string>
#include <string_view>

namespace scrivane::modParseHtml {

// True when `position` holds "<" followed by `name` (any case) and then a tag-name delimiter
// (">", "/", space, CR, LF, TAB) or the end of the text.
bool IsTagAt(long position, std::string_view text, std::string_view name);
// The tag's name: "</p>" gives "/p", "<br/>" gives "br", "<a/b>" gives "a"; "" when no "<" there.
std::string GetTagName(long position, std::string_view text);
// As GetTagName, but a "/" ends the name only when ">" follows it: "<a/b>" gives "a/b".
std::string GetTagToken(long position, std::string_view text);
// The next start tag of `name` at or after `start`. A non-zero `limit` bounds where a search may
// begin, not where the tag may lie.
long FindStartTag(long start, std::string_view text, std::string_view name, long limit = 0);
// The "</name>" that closes the start tag at `position`, nested start tags of the name counted.
long FindMatchingEndTag(long position, std::string_view text, std::string_view name);
// The ">" ending the comment, "<![" section or tag at `position`; 0 when no "<" there, too little
// text follows, or a comment or section is not closed.
long FindTagEnd(long position, std::string_view text);
// The ">" ending the tag being scanned from after `position`; `kind` 2 when "/" stands before it,
// else 1. One past the text's end when there is none.
long FindTagClose(long position, std::string_view text, long& kind);
// The next "<" outside attribute values after the tag at `position`; 0 when none.
long NextTagStart(long position, std::string_view text);

// The position of the attribute's name inside the tag at `tagPosition`; 0 when absent.
long FindAttributeName(long tagPosition, std::string_view text, std::string_view name);
// True when the attribute has a value (written name=value, blanks allowed around "="); the
// outputs give the value's extent, quotes included when `quoted`. A bare attribute has no value.
bool FindAttributeValue(long tagPosition, std::string_view text, std::string_view name, long& valueStart,
                        long& valueLength, bool& quoted);
// The extent of a value that begins at or after `valueStart` (the character after "=").
void AttributeValueExtent(long& valueStart, std::string_view text, long& length, bool& quoted);
// The attribute's value without its quotes; "" when absent.
std::string GetAttribute(std::string_view text, std::string_view name, long tagPosition = 1);
// Replaces the attribute's value (quoted by QuoteValue, "&" not escaped), or inserts
// FormatAttribute(name, value) before the tag's ">" (before "/>"), or appends it when the tag has
// no ">".
void SetAttribute(std::string& text, std::string_view name, std::string_view value, long tagPosition = 1);
// Removes the attribute from its name through its value; the white space before it stays.
bool RemoveAttribute(std::string& text, std::string_view name, long tagPosition = 1);
// The value quoted for HTML: unchanged when it begins and ends with quote characters; in double
// quotes when it holds none; in double quotes with its double quotes turned to apostrophes when it
// holds both kinds; in apostrophes when it holds only double quotes.
std::string QuoteValue(std::string_view value);
// " " + lower-case name + "=" + QuoteValue(value with every bare "&" written "&amp;").
std::string FormatAttribute(std::string_view name, std::string_view value);
// The position of the first white space after the next attribute value.
long SkipAttribute(long position, std::string_view text);
// href (backslashes turned to "/") and target of a text that begins with an A tag; "" otherwise.
void GetLinkAttributes(std::string_view tagText, std::string& href, std::string& target);
// The attributes of a text that begins with an IMG tag (all "" otherwise). Pixel sizes (and
// percentages when allowed) of the style move into width and height first, and the reduced style
// is written back into the tag text.
void GetImageAttributes(std::string& tagText, std::string& src, std::string& alt, std::string& align,
                        std::string& width, std::string& height, std::string& border, std::string& hspace,
                        std::string& vspace, bool allowPercent);

// True for an empty paragraph: at most 40 characters that, lower-cased and trimmed, are empty,
// "<p>&#160;</p>", "<p>&nbsp;</p>", "<p> &nbsp;</p>", "<p></p>" or a "<p designtimesp=" tag around
// "&#160;" or "&nbsp;".
bool IsEmptyParagraph(std::string_view text);

}  // namespace scrivane::modParseHtml
