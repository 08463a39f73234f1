// FolderFile_test.cpp - stored names joined to their folder only as plain names.
#include "cms/core/FolderFile.h"

#include <gtest/gtest.h>

using namespace vorpix;

TEST(FolderFile, OnlyPlainNamesArePartsOfAPath) {
    struct Case {
        const char* name;
        const char* path;  // nullptr: names no file
    } cases[] = {
        {"page.html", "/srv/t/01/en/page.html"},
        {"Page Two.HTML", "/srv/t/01/en/Page Two.HTML"},
        {"..x.html", "/srv/t/01/en/..x.html"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"../../../global.asa", nullptr},
        {"..\\..\\global.asa", nullptr},
        {"/etc/passwd", nullptr},
        {"sub/page.html", nullptr},
        {"*.html", nullptr},
        {"page?.html", nullptr},
    };
    for (const auto& c : cases) {
        const auto path = folderFile("/srv/t/", {"01", "en", c.name});
        if (c.path)
            EXPECT_EQ(path.value_or("(none)"), c.path) << c.name;
        else
            EXPECT_FALSE(path) << c.name << " gave " << *path;
    }
    // The site and language parts are held to the same rule, and no folder names no file.
    EXPECT_FALSE(folderFile("/srv/t/", {"..", "en", "page.html"}));
    EXPECT_FALSE(folderFile("/srv/t/", {"01", "../..", "page.html"}));
    EXPECT_FALSE(folderFile("", {"01", "en", "page.html"}));
}
