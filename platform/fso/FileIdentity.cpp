// FileIdentity.cpp - one stat of a path.
#include "platform/fso/FileIdentity.h"

#include <sys/stat.h>
#include <time.h>

namespace platform::fso {

namespace {

// Takes one stat of a path and packs the file's identity into a value two looks can compare, with
// its times as single nanosecond counts on the same scale as the clock reading.
std::int64_t nanoseconds(const timespec& t) {
    // Seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + static_cast<std::int64_t>(t.tv_nsec);
}

}  // namespace

std::optional<FileIdentity> identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(info.st_dev);
    id.inode = static_cast<std::uint64_t>(info.st_ino);
    id.size = static_cast<std::uint64_t>(info.st_size);
    id.modified = nanoseconds(info.st_mtim);
    id.changed = nanoseconds(info.st_ctim);
    id.regular = S_ISREG(info.st_mode);
    return id;
}

std::int64_t fileClockNow() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}

}  // namespace platform::fso
