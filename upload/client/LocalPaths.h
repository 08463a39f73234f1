// LocalPaths.h - the text helpers of the local file scan: percent encoding and decoding, file:
// addresses, local existence checks, and the text form of reply bytes.
//
// Texts are UTF-8. Comparisons "without regard to case" fold ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace scrivane::upload {

// Letters, digits and $ - _ . + ! * ' \ / ~ : ( ) stay; every other byte becomes "%" and two
// lower-case hexadecimal digits (so a character outside ASCII becomes its UTF-8 bytes, as a
// browser writes it in an address).
std::string PercentEncode(std::string_view text);
// Each "%" and two hexadecimal digits becomes that byte; anything else stays (a lone "%" too).
// When the bytes so made are not UTF-8, each escaped byte from 128 up stands for the character
// of that code instead.
std::string PercentDecode(std::string_view text);
// Short (8.3) names do not exist here: the path is answered unchanged.
std::string ExpandLongPath(std::string_view path);
// The local path a src/href value names: a "file:" address (its "f" in lower case) becomes the
// path after it with "\" turned into "/" ("file:///C:/a.gif" gives "C:/a.gif", "file:///home/a.gif"
// gives "/home/a.gif", "file://host/pics/a.gif" gives "pics/a.gif"); then percent escapes are decoded.
std::string NormalizeFileUrl(std::string_view value);
// True when a file or folder exists at the path (leading blanks skipped; tried as written, then
// with "\" turned into "/"). A relative path is taken from the current folder.
bool LocalFileExists(std::string_view path);

// The text of reply bytes: as they are when they are UTF-8, else one character per byte.
std::string textOfBytes(std::string_view bytes);
bool isUtf8(std::string_view bytes);

bool asciiEqualNoCase(char a, char b);
}  // namespace scrivane::upload
