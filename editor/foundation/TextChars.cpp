// TextChars.cpp - lossless UTF-8 <-> code points, simple case mapping, searching.
#include "editor/foundation/TextChars.h"

#include <algorithm>

namespace scrivane::text {

Chars toChars(std::string_view s) {
    Chars out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out += c;
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out += static_cast<char32_t>(0xDC00 + c);
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
        if (ok) {
            static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
            if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) ok = false;
        }
        if (!ok) {
            out += static_cast<char32_t>(0xDC00 + c);
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string toUtf8(CharsView chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            out += static_cast<char>(c - 0xDC00);  // a byte that was not valid UTF-8
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char32_t lowerChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x100 && c <= 0x137 && (c % 2) == 0) return c + 1;
    if (c >= 0x139 && c <= 0x148 && (c % 2) == 1) return c + 1;
    if (c >= 0x14A && c <= 0x177 && (c % 2) == 0) return c + 1;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E && (c % 2) == 1) return c + 1;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

char32_t upperChar(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    if (c < 0xE0) return c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x101 && c <= 0x138 && (c % 2) == 1 && c != 0x131) return c - 1;
    if (c >= 0x13A && c <= 0x149 && (c % 2) == 0) return c - 1;
    if (c >= 0x14B && c <= 0x178 && (c % 2) == 1) return c - 1;
    if (c >= 0x17A && c <= 0x17F && (c % 2) == 0) return c - 1;
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

Chars lower(CharsView s) {
    Chars out(s);
    for (auto& c : out) c = lowerChar(c);
    return out;
}

Chars upper(CharsView s) {
    Chars out(s);
    for (auto& c : out) c = upperChar(c);
    return out;
}

bool sameChar(char32_t a, char32_t b, CompareMode mode) {
    return a == b || (mode == CompareMode::Text && lowerChar(a) == lowerChar(b));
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
    for (std::size_t i = static_cast<std::size_t>(start - 1); i + m <= n; ++i) {
        std::size_t k = 0;
        while (k < m && sameChar(hay[i + k], needle[k], mode)) ++k;
        if (k == m) return static_cast<long>(i + 1);
    }
    return 0;
}

long findLast(CharsView hay, CharsView needle, CompareMode mode) {
    const std::size_t n = hay.size(), m = needle.size();
    if (m == 0 || m > n) return 0;
    for (std::size_t i = n - m + 1; i-- > 0;) {
        std::size_t k = 0;
        while (k < m && sameChar(hay[i + k], needle[k], mode)) ++k;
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

long length(std::string_view utf8) { return static_cast<long>(toChars(utf8).size()); }
std::string lowerUtf8(std::string_view s) { return toUtf8(lower(toChars(s))); }
std::string upperUtf8(std::string_view s) { return toUtf8(upper(toChars(s))); }

bool equals(std::string_view a, std::string_view b, CompareMode mode) {
    if (mode == CompareMode::Binary) return a == b;
    return lower(toChars(a)) == lower(toChars(b));
}

}  // namespace scrivane::text
