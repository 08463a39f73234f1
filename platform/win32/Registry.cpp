// Registry.cpp - registry keys as folders and values as files below the settings root.
#include "platform/win32/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/com/Ascii.h"
#include "platform/win32/WorkFile.h"

namespace platform::win32 {

namespace fs = std::filesystem;

namespace {

// Names become file names: ASCII letters lower-cased (names match without regard to case), letters,
// digits, blank, "_" and "-" kept, every other byte written %XX, so "." , ".." and separators never
// survive as such.
std::string encodeName(std::string_view name) {
    // Letters come out lower-case but hex digits upper-case, and "%" itself is encoded, so two
    // names share a file only when they differ in nothing but ASCII case. "Run.Me" becomes
    // "run%2Eme".
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char letter : name) {
        // Unsigned, because a byte above 127 held in a signed char would give a negative index
        // into hex below.
        const auto c = static_cast<unsigned char>(com::asciiLower(letter));
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The default value of a key has the empty name; "(" cannot appear unencoded, so this never
// collides with a named value.
std::string valueFile(std::string_view valueName, const char* kind) {
    // The dot of the kind cannot be mistaken for part of the name, since encodeName turns a dot
    // into %2E: a text value called "a.sz" is kept in "a%2Esz.sz".
    return (valueName.empty() ? std::string("(default)") : encodeName(valueName)) + kind;
}

std::optional<std::string> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // Only a real read error counts as missing. An empty file yields an empty string, so a value
    // saved as "" is told apart from one that was never saved.
    if (in.bad()) return std::nullopt;
    return s.str();
}

// The value's file replaced whole; false with errno saying why (a full disk: ENOSPC).
bool writeFileAtomically(const fs::path& p, std::string_view data) {
    // The result is not looked at: if the folders could not be made, creating the work file inside
    // them fails next and supplies the error number.
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    if (const int failed = writeWholeFile(p, Naming::Replace, data)) {
        // writeWholeFile returns its error number, and its own clean-up calls may have changed
        // errno since, so errno is set again for the callers of setString and setDword.
        errno = failed;
        return false;
    }
    return true;
}

}  // namespace

// A variable set to nothing counts as unset. The first variable names the root itself, the other
// two only a parent, and with none of them the root is relative to the current directory.
fs::path defaultSettingsRoot() {
    if (const char* r = std::getenv("VORPIX_SETTINGS_ROOT"); r && *r) return fs::path(r);
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return fs::path(x) / "scrivane";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config" / "scrivane";
    return fs::path(".scrivane");
}

// Works out the path only and touches no disk, so a folder returned here need not exist.
// HKEY_CURRENT_USER with "Software\Foo" gives <root>/user/software/foo.
std::optional<fs::path> Registry::keyFolder(std::int32_t rootKey, std::string_view keyPath) const {
    fs::path folder;
    if (rootKey == HKEY_LOCAL_MACHINE)
        folder = root_ / "machine";
    else if (rootKey == HKEY_CURRENT_USER)
        folder = root_ / "user";
    else
        return std::nullopt;
    std::size_t start = 0;
    while (start <= keyPath.size()) {
        std::size_t end = keyPath.find('\\', start);
        if (end == std::string_view::npos) end = keyPath.size();
        // Empty parts are skipped, so leading, trailing and doubled backslashes name the same key.
        // Only a backslash divides keys; a "/" inside a part is encoded like other bytes.
        if (end > start) folder /= encodeName(keyPath.substr(start, end - start));
        start = end + 1;
    }
    return folder;
}

std::optional<std::string> Registry::queryString(std::int32_t rootKey, std::string_view keyPath,
                                                 std::string_view valueName) const {
    auto folder = keyFolder(rootKey, keyPath);
    if (!folder) return std::nullopt;
    // Looks only at the text file: a number under the same name is not converted but reads as
    // missing.
    return readFile(*folder / valueFile(valueName, ".sz"));
}

std::optional<std::uint32_t> Registry::queryDword(std::int32_t rootKey, std::string_view keyPath,
                                                  std::string_view valueName) const {
    auto folder = keyFolder(rootKey, keyPath);
    if (!folder) return std::nullopt;
    auto text = readFile(*folder / valueFile(valueName, ".dword"));
    if (!text) return std::nullopt;
    try {
        std::size_t used = 0;
        unsigned long v = std::stoul(*text, &used, 10);
        // unsigned long may be wider than 32 bits, so 4294967296 is refused here instead of being
        // cut down to 0. Text that is no number, or too big even for unsigned long, throws and
        // ends in the catch.
        if (used == 0 || v > 0xFFFFFFFFul) return std::nullopt;
        return static_cast<std::uint32_t>(v);
    } catch (...) {
        return std::nullopt;
    }
}

bool Registry::setString(std::int32_t rootKey, std::string_view keyPath, std::string_view valueName,
                         std::string_view value) {
    auto folder = keyFolder(rootKey, keyPath);
    if (!folder) return false;
    // The new file is written before the one of the other kind is removed, so a failed write
    // leaves the old value in place.
    if (!writeFileAtomically(*folder / valueFile(valueName, ".sz"), value)) return false;
    std::error_code ec;
    fs::remove(*folder / valueFile(valueName, ".dword"), ec);
    return true;
}

bool Registry::setDword(std::int32_t rootKey, std::string_view keyPath, std::string_view valueName,
                        std::uint32_t value) {
    auto folder = keyFolder(rootKey, keyPath);
    if (!folder) return false;
    // Kept as decimal text, which queryDword parses in base 10: 255 is stored as the three
    // characters "255".
    if (!writeFileAtomically(*folder / valueFile(valueName, ".dword"), std::to_string(value))) return false;
    std::error_code ec;
    fs::remove(*folder / valueFile(valueName, ".sz"), ec);
    return true;
}

bool Registry::deleteValue(std::int32_t rootKey, std::string_view keyPath, std::string_view valueName) {
    auto folder = keyFolder(rootKey, keyPath);
    if (!folder) return false;
    std::error_code ec;
    // Both removals run before the results are joined; putting them straight into the "||" would
    // skip the second once the first succeeded.
    bool a = fs::remove(*folder / valueFile(valueName, ".sz"), ec);
    bool b = fs::remove(*folder / valueFile(valueName, ".dword"), ec);
    return a || b;
}

bool Registry::deleteKey(std::int32_t rootKey, std::string_view keyPath) {
    // A path of nothing but backslashes resolves to the machine or user folder itself, and
    // remove_all below would then wipe every key under it.
    if (keyPath.find_first_not_of('\\') == std::string_view::npos) return false;
    auto folder = keyFolder(rootKey, keyPath);
    std::error_code ec;
    if (!folder || !fs::is_directory(*folder, ec)) return false;
    // Values are files and keys are folders, so a single folder inside means a key below this one.
    for (const auto& entry : fs::directory_iterator(*folder, ec))
        if (entry.is_directory(ec)) return false;
    if (ec) return false;
    return fs::remove_all(*folder, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}

namespace {
// keyFolder splits this path again and encodes each part: program "Editor" and section "View" end
// up in user/software/vb and vba program settings/editor/view.
std::string programSettingsKey(std::string_view appName, std::string_view section) {
    std::string key = "Software\\VB and VBA Program Settings\\";
    key += appName;
    key += '\\';
    key += section;
    return key;
}
}  // namespace

std::string Registry::GetSetting(std::string_view appName, std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
    // An empty section would vanish in keyFolder and address the program's own key, and an empty
    // key would mean the default value, so neither is looked up.
    if (appName.empty() || section.empty() || key.empty()) return std::string(defaultValue);
    auto v = queryString(HKEY_CURRENT_USER, programSettingsKey(appName, section), key);
    // A stored empty text is returned as it is; the default stands in only when there is no value.
    return v ? *v : std::string(defaultValue);
}

bool Registry::SaveSetting(std::string_view appName, std::string_view section, std::string_view key,
                           std::string_view value) {
    if (appName.empty() || section.empty() || key.empty()) return false;
    return setString(HKEY_CURRENT_USER, programSettingsKey(appName, section), key, value);
}

}  // namespace platform::win32
