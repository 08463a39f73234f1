// CommandDefList.h - CCommandDefinition and CCommandDefList: the commands the configuration
// defines, keyed by command name, for the toolbar builder.
//
// Keys match without regard to case, but CanAdd and Exists compare the stored CommandName exactly,
// as the builder relies on. Every member swallows its failures.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "editor/foundation/KeyedStore.h"

namespace scrivane {

// One command as the configuration defines it; the toolbar builder adds what it reads of it.
class CCommandDefinition {
public:
    virtual ~CCommandDefinition() = default;
    std::string CommandName;
    std::string FeatureName;
};

class CCommandDefList {
public:
    using DefinitionPtr = std::shared_ptr<CCommandDefinition>;

    // Makes a definition and stores it under the name; when the name is taken the list stays as it
    // was and the new (unstored) definition is answered all the same.
    DefinitionPtr Add(std::string_view commandName, std::string_view featureName);
    // Null when absent.
    DefinitionPtr Item(long position) const;
    DefinitionPtr Item(std::string_view key) const;
    long Count() const { return store_.Count(); }
    // An absent one is ignored.
    void Remove(long position);
    void Remove(std::string_view key);
    void Clear() { store_.Clear(); }
    // False for "", a name beginning "#", and a name some definition's CommandName equals exactly.
    bool CanAdd(std::string_view commandName) const;
    // True when some definition's CommandName equals the name exactly.
    bool Exists(std::string_view commandName) const;
    auto begin() const { return store_.begin(); }
    auto end() const { return store_.end(); }

private:
    KeyedStore<DefinitionPtr> store_;
};

}  // namespace scrivane
