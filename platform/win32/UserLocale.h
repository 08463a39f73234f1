// UserLocale.h - the user's default locale identifier (LCID), as the platform answers it.
//
// Taken from the POSIX locale variables (LC_ALL, LC_MESSAGES, LANG, in this order of precedence):
// "de_CH.UTF-8" gives German (primary 0x07) of Switzerland (sub-language 2), 0x0807. A language
// without a known region gets sub-language 1; an unknown language, "C" and "POSIX" give
// 0x0409 (English, United States).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::win32 {

std::int32_t userDefaultLCID();
// The LCID of one locale name such as "fr_CA.UTF-8" or "nl"; 0x0409 for an unknown one.
std::int32_t lcidFromLocaleName(std::string_view name);
// The ISO 639 code of an LCID's language ("de" for 0x0807, "nb" for any Norwegian); "" for one not
// known.
std::string languageOfLcid(std::int32_t lcid);
// The locale name of an LCID: "de_CH" for 0x0807; only the language ("de") where the sub-language
// is the language's first (0x0407), and "" for an unknown language.
std::string localeNameOfLcid(std::int32_t lcid);

}  // namespace platform::win32
