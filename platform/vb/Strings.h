// Strings.h - the language runtime's string functions over UTF-8 text.
//
// Positions and lengths count characters (code points), from 1 as the runtime counts them, never
// bytes. A text compare (CompareMode::Text) ignores letter case in every script that has case
// (simple case mapping of the C.UTF-8 locale); a binary compare compares characters exactly.
// Argument errors raise 5 "Invalid procedure call or argument" as the runtime does: a start
// position below 1, a negative length or count, an empty text where a character is needed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::vb {

enum class CompareMode { Binary = 0, Text = 1 };

long Len(std::string_view text);
std::string Left(std::string_view text, long length);
std::string Right(std::string_view text, long length);
// From 1-based `start` to the end, or `length` characters from it; a start past the end gives "".
std::string Mid(std::string_view text, long start);
std::string Mid(std::string_view text, long start, long length);

// 1-based position of `find` in `text` at or after `start`, 0 when absent. An empty `find`
// answers `start` (0 when start lies past the end of a non-empty text).
long InStr(std::string_view text, std::string_view find, CompareMode mode = CompareMode::Binary);
long InStr(long start, std::string_view text, std::string_view find, CompareMode mode = CompareMode::Binary);
// Last position of `find` whose match ends at or before `start` (-1: the end of the text).
long InStrRev(std::string_view text, std::string_view find, long start = -1,
              CompareMode mode = CompareMode::Binary);

// Replaces up to `count` (-1: all) occurrences, searching from `start`. As the runtime does, the
// result begins at `start`: the characters before it are dropped. An empty `find` changes nothing.
std::string Replace(std::string_view text, std::string_view find, std::string_view with, long start = 1,
                    long count = -1, CompareMode mode = CompareMode::Binary);

// Spaces only (U+0020), not tabs or line breaks, as the runtime trims.
std::string Trim(std::string_view text);
std::string LTrim(std::string_view text);
std::string RTrim(std::string_view text);

std::string LCase(std::string_view text);
std::string UCase(std::string_view text);

// An empty text gives no items; an empty delimiter gives the whole text as one item; `limit`
// items at most (-1: no limit), the last one holding the rest.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter = " ", long limit = -1,
                               CompareMode mode = CompareMode::Binary);
std::string Join(const std::vector<std::string>& items, std::string_view delimiter = " ");

std::string Space(long count);
// `count` copies of the first character of `character` (or of the ANSI character `charCode`).
std::string String(long count, std::string_view character);
std::string String(long count, long charCode);

// -1, 0 or 1. Binary order is the order of the characters' code points.
int StrComp(std::string_view a, std::string_view b, CompareMode mode = CompareMode::Binary);
std::string StrReverse(std::string_view text);

// Asc: the first character's code in the ANSI code page (63, "?", when it has none there);
// AscW: its code point. Chr: the character of an ANSI code 0..255; ChrW: of a code point
// (-32768..-1 count from 65536, as the runtime's 16-bit codes do). Out of range raises 5.
int Asc(std::string_view text);
long AscW(std::string_view text);
std::string Chr(long code);
std::string ChrW(long code);

// The case folding used by text compares, one character at a time (keeps positions aligned).
char32_t foldCase(char32_t c);
// One character as UCase maps it.
char32_t upperCase(char32_t c);

}  // namespace platform::vb
