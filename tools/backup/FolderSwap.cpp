// FolderSwap.cpp - renameat2's exchange, else two renames.
#include "tools/backup/FolderSwap.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "tools/backup/Refusal.h"

namespace tools::backup {

namespace fs = std::filesystem;

void putInPlace(const fs::path& fresh, const fs::path& place, const fs::path& aside) {
    std::error_code ec;
    // symlink_status looks at the name itself, so a link that leads nowhere still counts as
    // something to replace.
    if (!fs::exists(fs::symlink_status(place, ec))) {
        if (::rename(fresh.c_str(), place.c_str()) != 0)
            throw Refusal(ExitCode::Failed, "cannot rename " + fresh.string() + " to " + place.string() + ": " + std::strerror(errno));
        return;
    }
    // On success the two names have traded folders: the old one is now at `fresh`, for the caller
    // to deal with.
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0) return;
    const int why = errno;
    // These three errors are taken to mean that the exchange is not supported here; any other one
    // ends the call before either folder has moved.
    if (why != EINVAL && why != ENOSYS && why != ENOTSUP)
        throw Refusal(ExitCode::Failed, "cannot put " + fresh.string() + " in the place of " + place.string() + ": " + std::strerror(why));
    if (::rename(place.c_str(), aside.c_str()) != 0)
        throw Refusal(ExitCode::Failed, "cannot move " + place.string() + " aside to " + aside.string() + ": " + std::strerror(errno));
    if (::rename(fresh.c_str(), place.c_str()) != 0) {
        // Kept before the rename back, which may overwrite errno, so the message names the first
        // failure.
        const int err = errno;
        [[maybe_unused]] int back = ::rename(aside.c_str(), place.c_str());
        throw Refusal(ExitCode::Failed, "cannot rename " + fresh.string() + " to " + place.string() + ": " + std::strerror(err));
    }
}

bool isMountPoint(const fs::path& folder) {
    struct stat self {}, parent {};
    if (::stat(folder.c_str(), &self) != 0) return false;
    if (::stat((folder / "..").c_str(), &parent) != 0) return false;
    // At the root, ".." is the root itself, so the device is equal and the equal inode numbers
    // give the answer.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

fs::path makePrivateFolder(const fs::path& parent, const std::string& prefix) {
    // mkdtemp writes the six characters over the X's in place, so the name must be a writable
    // buffer.
    std::string name = (parent / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(name.data()))
        throw Refusal(ExitCode::Failed, "cannot make a folder in " + parent.string() + ": " + std::strerror(errno));
    return name;
}

}  // namespace tools::backup
