// UploadFileRecord.cpp - opening and reading the file to upload.
#include "upload/client/UploadFileRecord.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/com/NoCase.h"
#include "upload/client/LocalPaths.h"

namespace scrivane::upload {

// Finds a local file, opens it, and hands out its bytes, a checksum and an image type number, next
// to the reply values kept for it. Open must succeed before AppendContent or FileChecksum gives
// anything; both share one file position and so rewind first. The type number comes from the path
// alone, by the beginning of its extension without regard to case: "a.tiff" matches "TIF" and
// gives 4.
std::int32_t extensionIdOf(std::string_view path) {
    static const char* const table[] = {"JPG", "GIF", "PNG", "JPEG", "TIF", "BMP", "TGA", "EMF", "WMF", "IMG", "PIC", "PCX"};
    auto dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return 12;
    std::string_view ext = path.substr(dot + 1);
    for (std::int32_t i = 0; i < 12; ++i) {
        std::string_view entry = table[i];
        if (ext.size() >= entry.size() && platform::com::iequals(ext.substr(0, entry.size()), entry)) return i;
    }
    return 12;
}

UploadFileRecord::OpenError UploadFileRecord::Open(const std::string& path) {
    Close();
    clearValues();
    path_ = path;
    size_ = 0;
    // The path as written is tried first; the second form lets "dir\a.gif" be found as
    // "dir/a.gif". path() keeps the caller's spelling either way.
    std::string candidates[2] = {path, path};
    for (auto& c : candidates[1])
        if (c == '\\') c = '/';
    struct stat st;
    std::string found;
    for (auto& c : candidates) {
        if (!c.empty() && ::stat(ExpandLongPath(c).c_str(), &st) == 0) {
            found = c;
            break;
        }
    }
    if (found.empty()) return openError_ = NotFound;
    // A directory or device exists but cannot be posted, so it counts as not opened rather than
    // not found.
    if (!S_ISREG(st.st_mode)) return openError_ = NotOpened;
    file_ = std::fopen(found.c_str(), "rb");
    if (!file_) return openError_ = NotOpened;
    openedPath_ = found;
    size_ = static_cast<std::int64_t>(st.st_size);
    return openError_ = Opened;
}

void UploadFileRecord::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

bool UploadFileRecord::AppendContent(std::string& out) {
    if (!file_) return false;
    std::rewind(file_);
    char buffer[kChunk];
    for (;;) {
        std::size_t n = std::fread(buffer, 1, kChunk, file_);
        out.append(buffer, n);
        // A short chunk means the end or an error, and ferror tells them apart. A file of exactly
        // 8192 bytes takes a second, empty read.
        if (n < kChunk) return !std::ferror(file_);
    }
}

std::uint32_t UploadFileRecord::FileChecksum(std::int64_t n) {
    if (!file_) return 0;
    // With n 16384 and a file of 10 bytes this is 10: two words are summed and the last two bytes
    // are left out.
    std::int64_t want = std::min<std::int64_t>({n, 16384, size_});
    if (want < 4) return 0;
    std::rewind(file_);
    std::string bytes(static_cast<std::size_t>(want), '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file_));
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t word = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
                             static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                             static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 16 |
                             static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 3])) << 24;
        // Two masked values add up to at most 0xFFFFFFFE, so the sum cannot wrap. Two words of
        // 0xFFFFFFFF give 0x7FFFFFFF, then 0xFFFFFFFE.
        sum = (sum & 0x7FFFFFFFu) + (word & 0x7FFFFFFFu);
    }
    return sum;
}

std::int32_t UploadFileRecord::ExtensionId() const { return extensionIdOf(path_); }

ReplyValues UploadFileRecord::values() {
    std::lock_guard lock(valuesMutex_);
    return values_;
}

void UploadFileRecord::setValues(ReplyValues v) {
    std::lock_guard lock(valuesMutex_);
    values_ = std::move(v);
}

}  // namespace scrivane::upload
