// EncryptString.cpp - modEncryptString over the text's 16-bit code units.
#include "editor/foundation/EncryptString.h"

#include <vector>

#include "editor/foundation/TextChars.h"
#include "platform/win32/Registry.h"

namespace scrivane::modEncryptString {

namespace {

// Shifts the letters and digits of a text by a repeating key, and back again with the same key.
// The text becomes 16-bit units, a low byte that is a letter or digit moves within a ring of 62
// values, and the units become UTF-8 again. ScrambleKey takes the key from the registry, or the
// default when that one is missing, empty or not purely alphanumeric.
bool usableKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

int valueOf(unsigned b) {
    if (b >= '0' && b <= '9') return static_cast<int>(b - '0');
    if (b >= 'A' && b <= 'Z') return static_cast<int>(b - 'A' + 10);
    if (b >= 'a' && b <= 'z') return static_cast<int>(b - 'a' + 36);
    return -1;
}

unsigned charOf(int v) {
    if (v < 10) return static_cast<unsigned>('0' + v);
    if (v < 36) return static_cast<unsigned>('A' + v - 10);
    return static_cast<unsigned>('a' + v - 36);
}

}  // namespace

std::string ScrambleKey(const platform::win32::Registry& settings) {
    auto v = settings.queryString(platform::win32::HKEY_LOCAL_MACHINE, kScrambleKeyPath, kScrambleKeyValue);
    if (v && usableKey(*v)) return *v;
    return std::string(kDefaultScrambleKey);
}

std::string EncryptString(bool scramble, std::string_view textIn, std::string_view key) {
    if (!usableKey(key)) key = kDefaultScrambleKey;
    // The positions are those of 16-bit code units, as the stored values were made.
    std::vector<char16_t> units;
    for (char32_t c : text::toChars(textIn)) {
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    for (std::size_t i = 0; i < units.size(); ++i) {
        unsigned low = units[i] & 0xFFu;
        int v = valueOf(low);
        if (v < 0) continue;
        // The key position follows the unit's index, so units that are left unchanged also use up
        // a key character.
        int k = static_cast<unsigned char>(key[i % key.size()]);
        // With the key character "0" (code 48), "A" (value 10) becomes 58, which is "w"; back
        // again, 58 + 124 - 48 is 134, which leaves 10. Adding 124 keeps the sum positive for key
        // codes up to 122, "z".
        int w = scramble ? (v + k) % 62 : ((v + 124 - k) % 62 + 62) % 62;
        units[i] = static_cast<char16_t>((units[i] & 0xFF00u) | charOf(w));
    }
    // The high byte never changes, so surrogates stay paired as they were.
    Chars out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            out += 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else {
            out += u;
        }
    }
    return text::toUtf8(out);
}

}  // namespace scrivane::modEncryptString
