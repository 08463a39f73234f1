// ValueStore.h - the keyed values of a Session or the Application: keys without regard to case,
// kept in the order they were first set; a key never set reads as Empty.
//
// Not synchronised: the owner (MemorySession, MemoryApplication) guards it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/NoCase.h"
#include "platform/com/Variant.h"

namespace platform::asp {

class ValueStore {
public:
    com::Variant get(std::string_view key) const;
    void set(std::string_view key, com::Variant value);
    void remove(std::string_view key);
    void clear();
    // Keys as first set (the letter case of the first writer), in that order.
    std::vector<std::string> keys() const;

private:
    // Keys hashed and compared eight bytes at a time, ASCII capitals lowered (the same keys as
    // com::NoCaseHash and com::NoCaseEqual match): every request looks up tens of them.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const;
    };
    struct KeyEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    struct Entry {
        std::string key;
        com::Variant value;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, KeyHash, KeyEqual> index_;
};

}  // namespace platform::asp
