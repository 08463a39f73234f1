// ValueStore.cpp - ordered, case-insensitive key/value storage.
#include "platform/asp/ValueStore.h"

#include <cstdint>

#include "platform/com/NoCase.h"

namespace platform::asp {

using com::Variant;

namespace {

// Word k of the key (the last one zero-padded), lowered.
inline std::uint64_t wordOf(std::string_view key, std::size_t at) { return com::asciiLowerWord(com::loadWordAt(key, at)); }

}  // namespace

// Stores values in a vector that keeps their order and finds them through a map from key to vector
// position. Hashing and comparison both read the key through wordOf, and must go on doing so, or
// equal keys could land in different buckets. Whatever changes entries_ has to keep the positions
// in index_ in step.
std::size_t ValueStore::KeyHash::operator()(std::string_view key) const {
    std::uint64_t h = 1469598103934665603ull ^ key.size();
    for (std::size_t at = 0; at < key.size(); at += 8) {
        h = (h ^ wordOf(key, at)) * 1099511628211ull;
        // Multiplication carries differences only upwards; this brings the high bits back down
        // into the low ones.
        h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
}

bool ValueStore::KeyEqual::operator()(std::string_view a, std::string_view b) const {
    // The last word is zero-padded, so without this test "a" would equal "a" followed by a zero
    // byte.
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8)
        if (wordOf(a, at) != wordOf(b, at)) return false;
    return true;
}

Variant ValueStore::get(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? Variant() : entries_[it->second].value;
}

void ValueStore::set(std::string_view key, Variant value) {
    auto it = index_.find(key);
    if (it != index_.end()) {
        // Only the value changes; the first spelling and its place stay.
        entries_[it->second].value = std::move(value);
        return;
    }
    // The position is the size before the append, so this must come before push_back.
    index_.emplace(std::string(key), entries_.size());
    entries_.push_back({std::string(key), std::move(value)});
}

void ValueStore::remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Later entries have moved down: removing the second of three shifts the third from 2 to 1, so
    // all positions are made anew.
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].key, i);
}

void ValueStore::clear() {
    entries_.clear();
    index_.clear();
}

std::vector<std::string> ValueStore::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.key);
    return out;
}

}  // namespace platform::asp
