// Confinement_test.cpp - the one test of a file lying within a folder, over every spelling of a
// way out: "..", backslashes, doubled separators, absolute names and links.
#include "platform/fso/Confinement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Checks which names resolve to a place below a root folder and which are refused. SetUp builds a
// fresh tree for each test: a root, an outside folder, a sibling whose name begins like the
// root's, and links that lead inwards and outwards. The table test passes each spelling to
// confinedPath, under the real root and under a link to it, and puts accepted results through
// placeWithin as well. The last test needs no tree, since isPlainName judges a single segment.
class Confinement : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::path(VORPIX_BINARY_DIR) / "fso_test" / "Confinement" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Links left by a run that ended before TearDown would make the symlink calls below throw,
        // because their names would already exist.
        fs::remove_all(base_);
        root_ = base_ / "root";
        fs::create_directories(root_ / "sub");
        fs::create_directories(base_ / "outside");
        fs::create_directories(base_ / "rootsibling");
        std::ofstream(root_ / "a.txt") << "a";
        std::ofstream(root_ / "sub" / "b.txt") << "b";
        std::ofstream(base_ / "outside" / "secret.txt") << "secret";
        fs::create_directory_symlink(base_ / "outside", root_ / "out");
        fs::create_directory_symlink(root_ / "sub", root_ / "in");
        fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "secret-link.txt");
        // A root reached through a link: its real place decides.
        fs::create_directory_symlink(root_, base_ / "rootlink");
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup here instead of throwing.
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    fs::path base_, root_;
};

TEST_F(Confinement, EveryNameIsJudgedByItsRealPlace) {
    struct Case {
        // A std::string carries its length, so the last case keeps its NUL byte; a plain C string
        // would end at "a".
        std::string name;
        const char* place;  // below the root, or nullptr: outside
    } cases[] = {
        {"a.txt", "a.txt"},
        {"sub/b.txt", "sub/b.txt"},
        {"sub\\b.txt", "sub/b.txt"},
        {"sub//b.txt", "sub/b.txt"},
        {"./sub/./b.txt", "sub/b.txt"},
        {"sub/../a.txt", "a.txt"},
        {"in/b.txt", "sub/b.txt"},
        {"missing/new.txt", "missing/new.txt"},
        {"%2e%2e/a.txt", "%2e%2e/a.txt"},  // a file system decodes nothing: a name of its own
        {"", nullptr},
        {"../outside/secret.txt", nullptr},
        {"..\\outside\\secret.txt", nullptr},
        {"sub/../../outside/secret.txt", nullptr},
        {"sub\\..\\..\\outside\\secret.txt", nullptr},
        {"../rootsibling/x", nullptr},
        {"out/secret.txt", nullptr},
        {"out/missing.txt", nullptr},
        {"secret-link.txt", nullptr},
        {"in/../../outside/secret.txt", nullptr},
        {(base_ / "outside" / "secret.txt").string(), nullptr},
        {(root_ / "a.txt").string(), "a.txt"},
        {(base_ / "rootlink" / "sub" / "b.txt").string(), "sub/b.txt"},
        {std::string("a\0b", 3), nullptr},
    };
    for (const auto& root : {root_, base_ / "rootlink"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(root.string() + " | " + c.name);
            const auto got = platform::fso::confinedPath(root, c.name);
            if (!c.place) {
                // The message dereferences `got`, which is sound because it is evaluated only when
                // the check fails, that is, when there is a value.
                EXPECT_FALSE(got) << got->string();
                continue;
            }
            ASSERT_TRUE(got);
            // The result must be the real place: "in/b.txt" comes back as the canonical root plus
            // "sub/b.txt", also when the root was given as "rootlink".
            EXPECT_EQ(*got, fs::canonical(root_) / c.place);
            EXPECT_EQ(platform::fso::placeWithin(root, *got), fs::path(c.place));
        }
    }
}

TEST_F(Confinement, AFolderLiesWithinItselfAndNotWithinAFolderNamedLikeItsStart) {
    EXPECT_EQ(platform::fso::placeWithin(root_, root_), fs::path());
    EXPECT_TRUE(platform::fso::liesWithin(root_ / "sub", base_ / "rootlink"));
    EXPECT_FALSE(platform::fso::liesWithin(base_ / "rootsibling", root_));
    EXPECT_FALSE(platform::fso::liesWithin(base_, root_));
    // A slash at the end of the folder makes no difference, and "wwwroot2" is no match for
    // "wwwroot" because the comparison has to end at a segment boundary.
    EXPECT_TRUE(platform::fso::isWithin("/srv/site/wwwroot/a", "/srv/site/wwwroot/"));
    EXPECT_FALSE(platform::fso::isWithin("/srv/site/wwwroot2/a", "/srv/site/wwwroot"));
}

TEST(PlainName, OnlyASegmentThatStaysInItsFolderIsPlain) {
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {
        {"a.txt", true}, {"..a", true}, {"%2e%2e", true}, {"", false}, {".", false}, {"..", false},
        {"a/b", false}, {"a\\b", false}, {std::string("a\0b", 3), false}, {"a\nb", false}, {"a\x7f", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::fso::isPlainName(c.name), c.plain) << c.name;
}

}  // namespace
