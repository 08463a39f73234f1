// TextChars.h - the editor's text conventions: UTF-8 texts seen as characters, 1-based positions,
// compare modes.
//
// Every editor text routine counts characters, not bytes, and answers 1-based positions with 0 for
// "not found". The routines that scan a text many times convert it once to code points (Chars) and
// back; the conversion is lossless: a byte that is not valid UTF-8 becomes one character of its own
// (U+DC80 + byte) and turns back into the same byte.
#pragma once

#include <string>
#include <string_view>

namespace scrivane {

// 0 compares character codes exactly; 1 compares as text, without regard to case.
enum class CompareMode : int { Binary = 0, Text = 1 };

using Chars = std::u32string;
using CharsView = std::u32string_view;

namespace text {

Chars toChars(std::string_view utf8);
std::string toUtf8(CharsView chars);

char32_t lowerChar(char32_t c);
char32_t upperChar(char32_t c);
Chars lower(CharsView s);
Chars upper(CharsView s);
bool sameChar(char32_t a, char32_t b, CompareMode mode);

// The 1-based position of `needle` in `hay` at or after `start`; 0 when absent or start < 1.
// An empty needle is found at `start` when start <= length + 1 (as the runtime's InStr does).
long find(CharsView hay, CharsView needle, long start = 1, CompareMode mode = CompareMode::Binary);
// The last occurrence of `needle`; 0 when absent.
long findLast(CharsView hay, CharsView needle, CompareMode mode = CompareMode::Binary);

// The character at a 1-based position; 0 outside the text.
inline char32_t at(CharsView s, long pos) {
    return (pos >= 1 && static_cast<std::size_t>(pos) <= s.size()) ? s[static_cast<std::size_t>(pos - 1)] : 0;
}
// `count` characters from 1-based `start` (clipped to the text).
Chars mid(CharsView s, long start, long count = -1);
inline long len(CharsView s) { return static_cast<long>(s.size()); }

// The same for UTF-8 texts.
long length(std::string_view utf8);
std::string lowerUtf8(std::string_view s);
std::string upperUtf8(std::string_view s);
bool equals(std::string_view a, std::string_view b, CompareMode mode);

}  // namespace text
}  // namespace scrivane
