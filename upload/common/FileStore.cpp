// FileStore.cpp - exclusive creation and whole-file replacement inside one folder.
#include "upload/common/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fso/Confinement.h"
#include "platform/win32/WorkFile.h"

namespace scrivane::upload {

namespace {

using platform::fso::isPlainName;

// Stores bytes under a plain name inside one folder and turns errno values into numbered runtime
// errors. Both writers check the name first, join it to the folder and hand writeWholeFile a
// callback that runs writeAll on the descriptor it is given; they differ in whether the finished
// file may replace an existing one. An errno from any step comes back as the callback's result and
// passes through fileErrorFromErrno. No state is kept between calls, so every answer reflects the
// folder at that moment.
FileError badName() { return {52, "Bad file name or number"}; }

// Answers 0 or the errno of the failed write. With chunks of 1024, 2500 bytes go out as 1024, 1024
// and 452; empty data writes nothing and succeeds.
int writeAll(int fd, std::string_view data, std::size_t chunk) {
    if (chunk == 0) chunk = 1024;
    // One buffer of `chunk` bytes, as the data goes to disk piece by piece.
    std::vector<char> buffer(chunk);
    for (std::size_t at = 0; at < data.size();) {
        std::size_t n = std::min(chunk, data.size() - at);
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n),
                  buffer.begin());
        std::size_t done = 0;
        // write may take fewer bytes than asked, so the rest of the piece is offered again from
        // where it stopped; an interrupted call is simply repeated.
        while (done < n) {
            ssize_t w = ::write(fd, buffer.data() + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += static_cast<std::size_t>(w);
        }
        at += n;
    }
    return 0;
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
    // Any errno without a case of its own lands here, for example EISDIR from replaceFile.
    default: return {75, "Path/File access error"};
    }
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    // A closing "\" becomes "/", since only "/" separates folders here: "images\" and "a.gif" give
    // "images/a.gif". An empty dir gives the bare name.
    if (!path.empty() && path.back() == '\\') path.back() = '/';
    path += name;
    return path;
}

bool existsInFolder(std::string_view dir, std::string_view name) {
    if (!isPlainName(name)) return false;
    struct stat st;
    // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
    return ::lstat(joinPath(dir, name).c_str(), &st) == 0;
}

std::int64_t fileSizeInFolder(std::string_view dir, std::string_view name) {
    if (!isPlainName(name)) return 0;
    struct stat st;
    // Folders and links answer 0 as well, not the size of what a link points to.
    if (::lstat(joinPath(dir, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

std::optional<FileError> writeNewFile(std::string_view dir, std::string_view name, std::string_view data,
                                      std::size_t chunk, bool* alreadyExists) {
    if (alreadyExists) *alreadyExists = false;
    if (!isPlainName(name)) return badName();
    const std::string target = joinPath(dir, name);
    struct stat st;
    // This early look spares writing the data when the name is already taken; the exclusive naming
    // below still decides if another process takes it in between.
    if (::lstat(target.c_str(), &st) == 0) {
        if (alreadyExists) *alreadyExists = true;
        return fileErrorFromErrno(EEXIST);
    }
    // Named only once whole, and never over a file or link that took the name meanwhile: a
    // process killed half-way leaves no partial file under the name, and the name free.
    const int e = platform::win32::writeWholeFile(target, platform::win32::Naming::Exclusive,
                                                  [&](int fd) { return writeAll(fd, data, chunk); });
    if (e == 0) return std::nullopt;
    // Here the name was taken after the look above. The caller gets the same flag and the same
    // error 58 either way.
    if (e == EEXIST && alreadyExists) *alreadyExists = true;
    return fileErrorFromErrno(e);
}

std::optional<FileError> replaceFile(std::string_view dir, std::string_view name, std::string_view data,
                                     std::size_t chunk) {
    if (!isPlainName(name)) return badName();
    const std::string target = joinPath(dir, name);
    struct stat st;
    // A folder under the name is refused before any data is written, and comes out as error 75.
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return fileErrorFromErrno(EISDIR);
    const int e = platform::win32::writeWholeFile(target, platform::win32::Naming::Replace,
                                                  [&](int fd) { return writeAll(fd, data, chunk); });
    if (e == 0) return std::nullopt;
    return fileErrorFromErrno(e);
}

}  // namespace scrivane::upload
