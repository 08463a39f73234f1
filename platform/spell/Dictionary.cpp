// Dictionary.cpp - the Hunspell engine behind one language, found among the installed dictionaries.
#include "platform/spell/Dictionary.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/com/Ascii.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/CodePage.h"

namespace platform::spell {

namespace fs = std::filesystem;
namespace vb = platform::vb;

// Finds an installed Hunspell dictionary for a language tag and checks, suggests and accepts UTF-8
// words with it. The Dictionary constructor takes the .dic path from findDictionary, which
// searches the folders of dictionaryFolders, and loads it with its .aff file into an Engine. Words
// then reach Hunspell through in(), and suggestions come back through out(), so the dictionary's
// own encoding stays hidden. A null engine_ marks an invalid dictionary; check, suggest and accept
// test for it before anything else.
struct Dictionary::Engine {
    Engine(const fs::path& aff, const fs::path& dic) : hunspell(aff.c_str(), dic.c_str()) {
        std::string enc = hunspell.get_dict_encoding();
        // Only the copy used for the comparison is uppercased; charset keeps the name as the
        // dictionary spells it. A dictionary that names no encoding is taken as UTF-8.
        for (char& c : enc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        utf8 = enc.empty() || enc == "UTF-8" || enc == "UTF8";
        if (!utf8) charset = hunspell.get_dict_encoding();
    }
    // Words travel in UTF-8; a dictionary in another encoding gets them converted (a character
    // that encoding lacks becomes "?", so such a word is rejected, never wrongly accepted).
    std::string in(std::string_view word) const { return utf8 ? std::string(word) : vb::toCharset(word, charset); }
    std::string out(const std::string& word) const { return utf8 ? word : vb::fromCharset(word, charset); }
    Hunspell hunspell;
    bool utf8 = true;
    std::string charset;
};

std::vector<fs::path> dictionaryFolders() {
    std::vector<fs::path> out;
    if (const char* env = std::getenv("DICPATH"); env && *env) {
        std::string_view rest(env);
        while (!rest.empty()) {
            const auto cut = rest.find(':');
            // Empty pieces are skipped: "/a::/b" gives "/a", then a cut at 0 that adds nothing,
            // then "/b". In the last piece cut is npos, so substr takes all that remains.
            if (cut != 0) out.emplace_back(std::string(rest.substr(0, cut)));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
    out.emplace_back("/usr/share/hunspell");
    return out;
}

namespace {

bool installed(const fs::path& dic) {
    // With an error code, a path that cannot be examined counts as not installed instead of
    // raising. Both files must exist, as Hunspell is opened with the pair.
    std::error_code ec;
    fs::path aff = dic;
    aff.replace_extension(".aff");
    return fs::is_regular_file(dic, ec) && fs::is_regular_file(aff, ec);
}

}  // namespace

fs::path findDictionary(std::string_view tag) {
    // Drops an encoding or modifier, so "de_DE.UTF-8@euro" becomes "de_DE".
    std::string name(tag.substr(0, tag.find_first_of(".@")));
    std::replace(name.begin(), name.end(), '-', '_');
    const auto cut = name.find('_');
    std::string lang = name.substr(0, cut);
    com::asciiLowerInPlace(lang);
    // The language becomes part of a file name, so only letters pass; that keeps path characters
    // out.
    if (lang.empty() || lang.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) return {};
    std::string region = cut == std::string::npos ? std::string() : name.substr(cut + 1);
    for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A region with other characters is dropped and the search goes on by language alone:
    // "en_US/../x" is cut to "en_US/", and its region "US/" is discarded.
    if (region.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") != std::string::npos) region.clear();

    // The exact dictionary, then the language's own, its main country's, then any of the language.
    std::string main = lang == "en" ? "US" : lang;
    for (char& c : main) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> wanted;
    if (!region.empty()) wanted.push_back(lang + "_" + region);
    wanted.push_back(lang);
    wanted.push_back(lang + "_" + main);
    const auto folders = dictionaryFolders();
    // Names are the outer loop, so a better name in a later folder beats a lesser one in an
    // earlier folder. "de-AT" tries de_AT, de and de_DE in turn.
    for (const auto& want : wanted)
        for (const auto& folder : folders)
            if (fs::path dic = folder / (want + ".dic"); installed(dic)) return dic;
    for (const auto& folder : folders) {
        std::error_code ec;
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string file = entry.path().filename().string();
            if (entry.path().extension() == ".dic" && file.compare(0, lang.size() + 1, lang + "_") == 0 &&
                installed(entry.path()))
                found.push_back(entry.path());
        }
        // Directory order is unspecified; taking the smallest path makes the choice repeatable.
        if (!found.empty()) return *std::min_element(found.begin(), found.end());
    }
    return {};
}

Dictionary::Dictionary(std::string_view tag) {
    const fs::path dic = findDictionary(tag);
    if (dic.empty()) return;
    fs::path aff = dic;
    aff.replace_extension(".aff");
    // A dictionary that fails to load leaves the object invalid, just like one that was not found.
    try {
        engine_ = std::make_unique<Engine>(aff, dic);
        name_ = dic.stem().string();
    } catch (...) {
        engine_.reset();
    }
}

// Defined here because unique_ptr needs the complete Engine type to delete it, and the header only
// declares it.
Dictionary::~Dictionary() = default;

bool Dictionary::check(std::string_view word) const {
    if (!engine_ || word.empty()) return false;
    try {
        return engine_->hunspell.spell(engine_->in(word));
    } catch (...) {
        return false;
    }
}

std::vector<std::string> Dictionary::suggest(std::string_view word) const {
    std::vector<std::string> out;
    if (!engine_ || word.empty()) return out;
    try {
        for (const auto& s : engine_->hunspell.suggest(engine_->in(word))) out.push_back(engine_->out(s));
    } catch (...) {
        platform::com::passOver("the word is offered no suggestions");
    }
    return out;
}

void Dictionary::accept(std::string_view word) {
    if (!engine_ || word.empty()) return;
    try {
        // Added in the same encoding that check() uses for its lookups, so the two forms match.
        engine_->hunspell.add(engine_->in(word));
    } catch (...) {
        platform::com::passOver("the word is not accepted by the dictionary");
    }
}

}  // namespace platform::spell
