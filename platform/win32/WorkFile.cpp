// WorkFile.cpp - writing a work file beside the target and renaming it into place once whole.
#include "platform/win32/WorkFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Gives a whole work file the target's name; on failure the work file goes.
int nameWorkFile(const std::string& temp, const fs::path& target, Naming naming) {
    int failed = naming == Naming::Replace ? (::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno)
                                           : nameExclusively(temp, target.string());
    if (failed) ::unlink(temp.c_str());
    return failed;
}

// A batch holds this many work files open at most (each held against sweeps until it has its
// name); a larger batch is flushed and named in parts of this size.
constexpr std::size_t kHeldAtOnce = 64;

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
    if (failed) {
        ::unlink(temp.c_str());
        ::close(fd);
        return failed;
    }
    // The descriptor, and with it the hold, is kept until the work file has its name, so that no
    // sweep takes the file between its last write and its rename.
    failed = nameWorkFile(temp, target, naming);
    if (::close(fd) != 0 && !failed) failed = errno;
    return failed;
}

WorkFileBatch::WorkFileBatch(Naming naming) : naming_(naming) {}

WorkFileBatch::~WorkFileBatch() {
    for (const auto& f : files_)
        if (f.held >= 0) {
            ::unlink(f.work.c_str());
            ::close(f.held);
        }
}

std::size_t WorkFileBatch::add(const fs::path& target, std::string_view bytes) {
    if (held_ == kHeldAtOnce) namePending();
    Pending p{target, {}, -1, 0};
    const int fd = newWorkFile(target, p.work);
    if (fd < 0) {
        p.failed = errno;
    } else {
        ::fchmod(fd, 0644);
        p.failed = writeAll(fd, bytes);
        if (p.failed) {
            ::unlink(p.work.c_str());
            ::close(fd);
        } else {
            p.held = fd;
            ++held_;
        }
    }
    files_.push_back(std::move(p));
    return files_.size() - 1;
}

void WorkFileBatch::namePending() {
    // Every file system the held work files lie on flushed once: each is then on the disk whole
    // before any takes its name.
    std::vector<dev_t> devices;
    int flushFailed = 0;
    for (std::size_t i = firstHeld_; i < files_.size(); ++i) {
        const auto& f = files_[i];
        struct stat st {};
        if (f.held < 0 || ::fstat(f.held, &st) != 0 || std::find(devices.begin(), devices.end(), st.st_dev) != devices.end())
            continue;
        devices.push_back(st.st_dev);
        if (::syncfs(f.held) != 0 && !flushFailed) flushFailed = errno;
    }
    for (std::size_t i = firstHeld_; i < files_.size(); ++i) {
        auto& f = files_[i];
        if (f.held < 0) continue;
        f.failed = flushFailed;
        if (f.failed) ::unlink(f.work.c_str());
        else f.failed = nameWorkFile(f.work, f.target, naming_);
        ::close(f.held);
        f.held = -1;
    }
    held_ = 0;
    firstHeld_ = files_.size();
}

std::vector<int> WorkFileBatch::commit() {
    namePending();
    std::vector<int> results;
    results.reserve(files_.size());
    for (const auto& f : files_) results.push_back(f.failed);
    files_.clear();
    firstHeld_ = 0;
    return results;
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
