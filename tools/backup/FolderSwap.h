// FolderSwap.h - putting a finished folder in the place of another in one step.
//
// A folder is replaced by exchanging it with its successor in one rename (both must lie on one
// file system): at every moment the path names either the old folder whole or the new one whole,
// whatever stops the program. Where the file system cannot exchange, the old folder is renamed
// aside first and the new one renamed in at once after; a stop between the two leaves the old one
// beside the path under the name `aside` says.
#pragma once

#include <filesystem>
#include <string>

namespace tools::backup {

// Puts `fresh` at `place`: exchanged with the folder there (which is then at `fresh`), or simply
// renamed when `place` does not exist. When the exchange is not to be had, the folder at `place`
// goes to `aside` first. Raises Refusal (Failed) naming both paths; nothing is changed then.
void putInPlace(const std::filesystem::path& fresh, const std::filesystem::path& place, const std::filesystem::path& aside);

// Whether `folder` is a mount point (its file system is not its parent's, or it is the root).
bool isMountPoint(const std::filesystem::path& folder);

// A new folder of mode 0700 in `parent`, named `prefix` and six random characters.
std::filesystem::path makePrivateFolder(const std::filesystem::path& parent, const std::string& prefix);

}  // namespace tools::backup
