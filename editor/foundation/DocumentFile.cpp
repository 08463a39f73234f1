// DocumentFile.cpp - reading and writing a document file whole.
#include "editor/foundation/DocumentFile.h"
#include "editor/foundation/LineBreaks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/fso/WholeFile.h"
#include "platform/win32/TempFiles.h"

namespace scrivane::modDocumentFile {

namespace fs = std::filesystem;

namespace {

std::string Reason(int number) { return std::strerror(number); }

// Closes the descriptor when it goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // The close's own failure counts: a written file is not whole until it is closed.
    bool close() {
        const int d = fd;
        fd = -1;
        return ::close(d) == 0;
    }
};

bool ReadAll(int fd, std::string& out, int& failure) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            return false;
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& text, int& failure) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        failure = errno;
        return false;
    }
    return true;
}

// The file a link leads to, through every link on the way (a link to a file not yet made leads
// to where it would be made).
bool FollowLinks(fs::path& path, std::string& error) {
    std::error_code ec;
    path = fs::absolute(path, ec);
    for (int hops = 0; fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
        if (hops == 40) {
            error = "too many links lead on from one another";
            return false;
        }
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) {
            error = ec.message();
            return false;
        }
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    path = fs::weakly_canonical(path, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    return true;
}

// A new file beside the target, made for this write alone; -1 with errno when the folder admits
// none. Its name is the target's, shortened where needed so that it fits whatever the target's
// length (a name of 238 bytes and more once made it too long to be made at all).
int NewFileBeside(const fs::path& target, mode_t mode, fs::path& made) {
    constexpr std::string_view kEnd = ".saving";
    constexpr std::size_t kDigits = 9;
    const std::string prefix = platform::win32::workFilePrefix(target.filename().string(), kDigits + kEnd.size());
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string digits = std::to_string(random() % 1000000000);
        digits.insert(0, kDigits - digits.size(), '0');
        made = target.parent_path() / (prefix + digits + std::string(kEnd));
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Rewrites the file where it stands, its old content put back when the new one cannot be written.
bool RewriteInPlace(const fs::path& target, const std::string& text, std::string& error) {
    std::string old;
    int failure = 0;
    {
        Descriptor in(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
        if (in.fd < 0 || !ReadAll(in.fd, old, failure)) {
            error = Reason(in.fd < 0 ? errno : failure);
            return false;
        }
    }
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (out.fd < 0) {
        error = Reason(errno);
        return false;
    }
    if (WriteAll(out.fd, text, failure) && ::ftruncate(out.fd, static_cast<off_t>(text.size())) == 0 && out.close())
        return true;
    if (failure == 0) failure = errno;
    error = Reason(failure);
    Descriptor back(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    int ignored = 0;
    if (back.fd < 0 || !WriteAll(back.fd, old, ignored) || ::ftruncate(back.fd, static_cast<off_t>(old.size())) != 0)
        error += "; the file's old content could not be put back";
    return false;
}

}  // namespace

bool ReadDocumentFile(const std::string& path, std::string& bytes, std::string& error) {
    return platform::fso::ReadWholeFile(path, bytes, error, platform::fso::kLargestEditable);
}

bool WriteDocumentFile(const std::string& path, const std::string& text, std::string& error) {
    fs::path target(path);
    if (!FollowLinks(target, error)) return false;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        error = "it is a folder";
        return false;
    }
    if (!exists && errno != ENOENT) {
        error = Reason(errno);
        return false;
    }
    // A new file gets the permissions a new file gets (the user's mask applies); a rewritten one
    // keeps the old file's.
    const mode_t mode = exists ? (info.st_mode & 07777) : 0666;
    fs::path temp;
    Descriptor out(NewFileBeside(target, mode, temp));
    if (out.fd < 0) {
        const int failure = errno;
        if (exists && (failure == EACCES || failure == EPERM || failure == EROFS) && ::access(target.c_str(), W_OK) == 0)
            return RewriteInPlace(target, text, error);
        error = Reason(failure);
        return false;
    }
    int failure = 0;
    bool written = WriteAll(out.fd, text, failure);
    if (written && exists) {
        // The owner goes with the file where the user may give it (else the new file is the
        // user's own); the mode in every case, since open applied the user's mask to it.
        if (::fchown(out.fd, info.st_uid, info.st_gid) != 0) errno = 0;
        if (::fchmod(out.fd, mode) != 0) written = false, failure = errno;
    }
    if (written && !out.close()) written = false, failure = errno;
    if (written && ::rename(temp.c_str(), target.c_str()) != 0) written = false, failure = errno;
    if (!written) {
        ::unlink(temp.c_str());
        error = Reason(failure);
        return false;
    }
    return true;
}

bool SaveDocumentFile(const std::string& path, const std::string& text, std::string& error) {
    // Only a file is read for its line breaks (reading a pipe would wait for a writer).
    struct stat info {};
    std::string old, unread;
    const bool file = ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    const bool read = file && ReadDocumentFile(path, old, unread);
    const std::string_view lineBreak = read ? modLineBreaks::Of(old) : modLineBreaks::kLF;
    std::string written = modLineBreaks::Apply(text, lineBreak);
    // A file that ended its last line keeps doing so (an XML document is written back without).
    if (read && !old.empty() && old.back() == '\n' && !written.empty() && written.back() != '\n') written += lineBreak;
    return WriteDocumentFile(path, written, error);
}

}  // namespace scrivane::modDocumentFile
