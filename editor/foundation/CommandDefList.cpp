// CommandDefList.cpp - CCommandDefList.
#include "editor/foundation/CommandDefList.h"

namespace scrivane {

CCommandDefList::DefinitionPtr CCommandDefList::Add(std::string_view commandName, std::string_view featureName) {
    auto d = std::make_shared<CCommandDefinition>();
    d->FeatureName = std::string(featureName);
    d->CommandName = std::string(commandName);
    try {
        if (!store_.hasKey(commandName)) store_.Add(d, commandName);
    } catch (...) {
    }
    return d;
}

CCommandDefList::DefinitionPtr CCommandDefList::Item(long position) const {
    auto* p = store_.find(position);
    return p ? *p : nullptr;
}

CCommandDefList::DefinitionPtr CCommandDefList::Item(std::string_view key) const {
    auto* p = store_.find(key);
    return p ? *p : nullptr;
}

void CCommandDefList::Remove(long position) {
    try {
        store_.Remove(position);
    } catch (...) {
    }
}

void CCommandDefList::Remove(std::string_view key) {
    try {
        store_.Remove(key);
    } catch (...) {
    }
}

bool CCommandDefList::CanAdd(std::string_view name) const {
    if (name.empty() || name.front() == '#') return false;
    return !Exists(name);
}

bool CCommandDefList::Exists(std::string_view name) const {
    // The key lookup ignores case; the definition's own name must match exactly.
    auto d = Item(name);
    return d && d->CommandName == name;
}

}  // namespace scrivane
