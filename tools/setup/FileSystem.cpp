// FileSystem.cpp - folder and file operations with retries, noted in the run's journal.
#include "tools/setup/FileSystem.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace tools::setup {

namespace fs = std::filesystem;

std::string_view markerText(FolderMaker maker) {
    return maker == FolderMaker::DemoBuilder
               ? "made by vorpix-demo, the demo builder; it or the Vorpix Setup wizard may replace everything here\n"
               : "made by the Vorpix Setup wizard; a new installation here replaces everything\n";
}

std::optional<FolderMaker> madeBy(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder / kInstallMarker, ec)) return std::nullopt;
    std::ifstream in(folder / kInstallMarker, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == markerText(FolderMaker::DemoBuilder) ? FolderMaker::DemoBuilder : FolderMaker::Wizard;
}

}  // namespace tools::setup

namespace tools::setup::FileSystem {

namespace fs = std::filesystem;

namespace {
// A folder that another program holds open for a moment may refuse once; a few immediate tries
// ride over that without hiding a lasting failure.
constexpr int kTries = 20;
// Room below the installation folder for the longest path the installation makes in it.
constexpr std::size_t kRoomBelow = 256;

std::string describe(const fs::path& path, const std::error_code& ec) { return path.string() + ": " + ec.message(); }
}  // namespace

fs::path realPlace(const fs::path& typed) {
    std::vector<fs::path> parts(typed.begin(), typed.end());
    std::size_t last = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i] == "..") last = i;
    if (last == parts.size()) return typed;
    fs::path head;
    for (std::size_t i = 0; i <= last; ++i) head /= parts[i];
    std::error_code ec;
    fs::path place = fs::weakly_canonical(head, ec);
    if (ec) place = head.lexically_normal();
    for (std::size_t i = last + 1; i < parts.size(); ++i)
        if (parts[i] != ".") place /= parts[i];
    return place;
}

bool safeToReplace(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return !ec;
    if (!fs::is_directory(path, ec)) return false;
    return fs::is_empty(path, ec) || fs::exists(path / kInstallMarker, ec);
}

std::string folderRefusal(const fs::path& path) {
    if (path.native().size() + kRoomBelow >= PATH_MAX) return path.string() + ": the path is too long";
    for (const auto& piece : path)
        if (piece.native().size() > NAME_MAX) return piece.string() + ": the name is too long";
    // The folder itself, or the nearest folder above it that exists, must be a folder the
    // program can search and write in.
    std::error_code ec;
    fs::path at = path;
    for (;;) {
        const fs::file_status status = fs::status(at, ec);
        if (ec && status.type() != fs::file_type::not_found) return describe(at, ec);
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) return at.string() + " is not a folder";
            if (::access(at.c_str(), W_OK | X_OK) != 0) return describe(at, std::error_code(errno, std::generic_category()));
            return {};
        }
        if (!at.has_relative_path()) return at.string() + " does not exist";
        at = at.parent_path();
    }
}

void createFolder(WizardRunState& state, const fs::path& path) {
    if (state.setupFailed) return;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (fs::is_directory(fs::status(path, ec))) return;
    // Only a missing folder is made; anything else standing there stays and fails the step.
    std::string error;
    if (status.type() == fs::file_type::not_found && !state.journal.makeWay(path, error)) {
        state.setupFailed = true;
        state.failDetail = error;
        return;
    }
    std::error_code made;
    for (int i = 0; i < kTries; ++i) {
        made.clear();
        // The error told is the making's: the look afterwards would only say the folder is missing.
        if (fs::create_directory(path, made) || fs::is_directory(path, ec)) return;
    }
    state.setupFailed = true;
    std::string why = made ? made.message() : "not a folder";
    if (made == std::errc::permission_denied || made == std::errc::read_only_file_system)
        why += ": you may not make folders in " + path.parent_path().string();
    state.failDetail = path.string() + ": " + why;
}

void deleteFolder(WizardRunState& state, const fs::path& path) {
    if (state.setupFailed) return;
    std::error_code ec;
    const bool there = fs::exists(path, ec);
    if (ec) {
        state.setupFailed = true;
        state.failDetail = describe(path, ec);
        return;
    }
    if (!there) return;
    if (!fs::is_directory(path, ec) || (!fs::is_empty(path, ec) && !fs::exists(path / kInstallMarker, ec))) {
        state.setupFailed = true;
        state.failDetail = path.string() + " holds files of another program; it is left as it is";
        return;
    }
    if (fs::is_empty(path, ec)) return;
    // Moved aside until the run completes, so that a failed run puts the earlier one back.
    std::string error;
    if (state.journal.makeWay(path, error)) return;
    state.setupFailed = true;
    state.failDetail = error;
}

std::string removePath(WizardRunState& state, const fs::path& path) {
    std::string error;
    state.journal.makeWay(path, error);
    return error;
}

std::string copyContent(WizardRunState& state, const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_directory(from, ec)) {
        if (!fs::is_directory(to, ec)) {
            if (std::string error = removePath(state, to); !error.empty()) return error;
            if (!fs::create_directory(to, ec)) return describe(to, ec);
        }
        for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (std::string error = copyContent(state, it->path(), to / it->path().filename()); !error.empty()) return error;
        return ec ? describe(from, ec) : std::string();
    }
    if (ec) return describe(from, ec);
    if (std::string error = removePath(state, to); !error.empty()) return error;
    if (!fs::copy_file(from, to, ec)) return describe(to, ec);
    return {};
}

}  // namespace tools::setup::FileSystem
