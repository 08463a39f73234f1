// Registry.h - the registry's keys and values kept as files under a settings root.
//
// The editor reads per-machine switches (HKEY_LOCAL_MACHINE) and per-user values
// (HKEY_CURRENT_USER) by key path and value name, as the platform registry offers them. Here a key is
// a folder below <root>/machine or <root>/user and a value is one file in it, named after the value
// and its kind (".sz" text, ".dword" number). Key and value names match without regard to case, as
// registry names do; every name is encoded before it becomes a file name, so no name can reach
// outside the settings root. Writes replace a value file atomically.
//
// Only the value kinds the editor uses exist: text (REG_SZ) and 32-bit numbers (REG_DWORD).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

// Root keys, with the platform's values.
inline constexpr std::int32_t HKEY_CURRENT_USER = static_cast<std::int32_t>(0x80000001u);
inline constexpr std::int32_t HKEY_LOCAL_MACHINE = static_cast<std::int32_t>(0x80000002u);

// The settings root of this user: $VORPIX_SETTINGS_ROOT, else $XDG_CONFIG_HOME/scrivane, else
// $HOME/.config/scrivane.
std::filesystem::path defaultSettingsRoot();

class Registry {
public:
    explicit Registry(std::filesystem::path root = defaultSettingsRoot()) : root_(std::move(root)) {}

    const std::filesystem::path& root() const { return root_; }

    // The text of a value; nullopt when the key or the value is missing, the value is not text, or
    // the root key is unknown. An empty value name means the key's default value.
    std::optional<std::string> queryString(std::int32_t rootKey, std::string_view keyPath,
                                           std::string_view valueName) const;
    std::optional<std::uint32_t> queryDword(std::int32_t rootKey, std::string_view keyPath,
                                            std::string_view valueName) const;
    // Writes a value, making the key's folders; a value of the other kind under the same name is
    // replaced. False when the root key is unknown or the file cannot be written (errno then says
    // why).
    bool setString(std::int32_t rootKey, std::string_view keyPath, std::string_view valueName,
                   std::string_view value);
    bool setDword(std::int32_t rootKey, std::string_view keyPath, std::string_view valueName,
                  std::uint32_t value);
    // Removes a value; true when it existed.
    bool deleteValue(std::int32_t rootKey, std::string_view keyPath, std::string_view valueName);
    // Removes a key with its values; true when it existed. A key that still has keys below it, and
    // an empty path (the root key itself), are refused and stay whole.
    bool deleteKey(std::int32_t rootKey, std::string_view keyPath);

    // The runtime's per-user program settings (GetSetting / SaveSetting): the value `key` of
    // section `section` of program `appName`, below HKEY_CURRENT_USER
    // "Software\VB and VBA Program Settings". GetSetting answers `defaultValue` when it is missing.
    std::string GetSetting(std::string_view appName, std::string_view section, std::string_view key,
                           std::string_view defaultValue = "") const;
    bool SaveSetting(std::string_view appName, std::string_view section, std::string_view key,
                     std::string_view value);

private:
    std::optional<std::filesystem::path> keyFolder(std::int32_t rootKey, std::string_view keyPath) const;
    std::filesystem::path root_;
};

}  // namespace platform::win32
