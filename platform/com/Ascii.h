// Ascii.h - the ASCII tests and lowerings of text, a byte at a time and eight bytes to a word:
// the one home of these tricks, so that every reader of names, keys and markup folds alike.
// A word holds byte k of the text in bits 8k (the machine's own order).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform::com {

static_assert(std::endian::native == std::endian::little, "byte k of a word is bits 8k");

inline constexpr std::uint64_t kEachByte = 0x0101010101010101;  // one in every byte
inline constexpr std::uint64_t kHighBits = 0x8080808080808080;  // the top bit of every byte

constexpr bool isAsciiByte(char c) { return static_cast<unsigned char>(c) < 0x80; }

constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The eight bytes at p (one load, no call).
inline std::uint64_t loadWord(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The bytes of text from `at`, eight of them or fewer at its end (the rest zero); `have`
// receives how many.
inline std::uint64_t loadWordAt(std::string_view text, std::size_t at, std::size_t& have) {
    if (at < text.size() && text.size() - at >= 8) {
        have = 8;
        return loadWord(text.data() + at);
    }
    have = at < text.size() ? text.size() - at : 0;
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < have; ++k)  // a few bytes: no call
        w |= std::uint64_t{static_cast<unsigned char>(text[at + k])} << (8 * k);
    return w;
}

inline std::uint64_t loadWordAt(std::string_view text, std::size_t at) {
    std::size_t have = 0;
    return loadWordAt(text, at, have);
}

// The low n bytes of a word set (all eight from n = 8 on).
constexpr std::uint64_t lowBytes(std::size_t n) { return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1; }

constexpr bool isAsciiWord(std::uint64_t w) { return (w & kHighBits) == 0; }

// How many of the eight bytes lead before the first one outside ASCII.
constexpr std::size_t asciiLead(std::uint64_t w) {
    const std::uint64_t outside = w & kHighBits;
    return outside ? static_cast<std::size_t>(std::countr_zero(outside)) / 8 : 8;
}

// The eight bytes with their ASCII capitals lowered, as asciiLower lowers each; every other byte
// stays as it is.
constexpr std::uint64_t asciiLowerWord(std::uint64_t w) {
    const std::uint64_t seven = w & ~kHighBits;
    const std::uint64_t upper =
        ((seven + kEachByte * (0x80 - 'A')) ^ (seven + kEachByte * (0x80 - 'Z' - 1))) & ~w & kHighBits;
    return w | (upper >> 2);
}

// The length of the text's lead of ASCII bytes (all of it when it is ASCII throughout).
inline std::size_t asciiPrefix(std::string_view text) {
    std::size_t at = 0;
    for (; text.size() - at >= 8; at += 8)
        if (const std::uint64_t w = loadWord(text.data() + at); !isAsciiWord(w)) return at + asciiLead(w);
    while (at < text.size() && isAsciiByte(text[at])) ++at;
    return at;
}

inline bool isAscii(std::string_view text) { return asciiPrefix(text) == text.size(); }

inline void asciiLowerInPlace(std::string& s) {
    for (char& c : s) c = asciiLower(c);
}

inline std::string asciiLowerCopy(std::string_view s) {
    std::string out(s);
    asciiLowerInPlace(out);
    return out;
}

// Whether text[at..] begins with `lowered` (ASCII small letters and other bytes) in any case.
inline bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view lowered) {
    if (at > text.size() || text.size() - at < lowered.size()) return false;
    for (std::size_t i = 0; i < lowered.size(); ++i)
        if (asciiLower(text[at + i]) != lowered[i]) return false;
    return true;
}

}  // namespace platform::com
