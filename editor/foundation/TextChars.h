// TextChars.h - the editor's text conventions: UTF-8 texts seen as characters, 1-based positions,
// compare modes.
//
// Every editor text routine counts characters, not bytes, and answers 1-based positions with 0 for
// "not found". The routines that scan one text many times (the HTML helpers) decode it once into
// code points (Chars) with the runtime's UTF-8 decoder and encode it back; a malformed byte stays
// one character of its own and comes back as the same byte. Case mapping and compare modes are the
// runtime's (platform/vb).
#pragma once

#include <string>
#include <string_view>

#include "platform/com/NoCase.h"
#include "platform/vb/Strings.h"

namespace scrivane {

// 0 compares character codes exactly; 1 compares as text, without regard to case.
using CompareMode = platform::vb::CompareMode;

using Chars = std::u32string;
using CharsView = std::u32string_view;

namespace text {

Chars toChars(std::string_view utf8);
std::string toUtf8(CharsView chars);
// The characters of `utf8` at the end of `out`.
void appendChars(Chars& out, std::string_view utf8);
// The 0-based index of the first `c` at or after `from`; npos when there is none.
std::size_t findChar(CharsView hay, char32_t c, std::size_t from = 0);
// The same for the first character that may fold to the lower-case ASCII letter `letter`: the
// letter in either case, or any character beyond ASCII.
std::size_t findFoldable(CharsView hay, char32_t letter, std::size_t from = 0);

Chars lower(CharsView s);
Chars upper(CharsView s);
// Whether lower(s) (upper(s)) is `mapped`, without making the copy.
inline bool lowerIs(CharsView s, CharsView mapped) {
    if (s.size() != mapped.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const char32_t c = s[k];
        if ((c < 0x80 ? (c >= U'A' && c <= U'Z' ? c + 32 : c) : platform::vb::foldCase(c)) != mapped[k]) return false;
    }
    return true;
}
inline bool upperIs(CharsView s, CharsView mapped) {
    if (s.size() != mapped.size()) return false;
    for (std::size_t k = 0; k < s.size(); ++k) {
        const char32_t c = s[k];
        if ((c < 0x80 ? (c >= U'a' && c <= U'z' ? c - 32 : c) : platform::vb::upperCase(c)) != mapped[k]) return false;
    }
    return true;
}
// Tag names compare as the markup reader compares them: ASCII letters without regard to case,
// every other character as itself ("İ" is no "i").
inline char32_t nameFolded(char32_t c) {
    return c < 0x80 ? static_cast<char32_t>(platform::com::asciiLower(static_cast<char>(c))) : c;
}
// A name as sameName compares it, in place.
inline void foldName(Chars& name) {
    for (char32_t& c : name) c = nameFolded(c);
}
inline Chars foldedName(CharsView name) {
    Chars out(name);
    foldName(out);
    return out;
}
inline bool sameName(CharsView a, CharsView b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (nameFolded(a[k]) != nameFolded(b[k])) return false;
    return true;
}
// Equal, or (Text mode) equal once folded; ASCII letters fold without the table.
inline bool sameChar(char32_t a, char32_t b, CompareMode mode) {
    if (a == b) return true;
    if (mode != CompareMode::Text) return false;
    if (a < 0x80 && b < 0x80) return (a | 0x20) == (b | 0x20) && (a | 0x20) >= U'a' && (a | 0x20) <= U'z';
    return platform::vb::foldCase(a) == platform::vb::foldCase(b);
}

// The 1-based position of `needle` in `hay` at or after `start`; 0 when absent or start < 1.
// An empty needle is found at `start` when start <= length + 1.
long find(CharsView hay, CharsView needle, long start = 1, CompareMode mode = CompareMode::Binary);

// The character at a 1-based position; 0 outside the text.
inline char32_t at(CharsView s, long pos) {
    return (pos >= 1 && static_cast<std::size_t>(pos) <= s.size()) ? s[static_cast<std::size_t>(pos - 1)] : 0;
}
// `count` characters (all when negative) from 1-based `start`, clipped to the text.
Chars mid(CharsView s, long start, long count = -1);
inline long len(CharsView s) { return static_cast<long>(s.size()); }

}  // namespace text
}  // namespace scrivane
