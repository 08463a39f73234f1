// Killed_test.cpp - vorpix-backup and vorpix-restore killed with SIGKILL at points of their run
// (each point a state the test sees: a folder or file that appeared) leave the site as it was
// before or as the backup holds it, its files and its database agreeing, never a mixture; a
// restore run again afterwards finishes the work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tools/backup/tests/BackupSite.h"

namespace tools::backup::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSaved = "<p>As the backup holds it.</p>";
const std::string kChanged = "<p>Changed after the backup.</p>";

// The first entry of `folder` whose name holds `part`, or an empty path.
fs::path entryWith(const fs::path& folder, const std::string& part) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (has(e.path().filename().string(), part)) return e.path();
    return {};
}

struct KillPoint {
    const char* name;
    std::function<bool(const fs::path& parent)> reached;  // asked of the folder the work is made in
};

const KillPoint kPoints[] = {
    {"WorkFolderMade", [](const fs::path& parent) { return !entryWith(parent, "vorpix-restoring").empty() || !entryWith(parent, ".partial-").empty(); }},
    {"FolderCopied",
     [](const fs::path& parent) {
         for (const char* part : {"vorpix-restoring", ".partial-"}) {
             const fs::path work = entryWith(parent, part);
             if (!work.empty() && fs::exists(work / "site/global.asa")) return true;
         }
         return false;
     }},
    {"DatabaseCopied",
     [](const fs::path& parent) {
         const fs::path work = entryWith(parent, "vorpix-restoring");
         if (!work.empty()) return fs::exists(work / "site/vorpix-audit.db");
         const fs::path partial = entryWith(parent, ".partial-");
         return !partial.empty() && fs::exists(partial / "vorpix.db");
     }},
    {"InPlace", [](const fs::path& parent) {
         std::error_code ec;
         return fs::exists(parent / "site/vorpix.db", ec) && has(webhost::testing::fileText(parent / "site/global.asa"), "= \".\"");
     }},
};

void PrintTo(const KillPoint& p, std::ostream* os) { *os << p.name; }

class KilledRestore : public ::testing::TestWithParam<KillPoint> {};

TEST_P(KilledRestore, LeavesTheSiteAsItWasOrAsTheBackupHoldsIt) {
    TempRoot root;
    const fs::path site = root.path() / "srv/site";
    fs::create_directories(site.parent_path());
    ASSERT_TRUE(makeDemo(site));
    const std::string text = "sqlite:" + (site / "vorpix.db").string();
    setAboutText(text, kSaved);
    const fs::path backup = root.path() / "backups/day";
    ASSERT_EQ(runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", backup.string()}).exitCode, 0);
    const auto saved = siteFiles(site);
    setAboutText(text, kChanged);
    std::ofstream(site / "wwwroot/after-the-backup.txt") << "made after the backup";
    const auto changed = siteFiles(site);

    const bool killed = killWhen({(kBin / "vorpix-restore").string(), "--from", backup.string(), "--install", site.string()},
                                 [&] { return GetParam().reached(site.parent_path()); });
    ASSERT_TRUE(fs::exists(site / "global.asa")) << "the site's folder is gone";
    const auto files = siteFiles(site);
    const std::string about = aboutText(text);
    if (files == changed) {
        EXPECT_EQ(about, kChanged) << "the folder is as it was, the database is not";
    }
    else {
        EXPECT_EQ(files, saved) << "the folder is neither as it was nor as the backup holds it";
        EXPECT_EQ(about, kSaved) << "the folder is as the backup holds it, the database is not";
    }
    if (!killed) std::cout << "[ INFO ] the restore ended before " << GetParam().name << " was seen\n";

    // Run again, it finishes the work and leaves nothing of the first run.
    const Ran again = runTool(root.path(), "vorpix-restore", {"--from", backup.string(), "--install", site.string()});
    ASSERT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(siteFiles(site), saved);
    EXPECT_EQ(aboutText(text), kSaved);
    EXPECT_EQ(entriesBeside(site.parent_path(), site), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Points, KilledRestore, ::testing::ValuesIn(kPoints),
                         [](const auto& info) { return std::string(info.param.name); });

class KilledBackup : public ::testing::TestWithParam<KillPoint> {};

TEST_P(KilledBackup, LeavesTheSiteAsItWasAndNoBackupUnderItsName) {
    TempRoot root;
    const fs::path site = root.path() / "site";
    ASSERT_TRUE(makeDemo(site));
    const std::string text = "sqlite:" + (site / "vorpix.db").string();
    setAboutText(text, kSaved);
    const auto before = siteFiles(site);
    const fs::path backups = root.path() / "backups";
    fs::create_directories(backups);
    const bool killed = killWhen({(kBin / "vorpix-backup").string(), "--install", site.string(), "--to", (backups / "day").string()},
                                 [&] { return GetParam().reached(backups); });
    EXPECT_EQ(siteFiles(site), before);
    EXPECT_EQ(aboutText(text), kSaved);
    if (killed) {
        EXPECT_FALSE(fs::exists(backups / "day")) << "a backup killed before its end stands under its name";
    }
    // The next run of the same name makes a whole one, and removes what the killed one left.
    const Ran made = runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", (backups / "day").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(aboutText("sqlite:" + (backups / "day/vorpix.db").string()), kSaved);
    EXPECT_EQ(entriesBeside(backups, backups / "day"), std::vector<std::string>{}) << "what the killed backup left stays";
}

// A backup once in place is whole: its points are those before.
INSTANTIATE_TEST_SUITE_P(Points, KilledBackup, ::testing::ValuesIn(std::begin(kPoints), std::end(kPoints) - 1),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tools::backup::testing
