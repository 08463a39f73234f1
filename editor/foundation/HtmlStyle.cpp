// HtmlStyle.cpp - style properties and the size move into attributes, on code points.
#include "editor/foundation/ParseHtmlInternal.h"
#include "platform/vb/Conversions.h"

namespace scrivane::htmlscan {

Chars GetStyleProperty(Chars& style, CharsView name, long start, bool remove) {
    if (start < 1) return Chars();
    const Chars key = Chars(name) + U":";
    const long klen = static_cast<long>(key.size());
    long p = start;
    for (;;) {
        p = text::find(style, key, p, CompareMode::Text);
        if (p == 0) return Chars();
        char32_t before = text::at(style, p - 1);
        if (p == 1 || before == '=' || before == '"' || before == '\'' || before == ';' || before == ' ' ||
            before == '\r' || before == '\n' || before == '\t')
            break;
        p += klen;
    }
    long semi = text::find(style, U";", p + klen);
    long valueEnd = semi ? semi - 1 : text::len(style);
    Chars value = text::mid(style, p + klen, valueEnd - (p + klen) + 1);
    std::size_t a = value.find_first_not_of(U' ');
    value = a == Chars::npos ? Chars() : value.substr(a, value.find_last_not_of(U' ') - a + 1);
    if (remove) {
        long cutEnd = semi ? semi : text::len(style);
        style.erase(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(cutEnd - p + 1));
    }
    return value;
}

double leadingNumber(CharsView t) { return platform::vb::Val(text::toUtf8(t)); }

Chars formatNumber(double v) {
    // The runtime's printing of a number always writes "." as the decimal separator.
    return text::toChars(platform::vb::doubleText(v));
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
