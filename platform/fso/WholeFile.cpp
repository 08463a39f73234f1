// WholeFile.cpp - opening without waiting, refusing what is no regular file, reading to a bound.
#include "platform/fso/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::fso {

namespace {

struct Descriptor {
    int fd;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

std::string tooLarge(std::uint64_t largest) {
    return "it is larger than the " + std::to_string(largest) + " bytes that are read of a file";
}

}  // namespace

// What is no regular file is refused by its kind before it is opened, and again once open (it may
// have been swapped in between).
int OpenRegularFile(const std::string& path, std::uint64_t& size, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = kindOf(info.st_mode);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISREG(info.st_mode) ? std::string(std::strerror(errno)) : kindOf(info.st_mode);
        ::close(fd);
        return -1;
    }
    // A regular file never waits; its reads are made as ever.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<std::uint64_t>(info.st_size);
    return fd;
}

namespace {

// Up to `most` bytes, and whether more would have followed; false with the reason on failure.
bool readUpTo(int fd, std::uint64_t most, std::string& out, bool& more, std::string& error) {
    char chunk[65536];
    more = false;
    for (;;) {
        const std::uint64_t room = most - out.size();
        // One byte past the bound tells a file that goes on from one that ends there.
        const std::size_t want = room >= sizeof chunk ? sizeof chunk : static_cast<std::size_t>(room) + 1;
        const ssize_t n = ::read(fd, chunk, want);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        if (static_cast<std::uint64_t>(n) > room) {
            out.append(chunk, static_cast<std::size_t>(room));
            more = true;
            return true;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error, std::uint64_t largest) {
    std::uint64_t size = 0;
    Descriptor in(OpenRegularFile(path, size, error));
    if (in.fd < 0) return false;
    if (size > largest) {
        error = tooLarge(largest);
        return false;
    }
    std::string read;
    read.reserve(static_cast<std::size_t>(size));
    bool more = false;
    if (!readUpTo(in.fd, largest, read, more, error)) return false;
    if (more) {
        error = tooLarge(largest);
        return false;
    }
    bytes = std::move(read);
    return true;
}

bool ReadFileStart(const std::string& path, std::size_t count, std::string& bytes, std::string& error) {
    std::uint64_t size = 0;
    Descriptor in(OpenRegularFile(path, size, error));
    if (in.fd < 0) return false;
    std::string read;
    bool more = false;
    if (!readUpTo(in.fd, count, read, more, error)) return false;
    bytes = std::move(read);
    return true;
}

}  // namespace platform::fso
