// PictureSize.cpp - picture headers: the logical screen of a GIF, the IHDR chunk of a PNG, the
// first frame marker of a JPEG and the information header of a BMP.
#include "platform/ui/PictureSize.h"

#include <cstdint>
#include <vector>

#include "platform/fso/WholeFile.h"

namespace platform::ui {

namespace {

// The first bytes of a picture file, where its format keeps the size.
using FileHead = std::vector<unsigned char>;
constexpr std::size_t kHeadBytes = std::size_t(1) << 20;

std::uint32_t be16(const FileHead& b, std::size_t at) { return (std::uint32_t(b[at]) << 8) | b[at + 1]; }
std::uint32_t le16(const FileHead& b, std::size_t at) { return (std::uint32_t(b[at + 1]) << 8) | b[at]; }
std::uint32_t be32(const FileHead& b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }
std::int32_t le32(const FileHead& b, std::size_t at) {
    return static_cast<std::int32_t>((std::uint32_t(le16(b, at + 2)) << 16) | le16(b, at));
}

std::optional<PictureSize> jpeg(const FileHead& b) {
    // Walk the markers after SOI to the first start of frame (SOF0-SOF15 without DHT, JPG, DAC).
    std::size_t at = 2;
    auto next = [&]() -> int { return at < b.size() ? b[at++] : -1; };
    for (;;) {
        if (next() != 0xFF) return std::nullopt;
        int marker;
        do marker = next();
        while (marker == 0xFF);
        if (marker < 0) return std::nullopt;
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
        if (at + 2 > b.size()) return std::nullopt;
        const std::uint32_t length = be16(b, at);
        at += 2;
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (at + 5 > b.size()) return std::nullopt;
            PictureSize s{static_cast<std::int32_t>(be16(b, at + 3)), static_cast<std::int32_t>(be16(b, at + 1))};
            if (s.width == 0 || s.height == 0) return std::nullopt;
            return s;
        }
        at += length - 2;
    }
}

}  // namespace

std::optional<PictureSize> ReadPictureSize(const std::string& path) {
    // The formats keep the size at the start; a JPEG's frame follows its other segments (Exif,
    // colour profiles), which the first megabyte holds. Only a regular file is read.
    std::string head, error;
    if (!platform::fso::ReadFileStart(path, kHeadBytes, head, error)) return std::nullopt;
    const FileHead b(head.begin(), head.end());
    auto has = [&](std::size_t n) { return b.size() >= n; };
    if (has(10) && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8')
        return PictureSize{static_cast<std::int32_t>(le16(b, 6)), static_cast<std::int32_t>(le16(b, 8))};
    if (has(24) && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G' && b[12] == 'I' && b[13] == 'H' &&
        b[14] == 'D' && b[15] == 'R') {
        std::uint32_t w = be32(b, 16), h = be32(b, 20);
        if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
        return PictureSize{static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
    }
    if (has(26) && b[0] == 'B' && b[1] == 'M') {
        std::int32_t w = le32(b, 18), h = le32(b, 22);
        if (w <= 0 || h == 0 || h == INT32_MIN) return std::nullopt;
        return PictureSize{w, h < 0 ? -h : h};  // a negative height is a top-down bitmap
    }
    if (has(3) && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return jpeg(b);
    return std::nullopt;
}

}  // namespace platform::ui
