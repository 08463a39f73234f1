// Dictionary.h - one language's spelling dictionary over Hunspell, with the user's own words.
//
// A Dictionary is opened for a language tag ("en_US", "de-CH", "fr") from the installed Hunspell
// dictionaries: the exact tag first, then any dictionary of the same language. Words and
// suggestions are UTF-8. The words of a UserWordList given to it are accepted as well, and a
// word added through it is accepted at once. Opening an unknown language gives an invalid
// dictionary (valid() false), which accepts nothing and suggests nothing; it never raises.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::spell {

// The folders searched for <tag>.aff and <tag>.dic: $DICPATH (colon-separated) first, then
// /usr/share/hunspell.
std::vector<std::filesystem::path> dictionaryFolders();
// The installed dictionary of the tag (or, failing that, of its language) as its .dic path;
// empty when none is installed. "de-CH" and "de_CH" name the same dictionary.
std::filesystem::path findDictionary(std::string_view tag);

class Dictionary {
public:
    explicit Dictionary(std::string_view tag);
    ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    bool valid() const { return engine_ != nullptr; }
    // The dictionary file's name without its extension ("en_US"); empty when invalid.
    const std::string& name() const { return name_; }
    // True for a word the dictionary or the added words know; false for an empty word.
    bool check(std::string_view word) const;
    // The dictionary's suggestions, best first; empty when it has none.
    std::vector<std::string> suggest(std::string_view word) const;
    // Accepts the word (and its capitalised forms) from now on, for this object only.
    void accept(std::string_view word);

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    std::string name_;
};

}  // namespace platform::spell
