// AsciiHex.h - the value of one ASCII hex digit, as percent-escapes and hex texts are read.
#pragma once

namespace platform::com {

// 0-15 for "0"-"9", "a"-"f" and "A"-"F"; -1 for any other character.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace platform::com
