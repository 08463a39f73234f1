// PendingCopies.h - the marks of copies to the other servers that are still due.
//
// A mark is a small file in the installation's folder "pending-copies" naming what is due: a
// folder (every file stored in it since the mark was made) or one file. The receive pages leave
// one before they store and take it away once the copies were made; the replication leaves one
// for a file that a server's share could not take. The host takes every mark up at its next start
// (webhost/ReplicatedUpload.h), so a copy that a kill or an unreachable server cut short reaches
// that server then.
#pragma once

#include <filesystem>
#include <string>

namespace vorpix::files {

std::filesystem::path pendingCopiesFolder(const std::filesystem::path& install);

// Leaves a mark naming `path` (written whole, under a fresh name). Answers the mark's path, or an
// empty path with the reason in `why` when it could not be written.
std::filesystem::path leavePendingCopy(const std::filesystem::path& install, const std::string& path, std::string& why);

}  // namespace vorpix::files
