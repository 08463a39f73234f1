// TransferFiles.h - the local ends of the transfers of platform/net (internal to the layer): a
// file that a reply or a download is written into whole or not at all, and a file read in pieces
// as the body of an upload.
//
// WholeFile streams into a temporary file beside the target (created exclusively with a random
// name) and moves it over the target only at commit, so a transfer that fails half way leaves the
// target as it was and no partial file beside it. FileSource opens the file once, knows its length
// before the transfer starts and tells a file that shrank or could not be read from one that was
// read to its end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::net::detail {

// Sets up libcurl once per process.
void curlGlobalInit();
// A host name of this machine's loopback, which no proxy is asked to reach.
bool isLoopbackHost(const std::string& host);

class WholeFile {
public:
    WholeFile() = default;
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates the temporary file beside `path`; false (and `why`) when it cannot be made.
    bool open(const std::string& path, std::string& why);
    bool isOpen() const { return fd_ >= 0; }
    // Empties the temporary file (a redirect or a retry starts the body again).
    bool restart();
    bool write(const char* data, std::size_t n);
    int lastErrno() const { return errno_; }
    // Moves the temporary file over the target; false (and `why`) when that fails.
    bool commit(std::string& why);
    const std::string& target() const { return target_; }

private:
    std::string target_;
    std::string temp_;
    int fd_ = -1;
    int errno_ = 0;
};

class FileSource {
public:
    FileSource() = default;
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens a regular file for reading; false (and `why`) when it cannot be opened.
    bool open(const std::string& path, std::string& why);
    std::int64_t size() const { return size_; }
    // Reads up to `n` bytes (at most the piece size); 0 at the end. -1 when a read failed.
    long read(char* buffer, std::size_t n);
    // Starts again from the first byte (a redirect or a retry sends the body again).
    bool rewind();
    // True when the whole length known at open was read, no more and no less.
    bool complete() const { return !failed_ && sent_ == size_; }
    bool failed() const { return failed_; }
    std::size_t pieceBytes = 65536;

private:
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t sent_ = 0;
    bool failed_ = false;
};

}  // namespace platform::net::detail
