// FileSystem.cpp - folder operations with retries.
#include "tools/setup/FileSystem.h"

#include <system_error>

namespace tools::setup::FileSystem {

namespace fs = std::filesystem;

namespace {
// A folder that another program holds open for a moment may refuse once; a few immediate tries
// ride over that without hiding a lasting failure.
constexpr int kTries = 20;
}  // namespace

bool safeToReplace(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return true;
    if (!fs::is_directory(path, ec)) return false;
    return fs::is_empty(path, ec) || fs::exists(path / kInstallMarker, ec);
}

void createFolder(WizardRunState& state, const fs::path& path) {
    if (state.setupFailed) return;
    std::error_code ec;
    for (int i = 0; i < kTries; ++i) {
        ec.clear();
        if (fs::is_directory(path, ec)) return;
        if (fs::create_directory(path, ec) || fs::is_directory(path)) return;
    }
    state.setupFailed = true;
    state.failDetail = path.string() + ": " + (ec ? ec.message() : "not a folder");
}

void deleteFolder(WizardRunState& state, const fs::path& path) {
    if (state.setupFailed) return;
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    if (!fs::is_directory(path, ec) || (!fs::is_empty(path, ec) && !fs::exists(path / kInstallMarker, ec))) {
        state.setupFailed = true;
        state.failDetail = path.string() + " holds files of another program; it is left as it is";
        return;
    }
    if (fs::is_empty(path, ec)) return;
    for (int i = 0; i < kTries; ++i) {
        ec.clear();
        fs::remove_all(path, ec);
        if (!ec && !fs::exists(path)) return;
    }
    state.setupFailed = true;
    state.failDetail = path.string() + ": " + ec.message();
}

std::string copyContent(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return ec ? from.string() + ": " + ec.message() : std::string();
}

}  // namespace tools::setup::FileSystem
