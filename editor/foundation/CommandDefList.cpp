// CommandDefList.cpp - CCommandDefList.
#include "editor/foundation/CommandDefList.h"

#include "platform/com/PassedOver.h"

namespace scrivane {

// Keeps the configured commands: a definition holds its own growing array of list choices, and the
// list holds shared definitions in a keyed store. Choices are appended one after another and read
// back by zero-based index, with the count in use, not the array's size, as the bound. Failures
// while storing or removing a definition are passed over, so callers get no exception from those
// steps.
void CCommandDefinition::CmdListItemInit(std::int16_t iItemCount) {
    if (iItemCount < 0) return;
    CmdListItems.assign(static_cast<std::size_t>(iItemCount) + 1, ListItem{});
    CmdListItemNext = 0;
}

// A new definition has two entries: the first add fills index 0, and the second finds 1 + 1 >= 2
// and grows the array to seven before writing.
void CCommandDefinition::CmdListItemAdd(const std::string& commandName, std::int32_t data, const std::string& text) {
    // The array keeps one entry past the last index in use, and grows by five when that is reached.
    if (static_cast<std::size_t>(CmdListItemNext) + 1 >= CmdListItems.size()) CmdListItems.resize(CmdListItems.size() + 5);
    CmdListItems[static_cast<std::size_t>(CmdListItemNext)] = ListItem{commandName, text, data};
    ++CmdListItemNext;
}

const CCommandDefinition::ListItem* CCommandDefinition::at(std::int16_t index) const {
    // Entries from CmdListItemNext on are spare room, so they answer null although the array holds
    // them.
    if (index < 0 || index >= CmdListItemNext) return nullptr;
    return &CmdListItems[static_cast<std::size_t>(index)];
}

std::string CCommandDefinition::CmdListItemNameIdx(std::int16_t index) const {
    const ListItem* item = at(index);
    return item ? item->command : std::string();
}

std::string CCommandDefinition::CmdListItemTextIdx(std::int16_t index) const {
    const ListItem* item = at(index);
    return item ? item->text : std::string();
}

std::int32_t CCommandDefinition::CmdListItemDataIdx(std::int16_t index) const {
    const ListItem* item = at(index);
    return item ? item->data : 0;
}

CCommandDefList::DefinitionPtr CCommandDefList::Add(std::string_view commandName, std::string_view featureName) {
    auto d = std::make_shared<CCommandDefinition>();
    d->FeatureName = std::string(featureName);
    d->CommandName = std::string(commandName);
    try {
        // A taken name skips the store, so later changes to the returned definition do not reach
        // the listed one.
        if (!store_.hasKey(commandName)) store_.Add(d, commandName);
    } catch (...) {
        platform::com::passOver("the command is not listed and its feature goes on without it");
    }
    return d;
}

CCommandDefList::DefinitionPtr CCommandDefList::Item(long position) const {
    auto* p = store_.find(position);
    // The copied pointer shares ownership, so a definition the caller holds outlives its removal
    // from the list.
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
        platform::com::passOver("a command definition that cannot be removed stays listed");
    }
}

void CCommandDefList::Remove(std::string_view key) {
    try {
        store_.Remove(key);
    } catch (...) {
        platform::com::passOver("a command definition that cannot be removed stays listed");
    }
}

bool CCommandDefList::CanAdd(std::string_view name) const {
    // The empty test must come first, since front() on an empty view is undefined.
    if (name.empty() || name.front() == '#') return false;
    return !Exists(name);
}

bool CCommandDefList::Exists(std::string_view name) const {
    // The key lookup ignores case; the definition's own name must match exactly.
    auto d = Item(name);
    return d && d->CommandName == name;
}

}  // namespace scrivane
