// FileIdentity.h - what one look at a file tells of the file it is: enough to know that a later
// look finds the same file, unchanged, without reading it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform::fso {

struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    // Nanoseconds since 1970 (the file system's clock).
    std::int64_t modified = 0, changed = 0;
    bool regular = false;  // a regular file (not a folder, pipe, device or socket)

    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path names (links followed); nothing when it cannot be looked at.
std::optional<FileIdentity> identityOf(const std::string& path);

// Now on the clock the file system stamps its times with, in nanoseconds since 1970.
std::int64_t fileClockNow();

}  // namespace platform::fso
