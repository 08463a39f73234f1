// ResponseFile.cpp - opening without waiting, reading by offset.
#include "platform/asp/ResponseFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::asp {

// Opens a regular file once and reads it by absolute offset through one shared descriptor. The
// size fstat reports at opening is kept and bounds readAll, which draws its pieces through read.
// Because pread leaves the file position alone, holders can read at different offsets without
// disturbing each other.
std::shared_ptr<const ResponseFile> ResponseFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // A regular file never waits; its reads are made as ever.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::shared_ptr<const ResponseFile>(new ResponseFile(fd, static_cast<std::uint64_t>(info.st_size)));
}

ResponseFile::~ResponseFile() { ::close(fd_); }

std::size_t ResponseFile::read(std::uint64_t offset, char* into, std::size_t length) const {
    for (;;) {
        const ssize_t got = ::pread(fd_, into, length, static_cast<off_t>(offset));
        // A signal that interrupts the call is no end of file, so the same read is made again.
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

std::string ResponseFile::readAll() const {
    std::string bytes;
    char piece[65536];
    while (bytes.size() < size_) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, size_ - bytes.size()));
        const std::size_t got = read(bytes.size(), piece, want);
        // A file that has shrunk since opening never reaches size_; without this stop the loop
        // would run for ever.
        if (got == 0) break;
        bytes.append(piece, got);
    }
    return bytes;
}

}  // namespace platform::asp
