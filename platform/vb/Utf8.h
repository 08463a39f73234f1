// Utf8.h - characters of UTF-8 text: decoding, encoding and character positions.
//
// The runtime counts characters, our strings are UTF-8 bytes; these helpers translate between
// the two. A byte that does not start a well-formed sequence counts as one character of its own
// and is kept as it is, so no function here loses or invents bytes of malformed text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::vb::utf8 {

// Marks a malformed byte in decoded text: 0x110000 + the byte, outside every real code point.
inline constexpr char32_t kRawByteBase = 0x110000;
inline bool isRawByte(char32_t c) { return c >= kRawByteBase; }

// Decodes the character starting at `pos` and moves `pos` past it (pos < text.size()).
char32_t next(std::string_view text, std::size_t& pos);

// Appends the character (or the raw byte it marks) to `out`.
void append(std::string& out, char32_t c);
std::string encode(char32_t c);

// Characters of the text, in order.
std::vector<char32_t> decode(std::string_view text);
std::string encode(const std::vector<char32_t>& chars);

// Number of characters.
std::size_t length(std::string_view text);

// Byte offset of the character with 0-based index `index`; text.size() when index >= length.
std::size_t offsetOf(std::string_view text, std::size_t index);

// The byte offset where the character holding byte `pos` starts (pos itself at a character's
// start or at the end); a position into the middle of a character moves back to its start.
std::size_t characterStart(std::string_view text, std::size_t pos);

// True when every byte is ASCII (a character a byte), looked at eight bytes at a time.
bool isAscii(std::string_view text);

// True when every byte belongs to a well-formed sequence (no surrogates, nothing above U+10FFFF).
bool isValid(std::string_view text);

// The text with every malformed byte replaced by U+FFFD; text from outside (a URL, a header)
// passes through this before it is handed on as a string.
std::string sanitize(std::string_view text);

}  // namespace platform::vb::utf8
