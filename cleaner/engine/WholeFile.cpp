// WholeFile.cpp - a unique sibling file, written and renamed over the target.
#include "cleaner/engine/WholeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace scrivane::cleaner {

namespace {

// The seed is drawn once per process and keeps two processes apart, while the atomic counter gives
// concurrent calls in this process different names.
std::string uniqueSuffix() {
    static std::atomic<unsigned long long> counter{0};
    static const unsigned long long seed = [] {
        std::random_device device;
        return (static_cast<unsigned long long>(device()) << 32) ^ device();
    }();
    // The longest suffix is 1 + 16 + 1 + 16 + 5 = 39 characters plus the terminator, so 48 bytes
    // hold it.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, ".%llx-%llx.part", seed, counter.fetch_add(1));
    return buffer;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            // A signal before any byte was written is no failure, and the same bytes are tried
            // again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool WriteFileWhole(const std::filesystem::path& target, std::string_view bytes) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::filesystem::path part = target;
        part += uniqueSuffix();
        int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            // A name already in use costs one attempt and the next suffix is tried; any other open
            // error ends the call.
            if (errno == EEXIST) continue;
            return false;
        }
        bool ok = writeAll(fd, bytes);
        // The close comes first in the expression so that it runs even after a failed write, and
        // its own error also prevents the rename.
        ok = (::close(fd) == 0) && ok;
        if (ok && ::rename(part.c_str(), target.c_str()) == 0) return true;
        ::unlink(part.c_str());
        return false;
    }
    return false;
}

}  // namespace scrivane::cleaner
