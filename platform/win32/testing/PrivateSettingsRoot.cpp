// PrivateSettingsRoot.cpp - linked into every test program: the run's settings (the registry and
// the per-user defaults) live in a fresh folder of its own, never in the user's ~/.config, and
// the programs a test starts inherit it.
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
