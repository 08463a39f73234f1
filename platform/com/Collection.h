// Collection.h - the runtime's keyed collection: items counted from 1, optional text keys that
// match without regard to case.
//
// Adding a key that is already there raises 457; an index out of range raises 9; a key that is
// not there raises 5, as the runtime does. The collection owns copies of its items.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/NoCase.h"

namespace platform::com {

class Collection : public Dispatch {
public:
    std::string typeName() const override { return "Collection"; }

    // Appends the item, or places it before/after the 1-based position given.
    void Add(const Variant& item, std::optional<std::string> key = std::nullopt,
             std::optional<long> before = std::nullopt, std::optional<long> after = std::nullopt);
    void Remove(long index);
    void Remove(std::string_view key);
    void Clear();

    const Variant& Item(long index) const;
    const Variant& Item(std::string_view key) const;
    Variant& Item(long index);
    Variant& Item(std::string_view key);
    // Index given as a Variant: numbers select by position, texts by key.
    const Variant& Item(const Variant& indexOrKey) const;

    bool Exists(std::string_view key) const { return keys_.count(std::string(key)) != 0; }
    long Count() const { return static_cast<long>(items_.size()); }
    // The key of the item at a 1-based position, empty when it has none.
    std::string KeyAt(long index) const;

    Variant get(std::string_view name) override;
    Variant call(std::string_view name, std::vector<Variant>& args) override;

private:
    struct Entry {
        Variant item;
        std::optional<std::string> key;
    };
    std::size_t position(long index) const;
    std::size_t position(std::string_view key) const;
    void reindex();

    std::vector<Entry> items_;
    std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual> keys_;
};

}  // namespace platform::com
