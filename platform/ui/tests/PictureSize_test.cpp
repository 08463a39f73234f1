// PictureSize_test.cpp - the natural size of GIF, PNG, JPEG and BMP pictures read from their
// headers, and files that are no picture.
#include "platform/ui/PictureSize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::ui::ReadPictureSize;
namespace fs = std::filesystem;

namespace {

// Builds small picture files byte by byte, writes them to a scratch directory and checks the size
// read back from each. The integer helpers give the byte order each format needs: little-endian
// for GIF and BMP, big-endian for PNG and JPEG. One table holds good, misnamed, truncated and
// empty files, and a path that was not written is tried last.
std::string le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Masking makes negative values work too: -8 becomes F8 FF FF FF.
std::string le32(int v) { return le16(v & 0xFFFF) + le16((v >> 16) & 0xFFFF); }
std::string be16(int v) { return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)}; }
std::string be32(int v) { return be16((v >> 16) & 0xFFFF) + be16(v & 0xFFFF); }

// The explicit length 3 keeps the zero bytes, which would otherwise end the literal early.
std::string gif(int w, int h) { return "GIF89a" + le16(w) + le16(h) + std::string("\x80\x00\x00", 3) + std::string(20, '\0'); }
std::string png(int w, int h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5) + be32(0);
}
// The APP0 length 16 counts its own two bytes plus the 14 that follow. In the frame header the
// height comes before the width.
std::string jpeg(int w, int h) {
    // SOI, an APP0 segment to step over, then a baseline frame header.
    return std::string("\xFF\xD8", 2) + std::string("\xFF\xE0", 2) + be16(16) + std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14) +
           std::string("\xFF\xC0", 2) + be16(17) + std::string("\x08", 1) + be16(h) + be16(w) + std::string(12, '\x01');
}
std::string bmp(int w, int h) { return "BM" + le32(0) + le32(0) + le32(54) + le32(40) + le32(w) + le32(h) + std::string(28, '\0'); }

}  // namespace

TEST(PictureSize, ReadsTheSizeOfEachKindFromItsHeader) {
    fs::path dir = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "platform_ui" / "pictures";
    fs::create_directories(dir);
    struct Case {
        const char* name;
        std::string bytes;
        // False where no size can be read. The cut JPEG keeps 24 bytes, 20 through the APP0
        // segment plus the frame's marker and length, so it ends just before the dimensions.
        bool ok;
        int width, height;
    } cases[] = {
        {"a.gif", gif(120, 45), true, 120, 45},
        {"b.png", png(40000, 3), true, 40000, 3},
        {"c.jpg", jpeg(640, 480), true, 640, 480},
        {"d.bmp", bmp(16, -8), true, 16, 8},  // top-down
        {"named.gif", png(7, 9), true, 7, 9},  // the content decides, not the name
        {"text.gif", "GIF is a kind of picture", false, 0, 0},
        {"short.png", "\x89PNG", false, 0, 0},
        {"cut.jpg", jpeg(640, 480).substr(0, 24), false, 0, 0},
        {"empty.bmp", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // and closed before it is read.
        std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
        auto size = ReadPictureSize((dir / c.name).string());
        ASSERT_EQ(size.has_value(), c.ok) << c.name;
        if (!size) continue;
        EXPECT_EQ(size->width, c.width) << c.name;
        EXPECT_EQ(size->height, c.height) << c.name;
    }
    EXPECT_FALSE(ReadPictureSize((dir / "missing.gif").string()));
}
