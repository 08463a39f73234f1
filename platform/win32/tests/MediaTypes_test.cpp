// MediaTypes_test.cpp - the table of media types as the system's mime.types file writes it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/MediaTypes.h"
#include "platform/win32/TempFiles.h"

using platform::win32::MediaTypeTable;
namespace fs = std::filesystem;

// Checks how a mime.types table is read and looked up. The first test reads a small file of
// awkward lines and compares lookups; an unknown extension, or a table read from a missing path,
// gives empty text. The second asks the system's table, so it depends on what the machine has
// installed.
TEST(MediaTypeTable, ReadsTheSystemsFormat) {
    const fs::path file = fs::temp_directory_path() / ("mime.types-" + platform::win32::randomHex(6));
    // The stream is a temporary that ends with this statement, so the text is flushed and the file
    // closed before it is read.
    std::ofstream(file) << "# a comment naming text/plain txt\n"
                           "application/x-empty\n"
                           "text/plain\t\ttxt text   # the first line that names an extension wins\n"
                           "text/x-other txt conf\n"
                           "image/png png PNGX\n"
                           "notatype weird\n"
                           "\n";
    const MediaTypeTable table = MediaTypeTable::read(file);
    fs::remove(file);
    // The second line naming txt loses it to text/plain but still gives conf its type; weird,
    // listed under a word without a slash, must stay unknown.
    const struct {
        const char* extension;
        const char* type;
    } cases[] = {
        {"txt", "text/plain"}, {"TXT", "text/plain"}, {"text", "text/plain"}, {"conf", "text/x-other"},
        {"pngx", "image/png"}, {"weird", ""},         {"", ""},               {"a", ""},
        {"comment", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(table.typeOf(c.extension), c.type) << c.extension;
    EXPECT_EQ(MediaTypeTable::read(fs::path("/nonexistent/mime.types")).typeOf("txt"), "");
}

// The system's own table (Debian's media-types, which scripts/install-deps installs) names the
// kinds of file a site holds.
TEST(MediaTypeTable, TheSystemsTableNamesTheUsualKinds) {
    ASSERT_TRUE(fs::exists(platform::win32::kSystemMediaTypes)) << "scripts/install-deps installs media-types";
    const MediaTypeTable& table = MediaTypeTable::system();
    EXPECT_EQ(table.typeOf("png"), "image/png");
    EXPECT_EQ(table.typeOf("svg"), "image/svg+xml");
    EXPECT_EQ(table.typeOf("webp"), "image/webp");
    EXPECT_EQ(table.typeOf("woff2"), "font/woff2");
}
