// FileLock.h - an advisory lock on a file or a folder, held for as long as the object lives.
//
// Many shared holds may stand at once; an exclusive hold admits no other hold, shared or
// exclusive, also not a second one of the same process. tryTake never waits: a lock that another
// holder has is refused at once; takeWithin waits for it a bounded time. A hold belongs to the open file, so it ends with the
// object, or with its process however that ends: a program that is killed leaves no stale lock.
// Nothing is made: the file or folder must be there, and a symbolic link is never followed.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace platform::win32 {

enum class LockKind { Shared, Exclusive };

class FileLock {
public:
    FileLock() = default;  // holds nothing
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // The lock of `kind` on `path`: nullopt with `ec` clear when another holder has it, nullopt
    // with `ec` set when it cannot be opened or locked at all.
    static std::optional<FileLock> tryTake(const std::filesystem::path& path, LockKind kind, std::error_code& ec);
    // The same, waiting at most `within` for another holder to let go (the file open meanwhile).
    static std::optional<FileLock> takeWithin(const std::filesystem::path& path, LockKind kind,
                                              std::chrono::milliseconds within, std::error_code& ec);

    // The processes that hold a lock on `path` as the system lists them (/proc/locks), each as its
    // program's name and number ("vorpix-web (process 4242)"); empty when none is listed.
    static std::vector<std::string> holders(const std::filesystem::path& path);

    bool held() const { return fd_ >= 0; }
    void release();

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform::win32
