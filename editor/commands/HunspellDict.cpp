// HunspellDict.cpp - the editor's own dictionary over platform/spell.
#include "editor/commands/HunspellDict.h"

#include "platform/spell/Dictionary.h"
#include "platform/spell/UserWordList.h"
#include "platform/win32/UserLocale.h"

namespace scrivane {

namespace spell = platform::spell;

// Answers spelling questions from one dictionary per locale name, with the user's word file placed
// below the settings root. Checking, suggesting, validity and the name all go through Current(),
// which turns the language id into a locale name and opens that dictionary on first use.
std::filesystem::path UserWordFile(const std::filesystem::path& settingsRoot) {
    return settingsRoot / "user" / "Spelling" / "words.dic";
}

CHunspellDict::CHunspellDict(std::filesystem::path userWordFile, std::int32_t defaultLanguageID)
    : defaultLanguageID_(defaultLanguageID),
      userWords_(std::make_unique<spell::UserWordList>(std::move(userWordFile))) {}

CHunspellDict::~CHunspellDict() = default;

void CHunspellDict::LanguageID(std::int32_t id) {
    // An id of 0 or 1 is ignored and the earlier one stays: 0x0407 followed by 0 still means
    // 0x0407.
    if (id < 2) return;
    languageID_ = id;
}

spell::Dictionary* CHunspellDict::Current() {
    const std::int32_t id = languageID_ > 1 ? languageID_ : defaultLanguageID_;
    // Asked twice for every word of a walk: the language's dictionary is looked up once.
    if (id == currentID_) return current_;
    const std::string tag = platform::win32::localeNameOfLcid(id);
    spell::Dictionary* found = nullptr;
    if (!tag.empty()) {
        auto& slot = opened_[tag];
        if (!slot) {
            slot = std::make_unique<spell::Dictionary>(tag);
            // The user's words are added only here, when the dictionary is first opened.
            for (const auto& w : userWords_->words()) slot->accept(w);
        }
        // An invalid dictionary keeps its slot, so it is not opened again, but counts as none.
        if (slot->valid()) found = slot.get();
    }
    // A failed lookup is remembered too, so asking again with the same id returns null at once.
    currentID_ = id;
    current_ = found;
    return found;
}

bool CHunspellDict::CheckSpelling(std::string& strWord) {
    spell::Dictionary* d = Current();
    return d && d->check(strWord);
}

SpellingSuggestions CHunspellDict::GetSpellingSuggestions(std::string& strWord) {
    auto out = std::make_shared<std::vector<std::string>>();
    if (spell::Dictionary* d = Current()) *out = d->suggest(strWord);
    return out;
}

bool CHunspellDict::IsValid() { return Current() != nullptr; }

std::string CHunspellDict::DictionaryName() {
    spell::Dictionary* d = Current();
    return d ? d->name() : std::string();
}

}  // namespace scrivane
