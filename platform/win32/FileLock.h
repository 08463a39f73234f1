// FileLock.h - an advisory lock on a file, held for as long as the object lives.
//
// Many shared holds may stand at once; an exclusive hold admits no other hold, shared or
// exclusive, also not a second one of the same process. A lock is never waited for: one that
// another holder has is refused at once. A hold belongs to the open file, so it ends with the
// object, or with its process however that ends: a program that is killed leaves no stale lock.
// The file is made when missing (mode 0644) and never removed, since a holder that removed it
// would let the next two lock two different files. Its few bytes of text can say what the holder
// is doing, for the others to read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

    // The lock of `kind` on `file`: nullopt with `ec` clear when another holder has it, nullopt
    // with `ec` set when the file can neither be made nor opened (a link is never followed).
    static std::optional<FileLock> tryTake(const std::filesystem::path& file, LockKind kind, std::error_code& ec);

    bool held() const { return fd_ >= 0; }
    void release();

    // The file's text (at most 4 KB); empty when nothing is held.
    std::string text() const;
    // Replaces the file's text; false when it cannot be written (the lock stays held).
    bool setText(std::string_view text);

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform::win32
