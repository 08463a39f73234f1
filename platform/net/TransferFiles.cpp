// TransferFiles.cpp - the temporary file of a whole download and the pieces of an upload.
#include "platform/net/TransferFiles.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/com/NoCase.h"
#include "platform/fso/WholeFile.h"
#include "platform/win32/TempFiles.h"

namespace platform::net::detail {

// Carries the local ends of a transfer. A WholeFile takes a body in through open, repeated write
// calls and at last commit, which renames the work file over the target; restart empties it when
// the body begins again. A FileSource gives a body out through open and repeated read calls, with
// rewind to send it once more. Both own their descriptor and release it in the destructor, where a
// WholeFile that was not committed also removes its work file.
void curlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || platform::com::iequals(host, "localhost");
}

WholeFile::~WholeFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool WholeFile::open(const std::string& path, std::string& why) {
    target_ = path;
    std::filesystem::path p(path);
    std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    std::string name = p.filename().string();
    if (name.empty()) {
        why = "The file to write the reply into has no name.";
        return false;
    }
    // The work file lies in the target's own folder so that the rename in commit stays within one
    // file system. mkstemp overwrites the six X's in place, hence the writable, NUL-terminated
    // copy below.
    std::string pattern = dir + "/" + platform::win32::workFilePrefix(name, 6) + "XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = mkstemp(buf.data());
    if (fd_ < 0) {
        why = "Could not create a file in '" + dir + "': " + std::strerror(errno) + ".";
        return false;
    }
    temp_ = buf.data();
    // mkstemp creates the file readable by its owner only, and the rename carries the mode over to
    // the target.
    fchmod(fd_, 0644);
    return true;
}

// Truncating does not move the file offset: without the seek the next write would land at the old
// position and leave a run of zero bytes before it.
bool WholeFile::restart() { return ftruncate(fd_, 0) == 0 && lseek(fd_, 0, SEEK_SET) == 0; }

bool WholeFile::write(const char* data, std::size_t n) {
    while (n > 0) {
        // A write may take fewer bytes than asked, so the loop goes on with the rest; an
        // interrupted call is simply repeated.
        ssize_t w = ::write(fd_, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            errno_ = errno;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool WholeFile::commit(std::string& why) {
    // Closing comes first because it can still report a failed write. fd_ is given up whatever the
    // result, so the destructor does not close it twice, while temp_ stays set on failure for the
    // destructor to unlink.
    bool ok = ::close(fd_) == 0;
    fd_ = -1;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) == 0) {
        temp_.clear();
        return true;
    }
    why = "Could not write the reply into '" + target_ + "': " + std::strerror(errno) + ".";
    return false;
}

FileSource::~FileSource() {
    if (file_) std::fclose(file_);
}

bool FileSource::open(const std::string& path, std::string& why) {
    // Only a regular file, opened without waiting: a pipe nobody writes to would hold the open.
    std::uint64_t size = 0;
    std::string reason;
    const int fd = platform::fso::OpenRegularFile(path, size, reason);
    file_ = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file_) {
        if (fd >= 0) {
            reason = std::strerror(errno);
            ::close(fd);
        }
        why = "Could not open the file '" + path + "' for reading: " + reason + ".";
        return false;
    }
    size_ = static_cast<std::int64_t>(size);
    return true;
}

long FileSource::read(char* buffer, std::size_t n) {
    if (!file_ || failed_) return -1;
    // The piece is cut first to pieceBytes, then to what is left of the length known at open, so
    // bytes appended later are not sent. A file of 100000 bytes read with a large buffer gives at
    // most 65536, then 34464, then 0.
    if (n > pieceBytes) n = pieceBytes;
    std::int64_t left = size_ - sent_;
    if (left <= 0) return 0;
    if (static_cast<std::int64_t>(n) > left) n = static_cast<std::size_t>(left);
    std::size_t got = std::fread(buffer, 1, n, file_);
    if (got == 0) {
        // Shorter than it was when the transfer began, or unreadable: never send a cut file.
        failed_ = true;
        return -1;
    }
    sent_ += static_cast<std::int64_t>(got);
    return static_cast<long>(got);
}

bool FileSource::rewind() {
    if (!file_) return false;
    sent_ = 0;
    failed_ = false;
    return std::fseek(file_, 0, SEEK_SET) == 0;
}

}  // namespace platform::net::detail
