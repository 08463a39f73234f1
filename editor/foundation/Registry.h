// Registry.h - CRegistry: the editor's reader and writer of registry values by root key, key
// path and value name.
//
// Only text values count: a value of another kind reads as missing. Value keeps the text of the
// last read, empty after a failed one. Nothing in the editor writes through it; the writers exist
// for set-up and tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/win32/Registry.h"

namespace scrivane {

class CRegistry {
public:
    CRegistry() = default;
    explicit CRegistry(std::filesystem::path root) : registry_(std::move(root)) {}

    bool QueryValue(std::int32_t root, const std::string& subkey, const std::string& valueName);
    // The key's default (unnamed) value.
    bool QueryKeyValue(std::int32_t root, const std::string& subkey) { return QueryValue(root, subkey, ""); }
    bool WriteValue(std::int32_t root, const std::string& subkey, const std::string& valueName,
                    const std::string& text);
    bool WriteKeyValue(std::int32_t root, const std::string& subkey, const std::string& text) {
        return WriteValue(root, subkey, "", text);
    }
    // Deletes the key with its values; false when it is missing or still has keys below it.
    bool DeleteKey(std::int32_t root, const std::string& subkey);
    const std::string& Value() const { return value_; }

private:
    platform::win32::Registry registry_;
    std::string value_;
};

}  // namespace scrivane
