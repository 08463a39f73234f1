// StringFunctions.cpp - modStringFunctions.
#include "editor/foundation/StringFunctions.h"

#include <algorithm>

#include "platform/vb/CodePage.h"

namespace scrivane::modStringFunctions {



// Edits, compares, encodes and searches UTF-8 texts, mostly by turning them into Chars, working
// there by character and turning the result back. Positions count from 1 and a search answers 0
// when it finds nothing, so an index into Chars is one less than the position. RemoveText and
// ReplaceAll build their result in a second text in one pass, and write it back only when count is
// above 0. The functions share no changing state.
void RemoveText(std::string& textIn, std::string_view startMarker, std::string_view endMarker, bool firstOnly,
                long& count, CompareMode mode) {
    count = 0;
    const Chars s = text::toChars(startMarker), e = text::toChars(endMarker);
    if (s.empty()) return;
    const Chars t = text::toChars(textIn);
    // One pass that copies what stays: a search that goes on where a removal ended sees exactly
    // what the text holds after that removal, so the result is that of removing each in turn.
    Chars out;
    long from = 1;
    for (;;) {
        const long a = text::find(t, s, from, mode);
        if (a == 0) break;
        long next = a + static_cast<long>(s.size());
        if (!e.empty()) {
            // The search starts at a, not after the start marker, so the two markers may overlap:
            // with "<!" and "!>", "a<!>b" gives a = 2, b = 3, next = 5 and leaves "ab".
            const long b = text::find(t, e, a, mode);
            if (b == 0) break;
            next = b + static_cast<long>(e.size());
        }
        out.append(t, static_cast<std::size_t>(from - 1), static_cast<std::size_t>(a - from));
        from = next;
        ++count;
        if (firstOnly) break;
    }
    if (count == 0) return;
    out.append(t, static_cast<std::size_t>(from - 1), std::string::npos);
    textIn = text::toUtf8(out);
}

void RemoveCrLf(std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the pair goes. A lone "\r" or "\n" stays, and a pair formed by a removal is not
        // looked at again: "\r\r\n\n" becomes "\r\n".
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
    // The guard matters only when the replacement holds the search text. With "&" to "&amp;",
    // "a&amp;b&" becomes "a&amp;b&amp;": the first "&" already starts a replacement and is passed
    // over, the second is replaced, and count is 1.
    const bool guarded = guard && !replacement.empty() && text::find(replacement, search, 1, mode) != 0;
    const std::size_t rlen = replacement.size();
    // One pass into a new text: each search goes on after the replacement just written (or, when
    // the guard passes an occurrence over, as many characters on as the replacement has).
    Chars out;
    std::size_t from = 0;
    long p = 1;
    for (;;) {
        p = text::find(t, search, p, mode);
        if (p == 0) break;
        const std::size_t at = static_cast<std::size_t>(p - 1);
        out.append(t, from, at - from);
        bool skip = false;
        if (guarded) {
            // A replacement that covers this position, in the text as it now stands: the end of
            // what was written, then the rest of the original.
            const std::size_t back = std::min(out.size(), rlen - 1);
            Chars window = out.substr(out.size() - back);
            window.append(t, at, rlen);
            const long r = text::find(window, replacement, 1, mode);
            skip = r != 0 && static_cast<std::size_t>(r - 1) <= back;
        }
        if (skip) {
            const std::size_t keep = std::min(rlen, t.size() - at);
            out.append(t, at, keep);
            from = at + keep;
            p = static_cast<long>(at + rlen) + 1;
        } else {
            out.append(replacement);
            ++count;
            from = at + search.size();
            p = static_cast<long>(from) + 1;
        }
        // With firstOnly the pass ends after the first occurrence even when the guard passed it
        // over; count is then 0 and t stays as it was.
        if (firstOnly || from > t.size()) break;
    }
    if (count == 0) return;
    if (from < t.size()) out.append(t, from, std::string::npos);
    t = std::move(out);
}

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement, bool firstOnly,
                long& count, CompareMode mode, bool guard) {
    count = 0;
    if (search.empty()) return;
    Chars t = text::toChars(text);
    ReplaceAll(t, text::toChars(search), text::toChars(replacement), firstOnly, count, mode, guard);
    if (count > 0) text = text::toUtf8(t);
}

void ReplaceRange(std::string& text, long start, long length, std::string_view replacement) {
    Chars t = text::toChars(text);
    // A range outside the text changes nothing. Length 0 inserts, and start may then be one past
    // the end: "abc", 4, 0 and "d" give "abcd".
    if (start < 1 || length < 0 || start + length - 1 > static_cast<long>(t.size())) return;
    t.replace(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length), text::toChars(replacement));
    text = text::toUtf8(t);
}

namespace {

int hexDigitValue(char32_t c) {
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
    for (char32_t c : text::toChars(textIn)) {
        // The test for c < 0x80 comes before the narrowing to char, or U+0124 would shrink to 0x24
        // and pass as "$".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c < 0x80 && keep.find(static_cast<char>(c)) != std::string_view::npos)) {
            out += static_cast<char>(c);
        } else {
            int code = platform::vb::ansiCodeOf(c);
            // A negative code is written as "?", giving "%3F"; a space is 0x20 and gives "%20".
            int b = code < 0 ? '?' : code & 0xFF;
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

std::string URLDecode(std::string_view textIn) {
    const Chars t = text::toChars(textIn);
    Chars out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%') {
            out += t[i];
            continue;
        }
        if (i + 2 >= t.size()) continue;  // fewer than two characters follow: the "%" is dropped
        int hi = hexDigitValue(t[i + 1]), lo = hexDigitValue(t[i + 2]);
        int v = 0;
        // "%41" gives 4 * 16 + 1 = 65. With a bad second digit the first counts alone ("%4G" is
        // 4), with a bad first the value is 0; both characters are used up either way.
        if (hi >= 0) v = lo >= 0 ? hi * 16 + lo : hi;
        out += platform::vb::ansiChar(static_cast<unsigned char>(v));
        i += 2;
    }
    return text::toUtf8(out);
}

std::string ToIdentifier(std::string_view textIn) {
    Chars t = text::toChars(textIn);
    for (auto& c : t)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '_';
    return text::toUtf8(t);
}

bool IsQuoteChar(std::string_view text) { return text == "'" || text == "\""; }

namespace {
// The order matters: IsWhiteSpace looks for its whole text as one run in here, so "\r\n" is found
// while "\n\r" or two spaces are not.
const Chars kWhite = U" \r\n\t\f\u200B";
}

bool IsWhiteSpaceChar(char32_t c) { return c == U' ' || c == U'\r' || c == U'\n' || c == U'\t' || c == U'\f' || c == 0x200B; }

bool IsWhiteSpace(std::string_view textIn) {
    if (textIn.empty()) return false;
    return kWhite.find(text::toChars(textIn)) != Chars::npos;
}

long FindFirstOf(long start, CharsView t, CharsView set) {
    // A start below 1 must be caught before the cast, which would wrap start - 1 to a huge index.
    if (set.empty() || start < 1) return 0;
    for (std::size_t i = static_cast<std::size_t>(start - 1); i < t.size(); ++i)
        if (set.find(t[i]) != CharsView::npos) return static_cast<long>(i + 1);
    return 0;
}

long FindFirstOf(long start, std::string_view text, std::string_view set) {
    return FindFirstOf(start, text::toChars(text), text::toChars(set));
}

void RemoveMarkerPairs(std::string& textIn, std::string_view startMarker, std::string_view endMarker) {
    Chars t = text::toChars(textIn);
    const Chars s = text::toChars(startMarker), e = text::toChars(endMarker);
    if (s.empty()) return;
    bool changed = false;
    // Each full round removes one start and one end marker and keeps what lies between, unlike
    // RemoveText: "<b>x</b>" becomes "x".
    for (;;) {
        long p = text::find(t, s, 1);
        if (p == 0) break;
        t.erase(static_cast<std::size_t>(p - 1), s.size());
        changed = true;
        long q = e.empty() ? 0 : text::find(t, e, 1);
        // With no end marker, given or found, the work stops with the start marker already gone.
        if (q == 0) break;
        t.erase(static_cast<std::size_t>(q - 1), e.size());
    }
    if (changed) textIn = text::toUtf8(t);
}

}  // namespace scrivane::modStringFunctions
