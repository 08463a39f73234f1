// FileSystem.h - the run's folder and file operations: one folder level made, a folder removed,
// trees and files copied, each reporting through the run state and noted in the run's journal,
// so that a failed run can be taken back (RunJournal.h).
//
// A folder is removed only when this program made it: the installation folder carries the marker
// file kInstallMarker from the moment the run creates it, and deleteFolder refuses a folder that
// has content but no marker (an unmarked empty folder is left in place, which is the wanted state
// for a fresh installation anyway). The marker's text says who ran the run: the wizard, or the
// demo builder (which runs it without a window and remakes only what it made itself). What the run removes or replaces is moved aside by the
// journal until the run completes. Nothing here raises, and nothing ever follows a path through a
// shell.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tools/setup/WizardRunState.h"

namespace tools::setup {

inline constexpr const char* kInstallMarker = ".vorpix-install";

// Who ran the run that made an installation folder.
enum class FolderMaker { Wizard, DemoBuilder };

// The text of the marker that `maker` writes.
std::string_view markerText(FolderMaker maker);
// Who made `folder`, by its marker; nullopt when it has none. A marker whose text is not the demo
// builder's counts as the wizard's, so that nothing else is ever taken for a demo.
std::optional<FolderMaker> madeBy(const std::filesystem::path& folder);

namespace FileSystem {

// Creates `path` (one level; its parent must exist) when it is missing. On failure sets
// setupFailed and failDetail; the caller sets failMessage.
void createFolder(WizardRunState& state, const std::filesystem::path& path);
// Removes `path` with everything in it when it exists and holds the install marker (or is
// empty). A folder with content and no marker sets setupFailed with a detail saying so.
void deleteFolder(WizardRunState& state, const std::filesystem::path& path);
// Copies `from` (a file, or a folder with everything in it) to `to`, into an existing folder of
// that name, replacing files of the same name. Answers the error text, empty on success.
std::string copyContent(WizardRunState& state, const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file (or folder) the run replaces or does not want; answers the error text.
std::string removePath(WizardRunState& state, const std::filesystem::path& path);

// The folder `typed` names as the system reads it: a ".." goes up from where the link before it
// leads, not back to the folder holding the link (as a lexical reading would have it). The part up
// to the last ".." is resolved through its links; what follows stays as written. A path without
// ".." is answered as it is.
std::filesystem::path realPlace(const std::filesystem::path& typed);

// True when `path` is missing, empty, or an installation this program made.
bool safeToReplace(const std::filesystem::path& path);
// Why the file system would refuse `path` as an installation folder (a name or a path too long
// for it, a parent that is not a folder or cannot be searched or written); empty when it would not.
std::string folderRefusal(const std::filesystem::path& path);

}  // namespace FileSystem

}  // namespace tools::setup
