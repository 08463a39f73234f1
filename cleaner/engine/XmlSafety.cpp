// XmlSafety.cpp - well-formedness rules of XML output: characters, script content, comments,
// processing instructions, names, the declaration and the DOCTYPE.
#include "cleaner/engine/XmlSafety.h"

#include "platform/com/NoCase.h"

namespace scrivane::cleaner {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isXmlWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Only ASCII letters count, so a DOCTYPE or processing instruction whose name holds other letters
// is refused by the tests below.
bool isNameStart(char c) { return isAsciiLetter(c) || c == '_' || c == ':'; }
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Reads an ASCII name at `i`; its length (0 when there is none).
std::size_t nameAt(std::string_view s, std::size_t i) {
    if (i >= s.size() || !isNameStart(s[i])) return 0;
    std::size_t j = i + 1;
    while (j < s.size() && isNameChar(s[j])) ++j;
    return j - i;
}

// Returns the size of the text when nothing but white space is left, which callers compare against
// to detect the end.
std::size_t skipWhite(std::string_view s, std::size_t i) {
    while (i < s.size() && isXmlWhite(s[i])) ++i;
    return i;
}

// A quoted literal at `i`; the position after its closing quote, or npos. `pubid` limits the
// characters to those a public identifier may hold.
std::size_t literalAt(std::string_view s, std::size_t i, bool pubid) {
    if (i >= s.size() || (s[i] != '"' && s[i] != '\'')) return std::string_view::npos;
    const char q = s[i];
    // There are no escapes: the first quote of the same kind closes the literal, and the other
    // kind may stand inside it.
    std::size_t close = s.find(q, i + 1);
    if (close == std::string_view::npos) return close;
    if (pubid) {
        static constexpr std::string_view extra = " \r\n-'()+,./:=?;!*#@$_%";
        for (std::size_t k = i + 1; k < close; ++k) {
            char c = s[k];
            bool ok = isAsciiLetter(c) || (c >= '0' && c <= '9') || extra.find(c) != std::string_view::npos;
            if (!ok) return std::string_view::npos;
        }
    }
    return close + 1;
}

bool equalsNoCase(std::string_view a, std::string_view b) { return platform::com::iequals(a, b); }

}  // namespace

bool XmlAllowsChar(std::uint32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c <= 0xD7FF) return true;
    // U+D800 to U+DFFF are surrogates, which are not characters on their own.
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

bool IsXmlSafeScript(std::string_view content) {
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content.compare(i, 9, "<![CDATA[") == 0) {
            std::size_t close = content.find("]]>", i + 9);
            if (close == std::string_view::npos) return false;
            // Lands on the ">" of the closing marker, and the loop's own increment steps past it.
            i = close + 2;
            continue;
        }
        char c = content[i];
        if (c == '<' || c == '&') return false;
        if (c == ']' && content.compare(i, 3, "]]>") == 0) return false;
    }
    return true;
}

std::string WrapScriptForXml(std::string_view content, ScriptCommentStyle style) {
    std::string_view open, close;
    switch (style) {
    case ScriptCommentStyle::Slashes: open = "//<![CDATA[\n"; close = "\n//]]>"; break;
    case ScriptCommentStyle::SlashStar: open = "/*<![CDATA[*/\n"; close = "\n/*]]>*/"; break;
    case ScriptCommentStyle::Apostrophe: open = "'<![CDATA[\n"; close = "\n']]>"; break;
    case ScriptCommentStyle::None: open = "<![CDATA["; close = "]]>"; break;
    }
    // The markers stand on lines of their own: one line feed at either edge of the content is
    // already theirs.
    if (style != ScriptCommentStyle::None) {
        // Emptiness is tested again for the second cut, because content that is a single line feed
        // is already empty after the first.
        if (!content.empty() && content.front() == '\n') content.remove_prefix(1);
        if (!content.empty() && content.back() == '\n') content.remove_suffix(1);
    }
    std::string out(open);
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content.compare(i, 3, "]]>") == 0) {
            // The marker is cut between "]]" and ">": "a]]>b" becomes "a]]]]><![CDATA[>b", where
            // the first section holds "a]]" and the second ">b", so a reader joins them to the
            // original text.
            out += "]]]]><![CDATA[>";
            i += 2;
            continue;
        }
        out.push_back(content[i]);
    }
    out += close;
    return out;
}

std::string MendCommentForXml(std::string_view body) {
    std::string out(body);
    // Going left to right, a hyphen is judged by the next character before that one is changed, so
    // "a--b-" becomes "a=-b=". The length stays the same.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] == '-' && (i + 1 == out.size() || out[i + 1] == '-')) out[i] = '=';
    return out;
}

bool IsXmlPiText(std::string_view text) {
    std::size_t n = nameAt(text, 0);
    if (n == 0) return false;
    // The name is read to its full length first, so "xml-stylesheet" passes while "xml" and "XML"
    // are refused.
    if (equalsNoCase(text.substr(0, n), "xml")) return false;
    return n == text.size() || isXmlWhite(text[n]);
}

std::string XmlQualifiedName(std::string_view name) {
    std::string out(name);
    bool prefixed = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] != ':') continue;
        // Non-ASCII bytes are letters of a name read from XML.
        const bool localStarts = i + 1 < out.size() && (isAsciiLetter(out[i + 1]) || out[i + 1] == '_' ||
                                                        static_cast<unsigned char>(out[i + 1]) >= 0x80);
        // A replaced colon does not count as the separator, so a later one may still serve:
        // "t:4:a" becomes "t_4:a", while "a:b:c" becomes "a:b_c".
        if (prefixed || i == 0 || !localStarts) out[i] = '_';
        else prefixed = true;
    }
    return out;
}

std::string_view DeclarationValue(std::string_view text, std::string_view name) {
    // A text shorter than this finds no name and yields an empty result.
    std::size_t i = 3;  // after "xml"
    for (;;) {
        i = skipWhite(text, i);
        std::size_t n = nameAt(text, i);
        if (n == 0) return {};
        std::string_view key = text.substr(i, n);
        i = skipWhite(text, i + n);
        if (i >= text.size() || text[i] != '=') return {};
        i = skipWhite(text, i + 1);
        std::size_t end = literalAt(text, i, false);
        // Reading stops at the first malformed pair, so a value behind it is not found. Callers
        // can't tell that from a value that is itself empty.
        if (end == std::string_view::npos) return {};
        // The end lies past the closing quote, so both quotes come off the length: in xml
        // version="1.0" the literal starts at 12 and ends at 17, leaving 17 - 12 - 2 = 3
        // characters.
        if (key == name) return text.substr(i + 1, end - i - 2);
        i = end;
    }
}

bool IsXmlDeclarationText(std::string_view text) {
    if (text.compare(0, 3, "xml") != 0 || text.size() < 4 || !isXmlWhite(text[3])) return false;
    static constexpr std::string_view order[] = {"version", "encoding", "standalone"};
    // The index next points at the earliest pseudo-attribute still allowed, and moves only
    // forward, which enforces both order and uniqueness.
    std::size_t i = 3, next = 0;
    bool sawVersion = false;
    for (;;) {
        std::size_t white = skipWhite(text, i);
        // Trailing white space is fine, but a text that ends without a version is not a
        // declaration.
        if (white == text.size()) return sawVersion;
        if (white == i) return false;  // pseudo-attributes are separated by white space
        i = white;
        std::size_t n = nameAt(text, i);
        if (n == 0) return false;
        std::string_view key = text.substr(i, n);
        // Optional entries are skipped over: standalone right after version moves next from 1 to
        // 2. A second version finds no match and runs next to 3, which is refused.
        while (next < 3 && order[next] != key) {
            if (next == 0) return false;  // version comes first
            ++next;
        }
        if (next == 3) return false;
        i = skipWhite(text, i + n);
        if (i >= text.size() || text[i] != '=') return false;
        i = skipWhite(text, i + 1);
        std::size_t end = literalAt(text, i, false);
        if (end == std::string_view::npos) return false;
        std::string_view value = text.substr(i + 1, end - i - 2);
        if (key == "version") {
            // At least one digit must follow "1.", so "1.0" and "1.10" pass while "1." and "2.0"
            // fail.
            if (value.size() < 3 || value.compare(0, 2, "1.") != 0) return false;
            for (char c : value.substr(2))
                if (c < '0' || c > '9') return false;
            sawVersion = true;
        } else if (key == "encoding") {
            if (value.empty() || !isAsciiLetter(value[0])) return false;
            for (char c : value)
                if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
        } else if (value != "yes" && value != "no") {
            return false;
        }
        ++next;
        i = end;
    }
}

bool IsXmlDoctypeText(std::string_view text) {
    std::size_t n = nameAt(text, 0);
    if (n == 0) return false;
    std::size_t i = skipWhite(text, n);
    if (i == text.size()) return true;
    // Something other than white space touches the name, such as "[" or a non-ASCII letter.
    if (i == n) return false;
    if (text.compare(i, 6, "SYSTEM") == 0 || text.compare(i, 6, "PUBLIC") == 0) {
        // The two keywords have equal length, so the code after them is shared and only the first
        // letter tells them apart.
        const bool pub = text[i] == 'P';
        std::size_t j = skipWhite(text, i + 6);
        if (j == i + 6) return false;
        if (pub) {
            std::size_t end = literalAt(text, j, true);
            if (end == std::string_view::npos) return false;
            j = skipWhite(text, end);
            if (j == end) return false;  // a system identifier must follow, after white space
        }
        // This is the system identifier in both forms: the sole literal after SYSTEM, the second
        // after PUBLIC.
        std::size_t end = literalAt(text, j, false);
        if (end == std::string_view::npos) return false;
        // Anything left after the identifier, such as the "[" of an internal subset, refuses the
        // text.
        return skipWhite(text, end) == text.size();
    }
    // Reached for a subset directly after the name, or for a keyword in other letters, as the
    // comparison is case-sensitive.
    return false;
}

}  // namespace scrivane::cleaner
