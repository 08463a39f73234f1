// EmailLinks.cpp - turning the e-mail addresses of a text into mailto links.
//
// Works character by character (UTF-8 decoded to code points), so that letters with diacritics
// count as address characters the way the server's collation sorts them between A and Z.
#include "cms/core/TemplateMarkup.h"

#include <vector>

#include "platform/vb/Utf8.h"

namespace vorpix::markup {

namespace {

void put(std::u32string_view chars, std::string& out) {
    for (char32_t c : chars) platform::vb::utf8::append(out, c);
}

bool isPunct(char32_t c) { return c == '_' || c == '-' || c == '.'; }

// Letters A to Z in either case, digits, "_", "-", "." and the Latin letters with diacritics,
// which a case-insensitive collation sorts between A and Z.
bool isAddressChar(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || isPunct(c)) return true;
    if (c >= 0xC0 && c <= 0xFF) return c != 0xD7 && c != 0xF7;
    return (c >= 0x100 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF);
}

}  // namespace

std::string emailToLinks(std::string_view text) {
    // An address needs an at sign after the first character; without one the text comes back as it
    // is (decoding and encoding give back every byte, malformed ones too).
    if (text.size() < 2 || text.find('@', 1) == std::string_view::npos) return std::string(text);
    const std::vector<char32_t> chars = platform::vb::utf8::decode(text);
    const std::u32string all(chars.begin(), chars.end());
    std::u32string_view rest(all);
    std::string result;
    for (;;) {
        std::size_t at = rest.size() > 1 ? rest.find(U'@', 1) : std::u32string_view::npos;
        if (at == std::u32string_view::npos) break;

        // Local part, leftwards from the at sign.
        std::size_t localBegin = at;
        bool localEmpty = !isAddressChar(rest[at - 1]) || isPunct(rest[at - 1]);
        if (!localEmpty) {
            while (localBegin > 0 && isAddressChar(rest[localBegin - 1])) --localBegin;
            while (localBegin < at && isPunct(rest[localBegin])) ++localBegin;
        }

        // Domain, rightwards; the last label is what follows its last full stop.
        std::size_t domainEnd = at + 1;
        bool dot = false;
        std::size_t labelBegin = at + 1;
        while (domainEnd < rest.size() && isAddressChar(rest[domainEnd])) {
            if (rest[domainEnd] == U'.') {
                dot = true;
                labelBegin = domainEnd + 1;
            }
            ++domainEnd;
        }
        std::size_t labelEnd = domainEnd;
        while (domainEnd > at + 1 && isPunct(rest[domainEnd - 1])) {
            --domainEnd;
            if (labelEnd > labelBegin) --labelEnd;
        }
        for (std::size_t k = labelBegin; k < labelEnd; ++k) {
            if (rest[k] == U'-' || rest[k] == U'_') {
                labelEnd = k;
                domainEnd = k;
                break;
            }
        }
        bool valid = labelEnd >= labelBegin + 2 && dot && at + 1 < rest.size() && !isPunct(rest[at + 1]);

        if (valid && !localEmpty) {
            put(rest.substr(0, localBegin), result);
            std::string address;
            put(rest.substr(localBegin, domainEnd - localBegin), address);
            result += "<a href=\"mailto:" + address + "\">" + address + "</a>";
            rest.remove_prefix(domainEnd);
        } else if (valid) {
            put(rest.substr(0, domainEnd), result);
            rest.remove_prefix(domainEnd);
        } else {
            put(rest.substr(0, at + 1), result);
            rest.remove_prefix(at + 1);
        }
    }
    put(rest, result);
    return result;
}

}  // namespace vorpix::markup
