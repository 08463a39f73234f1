// SpellCheckDict.h - ISpellCheckDict, the face of every spelling dictionary the spell check feature
// uses.
//
// The feature gives the dictionary a language id (a Windows LCID; values below 2 leave the
// language as it is), asks it about single words and for suggestions. The base class does
// nothing: its language reads 0, it accepts nothing, suggests nothing (null) and is never valid.
// An outside dictionary derives from this class (and from platform::com::Dispatch, to be made by
// ProgID) and is found by a dynamic cast; the editor's own is CHunspellDict.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace scrivane {

using SpellingSuggestions = std::shared_ptr<std::vector<std::string>>;

class ISpellCheckDict {
public:
    virtual ~ISpellCheckDict() = default;
    virtual std::int32_t LanguageID() { return 0; }
    virtual void LanguageID(std::int32_t) {}
    // True when the word is spelled correctly.
    virtual bool CheckSpelling(std::string& /*strWord*/) { return false; }
    // The suggestions in order (possibly none); null when the dictionary cannot answer.
    virtual SpellingSuggestions GetSpellingSuggestions(std::string& /*strWord*/) { return nullptr; }
    // The dictionary is ready to answer.
    virtual bool IsValid() { return false; }
};

}  // namespace scrivane
