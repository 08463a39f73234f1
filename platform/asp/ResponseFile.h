// ResponseFile.h - a file sent as a response body: opened once, read piece by piece while the
// answer goes out, so its bytes are never held in memory whole.
//
// Only a regular file is opened, without waiting (a named pipe nobody writes to never holds the
// opening), and its size is the one it had when opened. Holders share one open file; it is
// closed when the last lets go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform::asp {

class ResponseFile {
public:
    // The file opened for reading; null when it is missing, unreadable or no regular file.
    static std::shared_ptr<const ResponseFile> open(const std::string& path);
    ~ResponseFile();
    ResponseFile(const ResponseFile&) = delete;
    ResponseFile& operator=(const ResponseFile&) = delete;

    std::uint64_t size() const { return size_; }
    // Reads up to `length` bytes at `offset`; answers the count read, 0 at the end or on failure.
    std::size_t read(std::uint64_t offset, char* into, std::size_t length) const;
    // The content as far as the size it was opened with, for the rare answer that mixes the file
    // with other bytes.
    std::string readAll() const;

private:
    ResponseFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

}  // namespace platform::asp
