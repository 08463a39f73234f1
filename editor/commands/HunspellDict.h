// HunspellDict.h - CHunspellDict, the editor's own spelling dictionary: the installed Hunspell
// dictionary of the language id it is given, with the user's own word list.
//
// The language id (a Windows LCID) picks the dictionary: the exact locale ("de_CH" for 0x0807),
// else one of the same language. Until an id is given the default id of construction (the user's
// locale) is used. IsValid is false while no dictionary of that language is installed; then no
// word is accepted and nothing suggested. Each language's dictionary is opened once and kept.
// The words of the user's own list file, kept from earlier sessions, are accepted in every
// language.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "editor/commands/SpellCheckDict.h"

namespace platform::spell {
class Dictionary;
class UserWordList;
}  // namespace platform::spell

namespace scrivane {

class CHunspellDict : public ISpellCheckDict {
public:
    CHunspellDict(std::filesystem::path userWordFile, std::int32_t defaultLanguageID);
    ~CHunspellDict() override;

    std::int32_t LanguageID() override { return languageID_; }
    void LanguageID(std::int32_t id) override;
    bool CheckSpelling(std::string& strWord) override;
    SpellingSuggestions GetSpellingSuggestions(std::string& strWord) override;
    bool IsValid() override;

    // The name of the dictionary in use ("en_US"); "" when none is installed for the language.
    std::string DictionaryName();

private:
    platform::spell::Dictionary* Current();

    std::int32_t languageID_ = 0;
    std::int32_t defaultLanguageID_;
    std::unique_ptr<platform::spell::UserWordList> userWords_;
    std::map<std::string, std::unique_ptr<platform::spell::Dictionary>> opened_;
    // The dictionary Current() last answered, and for which language id (-1: none asked yet).
    std::int32_t currentID_ = -1;
    platform::spell::Dictionary* current_ = nullptr;
};

// The file of the user's own word list below a settings root.
std::filesystem::path UserWordFile(const std::filesystem::path& settingsRoot);

}  // namespace scrivane
