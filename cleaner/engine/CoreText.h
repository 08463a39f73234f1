// CoreText.h - the cleaning core's small text operations and its one fatal failure.
//
// The core keeps texts as std::string; these helpers carry the comparison rules the core relies on
// (ASCII case folding only, sign taken from the characters as written). Memory comes from the
// standard allocators: an exhausted allocation (std::bad_alloc) or a text buffer that outgrows the
// 32-bit offsets of the tree is the run's fatal failure, raised as CoreFailure and turned into the
// run's orderly failure by whoever runs the core.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/Ascii.h"

namespace scrivane::cleaner {

// The fatal failure of a run ("Out of memory!" and the like); never caused by bad markup.
class CoreFailure : public std::runtime_error {
public:
    explicit CoreFailure(const std::string& text) : std::runtime_error(text) {}
};

// Raises CoreFailure with the text.
[[noreturn]] void FailCoreRun(const std::string& text);

inline char ToLowerAscii(char c) { return platform::com::asciiLower(c); }
inline char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// A copy of at most n characters; none for none or n < 0.
std::optional<std::string> TextDupN(const std::optional<std::string_view>& text, int n);

// 0 when equal, else 1 or -1 by the first differing character (bytes taken as unsigned).
int TextCompare(std::string_view a, std::string_view b);
// Equality ignores ASCII case; the sign of an inequality comes from the two characters as written.
int TextCompareNoCase(std::string_view a, std::string_view b);
// As above over at most n characters.
int TextCompareN(std::string_view a, std::string_view b, std::size_t n);
int TextCompareNNoCase(std::string_view a, std::string_view b, std::size_t n);
// True when part occurs in text ignoring ASCII case (an empty part always occurs).
bool TextContainsNoCase(std::string_view text, std::string_view part);
// True when text begins with prefix ignoring ASCII case.
bool TextStartsNoCase(std::string_view text, std::string_view prefix);
// True when a equals b ignoring ASCII case.
bool TextEqualsNoCase(std::string_view a, std::string_view b);

std::string LowerAscii(std::string_view s);

}  // namespace scrivane::cleaner
