// ParseHtml.cpp - modParseHtml on UTF-8 texts: each routine converts once and runs the scan.
#include "editor/foundation/ParseHtml.h"

#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Html.h"
#include "editor/foundation/ParseHtmlInternal.h"

namespace scrivane::modParseHtml {

// Lets callers with UTF-8 strings use the `htmlscan` routines, converting the arguments to
// characters and text results back. Positions and lengths count characters from 1, not bytes, so
// they cannot index the `std::string` once the text holds a character beyond ASCII. Each call
// converts the whole text again, which adds up when a long text is walked tag by tag. The readers
// for link and image tags convert once and make several scans over that copy.
bool IsTagAt(long position, std::string_view t, std::string_view name) {
    return htmlscan::IsTagAt(position, text::toChars(t), text::toChars(name));
}
std::string GetTagName(long position, std::string_view t) { return text::toUtf8(htmlscan::GetTagName(position, text::toChars(t))); }
std::string GetTagToken(long position, std::string_view t) {
    return text::toUtf8(htmlscan::GetTagToken(position, text::toChars(t)));
}
long FindStartTag(long start, std::string_view t, std::string_view name, long limit) {
    return htmlscan::FindStartTag(start, text::toChars(t), text::toChars(name), limit);
}
long FindMatchingEndTag(long position, std::string_view t, std::string_view name) {
    return htmlscan::FindMatchingEndTag(position, text::toChars(t), text::toChars(name));
}
long FindTagEnd(long position, std::string_view t) { return htmlscan::FindTagEnd(position, text::toChars(t)); }
long FindTagClose(long position, std::string_view t, long& kind) {
    // `kind` has a value even when the scan fails; the answer is then the position passed in.
    kind = 1;
    try {
        return htmlscan::FindTagClose(position, text::toChars(t), kind);
    } catch (...) {
        return position;
    }
}
long NextTagStart(long position, std::string_view t) { return htmlscan::NextTagStart(position, text::toChars(t)); }

long FindAttributeName(long tagPosition, std::string_view t, std::string_view name) {
    return htmlscan::FindAttributeName(tagPosition, text::toChars(t), text::toChars(name));
}
bool FindAttributeValue(long tagPosition, std::string_view t, std::string_view name, long& valueStart,
                        long& valueLength, bool& quoted) {
    return htmlscan::FindAttributeValue(tagPosition, text::toChars(t), text::toChars(name), valueStart, valueLength, quoted);
}
void AttributeValueExtent(long& valueStart, std::string_view t, long& length, bool& quoted) {
    htmlscan::AttributeValueExtent(valueStart, text::toChars(t), length, quoted);
}
std::string GetAttribute(std::string_view t, std::string_view name, long tagPosition) {
    return text::toUtf8(htmlscan::GetAttribute(text::toChars(t), text::toChars(name), tagPosition));
}
// The scan changes a local copy, so the caller's text stays as it was if an exception is thrown.
void SetAttribute(std::string& t, std::string_view name, std::string_view value, long tagPosition) {
    Chars c = text::toChars(t);
    htmlscan::SetAttribute(c, text::toChars(name), text::toChars(value), tagPosition);
    t = text::toUtf8(c);
}
bool RemoveAttribute(std::string& t, std::string_view name, long tagPosition) {
    Chars c = text::toChars(t);
    // When nothing was removed, the text is not written back and keeps its exact bytes.
    if (!htmlscan::RemoveAttribute(c, text::toChars(name), tagPosition)) return false;
    t = text::toUtf8(c);
    return true;
}
std::string QuoteValue(std::string_view value) { return text::toUtf8(htmlscan::QuoteValue(text::toChars(value))); }
std::string FormatAttribute(std::string_view name, std::string_view value) {
    return text::toUtf8(htmlscan::FormatAttribute(text::toChars(name), text::toChars(value)));
}
long SkipAttribute(long position, std::string_view t) { return htmlscan::SkipAttribute(position, text::toChars(t)); }

// Both results are cleared first, so a tag other than A gives two empty strings and not what the
// caller's variables held before.
void GetLinkAttributes(std::string_view tagText, std::string& href, std::string& target) {
    href.clear();
    target.clear();
    Chars t = text::toChars(tagText);
    if (!htmlscan::IsTagAt(1, t, U"A")) return;
    href = text::toUtf8(htmlscan::GetAttribute(t, U"href", 1));
    modFileFunctions::ToForwardSlashes(href);
    target = text::toUtf8(htmlscan::GetAttribute(t, U"target", 1));
}

// Reads the image's attributes and also rewrites `tagText`: sizes found in the style are moved to
// the width and height attributes. For a tag other than IMG the results are empty and `tagText` is
// left alone.
void GetImageAttributes(std::string& tagText, std::string& src, std::string& alt, std::string& align,
                        std::string& width, std::string& height, std::string& border, std::string& hspace,
                        std::string& vspace, bool allowPercent) {
    src.clear(), alt.clear(), align.clear(), width.clear(), height.clear();
    border.clear(), hspace.clear(), vspace.clear();
    Chars t = text::toChars(tagText);
    if (!htmlscan::IsTagAt(1, t, U"IMG")) return;
    src = text::toUtf8(htmlscan::GetAttribute(t, U"src", 1));
    modFileFunctions::ToForwardSlashes(src);
    alt = text::toUtf8(htmlscan::GetAttribute(t, U"alt", 1));
    align = text::toUtf8(htmlscan::GetAttribute(t, U"align", 1));
    // Both size moves below work on this one copy of the style, which is written back once, and
    // only if one of them reports a move.
    Chars style = htmlscan::GetAttribute(t, U"style", 1);
    bool movedW = false, movedH = false;
    width = text::toUtf8(htmlscan::MoveStyleSizeToAttribute(t, style, movedW, U"WIDTH", U"width", allowPercent, 1, true));
    height = text::toUtf8(htmlscan::MoveStyleSizeToAttribute(t, style, movedH, U"HEIGHT", U"height", allowPercent, 1, true));
    if (movedW || movedH) htmlscan::SetAttribute(t, U"style", style, 1);
    border = text::toUtf8(htmlscan::GetAttribute(t, U"border", 1));
    hspace = text::toUtf8(htmlscan::GetAttribute(t, U"hspace", 1));
    vspace = text::toUtf8(htmlscan::GetAttribute(t, U"vspace", 1));
    tagText = text::toUtf8(t);
}

bool IsEmptyParagraph(std::string_view textIn) {
    try {
        Chars t = text::toChars(textIn);
        // The limit applies before trimming, so leading white space counts. The longest form
        // accepted below has 16 characters of opening and 11 of ending, which leaves 13 for the
        // DESIGNTIMESP value with its quotes.
        if (t.size() > 40) return false;
        t = text::lower(t);
        std::size_t a = 0;
        while (a < t.size() && htmlscan::isWhite(t[a])) ++a;
        t = t.substr(a);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        // A text of nothing but white space counts as an empty paragraph too.
        if (t.empty()) return true;
        for (CharsView e : {CharsView(U"<p>&#160;</p>"), CharsView(U"<p>&nbsp;</p>"), CharsView(U"<p> &nbsp;</p>"),
                            CharsView(U"<p></p>")})
            if (t == e) return true;
        auto endsWith = [&](CharsView s) { return t.size() >= s.size() && CharsView(t).substr(t.size() - s.size()) == s; };
        // Accepts a paragraph that still carries the DESIGNTIMESP attribute. Only the start and
        // the end are compared, because the value between them varies, as in "<p
        // designtimesp=1234>&nbsp;</p>".
        if (t.size() >= 16 && CharsView(t).substr(0, 16) == U"<p designtimesp=" &&
            (endsWith(U">&#160;</p>") || endsWith(U">&nbsp;</p>")))
            return true;
        return false;
    } catch (...) {
        // A text that cannot be judged is reported as not empty.
        return false;
    }
}

}  // namespace scrivane::modParseHtml
