// UserLocale.cpp - locale names to LCIDs for the languages the editor's locale files cover.
#include "platform/win32/UserLocale.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/com/Ascii.h"

namespace platform::win32 {

namespace {

struct Language {
    const char* code;
    std::int32_t primary;
};
// Order matters where a number appears twice: languageOfLcid takes the first match, so "nb" must
// stay ahead of "no".
constexpr Language kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sv", 0x1D},
    {"th", 0x1E}, {"tr", 0x1F}, {"id", 0x21}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26},
    {"lt", 0x27}, {"hy", 0x2B}, {"eu", 0x2D}, {"ta", 0x49}, {"ga", 0x3C}, {"ne", 0x61},
};

// Regions whose sub-language is not 1, per language.
struct Region {
    const char* code;  // language_REGION
    std::int32_t sub;
};
// Rows with sub-language 1 change nothing when a name is turned into a number, but they let
// localeNameOfLcid answer "pt_BR" for 0x0416 and "zh_TW" for 0x0404.
constexpr Region kRegions[] = {
    {"zh_TW", 1}, {"zh_CN", 2}, {"zh_HK", 3}, {"zh_SG", 4}, {"de_CH", 2}, {"de_AT", 3}, {"de_LU", 4},
    {"de_LI", 5}, {"en_GB", 2}, {"en_AU", 3}, {"en_CA", 4}, {"en_NZ", 5}, {"en_IE", 6}, {"en_ZA", 7},
    {"es_MX", 2}, {"es_AR", 11}, {"fr_BE", 2}, {"fr_CA", 3}, {"fr_CH", 4}, {"fr_LU", 5}, {"it_CH", 2},
    {"nl_BE", 2}, {"no_NO", 1}, {"nn_NO", 2}, {"pt_BR", 1}, {"pt_PT", 2}, {"sv_FI", 2},
};

}  // namespace

// Encoding and modifier are cut off, then language and region are brought to the tables' spelling.
// "fr-ca.UTF-8" becomes "fr_CA", sub-language 3, and 3 * 1024 + 0x0C = 0x0C0C.
std::int32_t lcidFromLocaleName(std::string_view name) {
    std::size_t cut = name.find_first_of(".@");
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    std::string lang(name.substr(0, name.find_first_of("_-")));
    com::asciiLowerInPlace(lang);
    std::string full = lang;
    // Longer than the language means a separator follows, which the + 1 steps over.
    if (name.size() > lang.size()) {
        std::string region(name.substr(lang.size() + 1));
        for (auto& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        full += "_" + region;
    }
    for (const auto& l : kLanguages) {
        if (lang != l.code) continue;
        std::int32_t sub = 1;
        for (const auto& r : kRegions)
            if (full == r.code) sub = r.sub;
        // "nn" has no entry of its own: Norwegian (primary 0x14) Nynorsk.
        return sub * 1024 + l.primary;
    }
    // Reached because kLanguages has no "nn" row; the result is 0x0814 whatever the region.
    if (lang == "nn") return 2 * 1024 + 0x14;
    return 0x0409;
}

std::string localeNameOfLcid(std::int32_t lcid) {
    const std::string lang = languageOfLcid(lcid);
    if (lang.empty()) return {};
    // The sub-language sits in the six bits above the ten of the language: 0x0807 >> 10 is 2.
    const std::int32_t sub = (lcid >> 10) & 0x3F;
    // Sub-language numbers repeat between languages (2 is de_CH as well as en_GB), so the language
    // and its "_" must match too.
    for (const auto& r : kRegions)
        if (r.sub == sub && std::string(r.code).compare(0, lang.size() + 1, lang + "_") == 0) return r.code;
    // languageOfLcid answers "nb" for 0x14, a prefix no region row has, so Nynorsk is named here.
    if (lang == "nb" && sub == 2) return "nn_NO";
    return lang;
}

std::string languageOfLcid(std::int32_t lcid) {
    const std::int32_t primary = lcid & 0x3FF;
    for (const auto& l : kLanguages)
        if (l.primary == primary) return l.code;
    return {};
}

std::int32_t userDefaultLCID() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The first variable that is not empty decides alone: LC_ALL=C gives 0x0409 even when LANG
        // names German.
        if (const char* v = std::getenv(var); v && *v) return lcidFromLocaleName(v);
    }
    return 0x0409;
}

}  // namespace platform::win32
