// FilterHtml.h - modFilterHtml: small filters over HTML text and single values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivane::modFilterHtml {

// Each run of characters with codes 0-13 becomes one space, or disappears when a space stands
// before it; a run at the start becomes one space.
void CollapseLineBreaks(std::string& text);
// The text from its first "<" on (positions 1 to length - 1 are looked at); the whole text when
// there is none.
std::string FromFirstTag(std::string_view text);
// False when the text, upper-cased, occurs in the built-in list of the 101 HTML tags written
// "<P><BR>...<XML>"; otherwise true, except that a text whose second character is "!", "?" or "/"
// (declarations, processing instructions, end tags) is false.
bool IsUnknownTag(std::string_view tagText);
// The built-in list itself (630 characters).
const std::string& KnownTagList();
// For IMG, TABLE, TR, TD and TH tags in this order: pixel widths and heights of IMG styles, and
// backgrounds, background colours and widths (percentages too) of table styles, move from the style
// into attributes; see modHtml::MoveStyleSizeToAttribute. Errors are trapped.
void StyleSizesToAttributes(std::string& html);
// The 16-bit code of the first character (the first UTF-16 unit). An empty text raises error 5.
std::int32_t CharCode(std::string_view text);
// "&#" + the decimal digits of the code's low 16 bits + ";".
std::string NumericCharRef(std::int32_t code);
// The position just after the first occurrence of `search` at or after `start`; 0 when none.
// A start below 1 raises error 5.
long InStrAfter(long start, std::string_view text, std::string_view search);
// The text repeated `count` times; "" for a count below 1.
std::string RepeatString(long count, std::string_view text);

}  // namespace scrivane::modFilterHtml
