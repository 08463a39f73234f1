// CodePage.h - conversion between UTF-8 and the code pages the system stores and speaks.
//
// Code pages are named by their Windows numbers, as the database and the session store them
// (1252, 65001, 28591, 932, ...), or by a charset label ("windows-1252", "iso-8859-1"). The
// conversion itself is iconv's; Windows-1252, the server's ANSI code page, is also kept as a
// table of our own because single characters are looked up in it often (Asc, Chr, quoting).
// A character the target cannot represent becomes "?"; a byte sequence the source code page
// does not define becomes "?" as well. An unknown code page raises 5.
#pragma once

#include <string>
#include <string_view>

namespace platform::vb {

inline constexpr int kAnsiCodePage = 1252;
inline constexpr int kUtf8CodePage = 65001;

// The iconv name of a Windows code page number ("WINDOWS-1252" for 1252); empty when unknown.
std::string charsetOfCodePage(int codePage);

// UTF-8 text to bytes in the code page, and back.
std::string toCodePage(std::string_view utf8, int codePage);
std::string fromCodePage(std::string_view bytes, int codePage);

// The same by charset label or code page number written as text ("iso-8859-1", "1252").
std::string toCharset(std::string_view utf8, std::string_view charset);
std::string fromCharset(std::string_view bytes, std::string_view charset);

// Single characters in the ANSI code page: the code of a character, or -1 when the code page
// cannot represent it; and the character of a code (0..255).
int ansiCodeOf(char32_t c);
char32_t ansiChar(unsigned char code);

}  // namespace platform::vb
