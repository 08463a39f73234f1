// TextChars.cpp - code points of UTF-8 texts and searching them.
#include "editor/foundation/TextChars.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/vb/Utf8.h"

namespace scrivane::text {

namespace utf8 = platform::vb::utf8;

// Runs of ASCII, most of any page, are copied eight characters at a time without the decoder.
Chars toChars(std::string_view s) {
    Chars out(s.size(), U'\0');
    char32_t* o = out.data();
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = 0;
    for (std::size_t pos = 0; pos < s.size();) {
        if (pos + 8 <= s.size()) {
            std::uint64_t word;
            std::memcpy(&word, b + pos, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                for (std::size_t k = 0; k < 8; ++k) o[n + k] = b[pos + k];
                n += 8;
                pos += 8;
                continue;
            }
        }
        o[n++] = b[pos] < 0x80 ? b[pos++] : utf8::next(s, pos);
    }
    out.resize(n);
    return out;
}

std::string toUtf8(CharsView chars) {
    std::string out(chars.size(), '\0');
    const std::size_t n = chars.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        char32_t any = 0;
        for (std::size_t k = 0; k < 8; ++k) any |= chars[i + k];
        if (any >= 0x80) break;
        for (std::size_t k = 0; k < 8; ++k) out[i + k] = static_cast<char>(chars[i + k]);
    }
    for (; i < n && chars[i] < 0x80; ++i) out[i] = static_cast<char>(chars[i]);
    if (i == n) return out;
    out.resize(i);
    for (; i < n; ++i) {
        if (chars[i] < 0x80) out.push_back(static_cast<char>(chars[i]));
        else utf8::append(out, chars[i]);
    }
    return out;
}

Chars lower(CharsView s) {
    Chars out(s);
    for (auto& c : out) c = platform::vb::foldCase(c);
    return out;
}

// As UCase maps the text, a character at a time: a malformed byte stays itself either way.
Chars upper(CharsView s) {
    Chars out(s);
    for (auto& c : out) c = c < 0x80 ? (c >= U'a' && c <= U'z' ? c - 32 : c) : platform::vb::upperCase(c);
    return out;
}

long find(CharsView hay, CharsView needle, long start, CompareMode mode) {
    if (start < 1) return 0;
    const std::size_t n = hay.size(), m = needle.size();
    if (static_cast<std::size_t>(start) > n + 1) return 0;
    if (m == 0) return start;
    if (mode == CompareMode::Binary) {
        auto p = hay.find(needle, static_cast<std::size_t>(start - 1));
        return p == CharsView::npos ? 0 : static_cast<long>(p + 1);
    }
    // The needle is folded once (on the stack for the short needles searches use); ASCII letters
    // of the text fold without the table, and a place is tried only where its first character
    // may match.
    auto fold = [](char32_t c) -> char32_t {
        if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
        return platform::vb::foldCase(c);
    };
    char32_t small[32];
    Chars large;
    char32_t* folded = small;
    if (m > std::size(small)) {
        large.resize(m);
        folded = large.data();
    }
    for (std::size_t k = 0; k < m; ++k) folded[k] = platform::vb::foldCase(needle[k]);
    const char32_t first = folded[0], firstAsWritten = needle[0];
    // Only the character itself folds to an ASCII character that is no letter ("<", "-"): the
    // places to try are found as in a binary search.
    const bool exactFirst = first < 0x80 && !(first >= U'a' && first <= U'z');
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + m <= n; ++i) {
        if (exactFirst) {
            i = hay.find(first, i);
            if (i == CharsView::npos || i + m > n) return 0;
        }
        const char32_t h = hay[i];
        if (h != firstAsWritten && fold(h) != first) continue;
        std::size_t k = 1;
        while (k < m && (hay[i + k] == needle[k] || fold(hay[i + k]) == folded[k])) ++k;
        if (k == m) return static_cast<long>(i + 1);
    }
    return 0;
}

Chars mid(CharsView s, long start, long count) {
    if (start < 1) start = 1;
    if (static_cast<std::size_t>(start) > s.size()) return Chars();
    std::size_t from = static_cast<std::size_t>(start - 1);
    std::size_t n = count < 0 ? s.size() - from : std::min<std::size_t>(static_cast<std::size_t>(count), s.size() - from);
    return Chars(s.substr(from, n));
}

}  // namespace scrivane::text
