// ReadmeRecipes_test.cpp - the README's recipes for an operator, read from README.md and run as
// it writes them (by /bin/sh), against the demo served by the real vorpix-web: vorpix-backup and
// vorpix-restore as the README runs them give back exactly the backup's rows and files after the
// host was killed with -9 (on either engine); a restore into another folder (one that is not there
// yet) serves a site of its own and leaves the original untouched, a PostgreSQL copy to try out
// goes into a database of its own, and a copy made by hand that still names the original is
// refused; the backup can be read by the account that made it alone, and one that cannot hold the
// database fails and leaves none; the upgrade's copy of the library is
// what the host then serves with; and the systemd unit's command line serves through the README's
// nginx site over https without sending a page to itself. The scripts' settings are given in the
// environment, as the README allows; elsewhere only what names the example's folders, ports and
// accounts is changed, to the test's. As root the site belongs to a service account the
// test makes, which the restore gives the folder to and runs vorpix-index as; as an ordinary user
// that account is the user.
#include <gtest/gtest.h>
#include <httplib.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "NginxProxy.h"
#include "ProgramRun.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "cms/core/ComponentsRecord.h"
#include "cms/testsupport/ReadmeBlocks.h"
#include "cms/testsupport/TestDatabase.h"
#include "cms/testsupport/WholeDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace page = webhost::demo::page;

namespace {

constexpr const char* kSection = "### Backing up and restoring";

std::string me() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : std::to_string(::geteuid());
}

// The README's block of the section that holds `text` (a program's line).
std::string readmeBlock(const std::string& text) {
    for (const auto& block : vorpix::testsupport::readmeBlocks(kSection))
        if (block.find(text) != std::string::npos) return block;
    ADD_FAILURE() << "README.md's " << kSection << " has no block with " << text;
    return "exit 99\n";
}
// The README's lines, by their first words.
const std::string kBackupLine = "vorpix-backup --install /srv/vorpix/site --to ";
const std::string kRestoreLine = "vorpix-restore --from /var/backups/vorpix/2027-01-31 --install /srv/vorpix/site\n";
const std::string kTrialLine = "--install /srv/vorpix/try";

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

// Every file below `folder` with its bytes, by its path inside it; what `left` says is passed over
// (the databases, and what the restore's vorpix-index writes anew).
std::map<std::string, std::string> filesOf(const fs::path& folder, bool (*left)(const std::string&)) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).generic_string();
        if (left(name)) continue;
        files[name] = it->is_regular_file() ? fileText(it->path()) : std::string(it->is_directory() ? "<folder>" : "<other>");
    }
    return files;
}
bool database(const std::string& name) { return name.rfind("vorpix.db", 0) == 0 || name.rfind("vorpix-audit.db", 0) == 0; }
bool databaseOrSearch(const std::string& name) { return database(name) || name.rfind("search", 0) == 0; }

// The demo served from a folder below /tmp that every account may pass through, owned by the
// account that serves it (as root, one the test makes).
class ReadmeRecipes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = "/tmp/vorpix-readme-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        if (::geteuid() == 0) {
            service_ = std::make_unique<ThrowawayUser>();
            ASSERT_FALSE(service_->name().empty()) << "useradd made no service account";
            const fs::path index = fs::path(VORPIX_BINARY_DIR) / "bin" / "vorpix-index";
            if (const std::string why = service_->cannotRun(index); !why.empty()) GTEST_SKIP() << why;
        }
        account_ = service_ ? service_->name() : me();
        site_ = root_ / "srv/vorpix/site";
        fs::create_directories(site_.parent_path());
        webhost::demo::prepareDemoInstallation(site_);
        giveToAccount(site_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void giveToAccount(const fs::path& folder) {
        if (!service_) return;
        const Ran given = runProgram(root_, {"/bin/chown", "-R", account_ + ":", folder.string()});
        ASSERT_EQ(given.exitCode, 0) << given.err;
    }

    // Runs the README's block holding `line` as /bin/sh runs it, the example's names the test's:
    // the build's programs, the backup folder, the site's folder (`site`) and the trial database.
    // The PATH is cron's, without /usr/sbin: the programs find what they start themselves.
    Ran runBlock(const std::string& line, const fs::path& saved, const fs::path& site, const std::string& prefix = "",
                 const std::string& trialDatabase = "") {
        std::string block = readmeBlock(line);
        replaceAll(block, "/opt/vorpix/build/bin", (fs::path(VORPIX_BINARY_DIR) / "bin").string());
        replaceAll(block, "/var/backups/vorpix/2027-01-31", saved.string());
        replaceAll(block, "/srv/vorpix/site", site.string());
        replaceAll(block, "/srv/vorpix/try", site.string());
        if (!trialDatabase.empty()) replaceAll(block, "host=127.0.0.1 port=5432 dbname=vorpix_try", trialDatabase);
        return runProgram(root_, {"/bin/sh", "-c", prefix + block}, {{"PATH", "/usr/bin:/bin"}});
    }
    Ran backup(const fs::path& into, const fs::path& site = {}) { return runBlock(kBackupLine, into, site.empty() ? site_ : site); }
    Ran restore(const fs::path& from, const fs::path& site) { return runBlock(kRestoreLine, from, site); }

    // The rows of a SQLite file as sqlite3 writes them out; left out are the identities' counters,
    // which vorpix-index's due work moves on, and the hosts that served the site when it was
    // saved, which any start after the restore releases as dead.
    std::string rowsOf(const fs::path& file) {
        const Ran dumped = runProgram(root_, {"/usr/bin/sqlite3", file.string(), ".dump"});
        EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
        std::string rows;
        std::istringstream in(dumped.out);
        for (std::string line; std::getline(in, line);)
            if (line.find("sqlite_sequence") == std::string::npos && line.find("INTO VORPIX_HOSTS ") == std::string::npos)
                rows += line + "\n";
        return rows;
    }
    // The lines that one of two dumps holds and the other does not, marked "-" and "+".
    static std::string differences(const std::string& a, const std::string& b) {
        auto lines = [](const std::string& text) {
            std::multiset<std::string> set;
            std::istringstream in(text);
            for (std::string line; std::getline(in, line);) set.insert(line);
            return set;
        };
        const auto left = lines(a), right = lines(b);
        std::string out;
        for (const auto& line : left)
            if (left.count(line) > right.count(line)) out += "- " + line.substr(0, 300) + "\n";
        for (const auto& line : right)
            if (right.count(line) > left.count(line)) out += "+ " + line.substr(0, 300) + "\n";
        return out;
    }
    Ran sql(const fs::path& file, const std::string& statement) {
        return runProgram(root_, {"/usr/bin/sqlite3", file.string(), statement});
    }

    fs::path root_, site_;
    std::unique_ptr<ThrowawayUser> service_;
    std::string account_;
};

const std::string about = "/vrx.asp?pageId=" + std::to_string(page::about);
const std::string afterBackup = "<p>Written after the backup.</p>";

}  // namespace

TEST_F(ReadmeRecipes, ARestoreAfterTheHostWasKilledGivesBackExactlyTheBackupsRowsAndFiles) {
    auto host = std::make_unique<ServerProcess>(site_);
    ASSERT_TRUE(host->started()) << host->log();
    const std::string before = Visitor(host->port()).get(about).body;
    const fs::path saved = root_ / "backups/vorpix/day";
    const Ran made = backup(saved);
    ASSERT_EQ(made.exitCode, 0) << made.err;

    // After the backup: the about page's text changed while the host holds the database open, a
    // picture added and one removed; then the host is killed, leaving SQLite's log beside the file.
    const Ran changed = sql(site_ / "vorpix.db", "update VORPIX_BODIES_LIVE set bodyText = '" + afterBackup +
                                                     "' where pageId = " + std::to_string(page::about) + " and bodyId = 1");
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    ASSERT_TRUE(has(Visitor(host->port()).get(about).body, afterBackup));
    std::ofstream(site_ / "wwwroot/images/01/after.png") << "added after the backup";
    ASSERT_TRUE(fs::remove(site_ / "wwwroot/images/01/harbour.png"));
    host->stop(SIGKILL);
    ASSERT_TRUE(fs::exists(site_ / "vorpix.db-wal")) << "the killed host left no log to replay: the case is not shown";

    const Ran restored = restore(saved, site_);
    ASSERT_EQ(restored.exitCode, 0) << restored.err << restored.out;
    EXPECT_TRUE(has(restored.out, "restored into " + site_.string())) << restored.out;

    // Exactly the backup's rows and files, and every file the service account's.
    for (const char* file : {"vorpix.db", "vorpix-audit.db"})
        EXPECT_EQ(differences(rowsOf(saved / file), rowsOf(site_ / file)), "") << file;
    auto expected = filesOf(saved / "site", databaseOrSearch);
    expected.erase("global.asa");  // its paths are now relative, below
    auto got = filesOf(site_, databaseOrSearch);
    got.erase("global.asa");
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(fs::exists(site_ / "wwwroot/images/01/after.png"));
    EXPECT_TRUE(fs::exists(site_ / "wwwroot/images/01/harbour.png"));
    for (const auto& entry : fs::directory_iterator(site_.parent_path()))
        EXPECT_EQ(entry.path(), site_) << "the restore left " << entry.path() << " beside the site";
    struct stat owner {};
    ASSERT_EQ(::stat(site_.c_str(), &owner), 0);
    const uid_t uid = owner.st_uid;
    EXPECT_EQ(uid, service_ ? ::getpwnam(account_.c_str())->pw_uid : ::geteuid());
    for (auto it = fs::recursive_directory_iterator(site_); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        ASSERT_EQ(::lstat(it->path().c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, uid) << it->path() << " is not the service account's";
    }
    const std::string asa = fileText(site_ / "global.asa");
    EXPECT_TRUE(has(asa, "Application(\"vorpix_odbc\") = \"sqlite:vorpix.db\"")) << asa;
    EXPECT_TRUE(has(asa, "Application(\"vorpix_install_path\") = \".\"")) << asa;

    // Served again, the site reads as it was saved.
    host = std::make_unique<ServerProcess>(site_);
    ASSERT_TRUE(host->started()) << host->log();
    const std::string now = Visitor(host->port()).get(about).body;
    EXPECT_FALSE(has(now, afterBackup)) << now;
    EXPECT_EQ(now, before);
    EXPECT_EQ(sql(site_ / "vorpix.db", "pragma integrity_check").out, "ok\n");
}

TEST_F(ReadmeRecipes, ARestoreIntoAnotherFolderIsASiteOfItsOwnAndLeavesTheOriginalUntouched) {
    auto host = std::make_unique<ServerProcess>(site_);
    ASSERT_TRUE(host->started()) << host->log();
    const fs::path saved = root_ / "backups/vorpix/day";
    ASSERT_EQ(backup(saved).exitCode, 0);
    host.reset();
    const std::string rows = rowsOf(site_ / "vorpix.db"), audit = rowsOf(site_ / "vorpix-audit.db");
    const auto files = filesOf(site_, database);

    // Into a folder whose parent is not there either, as on a machine that lost the site.
    const fs::path copy = root_ / "elsewhere/try/site";
    const Ran restored = restore(saved, copy);
    ASSERT_EQ(restored.exitCode, 0) << restored.err << restored.out;
    auto copyHost = std::make_unique<ServerProcess>(copy);
    ASSERT_TRUE(copyHost->started()) << copyHost->log();
    EXPECT_TRUE(has(copyHost->log(), "serving " + copy.string())) << copyHost->log();
    EXPECT_FALSE(has(copyHost->log(), site_.string())) << copyHost->log();
    ASSERT_EQ(sql(copy / "vorpix.db", "update VORPIX_BODIES_LIVE set bodyText = '" + afterBackup + "' where pageId = " +
                                          std::to_string(page::about) + " and bodyId = 1")
                  .exitCode,
              0);
    EXPECT_TRUE(has(Visitor(copyHost->port()).get(about).body, afterBackup));
    // A member's login there is the copy's.
    Visitor ann(copyHost->port());
    const std::string self = "http://127.0.0.1:" + std::to_string(copyHost->port());
    ann.post("/vrxLogin.asp",
             {{"vorpix_pageId", std::to_string(page::login)}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
              {"vorpix_loginTarget", "current"}},
             self + "/vrx.asp?pageId=" + std::to_string(page::login));
    EXPECT_EQ(ann.get("/vrx.asp?pageId=" + std::to_string(page::members)).status, 200) << copyHost->log();
    copyHost.reset();

    EXPECT_EQ(differences(rows, rowsOf(site_ / "vorpix.db")), "");
    EXPECT_EQ(differences(audit, rowsOf(site_ / "vorpix-audit.db")), "");
    EXPECT_EQ(filesOf(site_, database), files);
}

TEST_F(ReadmeRecipes, ACopyWhoseStartupFileNamesTheOriginalIsRefusedAndTheOriginalUntouched) {
    const fs::path saved = root_ / "backups/vorpix/day";
    ASSERT_EQ(backup(saved).exitCode, 0);
    const std::string rows = rowsOf(site_ / "vorpix.db");
    const auto files = filesOf(site_, database);
    // Copied by hand beside its database, without the restore's change of its start-up file,
    // whose paths still name the original.
    const fs::path copy = root_ / "copy";
    fs::copy(saved / "site", copy, fs::copy_options::recursive);
    fs::copy_file(saved / "vorpix.db", copy / "vorpix.db");
    fs::copy_file(saved / "vorpix-audit.db", copy / "vorpix-audit.db");
    ASSERT_TRUE(has(fileText(copy / "global.asa"), site_.string())) << "the wizard's start-up file names no absolute path";

    const auto [code, log] = ServerProcess::run({"--install", copy.string(), "--listen", "127.0.0.1:0"});
    EXPECT_EQ(code, 3) << log;
    EXPECT_TRUE(has(log, "cannot start the installation: the start-up file " + (copy / "global.asa").string() +
                             " does not name this installation's own: the folder " + site_.string() +
                             " that vorpix_install_path names lies in another installation, " + site_.string()))
        << log;
    const Ran indexed = runProgram(root_, {(fs::path(VORPIX_BINARY_DIR) / "bin/vorpix-index").string(), "--install", copy.string()});
    EXPECT_EQ(indexed.exitCode, 3) << indexed.out;
    EXPECT_TRUE(has(indexed.err, "does not name this installation's own")) << indexed.err;

    // Only the database named alike: the same.
    setStartupValues(copy, {{"vorpix_install_path", "."}});
    const auto [again, said] = ServerProcess::run({"--install", copy.string(), "--listen", "127.0.0.1:0"});
    EXPECT_EQ(again, 3) << said;
    EXPECT_TRUE(has(said, "the database file " + (site_ / "vorpix.db").string() + " that vorpix_odbc names lies in another installation"))
        << said;
    EXPECT_EQ(differences(rows, rowsOf(site_ / "vorpix.db")), "");
    EXPECT_EQ(filesOf(site_, database), files);
}

namespace {

// A database of its own on the test server (the programs dump and restore a whole database).
using OwnDatabase = vorpix::testsupport::WholeDatabase;

std::string liveBody(const std::string& database, int pageId) {
    auto c = std::make_shared<platform::ado::Connection>();
    c->Open(database);
    platform::ado::Recordset rs;
    rs.Open("select bodyText from VORPIX_BODIES_LIVE where bodyId = 1 and pageId = " + std::to_string(pageId), c);
    const std::string text = rs.Eof() ? "" : platform::vb::TextOf(rs.Fields(std::size_t{0}).Value());
    rs.Close();
    c->Close();
    return text;
}

}  // namespace

TEST_F(ReadmeRecipes, OnPostgresTheRestoreAfterAKilledHostGivesBackTheDump) {
    if (!vorpix::testsupport::engineAvailable(platform::ado::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL server (VORPIX_PG_CONN; scripts/test starts one)";
    OwnDatabase db("readme");
    ASSERT_FALSE(db.connectionText().empty()) << "VORPIX_PG_CONN names no dbname= to make a database of the test's own beside";
    const fs::path site = root_ / "srv/vorpix/pg-site";
    webhost::demo::prepareDemoInstallation(site, webhost::demo::demoFiles(), db.connectionText());
    giveToAccount(site);
    auto host = std::make_unique<ServerProcess>(site);
    ASSERT_TRUE(host->started()) << host->log();
    const std::string before = Visitor(host->port()).get(about).body;
    const std::string saved = liveBody(db.connectionText(), page::about);
    const fs::path day = root_ / "backups/vorpix/day";
    // The start-up file alone names the database.
    const Ran made = backup(day, site);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(fs::exists(day / "vorpix.dump"));
    EXPECT_FALSE(fs::exists(site / "vorpix.db"));

    {
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open(db.connectionText());
        c->Execute("update VORPIX_BODIES_LIVE set bodyText = '" + afterBackup + "' where pageId = " + std::to_string(page::about) +
                   " and bodyId = 1");
        c->Close();
    }
    ASSERT_TRUE(has(Visitor(host->port()).get(about).body, afterBackup));
    host->stop(SIGKILL);

    const Ran restored = restore(day, site);
    ASSERT_EQ(restored.exitCode, 0) << restored.err << restored.out;
    EXPECT_EQ(liveBody(db.connectionText(), page::about), saved);
    host = std::make_unique<ServerProcess>(site);
    ASSERT_TRUE(host->started()) << host->log();
    EXPECT_EQ(Visitor(host->port()).get(about).body, before);

    // A copy to try out, into a database of its own: the live one is never touched.
    host->stop(SIGTERM);
    {
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open(db.connectionText());
        c->Execute("update VORPIX_BODIES_LIVE set bodyText = '" + afterBackup + "' where pageId = " + std::to_string(page::about) +
                   " and bodyId = 1");
        c->Close();
    }
    OwnDatabase trial("trial");
    const fs::path copy = root_ / "srv/vorpix/try";
    const Ran tried = runBlock(kTrialLine, day, copy, "", trial.connectionText());
    ASSERT_EQ(tried.exitCode, 0) << tried.err << tried.out;
    EXPECT_EQ(liveBody(trial.connectionText(), page::about), saved);
    EXPECT_EQ(liveBody(db.connectionText(), page::about), afterBackup);
    EXPECT_TRUE(has(fileText(copy / "global.asa"), "Application(\"vorpix_odbc\") = \"" + trial.connectionText() + "\""));
    // Without a database of its own, a copy elsewhere is refused before anything is made.
    const fs::path second = root_ / "srv/vorpix/second";
    const Ran refused = restore(day, second);
    EXPECT_EQ(refused.exitCode, 2) << refused.out;
    EXPECT_TRUE(has(refused.err, "name the copy's own with --database")) << refused.err;
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(liveBody(db.connectionText(), page::about), afterBackup);
}

TEST_F(ReadmeRecipes, TheBackupCanBeReadByTheAccountThatMadeItAlone) {
    const fs::path saved = root_ / "backups/vorpix/day";
    // Run with the usual umask, as root's cron and a login shell have it.
    const Ran made = runBlock(kBackupLine, saved, site_, "umask 022\n");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The folder, and what lies in it beside the copy of the site (whose files keep their modes
    // behind it, for the restore).
    std::vector<fs::path> made_{saved};
    for (const auto& entry : fs::directory_iterator(saved))
        if (entry.path().filename() != "site") made_.push_back(entry.path());
    EXPECT_EQ(made_.size(), 4u);  // the folder, the manifest and the two databases
    for (const auto& path : made_) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << path << " can be read by others: mode " << std::oct << (st.st_mode & 07777);
    }
    if (service_) {
        // Another account, the site's own among them, reads none of it.
        for (const char* file : {"site/global.asa", "site/wwwroot/images/01/harbour.png", "vorpix.db"}) {
            const Ran read = runProgram(root_, service_->as({"/bin/cat", (saved / file).string()}));
            EXPECT_NE(read.exitCode, 0) << file;
            EXPECT_TRUE(read.out.empty()) << file;
        }
    } else {
        std::cout << "[ INFO ] not root: no other account to try reading the backup; its modes are checked\n";
    }
}

TEST_F(ReadmeRecipes, ABackupThatCannotHoldTheDatabaseFailsAndLeavesNoBackup) {
    const fs::path saved = root_ / "backups/vorpix/day";
    fs::rename(site_ / "vorpix.db", root_ / "vorpix.db");
    fs::rename(site_ / "vorpix-audit.db", root_ / "vorpix-audit.db");
    const Ran made = backup(saved);
    EXPECT_EQ(made.exitCode, 3) << made.out;
    EXPECT_FALSE(has(made.out, "saved in")) << made.out;
    EXPECT_TRUE(has(made.err, "the database file " + (site_ / "vorpix.db").string())) << made.err;
    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(fs::exists(site_ / "vorpix.db"));
    EXPECT_FALSE(fs::exists(site_ / "vorpix-audit.db"));
    for (const auto& entry : fs::directory_iterator(saved.parent_path()))
        ADD_FAILURE() << "the failed backup left " << entry.path();
}

namespace {

// The README's systemd unit's command line, its words as the unit gives them.
std::vector<std::string> unitCommandLine() {
    const std::string unit = vorpix::testsupport::readmeBlockAfter("`/etc/systemd/system/vorpix-web.service`");
    const auto at = unit.find("ExecStart=");
    EXPECT_NE(at, std::string::npos) << unit;
    std::istringstream line(unit.substr(at + 10, unit.find('\n', at) - at - 10));
    std::vector<std::string> words;
    for (std::string word; line >> word;) words.push_back(word);
    return words;
}

}  // namespace

TEST(ReadmeUnit, TheUnitsCommandLineServesThroughTheReadmesNginxSiteWithoutALoop) {
    ASSERT_FALSE(NginxProxy::program().empty()) << "nginx is missing: scripts/install-deps installs it";
    std::string pattern = "/tmp/vorpix-readme-unit-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    struct Removed {
        fs::path path;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removed{folder};  // also when an assertion ends the test early
    const fs::path site = folder / "site";
    webhost::demo::prepareDemoInstallation(site);
    // The site over https only, by the README's own line of step 3.
    std::string ssl = vorpix::testsupport::readmeBlockAfter("visitors from https to http. With SQLite:");
    ssl.replace(ssl.find("<folder>"), 8, site.string());
    ASSERT_EQ(runProgram(folder, {"/bin/sh", "-c", ssl}).exitCode, 0) << ssl;

    // The unit's words: the test's folder and port for its example's, and the proxy's address on
    // this machine as the public host (step 1's advice for a test machine); every other word kept.
    const auto words = unitCommandLine();
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(fs::path(words[0]).filename(), "vorpix-web");
    std::vector<std::string> options;
    bool trusted = false;
    NginxProxy proxy;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (words[i] == "--install" || words[i] == "--listen") {
            ++i;  // the test's own (ServerProcess gives them)
            continue;
        }
        options.push_back(words[i]);
        if (words[i] == "--public-host" && i + 1 < words.size()) {
            options.push_back("127.0.0.1:" + std::to_string(proxy.httpsPort()));
            ++i;
        }
        trusted = trusted || words[i] == "--trusted-proxy";
    }
    EXPECT_TRUE(trusted) << "the unit trusts no proxy";
    // The unit's line is step 3's, but for the folder's name.
    std::istringstream step3(vorpix::testsupport::readmeBlockAfter("3. Put it behind the proxy."));
    std::vector<std::string> stepWords;
    for (std::string word; step3 >> word;)
        if (word != "\\") stepWords.push_back(word);
    ASSERT_EQ(stepWords.size(), words.size());
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (stepWords[i - 1] != "--install") {
            EXPECT_EQ(stepWords[i], words[i]) << "word " << i << " of the unit's line";
        }
    }
    ServerProcess host(site, options);
    ASSERT_TRUE(host.started()) << host.log();
    ASSERT_TRUE(proxy.start(host.port())) << proxy.log();

    // An https page is answered at once; a plain one is sent to https once.
    httplib::Client https("https://127.0.0.1:" + std::to_string(proxy.httpsPort()));
    https.set_ca_cert_path(proxy.certificate().c_str());
    https.enable_server_certificate_verification(true);
    https.set_read_timeout(60, 0);
    const std::string home = "/vrx.asp?pageId=" + std::to_string(page::home);
    auto served = https.Get(home);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200) << served->get_header_value("Location") << host.log();
    EXPECT_TRUE(has(served->body, "Served by vorpix-web")) << served->body;
    httplib::Client http("127.0.0.1", proxy.httpPort());
    auto sent = http.Get(home);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status / 100, 3);
    const std::string location = sent->get_header_value("Location");
    EXPECT_EQ(location, "https://127.0.0.1:" + std::to_string(proxy.httpsPort()) + home);
    auto there = https.Get(location.substr(location.find('/', 8)));
    ASSERT_TRUE(there);
    EXPECT_EQ(there->status, 200);
}

TEST_F(ReadmeRecipes, TheUpgradesCopyOfTheLibraryIsWhatTheHostServesWith) {
    // An installation the wizard gave its own components, whose bin folder holds no library yet
    // (a restore on a new machine, whose bin folder is in no backup).
    const fs::path bin = site_.parent_path() / "bin";
    fs::create_directories(bin);
    std::ofstream(site_ / vorpix::kComponentsRecord) << vorpix::componentsRecordText(bin / "libvorpix_3_1.so", site_);
    const auto [refused, said] = ServerProcess::run({"--install", site_.string(), "--listen", "127.0.0.1:0"});
    EXPECT_EQ(refused, 3) << said;
    EXPECT_TRUE(has(said, (bin / "libvorpix_3_1.so").string())) << said;

    // The README's line, run where it is run (the checkout, whose build/ is this build), into
    // this installation's bin folder.
    std::string line;
    for (const auto& block : vorpix::testsupport::readmeBlocks("### Upgrading the software"))
        if (block.rfind("cp build/lib/", 0) == 0) line = block;
    ASSERT_FALSE(line.empty()) << "the README gives no line that copies the build's library";
    ASSERT_NE(line.find("/srv/vorpix/bin/"), std::string::npos) << line;
    line.replace(line.find("/srv/vorpix/bin/"), 16, bin.string() + "/");
    const fs::path checkout = root_ / "checkout";
    fs::create_directories(checkout);
    fs::create_directory_symlink(VORPIX_BINARY_DIR, checkout / "build");
    const Ran copied = runProgram(checkout, {"/bin/sh", "-c", line});
    ASSERT_EQ(copied.exitCode, 0) << line << copied.err;
    ServerProcess host(site_);
    ASSERT_TRUE(host.started()) << host.log();
    EXPECT_TRUE(has(host.log(), "server library " + (bin / "libvorpix_3_1.so").string() + " (the installation's own")) << host.log();
}
