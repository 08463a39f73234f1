// Entities.h - character references: the 252 entities of HTML 4.01 and the preserved characters.
//
// The entity table is the same in every run and never changes, so it is built once per process
// and shared read-only. The preserved-character set (characters the printer writes as they are)
// is a value that a run carries; see PreservedChars.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

namespace scrivane::cleaner {

struct EntityDef {
    std::string_view name;  // case-sensitive
    int code;
};

// The entry whose name equals exactly, or null.
const EntityDef* EntityByName(std::string_view name);
// The code of a reference text that starts with "&": "&#x" + hex digits, "&#" + decimal digits
// (0 when no digits follow), or "&" + an entity name. 0 when unknown.
int EntityCodeOf(std::string_view reference);
// Number of entities of the built-in table.
std::size_t EntityTableSize();

// At most 64 single-byte characters that the printer writes as they are.
class PreservedChars {
public:
    // No text changes nothing; otherwise the set becomes the first 64 bytes of the text.
    void Set(const char* text);
    void Set(std::string_view text);
    // The code is below 256 and equals one of the stored bytes (up to the first zero byte).
    bool Contains(int code) const { return code >= 0 && code < 256 && members_[static_cast<std::size_t>(code)]; }

private:
    std::array<unsigned char, 64> bytes_{};
    std::bitset<256> members_;  // the stored bytes, looked up once per printed character
};

// The printer's name for a code: the first built-in entry with it, unless the code is preserved.
const char* EntityNameOfCode(int code, const PreservedChars& preserved);

}  // namespace scrivane::cleaner
