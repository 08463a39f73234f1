// UploadFileRecord.h - the local file of one SendFile: found, opened, read whole for the posting,
// and the values the server's reply gave for it.
//
// The record is shared between the caller (which opens it and reads the reply values) and the
// posting's worker (which reads the file and stores the reply values), so its reply values are
// guarded by a lock of their own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace scrivane::upload {

// The values read from the reply's island, as text.
struct ReplyValues {
    std::string url, description, id, thumbUrl, thumbHref, width, height, border, fragment, error;
    std::string fileType, fileId;  // FTYPE and FID as the receiver writes them
    std::string errorValue;        // the number in FERROR's value attribute
};

class UploadFileRecord {
public:
    ~UploadFileRecord() { Close(); }

    enum OpenError { Opened = 0, NotFound = 1, NotOpened = 2 };

    // Closes any open file, empties the reply values, finds the file (as written, then with
    // "\" turned into "/") and opens it for reading as bytes.
    OpenError Open(const std::string& path);
    void Close();
    OpenError openError() const { return openError_; }
    const std::string& path() const { return path_; }
    std::int64_t size() const { return size_; }

    // The whole file from its start, read in 8192-byte chunks; false when a read failed (the
    // bytes read so far are appended all the same).
    bool AppendContent(std::string& out);
    // Sum over the whole little-endian 32-bit words of the first min(n, 16384, size) bytes,
    // each step adding the two values with their top bits cleared.
    std::uint32_t FileChecksum(std::int64_t n);
    // The position of the path's extension in the image extension table (JPG, GIF, PNG, JPEG,
    // TIF, BMP, TGA, EMF, WMF, IMG, PIC, PCX) by the extension's beginning; 12 for any other.
    std::int32_t ExtensionId() const;

    std::string description;

    ReplyValues values();
    void setValues(ReplyValues v);
    void clearValues() { setValues({}); }

    static constexpr std::size_t kChunk = 8192;

private:
    std::string path_;
    std::string openedPath_;
    std::FILE* file_ = nullptr;
    OpenError openError_ = NotFound;
    std::int64_t size_ = 0;
    std::mutex valuesMutex_;
    ReplyValues values_;
};

// ExtensionId for a path without opening anything.
std::int32_t extensionIdOf(std::string_view path);

}  // namespace scrivane::upload
