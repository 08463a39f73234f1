// Html.cpp - modHtml on UTF-8 texts.
#include "editor/foundation/Html.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/StringFunctions.h"
#include "platform/vb/Strings.h"

namespace scrivane::modHtml {

// Gives UTF-8 callers the scanning routines of htmlscan, along with small tests and conversions
// for markup, numbers and paths. The scanners work on arrays of whole characters, so text is
// converted on the way in and out, and positions count characters from 1, not bytes. Strings taken
// by reference are written back after the scan, here only when the property is to be removed.
std::string GetStyleProperty(std::string& style, std::string_view name, long start, bool remove) {
    Chars s = text::toChars(style);
    Chars v = htmlscan::GetStyleProperty(s, text::toChars(name), start, remove);
    if (remove) style = text::toUtf8(s);
    return text::toUtf8(v);
}

std::string MoveStyleSizeToAttribute(std::string& textIn, std::string& style, bool& moved, std::string_view property,
                                     std::string_view attribute, bool allowPercent, long tagPosition,
                                     bool returnValue) {
    Chars t = text::toChars(textIn), s = text::toChars(style);
    Chars r = htmlscan::MoveStyleSizeToAttribute(t, s, moved, text::toChars(property), text::toChars(attribute), allowPercent,
                                                 tagPosition, returnValue);
    // Both strings are written back only once the scan is through, so an exception in it leaves
    // the caller's texts as they were.
    textIn = text::toUtf8(t);
    style = text::toUtf8(s);
    return text::toUtf8(r);
}

long SkipWhiteSpace(std::string_view t, long start) {
    try {
        return htmlscan::SkipWhiteSpace(text::toChars(t), start);
    } catch (...) {
        // Positions start at 1, so 0 cannot be mistaken for a place in the text.
        return 0;
    }
}

long FindWhiteSpace(std::string_view t, long start) { return htmlscan::FindWhiteSpace(text::toChars(t), start); }

bool IsEmptyBlock(std::string_view textIn) {
    Chars raw = text::toChars(textIn);
    // The longest form accepted, <div>&nbsp;</div>, has 17 characters, which leaves 4 for line
    // breaks and outer spaces. The length is taken before these are removed.
    if (raw.size() > 21) return false;
    std::string s(textIn);
    modStringFunctions::RemoveCrLf(s);
    Chars t = text::lower(text::toChars(s));
    std::size_t a = t.find_first_not_of(U' ');
    t = a == Chars::npos ? Chars() : t.substr(a, t.find_last_not_of(U' ') - a + 1);
    for (CharsView tag : {CharsView(U"p"), CharsView(U"div")}) {
        for (CharsView inner : {CharsView(U"&#160;"), CharsView(U"&nbsp;"), CharsView(U"\u00A0"), CharsView(U" "),
                                CharsView(U"")}) {
            // The whole text has to match, so a tag with attributes, such as <p class=x>, does not
            // count as empty.
            if (t == U"<" + Chars(tag) + U">" + Chars(inner) + U"</" + Chars(tag) + U">") return true;
        }
    }
    return false;
}

namespace {
// Hexadecimal digits read as a 32-bit number (FFFFFFFF is -1), up to the first other character;
// more than eight digits do not fit.
double hexNumber(CharsView digits) {
    std::uint64_t v = 0;
    int count = 0;
    for (char32_t c : digits) {
        int d = (c >= '0' && c <= '9') ? int(c - '0') : (c >= 'a' && c <= 'f') ? int(c - 'a' + 10)
                : (c >= 'A' && c <= 'F') ? int(c - 'A' + 10) : -1;
        if (d < 0) break;
        // Leading zeros count towards the eight digits too. ParseNumericValue catches the
        // exception and gives 0.
        if (++count > 8) throw std::out_of_range("hexadecimal number beyond 32 bits");
        v = v * 16 + static_cast<std::uint64_t>(d);
    }
    return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}
}  // namespace

// Strips the prefix step by step, start moving on while n holds the length left. "&#x41;" ends
// with start = 4 and n = 2, so "41" is read as hexadecimal and gives 65. Unreadable, overlong or
// out-of-range input gives 0.
std::int32_t ParseNumericValue(std::string_view textIn) {
    try {
        Chars t = text::toChars(textIn);
        if (t.size() > 32767) return 0;
        long n = static_cast<long>(t.size());
        long start = 1;
        bool hex = false, amp = false;
        if (n == 0) return 0;
        if (text::at(t, 1) == '&') {
            start = 2;
            --n;
            amp = true;
        }
        if (t.back() == ';') --n;
        if (t.back() == '&') --n;
        auto c = [&] { return text::at(t, start); };
        if (c() == 'H' || c() == 'h') {
            ++start, --n, hex = true;
        }
        if (c() == '#') {
            ++start, --n;
            // A "#" without "&" is read as a colour, so "#FF0000" is hexadecimal; after "&" it
            // opens a character reference, which is decimal unless an x follows.
            if (!amp) hex = true;
        }
        // Dropping one zero brings the x of "0x1F" to the front and does no harm to a decimal
        // number; a lone "0" leaves n = 0 and gives 0 below.
        if (c() == '0') ++start, --n;
        if (c() == 'x' || c() == 'X') ++start, --n, hex = true;
        if (n <= 0) return 0;
        Chars digits = text::mid(t, start, n);
        double v = hex ? hexNumber(digits) : htmlscan::leadingNumber(digits);
        double r = std::nearbyint(v);
        // Written as a negated range so that a value that is not a number fails it as well.
        if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
        return static_cast<std::int32_t>(r);
    } catch (...) {
        return 0;
    }
}

// Each limit is the largest point size of its step: 12 gives 3, 14 gives 4, and anything above 30
// gives 7.
int PointSizeToFontSize(int pt) {
    if (pt <= 9) return 1;
    if (pt <= 11) return 2;
    if (pt <= 13) return 3;
    if (pt <= 16) return 4;
    if (pt <= 21) return 5;
    if (pt <= 30) return 6;
    return 7;
}

std::string JoinCollection(const std::vector<std::string>* items, std::string& separator) {
    // The default separator is also handed back to the caller, even when there are no items. Empty
    // items are left out together with their separator: "a", "", "b" gives "a|b".
    if (separator.empty()) separator.assign(1, '|');
    if (!items) return "";
    std::string out;
    bool first = true;
    for (const auto& i : *items) {
        if (i.empty()) continue;
        if (!first) out += separator;
        out += i;
        first = false;
    }
    return out;
}

namespace {
std::string normalPath(std::string_view p) {
    std::string s(p);
    // Only one closing slash is dropped: "C:/Temp/" becomes "c:\temp".
    if (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.pop_back();
    for (auto& c : s)
        if (c == '/') c = '\\';
    return platform::vb::LCase(s);
}
}  // namespace

bool IsSamePath(std::string_view a, std::string_view b) { return normalPath(a) == normalPath(b); }

bool TextReferencesPath(std::string_view textIn, std::string_view pathIn) {
    const Chars t = text::toChars(textIn);
    Chars path = text::toChars(pathIn);
    if (text::find(t, path, 1, CompareMode::Text) != 0) return true;
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    std::size_t cut = path.find_last_of(U"/\\");
    Chars file = cut == Chars::npos ? path : path.substr(cut + 1);
    // An empty file name would match at every position.
    if (file.empty()) return false;
    const long flen = static_cast<long>(file.size()), plen = static_cast<long>(path.size());
    for (long i = text::find(t, file, 1, CompareMode::Text); i != 0; i = text::find(t, file, i + 1, CompareMode::Text)) {
        // Counts back from the end of the file name to where the whole path would begin. For
        // "C:/a/b.png" in src="C:\a\b.png" the name is found at 11, so s = 11 + 5 - 10 = 6, and
        // IsSamePath evens out the slashes.
        long s = i + flen - plen;
        char32_t after = text::at(t, i + flen);
        bool boundary = after == '"' || after == '\'' || after == '/' || after == '\\' || htmlscan::isWhite(after);
        // The boundary keeps "b.png" from matching inside "b.pngx", and s > 0 rules out a path
        // that would begin before the text.
        if (s > 0 && after != 0 && boundary && IsSamePath(text::toUtf8(path), text::toUtf8(text::mid(t, s, plen)))) return true;
    }
    return false;
}

}  // namespace scrivane::modHtml
