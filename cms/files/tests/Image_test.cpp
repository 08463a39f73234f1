// Image_test.cpp - the picture header reader over real GIF, BMP, PNG and JPEG files, truncated
// ones and files whose name or header lies.
#include "cms/files/Image.h"

#include <gtest/gtest.h>

#include <string>

using vorpix::Image;

namespace {

std::string fixture(const std::string& name) { return std::string(VORPIX_TEST_DATA) + "/" + name; }

TEST(Image, ReadsKindSizeAndColoursFromTheHeader) {
    struct Case {
        const char* file;
        const char* type;  // "" not recognised
        double size, width, height, depth;
    } cases[] = {
        {"palette.gif", "GIF", 799, 300, 200, 256},
        {"lowercase.gif", "GIF", 799, 12, 34, 256},  // "gif" counts as the signature
        {"rgb24.bmp", "BMP", 1894, 30, 20, 16777216},
        {"mono.bmp", "BMP", 8062, 300, 200, 2},
        {"truncated.bmp", "BMP", 18, 0, 0, 0},  // a header cut before its fields
        {"rgba.png", "PNG", 201, 64, 48, 4294967296.0},
        {"palette.png", "PNG", 290, 300, 200, 256},
        {"wide.png", "PNG", 228, 0, 3, 256},       // 40000 pixels wide is no signed 16-bit width
        {"truncated.png", "PNG", 20, 64, 0, 0},  // cut after the width
        {"baseline.jpg", "JPG", 2252, 300, 200, 16777216},
        {"progressive.jpg", "JPG", 1381, 300, 200, 16777216},
        {"grey.jpg", "JPG", 1311, 300, 200, 256},
        {"longsegment.jpg", "JPG", 42256, 300, 200, 16777216},  // a segment longer than 32767 bytes first
        {"truncated.jpg", "JPG", 163, 0, 0, 0},   // the frame marker, but not its fields
        {"lossless.jpg", "", 0, 0, 0, 0},        // its only frame marker is 0xC9 (no scan data)
        {"png-named.jpg", "PNG", 201, 64, 48, 4294967296.0},  // the content decides the kind
        {"gif-named.txt", "", 0, 0, 0, 0},       // the extension admits the file
        {"missing.gif", "", 0, 0, 0, 0},
        {"noextension", "", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Image image;
        image.setFilename("  " + fixture(c.file) + " ");
        EXPECT_EQ(image.filetype(), c.type) << c.file;
        EXPECT_EQ(image.filename(), *c.type ? fixture(c.file) : "") << c.file;
        EXPECT_EQ(image.size(), c.size) << c.file;
        EXPECT_EQ(image.width(), c.width) << c.file;
        EXPECT_EQ(image.height(), c.height) << c.file;
        EXPECT_EQ(image.depth(), c.depth) << c.file;
    }
}

TEST(Image, ASecondFileForgetsTheFirstAndNamesWorkLateBound) {
    Image image;
    image.put("FileName", platform::com::Variant(fixture("palette.gif")));
    EXPECT_EQ(image.get("width").asDouble(), 300);
    image.put("filename", platform::com::Variant(fixture("gif-named.txt")));
    for (const char* name : {"size", "width", "height", "depth"}) EXPECT_EQ(image.get(name).asDouble(), 0) << name;
    EXPECT_EQ(image.get("filetype").asString(), "");
}

}  // namespace
