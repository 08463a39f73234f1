// WorkFile.cpp - writing a work file beside the target and renaming it into place once whole.
#include "platform/win32/WorkFile.h"

#include <fcntl.h>
#include <stdio.h>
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

}  // namespace

namespace {

struct OpenWorkFile {
    int fd = -1;
    std::string path;
};

// A new work file beside `target`: its descriptor, or -1 with errno set.
OpenWorkFile openWorkFile(const fs::path& target) {
    std::string pattern = (target.parent_path() / (workFilePrefix(target.filename().string(), kUnique) + "XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    OpenWorkFile out;
    out.fd = ::mkstemp(buf.data());
    if (out.fd < 0) return out;
    out.path = buf.data();
    ::fchmod(out.fd, 0644);
    return out;
}

// Gives a whole work file the target's name; on failure the work file goes.
int nameWorkFile(const std::string& temp, const fs::path& target, Naming naming) {
    int failed = naming == Naming::Replace ? (::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno)
                                           : nameExclusively(temp, target.string());
    if (failed) ::unlink(temp.c_str());
    return failed;
}

}  // namespace

int writeWholeFile(const fs::path& target, Naming naming, const std::function<int(int fd)>& fill) {
    OpenWorkFile work = openWorkFile(target);
    if (work.fd < 0) return errno;
    int failed = fill(work.fd);
    // Flushed before it takes the name, so that not even a crash of the machine leaves the name
    // on a file shorter than what was written.
    if (!failed && ::fsync(work.fd) != 0) failed = errno;
    if (::close(work.fd) != 0 && !failed) failed = errno;
    if (failed) {
        ::unlink(work.path.c_str());
        return failed;
    }
    return nameWorkFile(work.path, target, naming);
}

WorkFileBatch::WorkFileBatch(Naming naming) : naming_(naming) {}

WorkFileBatch::~WorkFileBatch() {
    for (const auto& f : files_)
        if (!f.work.empty()) ::unlink(f.work.c_str());
    for (int fd : flushers_) ::close(fd);
}

std::size_t WorkFileBatch::add(const fs::path& target, std::string_view bytes) {
    Pending p{target, {}, 0};
    OpenWorkFile work = openWorkFile(target);
    if (work.fd < 0) {
        p.failed = errno;
    } else {
        p.work = work.path;
        p.failed = writeAll(work.fd, bytes);
        // One descriptor kept for each file system written to, to flush it by at the commit.
        struct stat st {};
        if (!p.failed && ::fstat(work.fd, &st) != 0) p.failed = errno;
        if (!p.failed && std::find(devices_.begin(), devices_.end(), st.st_dev) == devices_.end()) {
            const int kept = ::dup(work.fd);
            if (kept < 0) p.failed = errno;
            else flushers_.push_back(kept), devices_.push_back(st.st_dev);
        }
        if (::close(work.fd) != 0 && !p.failed) p.failed = errno;
        if (p.failed) {
            ::unlink(p.work.c_str());
            p.work.clear();
        }
    }
    files_.push_back(std::move(p));
    return files_.size() - 1;
}

std::vector<int> WorkFileBatch::commit() {
    // Every file system the work files lie on flushed once: each work file is then on the disk
    // whole before any takes its name.
    int flushFailed = 0;
    for (int fd : flushers_) {
        if (::syncfs(fd) != 0 && !flushFailed) flushFailed = errno;
        ::close(fd);
    }
    flushers_.clear();
    std::vector<int> results;
    results.reserve(files_.size());
    for (auto& f : files_) {
        if (!f.failed && flushFailed) f.failed = flushFailed;
        if (f.failed) {
            if (!f.work.empty()) ::unlink(f.work.c_str());
        } else {
            f.failed = nameWorkFile(f.work, f.target, naming_);
        }
        f.work.clear();
        results.push_back(f.failed);
    }
    files_.clear();
    devices_.clear();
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

std::size_t removeWorkFiles(const fs::path& dir) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (it->is_symlink(e) || !it->is_regular_file(e)) continue;
        if (!isWorkFileName(it->path().filename().string())) continue;
        if (fs::remove(it->path(), e)) ++removed;
    }
    return removed;
}

}  // namespace platform::win32
