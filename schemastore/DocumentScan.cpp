// DocumentScan.cpp - the markup scanner, over decoded characters so positions count characters.
#include "schemastore/DocumentScan.h"

#include <vector>

#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace scrivane::schemastore {

namespace utf8 = platform::vb::utf8;
using platform::vb::CompareMode;
using platform::vb::InStr;

namespace {

// The text as characters, addressed from 1 as the scanner counts.
class Chars {
public:
    explicit Chars(std::string_view text) : chars_(utf8::decode(text)) {}
    long length() const { return static_cast<long>(chars_.size()); }
    // A position outside the text answers 0 instead of failing, so the scanner can look ahead past
    // the end.
    char32_t at(long pos) const { return pos >= 1 && pos <= length() ? chars_[static_cast<std::size_t>(pos - 1)] : 0; }
    bool startsWith(long pos, std::u32string_view s) const {
        for (std::size_t i = 0; i < s.size(); ++i)
            if (at(pos + static_cast<long>(i)) != s[i]) return false;
        return true;
    }
    long find(std::u32string_view s, long from) const {
        // Stops at the last place where the whole string still fits; 0 means not found.
        for (long p = from < 1 ? 1 : from; p + static_cast<long>(s.size()) - 1 <= length(); ++p)
            if (startsWith(p, s)) return p;
        return 0;
    }

private:
    std::vector<char32_t> chars_;
};

bool isWhite(char32_t c) {
    return c == U' ' || c == U'\r' || c == U'\n' || c == U'\t' || c == U'\f' || c == U'\u200B';
}

long skipSpaces(const Chars& t, long start) {
    // An invalid start stays 0. If only white space follows, the answer is one past the end.
    if (start < 1) return 0;
    long p = start;
    while (p <= t.length() && isWhite(t.at(p))) ++p;
    return p;
}

long skipMarkup(long start, const Chars& t) {
    long len = t.length();
    // The answer is the position of the item's last character, or 0 when no item can start here.
    // In <a b='>'>x it is 9, because the quoted > at 7 is passed over.
    if (start < 1 || len < start + 2) return 0;
    if (len >= start + 7 && t.startsWith(start, U"<!--")) {
        long p = t.find(U"-->", start + 4);
        return p ? p + 2 : 0;
    }
    if (len >= start + 5 && t.startsWith(start, U"<![")) {
        // Looks for the two closing characters only, which ends a CDATA section as well, since its
        // "]]>" contains them.
        long p = t.find(U"]>", start + 3);
        return p ? p + 1 : 0;
    }
    if (t.at(start) != U'<') return 0;
    bool inValue = false, quoted = false;
    char32_t quote = 0;
    long q = start + 1;
    // The loop stops on the last character without examining it and answers its position, so "<a>"
    // gives 3.
    while (q < len) {
        char32_t c = t.at(q);
        if (inValue && quoted) {
            if (c == quote) inValue = false;
        } else if (inValue) {
            if (isWhite(c) || c == U'/') {
                inValue = false;
            } else if (c == U'>') {
                return q;  // an unquoted value ends with the tag
            }
        } else if (c == U'=') {
            long v = skipSpaces(t, q + 1);
            char32_t open = t.at(v);
            // For an unquoted value this first character already belongs to the value, and the
            // value ends at white space, "/" or ">".
            quoted = open == U'\'' || open == U'"';
            quote = open;
            inValue = true;
            q = v;  // the scan goes on after the character that opens the value
        } else if (c == U'>') {
            return q;
        }
        ++q;
    }
    return q;
}

long findRootTagStart(const Chars& t) {
    long a = t.find(U"<?xml", 1);
    // Only text with an XML declaration has a root tag as far as this scan goes;
    // InsertDefaultNameSpace leaves other text unchanged.
    if (a == 0) return 0;
    long end = skipMarkup(a, t);
    if (end == 0) return 0;
    long s = skipSpaces(t, end + 1);
    // Passes over comments, a document type and processing instructions that stand before the
    // root.
    while (t.startsWith(s, U"<!") || t.startsWith(s, U"<?")) {
        end = skipMarkup(s, t);
        // An item without an end would send the scan back to the start: no root then.
        if (end < s) return 0;
        s = skipSpaces(t, end + 1);
    }
    return s;
}

}  // namespace

bool IsWhiteSpace(std::string_view strChar) {
    if (strChar.empty()) return false;
    static const std::string set = " \r\n\t\f\xE2\x80\x8B";
    return InStr(set, strChar) > 0;
}

long SkipSpaces(std::string_view strHtml, long pRefStart) { return skipSpaces(Chars(strHtml), pRefStart); }

long SkipMarkup(long start, std::string_view text) { return skipMarkup(start, Chars(text)); }

long FindRootTagStart(std::string_view text) { return findRootTagStart(Chars(text)); }

void InsertDefaultNameSpace(std::string& text, const std::string& nameSpace) {
    if (nameSpace.empty()) return;
    Chars t(text);
    long a = findRootTagStart(t);
    if (a <= 0) return;
    long b = skipMarkup(a, t);
    if (b <= 0) return;
    // A namespace that occurs anywhere in the text, in any case, counts as declared, and nothing
    // is inserted.
    if (InStr(1, text, nameSpace, CompareMode::Text) > 0) return;
    long x = InStr(text, "xmlns=");
    // Only a default declaration inside the root tag counts; "xmlns:p=" does not match the search
    // string.
    if (x >= a && x <= b) return;
    // A start tag that closes itself gets the declaration before its "/".
    long at = b;
    if (b - 1 > a && t.at(b - 1) == U'/' && t.at(b) == U'>') at = b - 1;
    std::string value;
    for (char c : nameSpace) {
        // The value is written between single quotes, so a raw quote would end it early and a raw
        // ampersand would begin an entity.
        if (c == '\'')
            value += "&apos;";
        else if (c == '&')
            value += "&amp;";
        else
            value += c;
    }
    // Scanner positions count characters, but insert needs a byte offset; the two differ once the
    // text before the cut holds characters beyond ASCII.
    std::size_t cut = utf8::offsetOf(text, static_cast<std::size_t>(at - 1));
    text.insert(cut, " xmlns='" + value + "'");
}

bool IsMarkupText(std::string_view document) {
    Chars t(document);
    // Empty or blank text reads 0 past its end and so is not markup; LoadDocument then treats it
    // as a location.
    return t.at(skipSpaces(t, 1)) == U'<';
}

}  // namespace scrivane::schemastore
