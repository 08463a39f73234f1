// Backup_test.cpp - vorpix-backup in the situations an operator meets: each engine, beside a
// writer of the database and the folder and vorpix-index, a database that is not there, and the
// password looked for on every command line while pg_dump runs; each case asserts what the
// backup holds and what is left on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include "platform/ado/Connection.h"
#include "tools/backup/tests/BackupSite.h"

namespace tools::backup::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built vorpix-backup against demo sites and checks its exit code, its messages, the
// backup and what lies beside it. The tests taking an EngineCase run once for SQLite and once for
// PostgreSQL, the latter skipped without a server. A marker text is written to the about page
// before or during the backup and read back from it: straight from the saved SQLite file, or for
// PostgreSQL after a restore into a second database. The password test holds a table lock to keep
// pg_dump waiting while it looks at the running processes.
std::string manifestOf(const fs::path& backup) { return webhost::testing::fileText(backup / "manifest"); }

// Nothing but the backup (when made) lies beside it, and nothing new in the site.
void expectNoLeftovers(const fs::path& backup, bool made) {
    // Checks both ways: with `made` false the backup's name must be free as well. A parent folder
    // that was not made passes, as entriesBeside then finds nothing.
    EXPECT_EQ(fs::exists(backup), made);
    for (const auto& e : entriesBeside(backup.parent_path(), backup)) {
        ADD_FAILURE() << "left beside the backup: " << e;
    }
}

// The name becomes the last part of the test's name, so it may hold letters, digits and
// underscores alone.
struct EngineCase {
    const char* name;
    bool postgres;
};
// GoogleTest finds this by its argument's type and prints the name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }
const EngineCase kEngines[] = {{"Sqlite", false}, {"Postgres", true}};

// Empty because the site and the database are made in the test body, where a missing server can
// skip the test.
class BesideTheSitesPrograms : public ::testing::TestWithParam<EngineCase> {};

// Runs the backup while one thread rewrites the page and pictures and another keeps starting
// vorpix-index, then checks that the saved database opens and holds a text of the writer's.
TEST_P(BesideTheSitesPrograms, ABackupTakesOneStateOfTheDatabaseAndTheFolderWhileTheyChange) {
    TempRoot root;
    const fs::path site = root.path() / "site";
    // Declared after the TempRoot and so destroyed before it; it stays empty for SQLite, whose
    // database files lie in the site.
    std::optional<ScratchDatabase> db;
    if (GetParam().postgres) {
        db.emplace("beside");
        if (db->connectionText().empty()) GTEST_SKIP() << "no PostgreSQL server with a dbname= text (VORPIX_PG_CONN; scripts/test starts one)";
    }
    ASSERT_TRUE(makeDemo(site, db ? db->connectionText() : ""));
    const std::string text = db ? db->connectionText() : "sqlite:" + (site / "vorpix.db").string();
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    // The site's own programs at work: a writer of the page and of pictures, and vorpix-index.
    std::thread writer([&] {
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open(text);
        while (!done) {
            // Counted before the writes, so when the test sees 3, rounds 1 and 2 are complete and
            // the demo's own about text is already replaced.
            const int n = ++written;
            c->Execute("update VORPIX_BODIES_LIVE set bodyText = '<p>write " + std::to_string(n) + "</p>' where bodyId = 1 and pageId = 2");
            // Emptied and written again each round with another length: 4999 bytes in round 4999,
            // none in round 5000. A copy can thus meet it in the middle of a change.
            std::ofstream(site / "wwwroot/images/01/changing.png") << std::string(static_cast<std::size_t>(n % 5000), 'x');
            // Round 7 removes gone6.png and then makes gone7.png, so a name the backup has listed
            // may be missing when it opens it. Round 1 finds no gone0.png, which remove does not
            // treat as an error.
            fs::remove(site / ("wwwroot/images/01/gone" + std::to_string(n - 1) + ".png"));
            std::ofstream(site / ("wwwroot/images/01/gone" + std::to_string(n) + ".png")) << n;
        }
        c->Close();
    });
    std::thread indexer([&] {
        while (!done) runTool(site, "vorpix-index", {"--install", site.string()});
    });
    while (written < 3) std::this_thread::yield();
    const fs::path backup = root.path() / "backups/day";
    const Ran made = runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", backup.string()});
    // Both loops end on this flag, so it is set before the joins. The joins come before the first
    // ASSERT after the threads start, since an ASSERT returns from the test and destroying a
    // thread not yet joined ends the whole process.
    done = true;
    writer.join();
    indexer.join();
    ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
    EXPECT_TRUE(has(made.out, "search/catalog left out")) << made.out;
    expectNoLeftovers(backup, true);
    EXPECT_TRUE(has(manifestOf(backup), "format: 2\n")) << manifestOf(backup);
    // The database and the catalog must not be in the copied folder; the SQLite database is read
    // from the backup's top folder further down.
    EXPECT_FALSE(fs::exists(backup / "site/vorpix.db"));
    EXPECT_FALSE(fs::exists(backup / "site/search/catalog"));
    EXPECT_TRUE(fs::exists(backup / "site/global.asa"));
    // One state of the database, sound, holding one of the writer's texts.
    std::string saved;
    if (!db) {
        EXPECT_TRUE(has(manifestOf(backup), "engine: SQLite\n")) << manifestOf(backup);
        saved = aboutText("sqlite:" + (backup / "vorpix.db").string());
    } else {
        EXPECT_TRUE(has(manifestOf(backup), "engine: PostgreSQL\n")) << manifestOf(backup);
        // A dump cannot be queried, so it is restored into a second database and a new folder, and
        // the text is read there.
        ScratchDatabase trial("besidetrial");
        const Ran restored = runTool(root.path(), "vorpix-restore", {"--from", backup.string(), "--install",
                                                                     (root.path() / "try").string(), "--database",
                                                                     trial.connectionText()});
        ASSERT_EQ(restored.exitCode, 0) << restored.out << restored.err;
        saved = aboutText(trial.connectionText());
    }
    // Which write the backup caught depends on timing, so the beginning shared by the writer's
    // texts is compared.
    EXPECT_TRUE(saved.starts_with("<p>write ")) << saved;
}

INSTANTIATE_TEST_SUITE_P(Engines, BesideTheSitesPrograms, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts something under the backup's name, runs the backup and compares: what is no backup must
// stay as it was with exit code 2, while an earlier backup must give way to the new one.
TEST(BackupSituation, WhatStandsUnderTheBackupsNameIsReplacedOnlyWhenItIsABackup) {
    TempRoot root;
    const fs::path site = root.path() / "site";
    ASSERT_TRUE(makeDemo(site));
    const std::string text = "sqlite:" + (site / "vorpix.db").string();
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> put;  // what stands under the name before
        int exitCode;
    } cases[] = {
        {"a file", [](const fs::path& to) { std::ofstream(to) << "not a backup"; }, 2},
        {"a folder of something else",
         [](const fs::path& to) {
             fs::create_directories(to);
             std::ofstream(to / "letter.txt") << "not a backup";
         },
         2},
        {"an earlier backup of the same name",
         [&](const fs::path& to) {
             // The first backup holds another text than the second, so the check at the end can
             // tell a replaced backup from one left in place. An ASSERT in here leaves just this
             // lambda.
             setAboutText(text, "<p>Saved first.</p>");
             ASSERT_EQ(runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", to.string()}).exitCode, 0);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share the folder "backups" and take their description as the name, so what
        // earlier cases put there is still beside the later ones.
        const fs::path to = root.path() / "backups" / c.what;
        fs::create_directories(to.parent_path());
        c.put(to);
        // Taken of the parent folder, so that the comparison after a refusal also shows anything
        // new beside the name.
        const auto before = siteFiles(to.parent_path());
        setAboutText(text, "<p>Saved second.</p>");
        const Ran made = runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", to.string()});
        EXPECT_EQ(made.exitCode, c.exitCode) << made.out << made.err;
        if (c.exitCode != 0) {
            EXPECT_TRUE(has(made.err, "holds no backup")) << made.err;
            EXPECT_EQ(siteFiles(to.parent_path()), before);
        } else {
            EXPECT_EQ(aboutText("sqlite:" + (to / "vorpix.db").string()), "<p>Saved second.</p>");
            // Looks for names with ".partial-" instead of calling expectNoLeftovers, which would
            // report the file and the folder of the first two cases.
            for (const auto& e : entriesBeside(to.parent_path(), to)) EXPECT_FALSE(has(e, ".partial-")) << e << " left beside";
        }
    }
}

class MissingDatabase : public ::testing::TestWithParam<EngineCase> {};

// Makes a site, takes its database away and expects the backup to fail with a message, no backup
// under the name and an unchanged site.
TEST_P(MissingDatabase, FailsNamingItAndLeavesNoBackupAndNothingInTheSite) {
    TempRoot root;
    const fs::path site = root.path() / "site";
    std::optional<ScratchDatabase> db;
    if (GetParam().postgres) {
        db.emplace("missing");
        if (db->connectionText().empty()) GTEST_SKIP() << "no PostgreSQL server with a dbname= text (VORPIX_PG_CONN; scripts/test starts one)";
        ASSERT_TRUE(makeDemo(site, db->connectionText()));
        db.reset();  // the database the start-up file names is dropped
    } else {
        ASSERT_TRUE(makeDemo(site));
        fs::remove(site / "vorpix.db");
        fs::remove(site / "vorpix-audit.db");
    }
    // Taken after the database is gone, so that its removal does not count as a change made by the
    // backup.
    const auto before = siteFiles(site);
    const fs::path backup = root.path() / "backups/day";
    const Ran made = runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", backup.string()});
    EXPECT_NE(made.exitCode, 0) << made.out;
    EXPECT_FALSE(has(made.out, "saved in")) << made.out;
    if (!GetParam().postgres) {
        EXPECT_EQ(made.exitCode, 3);
        EXPECT_TRUE(has(made.err, "the database file " + (site / "vorpix.db").string())) << made.err;
        // Opening a SQLite database that is not there makes an empty file by default. siteFiles
        // passes over the database files, so they are checked by name here and on the next line.
        EXPECT_FALSE(fs::exists(site / "vorpix.db"));
        EXPECT_FALSE(fs::exists(site / "vorpix-audit.db"));
    } else {
        EXPECT_TRUE(has(made.err, "the dump of the PostgreSQL database failed")) << made.err;
    }
    EXPECT_EQ(siteFiles(site), before);
    expectNoLeftovers(backup, false);
}

INSTANTIATE_TEST_SUITE_P(Engines, MissingDatabase, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param.name); });

// The command line of every process now, with its environment for those this user may read.
struct Seen {
    int pid;
    std::string cmdline, environ;
};
// Looks for both texts anywhere in the command line, not just in the program's name. The empty
// default for `alsoHolding` is found in any text and so narrows nothing.
std::vector<Seen> processesRunning(const std::string& program, const std::string& alsoHolding = "") {
    std::vector<Seen> seen;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Under /proc the folders named by digits alone are processes; this also keeps stoi from
        // meeting a name it cannot convert.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string cmdline = webhost::testing::fileText(entry.path() / "cmdline");
        if (!has(cmdline, program) || !has(cmdline, alsoHolding)) continue;
        seen.push_back({std::stoi(name), cmdline, webhost::testing::fileText(entry.path() / "environ")});
    }
    return seen;
}

// Keeps pg_dump waiting on a locked table and meanwhile reads its command line, its environment
// and the mode of the password file; then lets it finish and restores the dump.
TEST(BackupSituation, PostgresDumpsWithThePasswordOnNoCommandLine) {
    ScratchDatabase db("dump");
    if (db.connectionText().empty()) GTEST_SKIP() << "no PostgreSQL server with a dbname= text (VORPIX_PG_CONN; scripts/test starts one)";
    TempRoot root;
    const fs::path site = root.path() / "site";
    ASSERT_TRUE(makeDemo(site, db.connectionText()));
    // The start-up file holds the password (the test server trusts its loopback and never asks for it).
    const std::string password = "pw-" + std::to_string(::getpid()) + "-never-shown";
    std::string asa = webhost::testing::fileText(site / "global.asa");
    const std::string empty = "Application(\"vorpix_odbc_password\") = \"\"";
    // The replacement needs this exact line: without it find() would give npos and replace() would
    // throw.
    ASSERT_TRUE(has(asa, empty)) << asa;
    asa.replace(asa.find(empty), empty.size(), "Application(\"vorpix_odbc_password\") = \"" + password + "\"");
    std::ofstream(site / "global.asa", std::ios::trunc) << asa;
    setAboutText(db.connectionText(), "<p>In the dump.</p>");

    // A table held, so that pg_dump waits for it: its command line is read while it runs.
    auto holder = std::make_shared<platform::ado::Connection>();
    holder->Open(db.connectionText());
    holder->Execute("begin");
    // pg_dump takes a shared lock on the tables it dumps, and access exclusive is the mode that
    // conflicts with it. The lock lasts until the transaction ends with the rollback below.
    holder->Execute("lock table VORPIX_PAGES_LIVE in access exclusive mode");
    const fs::path backup = root.path() / "backups/day";
    // Needs launch::async: a deferred call would not start before get(), and the loop below would
    // wait for a pg_dump that nobody started.
    auto made = std::async(std::launch::async, [&] {
        return runTool(root.path(), "vorpix-backup", {"--install", site.string(), "--to", backup.string()});
    });
    std::vector<Seen> dumps;
    // This test's pg_dump (other programs of the machine may be dumping other databases).
    const std::string text = db.connectionText();
    const std::size_t at = text.find("dbname=") + 7;
    // With "host=h dbname=trial port=5", `at` is 14 and the next space is at 19, which gives
    // "trial". When the name comes last, find() gives npos and substr stops at the end of the
    // text.
    const std::string name = text.substr(at, text.find(' ', at) - at);
    // Ends when pg_dump is seen or when the backup is over, so a backup that fails early leaves
    // the list empty and does not hang the test.
    while ((dumps = processesRunning("pg_dump", name)).empty() && made.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        std::this_thread::yield();
    ASSERT_FALSE(dumps.empty()) << "pg_dump was not seen running";
    for (const auto& d : dumps) {
        EXPECT_FALSE(has(d.cmdline, password)) << "the password is on pg_dump's command line";
        EXPECT_FALSE(has(d.environ, password)) << "the password is in pg_dump's environment";
        // PGPASSFILE is the variable through which PostgreSQL's client library learns where the
        // password file is.
        EXPECT_TRUE(has(d.environ, "PGPASSFILE=")) << "pg_dump was given no password file";
    }
    // The name is also part of the TempRoot's path, so other processes with a path below it on
    // their command line are checked too.
    for (const auto& v : processesRunning("vorpix-backup")) {
        EXPECT_FALSE(has(v.cmdline, password));
    }
    // The password file, while it is there: its owner's alone.
    bool fileSeen = false;
    // The backup has not taken its own name yet, so the file is looked for in the folders beside
    // it. The lock is still held, so the dump cannot have finished.
    for (const auto& entry : fs::directory_iterator(backup.parent_path()))
        if (fs::exists(entry.path() / ".pgpass")) {
            struct stat st {};
            ASSERT_EQ(::stat((entry.path() / ".pgpass").c_str(), &st), 0);
            // PostgreSQL's client library ignores a password file that group or others may access.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            fileSeen = true;
        }
    EXPECT_TRUE(fileSeen);
    // Has to come before made.get(): pg_dump waits for this lock and the backup for pg_dump, so
    // the test would otherwise wait for ever.
    holder->Execute("rollback");
    holder->Close();

    const Ran ran = made.get();
    ASSERT_EQ(ran.exitCode, 0) << ran.out << ran.err;
    expectNoLeftovers(backup, true);
    EXPECT_FALSE(fs::exists(backup / ".pgpass"));
    EXPECT_GT(fs::file_size(backup / "vorpix.dump"), 0u);
    EXPECT_TRUE(has(manifestOf(backup), "engine: PostgreSQL\n")) << manifestOf(backup);
    EXPECT_FALSE(fs::exists(site / "vorpix.db")) << "a SQLite file was made in a PostgreSQL site";
    // What it holds comes back: restored into a database of its own.
    ScratchDatabase trial("dumptrial");
    // Restores into another folder and names another database, so the text read at the end comes
    // from the dump and not from the site's own database.
    const Ran restored = runTool(root.path(), "vorpix-restore",
                                 {"--from", backup.string(), "--install", (root.path() / "try").string(), "--database", trial.connectionText()});
    ASSERT_EQ(restored.exitCode, 0) << restored.out << restored.err;
    EXPECT_EQ(aboutText(trial.connectionText()), "<p>In the dump.</p>");
}

}  // namespace
}  // namespace tools::backup::testing
