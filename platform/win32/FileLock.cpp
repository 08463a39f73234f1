// FileLock.cpp - flock(2) on a file or folder opened for reading.
#include "platform/win32/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

namespace platform::win32 {

// The source is left with -1, so its destructor closes nothing and the descriptor keeps one owner.
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    // Without this test, moving an object onto itself would release the lock it holds.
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

// With no time to wait the deadline has passed by the first refusal, so exactly one refusal is
// enough to give up.
std::optional<FileLock> FileLock::tryTake(const std::filesystem::path& path, LockKind kind, std::error_code& ec) {
    return takeWithin(path, kind, std::chrono::milliseconds(0), ec);
}

std::optional<FileLock> FileLock::takeWithin(const std::filesystem::path& path, LockKind kind,
                                             std::chrono::milliseconds within, std::error_code& ec) {
    ec.clear();
    const auto until = std::chrono::steady_clock::now() + within;
    // O_CLOEXEC matters for the lock too: a program started meanwhile would otherwise inherit the
    // open file and keep the lock standing after release.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        ec.assign(errno, std::generic_category());
        return std::nullopt;
    }
    // flock has no time limit of its own, so it is asked without blocking and the loop below does
    // the waiting.
    const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    int rc;
    for (;;) {
        rc = ::flock(fd, operation);
        if (rc == 0 || errno == EINTR) {
            if (rc == 0) break;
            continue;
        }
        // The deadline is looked at after an attempt, so at least one is made. The sleep is not
        // shortened to fit, and a wait may run about 10 ms over.
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (rc != 0) {
        // Kept before close, which may change errno.
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) ec.assign(error, std::generic_category());
        return std::nullopt;
    }
    return FileLock(fd);
}

std::vector<std::string> FileLock::holders(const std::filesystem::path& path) {
    std::vector<std::string> named;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return named;
    char device[64];
    // This must match the kernel's text exactly, as it is compared as a string: device numbers in
    // hex, inode in decimal. Major 0, minor 46, inode 1234 gives "00:2e:1234".
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    // "1: FLOCK  ADVISORY  WRITE 4242 00:2e:1234 0 EOF", a waiting lock's line with "->" in it.
    std::ifstream locks("/proc/locks");
    std::set<long> seen;
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, pid, where;
        fields >> number >> kind;
        if (kind == "->") continue;
        fields >> advisory >> access >> pid >> where;
        if (kind != "FLOCK" || where != device) continue;
        long id = 0;
        try {
            id = std::stol(pid);
        } catch (...) {
            continue;
        }
        // A process holding several locks on the file is named once.
        if (id <= 0 || !seen.insert(id).second) continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        // If the process has ended by now, the name stays empty and "a program" stands in for it.
        std::getline(comm, name);
        named.push_back((name.empty() ? std::string("a program") : name) + " (process " + pid + ")");
    }
    return named;
}

}  // namespace platform::win32
