// FewKeys.h - a handful of keys without a set: the road's lists of keys (a page's links, a menu's
// entries, a batch's keys) hold a few, asked again and again, so up to kFewKeys they are looked
// through one by one; more are sorted once, never hashed into nodes of their own. Texts order by
// their bytes, numbers by value with NaN last (a NaN equals nothing, so it is never found and
// never taken for another).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorpix {

inline constexpr std::size_t kFewKeys = 16;

inline bool sortsBefore(std::string_view a, std::string_view b) { return a < b; }
inline bool sortsBefore(double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; }

// Keeps the first of each value, in their order. A NaN stays as often as it comes.
template <class T>
void firstOfEach(std::vector<T>& items) {
    if (items.size() < 2) return;
    std::vector<bool> repeated(items.size());
    if (items.size() <= kFewKeys) {
        for (std::size_t i = 1; i < items.size(); ++i)
            repeated[i] = std::find(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(i), items[i]) !=
                          items.begin() + static_cast<std::ptrdiff_t>(i);
    } else {
        std::vector<std::size_t> order(items.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return sortsBefore(items[a], items[b]); });
        for (std::size_t i = 1; i < order.size(); ++i)
            if (items[order[i]] == items[order[i - 1]]) repeated[order[i]] = true;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!repeated[i]) {
            if (out != i) items[out] = std::move(items[i]);
            ++out;
        }
    items.resize(out);
}

// Values by key, where the first one added under a key is the one found (as a read's first row).
// Keys are added, then asked; a key added after a question sorts the keys again at the next.
template <class K, class V>
class FewKeys {
public:
    void add(K key, V value = {}) {
        entries_.emplace_back(std::move(key), std::move(value));
        sorted_ = false;
    }
    template <class Key>
    const V* find(const Key& key) const {
        if (entries_.size() <= kFewKeys) {
            for (const auto& e : entries_)
                if (e.first == key) return &e.second;
            return nullptr;
        }
        if (!sorted_) {
            std::stable_sort(entries_.begin(), entries_.end(),
                             [](const auto& a, const auto& b) { return sortsBefore(a.first, b.first); });
            sorted_ = true;
        }
        auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                                   [](const auto& e, const Key& k) { return sortsBefore(e.first, k); });
        return at != entries_.end() && at->first == key ? &at->second : nullptr;
    }
    template <class Key>
    V* find(const Key& key) {
        return const_cast<V*>(std::as_const(*this).find(key));
    }
    template <class Key>
    bool contains(const Key& key) const {
        return find(key) != nullptr;
    }

private:
    mutable std::vector<std::pair<K, V>> entries_;
    mutable bool sorted_ = false;
};

}  // namespace vorpix
