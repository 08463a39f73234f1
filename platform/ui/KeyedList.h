// KeyedList.h - the keyed, 1-based collections of the common controls (tabs, list items,
// column headers, list images), written once.
//
// Entries are found by index (1 to Count) or by key; keys are optional, and a non-empty key is
// unique: adding it twice raises 35602 "Key is not unique in collection". An index outside the
// collection, or a key that is not there, raises 35600 "Index out of bounds" (35601 "Element
// not found" for a key), the errors the common controls raise.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComError.h"

namespace platform::ui {

template <typename T>
class KeyedList {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Inserts before `index` (1-based; 0 appends) and answers the new entry.
    T& Add(int index, std::string key) {
        if (index < 0 || index > Count() + 1) outOfBounds();
        if (!key.empty() && Find(key) != 0)
            throw com::ComError(35602, "KeyedList", "Key is not unique in collection");
        auto entry = std::make_unique<T>();
        entry->Key = std::move(key);
        T& ref = *entry;
        items_.insert(index == 0 ? items_.end() : items_.begin() + (index - 1), std::move(entry));
        return ref;
    }
    void Remove(int index) {
        check(index);
        items_.erase(items_.begin() + (index - 1));
    }
    void Remove(std::string_view key) { Remove(indexOf(key)); }
    void Clear() { items_.clear(); }
    T& Item(int index) {
        check(index);
        return *items_[static_cast<std::size_t>(index - 1)];
    }
    const T& Item(int index) const {
        check(index);
        return *items_[static_cast<std::size_t>(index - 1)];
    }
    T& Item(std::string_view key) { return Item(indexOf(key)); }
    // The 1-based index of the entry with that key; 0 when there is none.
    int Find(std::string_view key) const {
        if (key.empty()) return 0;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i]->Key == key) return static_cast<int>(i) + 1;
        return 0;
    }
    // The 1-based index of the entry; 0 when it is not in the list.
    int IndexOf(const T& entry) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == &entry) return static_cast<int>(i) + 1;
        return 0;
    }

private:
    [[noreturn]] static void outOfBounds() { throw com::ComError(35600, "KeyedList", "Index out of bounds"); }
    void check(int index) const {
        if (index < 1 || index > Count()) outOfBounds();
    }
    int indexOf(std::string_view key) const {
        int at = Find(key);
        if (at == 0) throw com::ComError(35601, "KeyedList", "Element not found");
        return at;
    }
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace platform::ui
