// FileLock.cpp - flock(2) on a file or folder opened for reading.
#include "platform/win32/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

namespace platform::win32 {

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the file ends its lock
    fd_ = -1;
}

std::optional<FileLock> FileLock::tryTake(const std::filesystem::path& path, LockKind kind, std::error_code& ec) {
    return takeWithin(path, kind, std::chrono::milliseconds(0), ec);
}

std::optional<FileLock> FileLock::takeWithin(const std::filesystem::path& path, LockKind kind,
                                             std::chrono::milliseconds within, std::error_code& ec) {
    ec.clear();
    const auto until = std::chrono::steady_clock::now() + within;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int rc;
    for (;;) {
        rc = ::flock(fd, operation);
        if (rc == 0 || errno == EINTR) {
            if (rc == 0) break;
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) ec.assign(error, std::generic_category());
        return std::nullopt;
    }
    return FileLock(fd);
}

}  // namespace platform::win32
