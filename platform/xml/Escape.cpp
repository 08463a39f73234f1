// Escape.cpp - the one writer of XML values and texts.
#include "platform/xml/Escape.h"

#include <cctype>
#include <cstdint>

#include "platform/vb/Utf8.h"

namespace platform::xml {
namespace {

// The length of the reference at `at` ("&amp;", "&#10;", "&name;"), 0 where none stands there.
std::size_t referenceAt(std::string_view s, std::size_t at) {
    // Callers may probe each position of a text, so being past the end or at anything but "&"
    // simply answers 0.
    if (at >= s.size() || s[at] != '&') return 0;
    std::size_t i = at + 1;
    auto isNameChar = [](unsigned char c) {
        // Bytes from 0x80 up belong to multi-byte UTF-8 characters; they are taken as name
        // characters without being decoded.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':' || c >= 0x80;
    };
    if (i < s.size() && s[i] == '#') {
        ++i;
        // Only a small "x" marks hexadecimal, as XML has it: in "&#X41;" the "X" is no decimal
        // digit, so the result is 0.
        const bool hex = i < s.size() && s[i] == 'x';
        if (hex) ++i;
        const std::size_t digits = i;
        while (i < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) != 0 : s[i] >= '0' && s[i] <= '9')) ++i;
        // "&#;" and "&#x;" have no digits and are no references.
        if (i == digits) return 0;
    } else {
        const std::size_t first = i;
        while (i < s.size() && isNameChar(static_cast<unsigned char>(s[i]))) ++i;
        // A name cannot start with a digit, "-" or ".", so "&1a;" is no reference although all its
        // characters are name characters.
        if (i == first || (s[first] >= '0' && s[first] <= '9') || s[first] == '-' || s[first] == '.') return 0;
    }
    // The length counts both the "&" and the ";": for "&amp;" at 0, i stops at 4 and the answer is
    // 5.
    return i < s.size() && s[i] == ';' ? i + 1 - at : 0;
}

char quoteFor(std::string_view value) {
    // A value with both kinds of quote keeps the double quote, and its inner double quotes become
    // references.
    return value.find('"') != std::string_view::npos && value.find('\'') == std::string_view::npos ? '\'' : '"';
}

// One character of an attribute value written between `quote`s; false where it needs no reference.
bool appendAttributeReference(std::string& out, char c, char quote) {
    switch (c) {
    case '&': out += "&amp;"; return true;
    case '<': out += "&lt;"; return true;
    case '>': out += "&gt;"; return true;
    case '\n': out += "&#10;"; return true;
    case '\r': out += "&#13;"; return true;
    case '\t': out += "&#9;"; return true;
    case '"':
        // The quote not in use may stand as it is: a"b written between apostrophes needs no
        // reference.
        if (quote != '"') return false;
        out += "&quot;";
        return true;
    case '\'':
        if (quote != '\'') return false;
        out += "&apos;";
        return true;
    default: return false;
    }
}

std::string_view withoutQuotes(std::string_view v) {
    // Only a matching pair is taken off. The size test keeps a lone quote from counting as both
    // ends and vanishing.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Quotes and line breaks stay as they are between tags. Writing ">" as a reference also
        // keeps "]]>" out, which XML forbids in text.
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

std::string quoteAttribute(std::string_view value) {
    const char quote = quoteFor(value);
    std::string out(1, quote);
    out.reserve(value.size() + 2);
    for (char c : value)
        if (!appendAttributeReference(out, c, quote)) out += c;
    out += quote;
    return out;
}

std::string quoteMarkupValue(std::string_view markup) {
    const std::string_view v = withoutQuotes(markup);
    // The quote is chosen afresh from the bare value, so 'x' comes out as "x".
    const char quote = quoteFor(v);
    std::string out(1, quote);
    out.reserve(v.size() + 2);
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A reference is copied whole, so its "&" is not escaped again; i then moves to its ";"
        // and the loop steps past it. Thus a&amp;b&c becomes a&amp;b&amp;c.
        if (const std::size_t n = referenceAt(v, i)) {
            out.append(v.substr(i, n));
            i += n - 1;
        } else if (!appendAttributeReference(out, v[i], quote)) {
            out += v[i];
        }
    }
    out += quote;
    return out;
}

std::string decodeReferences(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    // One pass, never rereading its own output: "&amp;lt;" gives "&lt;", not "<".
    for (std::size_t i = 0; i < markup.size(); ++i) {
        const std::size_t n = referenceAt(markup, i);
        if (!n) {
            out += markup[i];
            continue;
        }
        // Drops the "&" and the ";". referenceAt demands at least one digit or name character, so
        // front() has something to read.
        const std::string_view ref = markup.substr(i + 1, n - 2);
        if (ref.front() == '#') {
            const bool hex = ref.size() > 1 && ref[1] == 'x';
            std::uint32_t c = 0;
            bool fits = true;
            for (char d : ref.substr(hex ? 2 : 1)) {
                // referenceAt has let only valid digits through. Setting bit 0x20 makes a letter
                // small: "F" becomes "f", and 'f' - 'a' + 10 is 15.
                const std::uint32_t digit = d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10;
                c = c * (hex ? 16 : 10) + digit;
                // Tested after each digit, so c cannot wrap around on a long run of digits and
                // pass for a valid character.
                if (c > 0x10FFFF) {
                    fits = false;
                    break;
                }
            }
            // A reference to no character (0, a surrogate, past the last) is left as written.
            if (!fits || c == 0 || (c >= 0xD800 && c <= 0xDFFF)) out.append(markup.substr(i, n));
            else platform::vb::utf8::append(out, static_cast<char32_t>(c));
        } else if (ref == "amp") out += '&';
        else if (ref == "lt") out += '<';
        else if (ref == "gt") out += '>';
        else if (ref == "quot") out += '"';
        else if (ref == "apos") out += '\'';
        else out.append(markup.substr(i, n));
        i += n - 1;
    }
    return out;
}

}  // namespace platform::xml
