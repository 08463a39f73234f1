// EncryptString.h - modEncryptString: the reversible scrambler of user names and passwords that
// the editor's configuration files hold.
//
// This is obfuscation, not encryption: it shifts letters and digits by a key word and anyone who
// knows the word (or has one scrambled value and its plain text) can reverse it. It exists only so
// that the stored values read back as before. The key word is a setting (HKEY_LOCAL_MACHINE
// "Software\Norvak\Scrivane", value "ScrambleKey") whose default is the word that scrambled the
// existing files; a site that writes its own files may choose another.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {
class Registry;
}

namespace scrivane::modEncryptString {

inline constexpr std::string_view kDefaultScrambleKey = "Vellumark";
inline constexpr std::string_view kScrambleKeyPath = "Software\\Norvak\\Scrivane";
inline constexpr std::string_view kScrambleKeyValue = "ScrambleKey";

// The key word from the settings: the setting when it is a word of ASCII letters and digits,
// otherwise the default.
std::string ScrambleKey(const platform::win32::Registry& settings);

// Scrambles (`scramble` true) or unscrambles the text with the key word: a character whose low byte
// (of its 16-bit code) is an ASCII digit or letter is moved within the 62 of them by the key
// character at its position; everything else is copied. The length never changes. An empty or
// unusable key gives the default key.
std::string EncryptString(bool scramble, std::string_view text, std::string_view key = kDefaultScrambleKey);

}  // namespace scrivane::modEncryptString
