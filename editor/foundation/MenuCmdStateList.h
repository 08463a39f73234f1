// MenuCmdStateList.h - CMenuCmdStateList: the command state records of the toolbar builder.
//
// Keys match without regard to case; positions count from 1. Unlike the command definition list,
// Add with a key already taken, and Item or Remove of a missing key or position, raise the
// collection's error (457, 5 or 9) to the caller; only Exists swallows failures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "editor/foundation/KeyedStore.h"
#include "editor/foundation/MenuCmdStateInfo.h"

namespace scrivane {

class CMenuCmdStateList {
public:
    using StatePtr = std::shared_ptr<CMenuCmdStateInfo>;

    void Clear() { store_.Clear(); }
    bool Exists(std::string_view key) const { return store_.find(key) != nullptr; }
    bool Exists(long position) const { return store_.find(position) != nullptr; }
    // A new record with CmdName and Index, stored under sKey (no key when empty). The two flags are
    // accepted and not used: a new record starts shown enabled, without requests.
    StatePtr Add(std::string_view cmdName, std::int16_t index, bool prevGray, bool enabled, std::string_view sKey = {});
    const StatePtr& Item(std::string_view key) const { return store_.at(key); }
    const StatePtr& Item(long position) const { return store_.at(position); }
    long Count() const { return store_.Count(); }
    void Remove(std::string_view key) { store_.Remove(key); }
    void Remove(long position) { store_.Remove(position); }
    auto begin() const { return store_.begin(); }
    auto end() const { return store_.end(); }

private:
    KeyedStore<StatePtr> store_;
};

}  // namespace scrivane
