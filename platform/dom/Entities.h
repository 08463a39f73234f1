// Entities.h - character references of HTML text: decoding on read.
#pragma once

#include <string>
#include <string_view>

namespace platform::dom::entities {

// The code point of an HTML 4 entity name (case-sensitive, plus "apos"); 0 when unknown.
char32_t lookup(std::string_view name);

// Appends `text` to `out` with every character reference decoded. Unknown names stay as written.
// In attribute values (`inAttribute`) a reference needs its ";"; in text the five common ones
// (amp, lt, gt, quot, nbsp) are also taken without it, as browsers do. Numeric references to 0,
// surrogates or beyond U+10FFFF give U+FFFD; 128-159 give their Windows-1252 characters.
void decodeInto(std::string& out, std::string_view text, bool inAttribute);

}  // namespace platform::dom::entities
