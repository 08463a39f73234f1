// HtmlStyle.cpp - style properties and the size move into attributes, on code points.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "editor/foundation/ParseHtmlInternal.h"

namespace scrivane::htmlscan {

using text::at;
using text::find;
using text::mid;

Chars GetStyleProperty(Chars& style, CharsView name, long start, bool remove) {
    if (start < 1) return Chars();
    const Chars key = Chars(name) + U":";
    const long klen = static_cast<long>(key.size());
    long p = start;
    for (;;) {
        p = find(style, key, p, CompareMode::Text);
        if (p == 0) return Chars();
        char32_t before = at(style, p - 1);
        if (p == 1 || before == '=' || before == '"' || before == '\'' || before == ';' || before == ' ' ||
            before == '\r' || before == '\n' || before == '\t')
            break;
        p += klen;
    }
    long semi = find(style, U";", p + klen);
    long valueEnd = semi ? semi - 1 : text::len(style);
    Chars value = mid(style, p + klen, valueEnd - (p + klen) + 1);
    std::size_t a = value.find_first_not_of(U' ');
    value = a == Chars::npos ? Chars() : value.substr(a, value.find_last_not_of(U' ') - a + 1);
    if (remove) {
        long cutEnd = semi ? semi : text::len(style);
        style.erase(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(cutEnd - p + 1));
    }
    return value;
}

double leadingNumber(CharsView t) {
    std::string s;
    for (char32_t c : t) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        if (c >= 0x80) break;
        s += static_cast<char>(c);
    }
    std::size_t i = 0;
    if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
        const int base = (s[1] == 'H' || s[1] == 'h') ? 16 : 8;
        std::uint64_t v = 0;
        int digits = 0;
        for (i = 2; i < s.size(); ++i) {
            int d = -1;
            char c = s[i];
            if (c >= '0' && c <= '9') d = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0 || d >= base) break;
            v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
            if (v > 0xFFFFFFFFull) throw std::out_of_range("overflow");
            ++digits;
        }
        if (digits == 0) return 0;
        // Read as 32 bits, signed: &HFFFFFFFF is -1.
        return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
    std::string num;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
    bool any = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], any = true;
    if (i < s.size() && s[i] == '.') {
        num += s[i++];
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], any = true;
    }
    if (!any) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        std::string exp = "e";
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        bool expDigits = false;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++], expDigits = true;
        if (expDigits) num += exp;
    }
    return std::strtod(num.c_str(), nullptr);
}

Chars formatNumber(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    if (s == "-0") s = "0";
    return text::toChars(s);
}

Chars MoveStyleSizeToAttribute(Chars& t, Chars& style, bool& moved, CharsView property, CharsView attribute,
                               bool allowPercent, long tagPosition, bool returnValue) {
    moved = false;
    Chars v = GetStyleProperty(style, property, 1, false);
    if (v.empty()) return returnValue ? GetAttribute(t, attribute, tagPosition) : Chars();
    Chars lowered = text::lower(v);
    Chars newValue;
    if (lowered.size() >= 2 && CharsView(lowered).substr(lowered.size() - 2) == U"px") {
        GetStyleProperty(style, property, 1, true);
        moved = true;
        newValue = formatNumber(leadingNumber(v));
    } else if (v.back() == '%' && allowPercent) {
        GetStyleProperty(style, property, 1, true);
        moved = true;
        newValue = v;
    }
    if (moved)
        SetAttribute(t, attribute, newValue, tagPosition);
    else
        RemoveAttribute(t, attribute, tagPosition);
    return returnValue ? newValue : Chars();
}

}  // namespace scrivane::htmlscan
