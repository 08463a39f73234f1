// Strings.cpp - character-counting string functions.
#include "platform/vb/Strings.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Utf8.h"

namespace platform::vb {

namespace {

// The common exit for bad arguments. Being noreturn, it lets callers go on without a return after
// the check.
[[noreturn]] void invalidArgument() { com::raise(com::err::InvalidProcedureCall); }

// The C.UTF-8 locale carries the Unicode case tables; without it only ASCII letters map.
locale_t unicodeLocale() {
    // Created on the first call and kept for the life of the process. It is passed explicitly to
    // the _l functions, so the global locale is neither read nor changed.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

// Maps one character to exactly one character, so folded text keeps the indexes of the original;
// Replace and Split depend on that. Raw-byte characters pass through unchanged.
char32_t lowerOf(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (utf8::isRawByte(c)) return c;
    locale_t loc = unicodeLocale();
    return loc ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc)) : c;
}

// The counterpart of lowerOf with the same rules. A one-to-one mapping cannot expand a letter, so
// "ß" does not become "SS".
char32_t upperOf(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (utf8::isRawByte(c)) return c;
    locale_t loc = unicodeLocale();
    return loc ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc)) : c;
}

// The result has one element for each decoded character, so an index found in it is also a
// character index in the text.
std::vector<char32_t> folded(std::string_view s) {
    auto chars = utf8::decode(s);
    for (auto& c : chars) c = foldCase(c);
    return chars;
}

// Byte offset where a match found by byte search sits on a character boundary.
bool atBoundary(std::string_view text, std::size_t pos) {
    return pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80;
}

// Finds `find` in `text` from byte offset `from`; npos when absent. Binary compare.
std::size_t findBytes(std::string_view text, std::string_view find, std::size_t from) {
    // A needle that itself starts with a continuation byte can match only at such a byte, so the
    // boundary test is waived for it. Callers deal with an empty needle beforehand.
    bool needleOdd = !find.empty() && !atBoundary(find, 0);
    for (std::size_t pos = text.find(find, from); pos != std::string_view::npos; pos = text.find(find, pos + 1))
        if (needleOdd || atBoundary(text, pos)) return pos;
    return std::string_view::npos;
}

// Index of `find` in `text` from character index `from`; npos when absent. Both folded.
std::size_t findChars(const std::vector<char32_t>& text, const std::vector<char32_t>& find, std::size_t from) {
    // The size test must come first, or the unsigned subtraction would wrap. The second test keeps
    // text.begin() + from inside the vector.
    if (find.size() > text.size() || from > text.size() - find.size()) return std::string_view::npos;
    auto it = std::search(text.begin() + from, text.end(), find.begin(), find.end());
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

}  // namespace

// Folding for text comparison is plain lower-casing, so LCase and the text mode agree on which
// letters are equal.
char32_t foldCase(char32_t c) { return lowerOf(c); }
char32_t upperCase(char32_t c) { return upperOf(c); }

long Len(std::string_view text) { return static_cast<long>(utf8::length(text)); }

std::string Left(std::string_view text, long length) {
    if (length < 0) invalidArgument();
    // Lengths count characters and substr counts bytes, so offsetOf converts: the first 2
    // characters of "héllo" take 3 bytes.
    return std::string(text.substr(0, utf8::offsetOf(text, static_cast<std::size_t>(length))));
}

std::string Right(std::string_view text, long length) {
    if (length < 0) invalidArgument();
    long total = Len(text);
    // Must be settled first, since total - length would be negative and turn into a huge unsigned
    // count. For "héllo" and 2, the first 3 characters are skipped and "lo" remains.
    if (length >= total) return std::string(text);
    return std::string(text.substr(utf8::offsetOf(text, static_cast<std::size_t>(total - length))));
}

std::string Mid(std::string_view text, long start) {
    if (start < 1) invalidArgument();
    // start is 1-based. substr throws for an offset beyond the text, so a start past the end
    // relies on offsetOf stopping at the text's size.
    return std::string(text.substr(utf8::offsetOf(text, static_cast<std::size_t>(start - 1))));
}

std::string Mid(std::string_view text, long start, long length) {
    if (start < 1 || length < 0) invalidArgument();
    // The length is measured within the rest, not the whole text. Mid("héllo", 2, 3) starts at
    // byte 1, and 3 characters of "éllo" take 4 bytes, giving "éll".
    std::size_t from = utf8::offsetOf(text, static_cast<std::size_t>(start - 1));
    std::string_view rest = text.substr(from);
    return std::string(rest.substr(0, utf8::offsetOf(rest, static_cast<std::size_t>(length))));
}

long InStr(std::string_view text, std::string_view find, CompareMode mode) { return InStr(1, text, find, mode); }

long InStr(long start, std::string_view text, std::string_view find, CompareMode mode) {
    if (start < 1) invalidArgument();
    auto from = static_cast<std::size_t>(start - 1);
    // The order of these two tests decides the case where both are empty: the result is 0, not
    // start.
    if (text.empty()) return 0;
    if (find.empty()) return start;
    if (mode == CompareMode::Text && utf8::isAscii(find) && utf8::isAscii(text)) {
        // Templates are mostly ASCII: compare bytes without decoding.
        if (from >= text.size() || find.size() > text.size() - from) return 0;
        for (std::size_t at = from; at + find.size() <= text.size(); ++at) {
            std::size_t k = 0;
            while (k < find.size() && com::asciiLower(text[at + k]) == com::asciiLower(find[k])) ++k;
            // In pure ASCII a byte offset is also a character index, so adding 1 gives the 1-based
            // position.
            if (k == find.size()) return static_cast<long>(at + 1);
        }
        return 0;
    }
    if (mode == CompareMode::Binary) {
        std::size_t fromByte = utf8::offsetOf(text, from);
        std::size_t pos = findBytes(text, find, fromByte);
        if (pos == std::string_view::npos) return 0;
        // Counts characters just between the search start and the hit. For "b" in "aébc" from
        // start 2, from is 1, the gap "é" is one character, and the result is 1 + 1 + 1 = 3.
        return static_cast<long>(from + utf8::length(text.substr(fromByte, pos - fromByte)) + 1);
    }
    std::size_t at = findChars(folded(text), folded(find), from);
    return at == std::string_view::npos ? 0 : static_cast<long>(at + 1);
}

long InStrRev(std::string_view text, std::string_view find, long start, CompareMode mode) {
    if (start == 0 || start < -1) invalidArgument();
    auto hay = mode == CompareMode::Text ? folded(text) : utf8::decode(text);
    auto needle = mode == CompareMode::Text ? folded(find) : utf8::decode(find);
    // The match must end at or before this point; -1 stands for the end of the text. For "bc" in
    // "abcabc" with start 5, the hit at 5 would end at 6, so the result is 2.
    std::size_t end = start == -1 ? hay.size() : static_cast<std::size_t>(start);
    if (end > hay.size()) return 0;
    if (needle.empty()) return static_cast<long>(end);
    if (needle.size() > end) return 0;
    // Testing before the decrement lets the loop reach index 0 without wrapping the unsigned
    // counter.
    for (std::size_t at = end - needle.size() + 1; at-- > 0;)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + at)) return static_cast<long>(at + 1);
    return 0;
}

std::string Replace(std::string_view text, std::string_view find, std::string_view with, long start, long count,
                    CompareMode mode) {
    if (start < 1 || count < -1) invalidArgument();
    // The result begins at start; the text before it is not returned.
    std::string_view rest = text.substr(utf8::offsetOf(text, static_cast<std::size_t>(start - 1)));
    if (find.empty() || count == 0) return std::string(rest);
    std::string out;
    out.reserve(rest.size());
    long done = 0;
    if (mode == CompareMode::Binary) {
        std::size_t pos = 0;
        while (count == -1 || done < count) {
            std::size_t hit = findBytes(rest, find, pos);
            if (hit == std::string_view::npos) break;
            out.append(rest.substr(pos, hit - pos));
            out.append(with);
            // Continues after the match, so inserted text is not searched again and matches do not
            // overlap: "aaa" with "aa" replaced by "b" gives "ba".
            pos = hit + find.size();
            ++done;
        }
        out.append(rest.substr(pos));
        return out;
    }
    // The search runs on the folded copy and the output is taken from the original, so text
    // outside the matches keeps its case.
    auto original = utf8::decode(rest);
    auto hay = original;
    for (auto& c : hay) c = foldCase(c);
    auto needle = folded(find);
    std::size_t pos = 0;
    while (count == -1 || done < count) {
        std::size_t hit = findChars(hay, needle, pos);
        if (hit == std::string_view::npos) break;
        for (std::size_t i = pos; i < hit; ++i) utf8::append(out, original[i]);
        out.append(with);
        pos = hit + needle.size();
        ++done;
    }
    for (std::size_t i = pos; i < original.size(); ++i) utf8::append(out, original[i]);
    return out;
}

std::string LTrim(std::string_view text) {
    // Spaces alone are trimmed; tabs and line breaks stay. A text of nothing but spaces gives an
    // empty string.
    std::size_t b = text.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(text.substr(b));
}

std::string RTrim(std::string_view text) {
    std::size_t e = text.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(text.substr(0, e + 1));
}

std::string Trim(std::string_view text) {
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string_view::npos) return std::string();
    // A non-space character exists at this point, so e is found and is not less than b.
    std::size_t e = text.find_last_not_of(' ');
    return std::string(text.substr(b, e - b + 1));
}

namespace {

// The text with `map` applied to every character; a leading run of ASCII is mapped byte by byte.
template <typename Map>
std::string mapped(std::string_view text, Map map) {
    const std::size_t ascii = com::asciiPrefix(text);
    std::string out;
    out.reserve(text.size());
    out.resize(ascii);
    // Writing one byte per character is valid because both maps used here turn ASCII into ASCII.
    for (std::size_t i = 0; i < ascii; ++i) out[i] = static_cast<char>(map(static_cast<unsigned char>(text[i])));
    // utf8::next moves pos forward. A mapped character may need a different number of bytes, so
    // the output is appended from here on.
    for (std::size_t pos = ascii; pos < text.size();) utf8::append(out, map(utf8::next(text, pos)));
    return out;
}

}  // namespace

std::string LCase(std::string_view text) { return mapped(text, lowerOf); }

std::string UCase(std::string_view text) { return mapped(text, upperOf); }

std::vector<std::string> Split(std::string_view text, std::string_view delimiter, long limit, CompareMode mode) {
    if (limit < -1) invalidArgument();
    std::vector<std::string> items;
    // An empty text gives an empty list, not a list with one empty item.
    if (text.empty() || limit == 0) return items;
    if (delimiter.empty() || limit == 1) {
        items.emplace_back(text);
        return items;
    }
    if (mode == CompareMode::Binary) {
        std::size_t pos = 0;
        // Stops one item short of the limit, so the remainder goes unsplit into the last item:
        // "a,b,c" with limit 2 gives "a" and "b,c".
        while (limit == -1 || static_cast<long>(items.size()) < limit - 1) {
            std::size_t hit = findBytes(text, delimiter, pos);
            if (hit == std::string_view::npos) break;
            items.emplace_back(text.substr(pos, hit - pos));
            pos = hit + delimiter.size();
        }
        // Added even when nothing is left, so "a," gives "a" and an empty item.
        items.emplace_back(text.substr(pos));
        return items;
    }
    auto original = utf8::decode(text);
    auto hay = original;
    for (auto& c : hay) c = foldCase(c);
    auto needle = folded(delimiter);
    std::size_t pos = 0;
    // Rebuilds an item from the unfolded characters; the positions come from hay, which has the
    // same length.
    auto piece = [&](std::size_t from, std::size_t to) {
        std::string s;
        for (std::size_t i = from; i < to; ++i) utf8::append(s, original[i]);
        return s;
    };
    while (limit == -1 || static_cast<long>(items.size()) < limit - 1) {
        std::size_t hit = findChars(hay, needle, pos);
        if (hit == std::string_view::npos) break;
        items.push_back(piece(pos, hit));
        pos = hit + needle.size();
    }
    items.push_back(piece(pos, original.size()));
    return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view delimiter) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The delimiter goes between items, so an empty list gives an empty string and a single
        // item comes back as it is.
        if (i) out.append(delimiter);
        out.append(items[i]);
    }
    return out;
}

std::string Space(long count) {
    if (count < 0) invalidArgument();
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string String(long count, std::string_view character) {
    if (count < 0 || character.empty()) invalidArgument();
    std::size_t pos = 0;
    // Used just to move pos past the first character. The whole sequence is then repeated, since
    // repeating its first byte would break a multi-byte character.
    utf8::next(character, pos);
    std::string_view one = character.substr(0, pos);
    std::string out;
    out.reserve(one.size() * static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) out.append(one);
    return out;
}

std::string String(long count, long charCode) {
    // C++ keeps the sign in %, so 256 is added before the second reduction: -1 becomes 255 and 321
    // becomes 65. The result fits the 0..255 that Chr accepts.
    return String(count, Chr(((charCode % 256) + 256) % 256));
}

int StrComp(std::string_view a, std::string_view b, CompareMode mode) {
    if (mode == CompareMode::Binary) {
        // Compares bytes as unsigned values, which for valid UTF-8 is also code point order. The
        // sign is reduced to -1, 0 or 1.
        int c = a.compare(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Each side has its own offset, because characters that fold alike may differ in byte
        // length.
        char32_t x = foldCase(utf8::next(a, i)), y = foldCase(utf8::next(b, j));
        if (x != y) return x < y ? -1 : 1;
    }
    // With equal characters so far, the text with some left is the greater one: "abc" comes after
    // "ab".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string StrReverse(std::string_view text) {
    // Reversing decoded characters keeps the bytes of a multi-byte character in order.
    auto chars = utf8::decode(text);
    std::reverse(chars.begin(), chars.end());
    return utf8::encode(chars);
}

int Asc(std::string_view text) {
    if (text.empty()) invalidArgument();
    std::size_t pos = 0;
    char32_t c = utf8::next(text, pos);
    // A raw byte gives back its own value. A character with no code in the ANSI table gives the
    // code of "?", 63.
    if (utf8::isRawByte(c)) return static_cast<int>(c - utf8::kRawByteBase);
    int code = ansiCodeOf(c);
    return code < 0 ? '?' : code;
}

long AscW(std::string_view text) {
    if (text.empty()) invalidArgument();
    std::size_t pos = 0;
    char32_t c = utf8::next(text, pos);
    // A raw byte has no code point of its own, so the Unicode replacement character is reported
    // for it.
    return utf8::isRawByte(c) ? 0xFFFD : static_cast<long>(c);
}

std::string Chr(long code) {
    if (code < 0 || code > 255) invalidArgument();
    return utf8::encode(ansiChar(static_cast<unsigned char>(code)));
}

std::string ChrW(long code) {
    // Negative 16-bit codes stand for the upper half of the range: -1 becomes 65535. This comes
    // before the range check, so -10240, which is 0xD800, is still rejected as a surrogate;
    // surrogates have no valid UTF-8 form.
    if (code >= -32768 && code < 0) code += 65536;
    if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) invalidArgument();
    return utf8::encode(static_cast<char32_t>(code));
}

}  // namespace platform::vb
