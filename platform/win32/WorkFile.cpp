// WorkFile.cpp - writing a work file beside the target and renaming it into place once whole.
#include "platform/win32/WorkFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

#include "platform/win32/TempFiles.h"

namespace platform::win32 {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPart = ".part-";
constexpr std::size_t kUnique = 6;

// Gives the work file the target's name only while nothing has it.
int nameExclusively(const std::string& temp, const std::string& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without that kind of rename: a second link is made just as exclusively.
    if (::link(temp.c_str(), target.c_str()) != 0) return errno;
    ::unlink(temp.c_str());
    return 0;
}

// Whether the name still names the open file: a sweep may have taken a work file away between
// its making and its writer's hold.
bool stillNamed(int fd, const std::string& path) {
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// A new work file for `target`, held by its writer (see removeLeftWorkFile) until it is closed;
// -1 with errno set when none can be made.
int newWorkFile(const fs::path& target, std::string& temp) {
    const std::string pattern = (target.parent_path() / (workFilePrefix(target.filename().string(), kUnique) + "XXXXXX")).string();
    for (int attempt = 0;; ++attempt) {
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const int fd = ::mkstemp(buf.data());
        if (fd < 0) return -1;
        temp = buf.data();
        // A file system without locks still gets its work file; only the sweep cannot tell then.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (stillNamed(fd, temp) || attempt == 8) return fd;
        ::close(fd);
    }
}

}  // namespace

int writeWholeFile(const fs::path& target, Naming naming, const std::function<int(int fd)>& fill) {
    std::string temp;
    int fd = newWorkFile(target, temp);
    if (fd < 0) return errno;
    ::fchmod(fd, 0644);
    int failed = fill(fd);
    // Flushed before it takes the name, so that not even a crash of the machine leaves the name
    // on a file shorter than what was written.
    if (!failed && ::fsync(fd) != 0) failed = errno;
    // The hold lasts until the work file has its name (a second descriptor of the same open file
    // keeps it), so that no sweep takes the file between its last write and its rename.
    const int hold = ::dup(fd);
    if (::close(fd) != 0 && !failed) failed = errno;
    if (!failed) {
        if (naming == Naming::Replace)
            failed = ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
        else
            failed = nameExclusively(temp, target.string());
    }
    if (failed) ::unlink(temp.c_str());
    if (hold >= 0) ::close(hold);
    return failed;
}

int writeWholeFile(const fs::path& target, Naming naming, std::string_view bytes) {
    return writeWholeFile(target, naming, [&](int fd) { return writeAll(fd, bytes); });
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A file that takes nothing more has no room left.
        if (n == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

int copyWholeFile(const fs::path& source, const fs::path& target, Naming naming) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        int e = errno ? errno : EINVAL;
        ::close(in);
        return e;
    }
    int failed = writeWholeFile(target, naming, [&](int out) {
        std::vector<char> buffer(65536);
        for (;;) {
            ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (n == 0) return 0;
            if (int failed = writeAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return failed;
        }
    });
    ::close(in);
    return failed;
}

bool isWorkFileName(std::string_view name) {
    if (name.size() < 1 + kPart.size() + kUnique || name.front() != '.') return false;
    const std::size_t at = name.rfind(kPart);
    if (at == std::string_view::npos || at == 0 || name.size() - at - kPart.size() != kUnique) return false;
    for (char c : name.substr(at + kPart.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string workFileTarget(std::string_view name) {
    if (!isWorkFileName(name)) return "";
    return std::string(name.substr(1, name.rfind(kPart) - 1));
}

bool removeLeftWorkFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT;
    // Its writer holds it while it writes; one that is gone holds nothing.
    bool left = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (left && stillNamed(fd, path.string())) left = ::unlink(path.c_str()) == 0 || errno == ENOENT;
    ::close(fd);
    return left;
}

std::size_t removeWorkFiles(const fs::path& dir) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (it->is_symlink(e) || !it->is_regular_file(e)) continue;
        if (!isWorkFileName(it->path().filename().string())) continue;
        if (removeLeftWorkFile(it->path())) ++removed;
    }
    return removed;
}

}  // namespace platform::win32
