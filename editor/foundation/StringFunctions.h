// StringFunctions.h - modStringFunctions: removing and replacing text, CR LF handling, URL
// encoding, character and identifier tests.
//
// Positions are 1-based characters, 0 means "not found"; a text changed in place is passed by
// reference. None of the routines shows anything to the user.
#pragma once

#include <string>
#include <string_view>

#include "editor/foundation/TextChars.h"

namespace scrivane::modStringFunctions {

// Removes every occurrence of `startMarker` (an occurrence formed by a removal is removed too), or,
// when `endMarker` is not empty, every stretch from a start marker through the next end marker
// (searched from the start marker's own position). A start marker without an end marker after it
// stays. `count` receives the number of removals; `firstOnly` stops after the first.
void RemoveText(std::string& text, std::string_view startMarker, std::string_view endMarker, bool firstOnly,
                long& count, CompareMode mode = CompareMode::Binary);

// Removes every CR LF pair; a lone CR or LF stays.
void RemoveCrLf(std::string& text);

// -1, 0 or 1 as a compares with b once every CR LF pair is removed from both.
int CompareIgnoringCrLf(std::string_view a, std::string_view b, CompareMode mode = CompareMode::Binary);

// Replaces occurrences of `search` by `replacement`; `count` receives the number made. With the
// guard set (and a replacement that itself contains the search text) an occurrence that lies inside
// an existing replacement is passed over, so replacing "&" by "&amp;" leaves "&amp;" alone.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement, bool firstOnly,
                long& count, CompareMode mode = CompareMode::Binary, bool guard = false);

// Replaces `length` characters from `start` by `replacement`; a range outside the text changes
// nothing.
void ReplaceRange(std::string& text, long start, long length, std::string_view replacement);

// Letters, digits and $-_.+!*'() are kept; every other character becomes %XX of its code in the
// ANSI code page (windows-1252; "?" for a character it cannot hold). A space is "%20".
std::string URLEncode(std::string_view text);
// %XX becomes the ANSI character XX (read as far as the two are hexadecimal digits); a "%" with
// fewer than two characters after it is dropped; "+" stays.
std::string URLDecode(std::string_view text);

// The same length, every character other than A-Z, a-z and 0-9 replaced by "_".
std::string ToIdentifier(std::string_view text);
// True when the whole text is "'" or a double quote.
bool IsQuoteChar(std::string_view text);
// True when the text is a non-empty contiguous part of space, CR, LF, TAB, form feed, U+200B.
bool IsWhiteSpace(std::string_view text);
// One character of that set.
constexpr bool IsWhiteSpaceChar(char32_t c) {
    return c == U' ' || c == U'\r' || c == U'\n' || c == U'\t' || c == U'\f' || c == 0x200B;
}
// The first position at or after `start` holding one of the characters of `set`; 0 when none.
long FindFirstOf(long start, std::string_view text, std::string_view set);
// While the text holds `startMarker`: removes its first occurrence, then the first occurrence of
// `endMarker` anywhere in the text; stops when no end marker is left.
void RemoveMarkerPairs(std::string& text, std::string_view startMarker, std::string_view endMarker);

// The same operations on code points, for callers that scan a text many times.
long FindFirstOf(long start, CharsView text, CharsView set);
void ReplaceAll(Chars& text, CharsView search, CharsView replacement, bool firstOnly, long& count,
                CompareMode mode, bool guard);

}  // namespace scrivane::modStringFunctions
