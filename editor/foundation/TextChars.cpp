// TextChars.cpp - code points of UTF-8 texts and searching them.
#include "editor/foundation/TextChars.h"

#include <algorithm>

#include "platform/vb/Utf8.h"

namespace scrivane::text {

namespace utf8 = platform::vb::utf8;

Chars toChars(std::string_view s) {
    Chars out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) out += utf8::next(s, pos);
    return out;
}

std::string toUtf8(CharsView chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) utf8::append(out, c);
    return out;
}

Chars lower(CharsView s) {
    Chars out(s);
    for (auto& c : out) c = platform::vb::foldCase(c);
    return out;
}

Chars upper(CharsView s) { return toChars(platform::vb::UCase(toUtf8(s))); }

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
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + m <= n; ++i) {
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
