// CharClasses.h - the character classes every scanning routine of the core tests.
//
// One class set per ASCII code; codes of 128 and above belong to no class. The table is a constant
// built from the six member strings of the classes, so it needs no start-up step.
#pragma once

#include <array>
#include <cstdint>

namespace scrivane::cleaner {

enum CharClass : std::uint8_t {
    ClassDigit = 1,
    ClassLetter = 2,
    ClassNameChar = 4,
    ClassWhite = 8,
    ClassNewline = 16,
    ClassLower = 32,
    ClassUpper = 64,
};

namespace detail {
constexpr std::array<std::uint8_t, 128> buildCharClasses() {
    std::array<std::uint8_t, 128> t{};
    auto give = [&t](const char* members, std::uint8_t bits) {
        for (const char* p = members; *p; ++p) t[static_cast<unsigned char>(*p)] |= bits;
    };
    give("\r\n\f", ClassWhite | ClassNewline);
    give(" \t", ClassWhite);
    give("-.:_", ClassNameChar);
    give("0123456789", ClassDigit | ClassNameChar);
    give("abcdefghijklmnopqrstuvwxyz", ClassLetter | ClassNameChar | ClassLower);
    give("ABCDEFGHIJKLMNOPQRSTUVWXYZ", ClassLetter | ClassNameChar | ClassUpper);
    return t;
}
inline constexpr std::array<std::uint8_t, 128> kCharClasses = buildCharClasses();
}  // namespace detail

inline std::uint8_t CharClassOf(int c) { return (c >= 0 && c < 128) ? detail::kCharClasses[c] : 0; }
inline bool IsWhiteChar(int c) { return (CharClassOf(c) & ClassWhite) != 0; }
inline bool IsDigitChar(int c) { return (CharClassOf(c) & ClassDigit) != 0; }
inline bool IsLetterChar(int c) { return (CharClassOf(c) & ClassLetter) != 0; }
inline bool IsNameChar(int c) { return (CharClassOf(c) & ClassNameChar) != 0; }
inline bool IsNewlineChar(int c) { return (CharClassOf(c) & ClassNewline) != 0; }
inline bool IsUpperChar(int c) { return (CharClassOf(c) & ClassUpper) != 0; }
inline bool IsLowerChar(int c) { return (CharClassOf(c) & ClassLower) != 0; }

// Adds 32 to an upper-case letter; every other code is returned unchanged.
inline int ToLowerChar(int c) { return IsUpperChar(c) ? c + 32 : c; }
inline int ToUpperChar(int c) { return IsLowerChar(c) ? c - 32 : c; }

// Name folding: unchanged for XML input, else upper or lower case as asked.
inline int FoldNameChar(int c, bool upper, bool inputXml) {
    if (inputXml) return c;
    return upper ? ToUpperChar(c) : ToLowerChar(c);
}

}  // namespace scrivane::cleaner
