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
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/NameIndex.h"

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
            if (hasKey(key)) platform::com::raise(platform::com::err::DuplicateKey);
            entries_.push_back({std::move(item), std::string(key)});
            keys_.insert(*entries_.back().key, entries_.size() - 1, keyAt());
        } else {
            entries_.push_back({std::move(item), std::nullopt});
        }
    }

    bool hasKey(std::string_view key) const { return keys_.find(key, keyAt()) != platform::com::NameIndex::npos; }

    // Null when missing.
    const T* find(long position) const {
        if (position < 1 || position > Count()) return nullptr;
        return &entries_[static_cast<std::size_t>(position - 1)].item;
    }
    const T* find(std::string_view key) const {
        const std::size_t at = keys_.find(key, keyAt());
        return at == platform::com::NameIndex::npos ? nullptr : &entries_[at].item;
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
        const std::size_t at = keys_.find(key, keyAt());
        if (at == platform::com::NameIndex::npos) platform::com::raise(platform::com::err::InvalidProcedureCall);
        entries_.erase(entries_.begin() + static_cast<long>(at));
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
            if (entries_[i].key) keys_.insert(*entries_[i].key, i, keyAt());
    }

    std::vector<Entry> entries_;
    // The keys' places, read through the entries (a set of many members keeps no second copy of
    // each key, nor one allocation per key).
    auto keyAt() const {
        return [this](std::size_t i) -> std::string_view { return *entries_[i].key; };
    }
    platform::com::NameIndex keys_;
};

}  // namespace scrivane
