// PrivateSettingsRoot.cpp - linked into every test program: the run's settings (the registry and
// the per-user defaults) and its temporary files live in a fresh folder of its own, never in the
// user's ~/.config or the shared temporary folder, and the programs a test starts inherit both.
// Test programs run side by side: with one temporary folder for all, two of them writing the
// editor's fixed-name files there (a preview page, a download) read each other's.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct PrivateSettingsRoot {
    PrivateSettingsRoot() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorpix-test-settings-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder = pattern;
        ::setenv("VORPIX_SETTINGS_ROOT", folder.c_str(), 1);
        const std::filesystem::path temp = std::filesystem::path(folder) / "tmp";
        std::error_code ec;
        if (!std::filesystem::create_directory(temp, ec)) return;
        ::setenv("TMPDIR", temp.c_str(), 1);
        // TEMP and TMP would lead TMPDIR for the editor's temporary folder.
        ::unsetenv("TEMP");
        ::unsetenv("TMP");
    }
    ~PrivateSettingsRoot() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
};

// Before any test runs; a test that needs a root of its own sets the variable again.
const PrivateSettingsRoot root;

}  // namespace
