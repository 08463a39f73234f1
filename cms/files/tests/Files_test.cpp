// Files_test.cpp - deleting files and patterns of files on this server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"

using namespace vorpix;
namespace fs = std::filesystem;

class FilesTest : public testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        dir_ = fs::temp_directory_path() / ("vorpix-files-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir_ / "html");
        for (const char* name : {"01.en.01.html", "01.en.01.02.html", "01.en.02.html", "keep.txt"})
            std::ofstream(dir_ / "html" / name) << name;
    }
    void TearDown() override {
        fs::remove_all(dir_);
        InstallationTest::TearDown();
    }
    fs::path dir_;
};

TEST_P(FilesTest, DeletesOneFileOrAPattern) {
    cManager m(context());
    const std::string html = dir_.string() + "/html/";
    EXPECT_TRUE(m.deleteFile("  " + html + "01.en.02.html "));
    EXPECT_FALSE(fs::exists(dir_ / "html/01.en.02.html"));
    EXPECT_TRUE(m.deleteFile(html + "missing.html"));  // a missing single file is no failure
    // Backslashes count as slashes; the pattern takes the subtree's copies only.
    std::string windows = html + "01.en.01*.html";
    for (auto& ch : windows)
        if (ch == '/') ch = '\\';
    EXPECT_TRUE(m.deleteFile(windows));
    EXPECT_FALSE(fs::exists(dir_ / "html/01.en.01.html"));
    EXPECT_FALSE(fs::exists(dir_ / "html/01.en.01.02.html"));
    EXPECT_TRUE(fs::exists(dir_ / "html/keep.txt"));
    EXPECT_FALSE(m.deleteFile(html + "*.html"));  // nothing matches any more
    EXPECT_FALSE(m.deleteFile("keep.txt"));       // no folder part
    EXPECT_FALSE(m.deleteFile(html));             // no name
    EXPECT_TRUE(m.deleteFile(dir_.string() + "/nowhere/*.html"));  // a missing folder has nothing to delete
    EXPECT_TRUE(fs::exists(dir_ / "html/keep.txt"));
}

// The files need no database beyond the manager's creation: one engine is enough.
INSTANTIATE_TEST_SUITE_P(Engines, FilesTest, ::testing::Values(platform::ado::Engine::SQLite),
                         testsupport::engineParamName);
