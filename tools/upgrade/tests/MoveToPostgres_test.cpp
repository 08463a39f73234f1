// MoveToPostgres_test.cpp - the README's move of a site from SQLite to PostgreSQL, its lines read
// from README.md and run by /bin/sh as written (the backup and restore programs of the build among
// them), the two windows' steps done through their
// forms with the folders the lines name: the wizard's run makes the new site on the test's
// PostgreSQL server, the upgrade window copies the copy into it. The new site then serves the old
// one's pages and members, and the old site is left as it was. The example's folders become the
// test's; as root the restore's service account is root itself (the ownership of a restore is the
// backup tests' business).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cms/testsupport/ReadmeBlocks.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Process.h"
#include "tools/upgrade/frmUpgrade.h"
#include "tools/upgrade/tests/OldInstallation.h"
#include "webhost/tests/ServerProcess.h"
#include "webhost/tests/Visitor.h"

using namespace tools::upgrade;
using namespace tools::upgrade::testing;
using webhost::testing::has;
using webhost::testing::ServerProcess;
using webhost::testing::Visitor;
namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::path(VORPIX_BINARY_DIR) / "bin";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

struct Ran {
    int exitCode = -1;
    std::string output;
};

// `script` run by /bin/sh in `folder` with `env` added, its output and errors together.
Ran shell(const fs::path& folder, const std::string& script, const std::vector<std::pair<std::string, std::string>>& env) {
    const fs::path out = folder / "shell.out";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (::chdir(folder.c_str()) != 0) ::_exit(127);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(out)};
}

std::string scalar(const std::shared_ptr<platform::ado::Connection>& c, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, c);
    return rs.Eof() ? "none" : platform::vb::CStr(rs.Fields(std::size_t{0}).Value());
}

}  // namespace

TEST(MoveToPostgres, TheReadmesLinesMoveASqliteSiteIntoANewSiteOnPostgres) {
    if (!vorpix::testsupport::engineAvailable(platform::ado::Engine::PostgreSQL))
        GTEST_SKIP() << "no PostgreSQL server (VORPIX_PG_CONN; scripts/test starts one)";
    TempFolder work;
    std::vector<std::pair<std::string, std::string>> rows;  // the old site's tables and their rows
    const fs::path srv = work.path / "srv/vorpix";
    const fs::path site = srv / "site";
    fs::create_directories(srv);
    const auto made = platform::win32::runAndWait({(kBin / "vorpix-demo").string(), site.string()}, std::chrono::minutes(2));
    ASSERT_EQ(made.exitCode, 0);
    {
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open("sqlite:" + (site / "vorpix.db").string());
        c->Execute("update VORPIX_BODIES_LIVE set bodyText = '<p>Moved to PostgreSQL whole.</p>' where pageId = 2 and bodyId = 1");
        for (const char* table : {"VORPIX_PAGES_LIVE", "VORPIX_PAGES_DESIGN", "VORPIX_LOGINS", "VORPIX_USERS", "VORPIX_AUDIT_TRAIL"})
            rows.emplace_back(table, scalar(c, std::string("select count(*) from ") + table));
        c->Close();
    }
    const std::string startup = readAll(site / "global.asa");
    const std::string database = readAll(site / "vorpix.db");

    const std::vector<std::pair<std::string, std::string>> env = {
        {"PATH", std::string(::getenv("PATH") ? ::getenv("PATH") : "") + ":/usr/sbin:/usr/bin:/sbin:/bin"}};

    // The lines, the example's folders the test's; the new site is made by the wizard's run.
    const auto blocks = vorpix::testsupport::readmeBlocks("### Moving a site from SQLite to PostgreSQL");
    ASSERT_EQ(blocks.size(), 1u);
    NewInstallation target(platform::ado::Engine::PostgreSQL);
    std::string lines = blocks[0];
    replaceAll(lines, "/srv/vorpix/site-pg", target.dir());
    replaceAll(lines, "/srv/vorpix/", srv.string() + "/");
    replaceAll(lines, "/var/backups/vorpix/", (work.path / "backups").string() + "/");
    replaceAll(lines, "build/bin/", kBin.string() + "/");
    const std::size_t setup = lines.find(kBin.string() + "/setup"), tamrick = lines.find(kBin.string() + "/Tamrick");
    ASSERT_NE(setup, std::string::npos) << lines;
    ASSERT_NE(tamrick, std::string::npos) << lines;
    const std::string before = lines.substr(0, setup);
    const std::string tamrickLine = lines.substr(tamrick, lines.find('\n', tamrick) - tamrick);
    const std::string after = lines.substr(lines.find('\n', tamrick) + 1);
    const Ran prepared = shell(work.path, "set -e\n" + before, env);
    ASSERT_EQ(prepared.exitCode, 0) << before << prepared.output;

    // The upgrade window with the folders its line names.
    const fs::path copy = srv / "site-sqlite";
    ASSERT_TRUE(has(tamrickLine, "3.0: " + copy.string() + ", 3.1: " + target.dir())) << tamrickLine;
    {
        platform::ui::TestMessageLoop loop;
        platform::ui::ScriptedPrompt prompt;
        frmUpgrade form{loop, prompt};
        form.Show();
        form.txtInstallDir1.Text(copy.string());
        form.txtInstallDir2.Text(target.dir());
        form.cmdStart.UserClick();
        for (int i = 0; i < 200 && form.run().currentStep > 0; ++i) loop.Advance(platform::ui::Millis(500));
        ASSERT_EQ(form.lblAction.Caption(), "Update succeeded !") << form.run().sqlText;
        form.cmdFinish.UserClick();
    }
    const Ran indexed = shell(work.path, "set -e\n" + after, env);
    ASSERT_EQ(indexed.exitCode, 0) << after << indexed.output;

    // The new site on PostgreSQL serves the old one's pages, search and members.
    for (const auto& [table, count] : rows) EXPECT_EQ(scalar(target.conn, "select count(*) from " + table), count) << table;
    ServerProcess host(target.path());
    ASSERT_TRUE(host.started()) << host.log();
    Visitor visitor(host.port());
    auto about = visitor.get("/vrx.asp?pageId=2");
    EXPECT_EQ(about.status, 200);
    EXPECT_TRUE(has(about.body, "Moved to PostgreSQL whole.")) << about.body.substr(0, 2000);
    auto found = visitor.get("/vorpix_search/search.asp?pageId=11&search_string=whole");
    EXPECT_TRUE(has(found.body, "Results 1 to 1")) << found.body.substr(0, 2000);
    Visitor ann(host.port());
    ann.get("/vrx.asp?pageId=5");
    ann.post("/vrxLogin.asp", {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                               {"vorpix_loginTarget", "current"}});
    auto members = ann.get("/vrx.asp?pageId=5");
    EXPECT_EQ(members.status, 200);
    EXPECT_TRUE(has(members.body, "Only members of the group Members see this page.")) << members.body.substr(0, 2000);

    // The old site is as it was.
    EXPECT_EQ(readAll(site / "global.asa"), startup);
    EXPECT_EQ(readAll(site / "vorpix.db"), database);
}
