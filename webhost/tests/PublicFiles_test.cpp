// PublicFiles_test.cpp - confinement of static files to the public web root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "webhost/PublicFiles.h"

#include "platform/fso/Confinement.h"

using namespace webhost;
namespace fs = std::filesystem;

namespace {
// Checks which URL paths resolve to a file under a web root and which are refused or missing. The
// fixture builds a real folder tree with links in a temporary folder before each test and removes
// it afterwards, so the lookup meets the actual file system. A table of paths is then run against
// that tree, while the name and containment rules are tried separately on plain strings.
class PublicFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = fs::temp_directory_path() / ("vorpix-publicfiles-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "wwwroot/Stylesheets/01");
        fs::create_directories(base / "wwwroot/docs");
        write(base / "wwwroot/index.html", "home");
        write(base / "wwwroot/Stylesheets/01/Main.css", "body{}");
        write(base / "wwwroot/global.asa", "Application(\"vorpix_odbc_password\") = \"secret\"");
        write(base / "global.asa", "secret");
        write(base / "outside.txt", "outside");
        // The first argument is the target and the second the link. Each target exists, so a
        // refusal can't be mistaken for a missing file.
        fs::create_symlink(base / "outside.txt", base / "wwwroot/docs/out.txt");
        fs::create_symlink(base, base / "wwwroot/up");
        fs::create_symlink(base / "wwwroot/index.html", base / "wwwroot/docs/in.html");
        fs::create_symlink(base / "wwwroot/global.asa", base / "wwwroot/docs/config.txt");
        // Canonical, so that the comparisons with returned paths also hold where the temporary
        // folder is itself reached through a link.
        root = fs::canonical(base / "wwwroot");
    }
    void TearDown() override { fs::remove_all(base); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step. It creates no folders, and a failed write goes unreported.
    static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

    fs::path base, root;
};
}  // namespace

TEST_F(PublicFilesTest, FindsRefusesAndMisses) {
    struct Case {
        const char* path;
        FileState state;
        // Compared only for Found rows; elsewhere the value is a filler.
        bool directory;
    } cases[] = {
        {"/index.html", FileState::Found, false},
        {"/", FileState::Found, true},
        {"/stylesheets/01/main.CSS", FileState::Found, false},  // case-blind fallback
        {"/docs/in.html", FileState::Found, false},             // link that stays inside
        {"/nothing.html", FileState::Missing, false},
        {"/index.html/more", FileState::Missing, false},
        {"/global.asa", FileState::Refused, false},
        {"/GLOBAL.ASA", FileState::Refused, false},
        {"/docs/config.txt", FileState::Refused, false},  // a link whose target is the start-up file
        {"/docs/out.txt", FileState::Refused, false},     // a link out of the root
        {"/up/outside.txt", FileState::Refused, false},   // a linked folder out of the root
        {"/up/global.asa", FileState::Refused, false},
        {"/docs/../../global.asa", FileState::Refused, false},
    };
    for (const auto& c : cases) {
        PublicFile f = findPublicFile(root, c.path);
        EXPECT_EQ(f.state, c.state) << c.path;
        if (f.state == FileState::Found) {
            EXPECT_EQ(f.directory, c.directory) << c.path;
            EXPECT_TRUE(platform::fso::isWithin(f.file, root)) << c.path;
        }
    }
    // The path asked for is lower case, but the result must carry the spelling on disk.
    EXPECT_EQ(findPublicFile(root, "/stylesheets/01/main.css").file, root / "Stylesheets/01/Main.css");
}

TEST(PublicFilesNames, NeverServedAndWithin) {
    EXPECT_TRUE(isNeverServed("global.asa"));
    EXPECT_TRUE(isNeverServed("Global.ASA"));
    EXPECT_TRUE(isNeverServed("old.asa"));
    EXPECT_FALSE(isNeverServed("global.asax.html"));
    EXPECT_TRUE(platform::fso::isWithin("/srv/site/wwwroot/a", "/srv/site/wwwroot"));
    // The root counts as within itself, which the "/" row above relies on.
    EXPECT_TRUE(platform::fso::isWithin("/srv/site/wwwroot", "/srv/site/wwwroot"));
    // "/srv/site/wwwroot" is a textual prefix of "/srv/site/wwwroot2/a", so a bare string prefix
    // test would wrongly accept this sibling folder.
    EXPECT_FALSE(platform::fso::isWithin("/srv/site/wwwroot2/a", "/srv/site/wwwroot"));
    EXPECT_FALSE(platform::fso::isWithin("/srv/site", "/srv/site/wwwroot"));
}
