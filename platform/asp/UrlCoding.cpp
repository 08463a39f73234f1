// UrlCoding.cpp - percent encoding, HTML entities and query-text parsing.
#include "platform/asp/UrlCoding.h"

#include "platform/com/AsciiHex.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Utf8.h"

namespace platform::asp {

// Converts text to and from the forms used in URLs and HTML. The encoders work on UTF-8 text, one
// byte by byte and the other by character where it must. parseQuery cuts the raw text at its
// separators first and hands each name and value to urlDecode, so an escaped "&" or "=" stays
// inside its part. The functions share no state.
std::string urlEncode(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3 / 2);
    for (char ch : text) {
        // Without the unsigned type a byte from 0x80 up could be negative and index outside hex.
        // For 0xC3 the two halves are 12 and 3, giving "%C3".
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string urlDecode(std::string_view text, int codePage) {
    // Bytes are gathered before the code page is applied, because one character may span several
    // escapes: "%C3%A9" is a single letter in UTF-8.
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            bytes.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && platform::com::hexDigitValue(text[i + 1]) >= 0 && platform::com::hexDigitValue(text[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, a plus sign. It goes straight to the output, so it is
            // not taken for a space afterwards.
            bytes.push_back(static_cast<char>(platform::com::hexDigitValue(text[i + 1]) * 16 + platform::com::hexDigitValue(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(c);
        }
    }
    // ASCII reads the same in UTF-8: only other bytes need the code page's reading.
    if (codePage == vb::kUtf8CodePage && vb::utf8::isAscii(bytes)) return bytes;
    return vb::fromCodePage(bytes, codePage);
}

std::string htmlEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Bytes from 0x80 up end a plain run too, since they must be decoded before their character's
    // range is known.
    auto plain = [](unsigned char b) { return b < 0x80 && b != '&' && b != '<' && b != '>' && b != '"'; };
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t start = pos;
        while (pos < text.size() && plain(static_cast<unsigned char>(text[pos]))) ++pos;
        if (pos > start) {  // a run that stays as it is, taken in one piece
            out.append(text, start, pos - start);
            continue;
        }
        // This moves pos past the character, so start to pos covers exactly its original bytes.
        char32_t c = vb::utf8::next(text, pos);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // U+00A0 becomes "&#160;", whereas U+20AC lies above the range and its bytes are
            // copied unchanged.
            if (c >= 0xA0 && c <= 0xFF) {
                out += "&#";
                out += std::to_string(static_cast<unsigned>(c));
                out += ';';
            } else {
                out.append(text, start, pos - start);
            }
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view text, int codePage) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!text.empty()) {
        std::size_t amp = text.find('&');
        std::string_view piece = text.substr(0, amp);
        // The rest is cut off before the piece is examined, so the skip below still moves forward;
        // after the last piece the view is empty and the loop ends.
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (piece.empty()) continue;
        // Only the first "=" separates, so "a=1=2" is the name "a" with the value "1=2".
        std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos)
            pairs.emplace_back(urlDecode(piece, codePage), std::string());
        else
            pairs.emplace_back(urlDecode(piece.substr(0, eq), codePage), urlDecode(piece.substr(eq + 1), codePage));
    }
    return pairs;
}

}  // namespace platform::asp
