// UrlEncodedText.cpp - strict checks of url-encoded text.
#include "webhost/UrlEncodedText.h"

#include "platform/com/AsciiHex.h"
#include "platform/net/UrlPath.h"

namespace webhost {

bool isWellFormedUrlEncoded(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0') return false;
        if (text[i] != '%') continue;
        // In "a%4" the escape starts at 1, and 1 + 2 reaches the size 3: refused before a missing
        // digit is read.
        if (i + 2 >= text.size()) return false;
        int hi = platform::com::hexDigitValue(text[i + 1]), lo = platform::com::hexDigitValue(text[i + 2]);
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return false;
        // Steps over both digits, so "%2541" is one escape followed by plain "41".
        i += 2;
    }
    return true;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsBlank) {
    return platform::net::percentDecoded(text, plusIsBlank);
}

}  // namespace webhost
