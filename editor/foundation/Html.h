// Html.h - modHtml: style properties, white space, and the small value conversions the editor
// applies to HTML text (empty blocks, numbers written as colours or character references, font
// sizes, joined lists, path comparison).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scrivane::modHtml {

// The value of `name` in a style text (searched from `start`, any case, at the text's start or
// after one of = " ' ; blank CR LF TAB, so max-width is not width), up to the next ";", trimmed
// of blanks; "" when absent or start < 1. With `remove` the property and its ";" are cut out.
std::string GetStyleProperty(std::string& style, std::string_view name, long start = 1, bool remove = false);

// Moves the style's `property` into the tag's `attribute`: a pixel size becomes the plain number
// (written with "." as the decimal separator whatever the locale), a percentage moves as written
// when allowed; in both cases the property leaves the style (the caller writes the style back). A
// size in another unit stays in the style and the attribute leaves the tag; an absent property
// changes nothing. Answers the attribute's new value when `returnValue`, else "".
std::string MoveStyleSizeToAttribute(std::string& text, std::string& style, bool& moved, std::string_view property,
                                     std::string_view attribute, bool allowPercent, long tagPosition,
                                     bool returnValue);

// The first position at or after `start` that is not white space (length + 1 when only white
// space follows, `start` itself past the end); 0 when start < 1.
long SkipWhiteSpace(std::string_view text, long start);
// The first white-space position at or after `start`; length + 1 when none.
long FindWhiteSpace(std::string_view text, long start = 1);

// True for at most 21 characters that, without CR LF pairs, trimmed and lower-cased, are an empty
// P or DIV: "", "&#160;", "&nbsp;", U+00A0 or one blank between the tags.
bool IsEmptyBlock(std::string_view text);
// The number a colour or character-reference text stands for: "#FF0000" 16711680, "&#160;" 160,
// "&#x41;" 65, "0x1F" 31, "12px" 12; 0 for "" or text that is no number.
std::int32_t ParseNumericValue(std::string_view text);
// The HTML font size 1 to 7 of a point size.
int PointSizeToFontSize(int pointSize);
// The non-empty items joined by `separator`; an empty separator becomes "|", in the caller's
// variable too; "" when there are no items (null).
std::string JoinCollection(const std::vector<std::string>* items, std::string& separator);
// Equal after one trailing "/" or "\" is dropped from each, "/" is read as "\" and case is ignored.
bool IsSamePath(std::string_view a, std::string_view b);
// True when the text holds the path (any case), or its file name followed by a quote, a slash or
// white space where the text before it names the same path.
bool TextReferencesPath(std::string_view text, std::string_view path);

}  // namespace scrivane::modHtml
