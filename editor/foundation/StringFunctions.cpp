// StringFunctions.cpp - modStringFunctions.
#include "editor/foundation/StringFunctions.h"

#include <algorithm>

#include "platform/vb/CodePage.h"

namespace scrivane::modStringFunctions {


using text::toChars;
using text::toUtf8;

void RemoveText(std::string& textIn, std::string_view startMarker, std::string_view endMarker, bool firstOnly,
                long& count, CompareMode mode) {
    count = 0;
    Chars t = toChars(textIn);
    const Chars s = toChars(startMarker), e = toChars(endMarker);
    if (s.empty()) return;
    if (e.empty()) {
        // Searching again from the same position also finds an occurrence the removal formed.
        long p = 1;
        for (;;) {
            p = text::find(t, s, p, mode);
            if (p == 0) break;
            t.erase(static_cast<std::size_t>(p - 1), s.size());
            ++count;
            if (firstOnly) break;
        }
    } else {
        long p = 1;
        for (;;) {
            long a = text::find(t, s, p, mode);
            if (a == 0) break;
            long b = text::find(t, e, a, mode);
            if (b == 0) break;
            std::size_t from = static_cast<std::size_t>(a - 1);
            t.erase(from, static_cast<std::size_t>(b - 1) + e.size() - from);
            ++count;
            p = a;
            if (firstOnly) break;
        }
    }
    textIn = toUtf8(t);
}

void RemoveCrLf(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        out += text[i];
    }
    text.swap(out);
}

int CompareIgnoringCrLf(std::string_view a, std::string_view b, CompareMode mode) {
    std::string x(a), y(b);
    RemoveCrLf(x);
    RemoveCrLf(y);
    return platform::vb::StrComp(x, y, mode);
}

void ReplaceAll(Chars& t, CharsView search, CharsView replacement, bool firstOnly, long& count, CompareMode mode,
                bool guard) {
    count = 0;
    if (search.empty()) return;
    const bool guarded = guard && !replacement.empty() && text::find(replacement, search, 1, mode) != 0;
    const long rlen = static_cast<long>(replacement.size());
    long p = 1;
    for (;;) {
        p = text::find(t, search, p, mode);
        if (p == 0) break;
        bool skip = false;
        if (guarded) {
            long r = text::find(t, replacement, std::max(1L, p - rlen + 1), mode);
            skip = r != 0 && r <= p;
        }
        if (!skip) {
            t.replace(static_cast<std::size_t>(p - 1), search.size(), replacement);
            ++count;
        }
        p += rlen;
        if (firstOnly) break;
    }
}

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement, bool firstOnly,
                long& count, CompareMode mode, bool guard) {
    count = 0;
    if (search.empty()) return;
    Chars t = toChars(text);
    ReplaceAll(t, toChars(search), toChars(replacement), firstOnly, count, mode, guard);
    if (count > 0) text = toUtf8(t);
}

void ReplaceRange(std::string& text, long start, long length, std::string_view replacement) {
    Chars t = toChars(text);
    if (start < 1 || length < 0 || start + length - 1 > static_cast<long>(t.size())) return;
    t.replace(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length), toChars(replacement));
    text = toUtf8(t);
}

namespace {

int hexDigit(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

}  // namespace

std::string URLEncode(std::string_view textIn) {
    static const char* hex = "0123456789ABCDEF";
    static const std::string_view keep = "$-_.+!*'()";
    std::string out;
    for (char32_t c : toChars(textIn)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c < 0x80 && keep.find(static_cast<char>(c)) != std::string_view::npos)) {
            out += static_cast<char>(c);
        } else {
            int code = platform::vb::ansiCodeOf(c);
            int b = code < 0 ? '?' : code & 0xFF;
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

std::string URLDecode(std::string_view textIn) {
    const Chars t = toChars(textIn);
    Chars out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%') {
            out += t[i];
            continue;
        }
        if (i + 2 >= t.size()) continue;  // fewer than two characters follow: the "%" is dropped
        int hi = hexDigit(t[i + 1]), lo = hexDigit(t[i + 2]);
        int v = 0;
        if (hi >= 0) v = lo >= 0 ? hi * 16 + lo : hi;
        out += platform::vb::ansiChar(static_cast<unsigned char>(v));
        i += 2;
    }
    return toUtf8(out);
}

std::string ToIdentifier(std::string_view textIn) {
    Chars t = toChars(textIn);
    for (auto& c : t)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
    return toUtf8(t);
}

bool IsQuoteChar(std::string_view text) { return text == "'" || text == "\""; }

namespace {
const Chars kWhite = U" \r\n\t\f\u200B";
}

bool IsWhiteSpaceChar(char32_t c) { return kWhite.find(c) != Chars::npos; }

bool IsWhiteSpace(std::string_view textIn) {
    if (textIn.empty()) return false;
    return kWhite.find(toChars(textIn)) != Chars::npos;
}

long FindFirstOf(long start, CharsView t, CharsView set) {
    if (set.empty() || start < 1) return 0;
    for (std::size_t i = static_cast<std::size_t>(start - 1); i < t.size(); ++i)
        if (set.find(t[i]) != CharsView::npos) return static_cast<long>(i + 1);
    return 0;
}

long FindFirstOf(long start, std::string_view text, std::string_view set) {
    return FindFirstOf(start, toChars(text), toChars(set));
}

void RemoveMarkerPairs(std::string& textIn, std::string_view startMarker, std::string_view endMarker) {
    Chars t = toChars(textIn);
    const Chars s = toChars(startMarker), e = toChars(endMarker);
    if (s.empty()) return;
    bool changed = false;
    for (;;) {
        long p = text::find(t, s, 1);
        if (p == 0) break;
        t.erase(static_cast<std::size_t>(p - 1), s.size());
        changed = true;
        long q = e.empty() ? 0 : text::find(t, e, 1);
        if (q == 0) break;
        t.erase(static_cast<std::size_t>(q - 1), e.size());
    }
    if (changed) textIn = toUtf8(t);
}

}  // namespace scrivane::modStringFunctions
