// FileSystem.h - the run's folder operations: one folder level made, a folder removed, each
// retried and reporting through the run state.
//
// A folder is removed only when this program made it: the installation folder carries the marker
// file kInstallMarker from the moment the run creates it, and deleteFolder refuses a folder that
// has content but no marker (an unmarked empty folder is left in place, which is the wanted state
// for a fresh installation anyway). Nothing here ever follows a path through a shell.
#pragma once

#include <filesystem>
#include <string>

#include "tools/setup/WizardRunState.h"

namespace tools::setup {

inline constexpr const char* kInstallMarker = ".vorpix-install";

namespace FileSystem {

// Creates `path` (one level; its parent must exist) when it is missing. On failure sets
// setupFailed and failDetail; the caller sets failMessage.
void createFolder(WizardRunState& state, const std::filesystem::path& path);
// Removes `path` with everything in it when it exists and holds the install marker (or is
// empty). A folder with content and no marker sets setupFailed with a detail saying so.
void deleteFolder(WizardRunState& state, const std::filesystem::path& path);
// Copies every file and sub-folder of `from` into the existing folder `to`, replacing files of
// the same name. Answers the error text, empty on success.
std::string copyContent(const std::filesystem::path& from, const std::filesystem::path& to);

// True when `path` is missing, empty, or an installation this program made.
bool safeToReplace(const std::filesystem::path& path);

}  // namespace FileSystem

}  // namespace tools::setup
