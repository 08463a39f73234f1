// KeyedStore.h - the ordered keyed store behind the editor's collections and sets.
//
// Members in the order they were added, at positions 1 to Count; each may carry a text key; keys are
// unique and match without regard to case; removing a member moves the later ones down. Lookups by
// position or key answer null for a missing member (`find`); the members that must fail raise the
// runtime's errors as its collection does: 457 for a key already taken, 9 for a position outside
// 1..Count, 5 for a missing key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"

namespace scrivane {

template <typename T>
class KeyedStore {
public:
    struct Entry {
        T item;
        std::optional<std::string> key;
    };

    long Count() const { return static_cast<long>(entries_.size()); }
    bool empty() const { return entries_.empty(); }

    // Appends; an empty key means none. Raises 457 when the key is taken.
    void Add(T item, std::string_view key = {}) {
        if (!key.empty()) {
            if (keys_.count(std::string(key))) platform::com::raise(platform::com::err::DuplicateKey);
            keys_.emplace(std::string(key), entries_.size());
            entries_.push_back({std::move(item), std::string(key)});
        } else {
            entries_.push_back({std::move(item), std::nullopt});
        }
    }

    bool hasKey(std::string_view key) const { return keys_.count(std::string(key)) != 0; }

    // Null when missing.
    const T* find(long position) const {
        if (position < 1 || position > Count()) return nullptr;
        return &entries_[static_cast<std::size_t>(position - 1)].item;
    }
    const T* find(std::string_view key) const {
        auto it = keys_.find(std::string(key));
        return it == keys_.end() ? nullptr : &entries_[it->second].item;
    }
    T* find(long position) { return const_cast<T*>(static_cast<const KeyedStore*>(this)->find(position)); }
    T* find(std::string_view key) { return const_cast<T*>(static_cast<const KeyedStore*>(this)->find(key)); }

    // Raise 9 / 5 when missing.
    const T& at(long position) const {
        if (auto* p = find(position)) return *p;
        platform::com::raise(platform::com::err::SubscriptOutOfRange);
    }
    const T& at(std::string_view key) const {
        if (auto* p = find(key)) return *p;
        platform::com::raise(platform::com::err::InvalidProcedureCall);
    }

    void Remove(long position) {
        if (position < 1 || position > Count()) platform::com::raise(platform::com::err::SubscriptOutOfRange);
        entries_.erase(entries_.begin() + (position - 1));
        reindex();
    }
    void Remove(std::string_view key) {
        auto it = keys_.find(std::string(key));
        if (it == keys_.end()) platform::com::raise(platform::com::err::InvalidProcedureCall);
        entries_.erase(entries_.begin() + static_cast<long>(it->second));
        reindex();
    }
    void Clear() {
        entries_.clear();
        keys_.clear();
    }

    // Insertion order, for walking (the runtime's enumerator).
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    void reindex() {
        keys_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key) keys_.emplace(*entries_[i].key, i);
    }

    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, platform::com::NoCaseHash, platform::com::NoCaseEqual> keys_;
};

}  // namespace scrivane
