// FolderLevels_test.cpp - folders made level by level: what is there is success, what is in the
// way or outside the base is refused, and two makers of one folder at once both succeed.
#include "platform/fso/FolderLevels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/com/tests/ErrorOf.h"

using platform::com::test_support::errorOf;
using platform::fso::FileSystemObject;
namespace fs = std::filesystem;

namespace {

// Gives each test a temp folder of its own with an empty "base" inside. Tests name folders
// relative to it through at() and look at the disk through root_, so what lands beside "base" can
// be checked too.
class FolderLevelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        // The process id keeps test programs running side by side apart, the counter keeps the
        // fixtures of one program apart: the first in process 812 gets "vorpix-levels-812-0".
        root_ = fs::temp_directory_path() / ("vorpix-levels-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        // Process ids come round again, so a folder left by a run that was killed is cleared
        // first.
        fs::remove_all(root_);
        fs::create_directories(root_ / "base");
    }
    void TearDown() override {
        std::error_code ec;
        // With an error_code, a file that cannot be removed is reported in ec instead of thrown
        // out of the clean-up.
        fs::remove_all(root_, ec);
    }
    // Final separators survive: at("base/") still ends in "/", and at("") is root_ itself with a
    // "/" added.
    std::string at(const std::string& relative) const { return (root_ / relative).generic_string(); }
    fs::path root_;
};

}  // namespace

TEST_F(FolderLevelsTest, EachCaseMakesWhatIsMissingOrRaisesBeforeTheLevelInTheWay) {
    struct Case {
        const char* name;
        std::vector<const char*> before;  // folders there first ("f:" a file)
        const char* base;
        const char* folder;
        int error;
        std::vector<const char*> after;  // folders there afterwards
    } cases[] = {
        {"every level missing", {}, "base", "base/a/b/c", 0, {"base/a", "base/a/b", "base/a/b/c"}},
        {"levels there already", {"base/a/b"}, "base", "base/a/b/c", 0, {"base/a/b/c"}},
        {"all there", {"base/a/b"}, "base", "base/a/b", 0, {"base/a/b"}},
        {"backslashes and a final separator", {}, "base/", "base\\a\\b\\", 0, {"base/a/b"}},
        {"the base itself", {}, "base", "base/", 0, {"base"}},
        {"a file in the way", {"f:base/a/b"}, "base", "base/a/b/c", 58, {"base/a"}},
        {"the base missing", {}, "gone", "gone/a", 76, {}},
        {"outside the base", {}, "base", "other/a", 5, {}},
        {"a level up", {}, "base", "base/a/../../b", 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only "base" is made anew for each case. Nothing clears "other" or "b", so a folder
        // wrongly made there by one case also fails the later refused ones.
        fs::remove_all(root_ / "base");
        fs::create_directories(root_ / "base");
        for (std::string b : c.before) {
            if (b.rfind("f:", 0) == 0) {
                // An ofstream makes no folders, so the parent comes first: "f:base/a/b" gives the
                // folder base/a and a file b in it.
                fs::create_directories((root_ / b.substr(2)).parent_path());
                std::ofstream(root_ / b.substr(2)) << "in the way";
            } else {
                fs::create_directories(root_ / b);
            }
        }
        EXPECT_EQ(errorOf([&] { platform::fso::makeFolderLevels(FileSystemObject(), at(c.base), at(c.folder)); }),
                  c.error);
        for (const char* folder : c.after) EXPECT_TRUE(fs::is_directory(root_ / folder)) << folder;
        if (c.error) {
            EXPECT_FALSE(fs::exists(root_ / "base/a/b/c"));
            EXPECT_FALSE(fs::exists(root_ / "other"));
            // Where "base/a/../../b" leads once its dots are resolved: beside the base, though the
            // text begins with the base's name.
            EXPECT_FALSE(fs::exists(root_ / "b"));
        }
    }
    // One folder whose parent is missing is refused; one that is there is success.
    EXPECT_EQ(errorOf([&] { platform::fso::makeFolder(FileSystemObject(), at("base/x/y")); }), 76);
    // This call makes base/x, so the next one meets it already there, and named with a final
    // separator.
    EXPECT_EQ(errorOf([&] { platform::fso::makeFolder(FileSystemObject(), at("base/x")); }), 0);
    EXPECT_EQ(errorOf([&] { platform::fso::makeFolder(FileSystemObject(), at("base/x/")); }), 0);
}

TEST_F(FolderLevelsTest, ConfinedMakingStaysBelowTheRoot) {
    const FileSystemObject confined{root_ / "base"};
    EXPECT_EQ(errorOf([&] { platform::fso::makeFolderLevels(confined, at("base"), at("base/a/b")); }), 0);
    EXPECT_TRUE(fs::is_directory(root_ / "base/a/b"));
    // The base handed over is root_, which does hold "outside/a". The refusal therefore has to
    // come from the root the object was built with, not from the check against the base. Just some
    // error is asked for, not a certain number.
    EXPECT_NE(errorOf([&] { platform::fso::makeFolderLevels(confined, at(""), at("outside/a")); }), 0);
    EXPECT_FALSE(fs::exists(root_ / "outside"));
}

// Many makers of the same folders at once, as two changes that need one folder are: each one
// succeeds, whoever made a level first.
TEST_F(FolderLevelsTest, MakersOfOneFolderAtOnceAllSucceed) {
    constexpr int kMakers = 6, kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        // A new name each round, so all four levels below the base are missing when the makers
        // start.
        const std::string folder = at("base/r" + std::to_string(round) + "/a/b/c");
        std::atomic<int> ready{0}, failures{0};
        std::vector<std::thread> makers;
        for (int i = 0; i < kMakers; ++i)
            makers.emplace_back([&] {
                // Each maker counts itself in and waits for the other five, so the calls overlap.
                // Without this the first thread could be done before the last one starts.
                ++ready;
                while (ready < kMakers) std::this_thread::yield();
                if (errorOf([&] { platform::fso::makeFolderLevels(FileSystemObject(), at("base"), folder); })) ++failures;
            });
        // The makers hold references to this round's locals, and destroying a thread not yet
        // joined ends the program. The ASSERTs below leave the test on failure, so the joins must
        // come before them.
        for (auto& t : makers) t.join();
        ASSERT_EQ(failures, 0) << "round " << round;
        ASSERT_TRUE(fs::is_directory(folder));
    }
}
