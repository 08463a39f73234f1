// Restore_test.cpp - vorpix-restore in the situations an operator meets: the folder named with
// a final "/" or "..", a symbolic link to a data disk, a folder removed, a mount point, a host
// still serving, an earlier backup (site.tar, "./" or "site/" inside), another folder, and a
// PostgreSQL copy to try out; each case asserts what is on disk and in the database afterwards.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tools/backup/tests/BackupSite.h"
#include "webhost/tests/ServerProcess.h"

namespace tools::backup::testing {
namespace {

namespace fs = std::filesystem;

// Written into the database before and after the backup is made, so reading the text back tells
// which of the two states the database is in.
const std::string kSaved = "<p>As the backup holds it.</p>";
const std::string kChanged = "<p>Changed after the backup.</p>";

// A SQLite database is a file inside the site folder and moves with it. A PostgreSQL one stays on
// its server, so a copy in another folder needs a database of its own or would share the live one.
enum class Kind { Sqlite, Postgres };

// One row of the table below. Designated initializers must follow the order of these fields, so a
// new field has to go where the existing rows can still name theirs in order.
struct RestoreCase {
    const char* name;
    Kind kind = Kind::Sqlite;
    // Readies the situation; answers the folder to name on the command line ("" to skip, `skip` saying why).
    std::function<std::string(const fs::path& root, const fs::path& site, std::string& skip)> ready;
    std::string extraDatabase;  // Postgres: give the copy its own database ("trial")
    int exitCode = 0;
    std::string said;                      // a line the run says (out or err)
    // A null function means the run is expected to refuse, and the test then checks that nothing
    // changed instead of looking for a restored site.
    std::function<fs::path(const fs::path& root, const fs::path& site)> restoredAt;  // where the site now is
    // earlierFormat has the test build the backup by hand with tar instead of running
    // vorpix-backup; earlierUnderSite then picks entries under "site/" instead of "./".
    bool earlierFormat = false, earlierUnderSite = false;
    bool hostServes = false;
    bool barePath = false;  // the start-up file names the database by a bare absolute path
};

// The site folder named as given, or through what leads to it.
const RestoreCase kCases[] = {
    {.name = "TrailingSlash",
     .ready = [](const fs::path&, const fs::path& site, std::string&) { return site.string() + "/"; },
     .restoredAt = [](const fs::path&, const fs::path& site) { return site; }},
    {.name = "DotDot",
     .ready = [](const fs::path&, const fs::path& site, std::string&) {
         // The test makes no folder "gone", so the system cannot walk srv/gone/../site/ as it
         // stands. The path only leads to srv/site once ".." is resolved by name.
         return (site.parent_path() / "gone" / ".." / site.filename()).string() + "/";
     },
     .restoredAt = [](const fs::path&, const fs::path& site) { return site; }},
    {.name = "SymbolicLinkToADataDisk",
     .ready = [](const fs::path& root, const fs::path& site, std::string&) {
         // The folder moves to data/site and a link takes its old place, so paths through
         // srv/site, the database's among them, still reach the same files.
         fs::create_directories(root / "data");
         fs::rename(site, root / "data/site");
         fs::create_directory_symlink(root / "data/site", site);
         return site.string();
     },
     .said = "leads through a symbolic link to",
     .restoredAt = [](const fs::path& root, const fs::path&) { return root / "data/site"; }},
    {.name = "RemovedFolder",
     .ready = [](const fs::path&, const fs::path& site, std::string&) {
         // The parent folder goes too, so the restore has to make both srv and srv/site again.
         fs::remove_all(site.parent_path());
         return site.string();
     },
     .restoredAt = [](const fs::path&, const fs::path& site) { return site; }},
    {.name = "MountPoint",
     .ready = [](const fs::path& root, const fs::path& site, std::string& skip) -> std::string {
         if (::geteuid() != 0) {
             skip = "only root mounts a file system to restore into";
             return "";
         }
         // A mount hides what the folder held before, so the site is moved aside first and copied
         // in afterwards. If the mount fails, the empty folder is removed and the site moved back
         // before the case is skipped.
         const fs::path copy = root / "before-mount";
         fs::rename(site, copy);
         fs::create_directory(site);
         if (::mount("tmpfs", site.c_str(), "tmpfs", 0, "size=64m") != 0) {
             skip = "this machine lets no tmpfs be mounted (" + std::string(std::strerror(errno)) + ")";
             fs::remove(site);
             fs::rename(copy, site);
             return "";
         }
         // A copy and not a rename, because a rename cannot cross from one file system to another.
         fs::copy(copy, site, fs::copy_options::recursive);
         fs::remove_all(copy);
         return site.string();
     },
     .said = "is a mount point",
     .restoredAt = [](const fs::path&, const fs::path& site) { return site; }},
    {.name = "AHostHoldsTheLock",
     .ready = [](const fs::path&, const fs::path& site, std::string&) { return site.string(); },
     .exitCode = 5,
     .said = "held by vorpix-web (process ",
     .restoredAt = nullptr,
     .hostServes = true},
    {.name = "EarlierBackupWithDotEntries",
     .ready = [](const fs::path&, const fs::path& site, std::string&) { return site.string(); },
     .said = "is an earlier backup (site.tar, its files under ./)",
     .restoredAt = [](const fs::path&, const fs::path& site) { return site; },
     .earlierFormat = true},
    {.name = "EarlierBackupWithSiteEntries",
     .ready = [](const fs::path&, const fs::path& site, std::string&) {
         fs::remove_all(site);
         return site.string();
     },
     .said = "is an earlier backup (site.tar, its files under site/)",
     .restoredAt = [](const fs::path&, const fs::path& site) { return site; },
     .earlierFormat = true,
     .earlierUnderSite = true},
    {.name = "AnotherFolderOfASiteNamingItsDatabaseByABarePath",
     .ready = [](const fs::path& root, const fs::path&, std::string&) { return (root / "elsewhere/copy").string(); },
     .restoredAt = [](const fs::path& root, const fs::path&) { return root / "elsewhere/copy"; },
     .barePath = true},
    {.name = "AnotherFolder",
     .ready = [](const fs::path& root, const fs::path&, std::string&) { return (root / "elsewhere/try").string(); },
     .restoredAt = [](const fs::path& root, const fs::path&) { return root / "elsewhere/try"; }},
    {.name = "PostgresIntoItsOwnFolder",
     .kind = Kind::Postgres,
     .ready = [](const fs::path&, const fs::path& site, std::string&) { return site.string(); },
     .restoredAt = [](const fs::path&, const fs::path& site) { return site; }},
    {.name = "PostgresCopyToATrialDatabase",
     .kind = Kind::Postgres,
     .ready = [](const fs::path& root, const fs::path&, std::string&) { return (root / "try").string(); },
     .extraDatabase = "trial",
     .restoredAt = [](const fs::path& root, const fs::path&) { return root / "try"; }},
    {.name = "PostgresCopyElsewhereWithoutItsOwnDatabase",
     .kind = Kind::Postgres,
     .ready = [](const fs::path& root, const fs::path&, std::string&) { return (root / "try").string(); },
     .exitCode = 2,
     .said = "name the copy's own with --database",
     .restoredAt = nullptr},
};

// GoogleTest finds this by argument type and prints the case's name where it would otherwise dump
// the struct's bytes.
void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoreSituation : public ::testing::TestWithParam<RestoreCase> {};

// The order matters: the saved text is set, the backup made, the site changed, and only then does
// the case ready its situation and the tool run. What is found afterwards is compared with the
// file lists taken before and after the change.
TEST_P(RestoreSituation, LeavesTheSiteAsTheBackupHoldsItOrAsItWas) {
    const RestoreCase& c = GetParam();
    TempRoot root;
    const fs::path site = root.path() / "srv/site";
    fs::create_directories(site.parent_path());
    // Declared at the top of the test because the checks at its end still read both databases.
    // They stay empty for SQLite, and trial also for a PostgreSQL case without extraDatabase.
    std::optional<ScratchDatabase> db, trial;
    std::string database;
    if (c.kind == Kind::Postgres) {
        db.emplace("live");
        if (db->connectionText().empty()) GTEST_SKIP() << "no PostgreSQL server with a dbname= text (VORPIX_PG_CONN; scripts/test starts one)";
        database = db->connectionText();
    }
    ASSERT_TRUE(makeDemo(site, database));
    const std::string siteText = database.empty() ? "sqlite:" + (site / "vorpix.db").string() : database;
    // Done before the backup, so the backup holds the bare form too. With the root at /t,
    // "sqlite:/t/srv/site/vorpix.db" becomes "/t/srv/site/vorpix.db"; the quotes are part of the
    // search, so the whole value is replaced. The restored file is still expected to say
    // "sqlite:vorpix.db".
    if (c.barePath) {
        std::string asa = webhost::testing::fileText(site / "global.asa");
        const std::string named = "\"sqlite:" + (site / "vorpix.db").string() + "\"";
        ASSERT_TRUE(has(asa, named)) << asa;
        asa.replace(asa.find(named), named.size(), "\"" + (site / "vorpix.db").string() + "\"");
        std::ofstream(site / "global.asa", std::ios::trunc) << asa;
    }
    setAboutText(siteText, kSaved);

    // The backup; then the site changes, in its files and its database.
    const fs::path backup = root.path() / "backups/day";
    if (c.earlierFormat) {
        // As the earlier scripts made it: the folder in a tar beside the two database files.
        fs::create_directories(backup);
        // With "site", tar starts in srv and its entries read site/...; with "." it starts in the
        // site folder and they read ./... instead. The database files are kept out of the tar and
        // copied beside it.
        const std::string top = c.earlierUnderSite ? "site" : ".";
        const fs::path from = c.earlierUnderSite ? site.parent_path() : site;
        ASSERT_EQ(webhost::testing::runProgram(root.path(), {"/usr/bin/tar", "-C", from.string(), "-cf", (backup / "site.tar").string(),
                                                             "--exclude=vorpix.db*", "--exclude=vorpix-audit.db*", top})
                      .exitCode,
                  0);
        for (const char* f : {"vorpix.db", "vorpix-audit.db"}) fs::copy_file(site / f, backup / f);
    } else {
        const Ran made = runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", backup.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    const auto savedFiles = siteFiles(site);
    setAboutText(siteText, kChanged);
    // This file is in changedFiles but not in savedFiles, so a restore that merely copied over the
    // existing folder would leave it behind and fail the comparison.
    std::ofstream(site / "wwwroot/after-the-backup.txt") << "made after the backup";
    const auto changedFiles = siteFiles(site);

    std::string skip;
    // Runs after changedFiles was taken, so a case whose original site is compared with that list
    // must leave its contents alone.
    const std::string named = c.ready(root.path(), site, skip);
    if (named.empty()) GTEST_SKIP() << skip;
    // The destructor unmounts on every way out from here, a failed ASSERT included. Being declared
    // after root, it runs before root is destroyed, and MNT_DETACH detaches the mount even while
    // something still uses it. For other cases the path is empty and nothing happens.
    struct Unmount {
        fs::path at;
        ~Unmount() {
            if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
        }
    } unmount{c.name == std::string("MountPoint") ? site : fs::path()};
    std::unique_ptr<webhost::testing::ServerProcess> host;
    if (c.hostServes) {
        host = std::make_unique<webhost::testing::ServerProcess>(site);
        ASSERT_TRUE(host->started()) << host->log();
    }
    std::vector<std::string> args = {"--from", backup.string(), "--install", named};
    // An earlier backup names no account; its folder gone, root names it.
    if (c.earlierUnderSite && ::geteuid() == 0) args.insert(args.end(), {"--account", "root"});
    if (!c.extraDatabase.empty()) {
        trial.emplace(c.extraDatabase);
        args.insert(args.end(), {"--database", trial->connectionText()});
    }
    const Ran restored = runTool(root.path(), "vorpix-restore", args);
    // EXPECT and not ASSERT, so that after a wrong exit code the state on disk and in the database
    // is still checked and shown.
    EXPECT_EQ(restored.exitCode, c.exitCode) << restored.out << restored.err;
    if (!c.said.empty()) {
        EXPECT_TRUE(has(restored.out + restored.err, c.said)) << restored.out << restored.err;
    }
    // The host goes before the site's files and database are read for the comparison.
    host.reset();

    if (!c.restoredAt) {
        // Refused: the site as it was, in its folder and its database, and nothing made beside it.
        EXPECT_EQ(siteFiles(site), changedFiles);
        EXPECT_EQ(aboutText(siteText), kChanged);
        EXPECT_EQ(entriesBeside(site.parent_path(), site), std::vector<std::string>{});
        // The refused PostgreSQL copy names root/try, which is not beside the site in srv, so the
        // check above would not notice it.
        EXPECT_FALSE(fs::exists(root.path() / "try"));
    } else {
        const fs::path at = c.restoredAt(root.path(), site);
        EXPECT_EQ(siteFiles(at), savedFiles);
        const std::string asa = webhost::testing::fileText(at / "global.asa");
        EXPECT_TRUE(has(asa, "Application(\"vorpix_install_path\") = \".\"")) << asa;
        // Stays the live database for a PostgreSQL restore into the site's own folder, which must
        // then hold the saved text. The other cases replace it below.
        std::string atText = siteText;
        if (c.kind == Kind::Sqlite) {
            EXPECT_TRUE(has(asa, "Application(\"vorpix_odbc\") = \"sqlite:vorpix.db\"")) << asa;
            // The start-up file now names the database relative to its folder, so the test builds
            // the full path from where the site was restored.
            atText = "sqlite:" + (at / "vorpix.db").string();
        } else if (trial) {
            EXPECT_TRUE(has(asa, "Application(\"vorpix_odbc\") = \"" + trial->connectionText() + "\"")) << asa;
            atText = trial->connectionText();
            EXPECT_EQ(aboutText(siteText), kChanged) << "the copy to try out touched the live database";
        }
        EXPECT_EQ(aboutText(atText), kSaved);
        EXPECT_TRUE(fs::exists(at / "search/catalog")) << "the search catalog was not rebuilt";
        EXPECT_TRUE(has(restored.out, "restored into " + at.string())) << restored.out;
        // Other entries are allowed here: beside root/try, for instance, stand srv and backups.
        // Only the restore's work folder must be gone.
        for (const auto& e : entriesBeside(at.parent_path(), at)) {
            EXPECT_FALSE(has(e, "vorpix-restoring")) << e << " left beside";
        }
        if (c.name == std::string("SymbolicLinkToADataDisk")) {
            // The restore must replace the folder the link leads to and not put a folder in the
            // link's place.
            EXPECT_TRUE(fs::is_symlink(site));
        }
        // The copy elsewhere left the original as it was.
        if (at != site && c.name != std::string("SymbolicLinkToADataDisk")) {
            EXPECT_EQ(siteFiles(site), changedFiles);
            // For PostgreSQL the live database was already checked above, where the trial copy is.
            if (c.kind == Kind::Sqlite) {
                EXPECT_EQ(aboutText(siteText), kChanged);
            }
        }
    }
    if (c.name == std::string("MountPoint")) {
        // Looks inside the site folder and not beside it, because a mount point cannot itself be
        // renamed away and work done within its file system would leave its remains there.
        for (const auto& e : entriesBeside(site, site)) {
            EXPECT_FALSE(has(e, "vorpix-restoring") || e == ".vorpix-unfinished") << e << " left in the mount point";
        }
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores. "MountPoint" and "SymbolicLinkToADataDisk" are also compared in the test's
// body, so renaming either means changing it there too.
INSTANTIATE_TEST_SUITE_P(Situations, RestoreSituation, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tools::backup::testing
