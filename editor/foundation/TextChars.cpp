// TextChars.cpp - code points of UTF-8 texts and searching them.
#include "editor/foundation/TextChars.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/vb/Utf8.h"

namespace scrivane::text {

namespace utf8 = platform::vb::utf8;

namespace {

#if defined(__SSE2__)
// Sixteen bytes at a time: the mask of their bytes beyond ASCII.
int nonAsciiBytes(const unsigned char* b) {
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b)));
}

// Sixteen ASCII bytes widened to sixteen characters.
void widen16(const unsigned char* b, char32_t* o) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_unpackhi_epi16(low, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpacklo_epi16(high, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), _mm_unpackhi_epi16(high, zero));
}

// Sixteen characters narrowed to bytes when all are ASCII; false (nothing written) otherwise.
bool narrow16(const char32_t* c, char* o) {
    const auto* v = reinterpret_cast<const __m128i*>(c);
    const __m128i a = _mm_loadu_si128(v), b = _mm_loadu_si128(v + 1), d = _mm_loadu_si128(v + 2),
                  e = _mm_loadu_si128(v + 3);
    const __m128i high = _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(d, e)), _mm_set1_epi32(~0x7F));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(high, _mm_setzero_si128())) != 0xFFFF) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(d, e)));
    return true;
}
#endif

}  // namespace

// Runs of ASCII, most of any page, are copied sixteen characters at a time without the decoder.
Chars toChars(std::string_view s) {
    Chars out(s.size(), U'\0');
    char32_t* o = out.data();
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t size = s.size();
    std::size_t n = 0, pos = 0;
    while (pos < size) {
#if defined(__SSE2__)
        if (pos + 16 <= size) {
            const int wide = nonAsciiBytes(b + pos);
            if (wide == 0) {
                widen16(b + pos, o + n);
                n += 16;
                pos += 16;
                continue;
            }
            // The ASCII before the first other byte, then that character through the decoder.
            for (const std::size_t ascii = pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(wide)));
                 pos < ascii;)
                o[n++] = b[pos++];
        }
#endif
        o[n++] = b[pos] < 0x80 ? b[pos++] : utf8::next(s, pos);
    }
    out.resize(n);
    return out;
}

void appendChars(Chars& out, std::string_view s) {
    // The ASCII that starts most names and values is copied without the decoder.
    std::size_t pos = 0;
    while (pos < s.size() && static_cast<unsigned char>(s[pos]) < 0x80) ++pos;
    const std::size_t at = out.size();
    out.resize(at + pos);
    for (std::size_t k = 0; k < pos; ++k) out[at + k] = static_cast<unsigned char>(s[k]);
    while (pos < s.size()) out.push_back(utf8::next(s, pos));
}

std::string toUtf8(CharsView chars) {
    std::string out(chars.size(), '\0');
    const std::size_t n = chars.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    while (i + 16 <= n && narrow16(chars.data() + i, out.data() + i)) i += 16;
#endif
    for (; i < n && chars[i] < 0x80; ++i) out[i] = static_cast<char>(chars[i]);
    if (i == n) return out;
    out.resize(i);
    for (; i < n; ++i) {
        if (chars[i] < 0x80) out.push_back(static_cast<char>(chars[i]));
        else utf8::append(out, chars[i]);
    }
    return out;
}

std::size_t findChar(CharsView hay, char32_t c, std::size_t from) {
    const std::size_t n = hay.size();
    const char32_t* h = hay.data();
#if defined(__SSE2__)
    // Sixteen characters a test: a page's "<"s stand dozens of characters apart.
    const __m128i want = _mm_set1_epi32(static_cast<int>(c));
    for (; from + 16 <= n; from += 16) {
        const auto* v = reinterpret_cast<const __m128i*>(h + from);
        const int hits = _mm_movemask_epi8(_mm_packs_epi16(
            _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(v), want), _mm_cmpeq_epi32(_mm_loadu_si128(v + 1), want)),
            _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(v + 2), want), _mm_cmpeq_epi32(_mm_loadu_si128(v + 3), want))));
        if (hits) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; from < n; ++from)
        if (h[from] == c) return from;
    return CharsView::npos;
}

std::size_t findFoldable(CharsView hay, char32_t letter, std::size_t from) {
    const std::size_t n = hay.size();
    const char32_t* h = hay.data();
#if defined(__SSE2__)
    // A character beyond ASCII is one above 0x7F as a signed number: one of 2^31 or above is
    // none a text holds, and would fold to no ASCII letter either.
    const __m128i want = _mm_set1_epi32(static_cast<int>(letter)), caseBit = _mm_set1_epi32(0x20),
                  ascii = _mm_set1_epi32(0x7F);
    auto test = [&](const __m128i* v) {
        const __m128i x = _mm_loadu_si128(v);
        return _mm_or_si128(_mm_cmpeq_epi32(_mm_or_si128(x, caseBit), want), _mm_cmpgt_epi32(x, ascii));
    };
    for (; from + 16 <= n; from += 16) {
        const auto* v = reinterpret_cast<const __m128i*>(h + from);
        const int hits = _mm_movemask_epi8(
            _mm_packs_epi16(_mm_packs_epi32(test(v), test(v + 1)), _mm_packs_epi32(test(v + 2), test(v + 3))));
        if (hits) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    for (; from < n; ++from)
        if ((h[from] | 0x20) == letter || h[from] >= 0x80) return from;
    return CharsView::npos;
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
    // An ASCII letter is matched by itself in either case or by a character beyond ASCII.
    const bool letterFirst = first >= U'a' && first <= U'z';
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + m <= n; ++i) {
        if (exactFirst || letterFirst) {
            i = exactFirst ? findChar(hay, first, i) : findFoldable(hay, first, i);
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
