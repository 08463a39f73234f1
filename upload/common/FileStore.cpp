// FileStore.cpp - exclusive creation and whole-file replacement inside one folder.
#include "upload/common/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/win32/TempFiles.h"

namespace scrivane::upload {

namespace {

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

FileError badName() { return {52, "Bad file name or number"}; }

std::optional<FileError> writeAll(int fd, std::string_view data, std::size_t chunk) {
    if (chunk == 0) chunk = 1024;
    // One buffer of `chunk` bytes, as the data goes to disk piece by piece.
    std::vector<char> buffer(chunk);
    for (std::size_t at = 0; at < data.size();) {
        std::size_t n = std::min(chunk, data.size() - at);
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n),
                  buffer.begin());
        std::size_t done = 0;
        while (done < n) {
            ssize_t w = ::write(fd, buffer.data() + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return fileErrorFromErrno(errno);
            }
            done += static_cast<std::size_t>(w);
        }
        at += n;
    }
    return std::nullopt;
}

}  // namespace

FileError fileErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return {76, "Path not found"};
    case EEXIST: return {58, "File already exists"};
    case EACCES:
    case EPERM:
    case EROFS: return {70, "Permission denied"};
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return {61, "Disk full"};
    case EIO: return {57, "Device I/O error"};
    // A name longer than the file system takes, or with bytes it refuses, is a bad name.
    case ENAMETOOLONG:
    case EILSEQ: return badName();
    case EMFILE:
    case ENFILE: return {67, "Too many files"};
    default: return {75, "Path/File access error"};
    }
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    if (!path.empty() && path.back() == '\\') path.back() = '/';
    path += name;
    return path;
}

bool existsInFolder(std::string_view dir, std::string_view name) {
    if (!isPlainName(name)) return false;
    struct stat st;
    return ::lstat(joinPath(dir, name).c_str(), &st) == 0;
}

std::int64_t fileSizeInFolder(std::string_view dir, std::string_view name) {
    if (!isPlainName(name)) return 0;
    struct stat st;
    if (::lstat(joinPath(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

std::optional<FileError> writeNewFile(std::string_view dir, std::string_view name, std::string_view data,
                                      std::size_t chunk, bool* alreadyExists) {
    if (alreadyExists) *alreadyExists = false;
    if (!isPlainName(name)) return badName();
    std::string path = joinPath(dir, name);
    // O_EXCL with O_NOFOLLOW: never through a link planted under that name, never over a file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        int e = errno;
        if (e == EEXIST && alreadyExists) *alreadyExists = true;
        return fileErrorFromErrno(e);
    }
    auto failed = writeAll(fd, data, chunk);
    if (::close(fd) != 0 && !failed) failed = fileErrorFromErrno(errno);
    if (failed) ::unlink(path.c_str());
    return failed;
}

std::optional<FileError> replaceFile(std::string_view dir, std::string_view name, std::string_view data,
                                     std::size_t chunk) {
    if (!isPlainName(name)) return badName();
    std::string target = joinPath(dir, name);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fileErrorFromErrno(EISDIR);
    std::string pattern = joinPath(dir, platform::win32::workFilePrefix(name, 6) + "XXXXXX");
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkstemp(buf.data());
    if (fd < 0) return fileErrorFromErrno(errno);
    std::string temp = buf.data();
    ::fchmod(fd, 0644);
    auto failed = writeAll(fd, data, chunk);
    if (::close(fd) != 0 && !failed) failed = fileErrorFromErrno(errno);
    if (!failed && std::rename(temp.c_str(), target.c_str()) != 0) failed = fileErrorFromErrno(errno);
    if (failed) ::unlink(temp.c_str());
    return failed;
}

}  // namespace scrivane::upload
