// ServedAfterUpgrade_test.cpp - a 3.0 site upgraded into a new 3.1 installation that vorpix-web
// serves: the demo installation, made a 3.0 one with the NULL visitor texts it holds, is copied
// into a new installation made by the wizard's run. Its members' page never reaches a visitor who
// has not logged in: not while a host serves the new site (the upgrade refuses it), not while the
// run copies (no host starts), not after a run that stopped halfway (no host serves it half
// copied), and not after the run (the host reads the copied settings at its start).
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>

#include <fstream>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/MessageLoop.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Process.h"
#include "tools/upgrade/CopyTables.h"
#include "tools/upgrade/frmUpgrade.h"
#include "tools/upgrade/tests/OldInstallation.h"
#include "webhost/tests/ServerProcess.h"
#include "webhost/tests/Visitor.h"

using namespace tools::upgrade;
using namespace tools::upgrade::testing;
using platform::ado::Engine;
using webhost::testing::has;
using webhost::testing::ServerProcess;
using webhost::testing::Visitor;
namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::path(VORPIX_BINARY_DIR) / "bin";
constexpr const char* kMembersPage = "/vrx.asp?pageId=5";  // the demo's page for the group Members
constexpr const char* kMembersText = "Only members of the group Members see this page.";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void replaceInFile(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = readAll(path);
    text.replace(text.find(from), from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string scalar(const std::shared_ptr<platform::ado::Connection>& c, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, c);
    return rs.Eof() ? "none" : platform::vb::CStr(rs.Fields(std::size_t{0}).Value());
}

// The members' page as a visitor without a login asks for it: the status, and whether the page's
// text came with it.
struct Asked {
    int status = 0;
    bool shown = false;
};
Asked askAsStranger(int port) {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get(kMembersPage);
    if (!res) return {};
    return {res->status, has(res->body, kMembersText)};
}

// vorpix-web started on a folder it may not serve: its exit status and what it said (a host
// that serves after all is stopped, with status 0).
std::pair<int, std::string> hostStartedOn(const fs::path& install) {
    ServerProcess host(install);
    const std::string log = host.log();
    if (host.started()) return {0, "it serves: " + log};
    return {host.stop(SIGTERM), log};
}

class ServedAfterUpgrade : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!vorpix::testsupport::engineAvailable(GetParam())) GTEST_SKIP() << "no PostgreSQL server";
        // The first demo becomes the 3.0 site: its library name, its users table, a home page of its own.
        const auto made = platform::win32::runAndWait({(kBin / "vorpix-demo").string(), old.string()}, std::chrono::minutes(2));
        ASSERT_EQ(made.exitCode, 0);
        replaceInFile(old / "global.asa", "\"vorpix_3_1\"", "\"vorpix_3_0\"");
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open("sqlite:" + (old / "vorpix.db").string());
        c->Execute("alter table VORPIX_USERS rename column functie to function");
        c->Execute("update VORPIX_PAGES_LIVE set Title = 'Home of the 3.0 site' where pageId = 1");
        c->Execute("update VORPIX_PAGES_DESIGN set Title = 'Home of the 3.0 site' where pageId = 1");
        ASSERT_NE(scalar(c, "select count(*) from VORPIX_USERS where company is null"), "0")
            << "the demo's visitors hold NULL texts";
        oldDb = c;
        target = std::make_unique<NewInstallation>(GetParam());
        form.Show();
        form.txtInstallDir1.Text(old.string());
        form.txtInstallDir2.Text(target->dir());
    }

    // Ticks until the run has ended or has run `steps` more steps.
    void tick(int steps = 60) {
        for (int i = 0; i < steps && form.run().currentStep > 0; ++i) loop.Advance(platform::ui::Millis(500));
    }

    TempFolder work;
    const fs::path old = work.path / "site30";
    std::shared_ptr<platform::ado::Connection> oldDb;
    std::unique_ptr<NewInstallation> target;
    platform::ui::TestMessageLoop loop;
    platform::ui::ScriptedPrompt prompt;
    frmUpgrade form{loop, prompt};
};

}  // namespace

TEST_P(ServedAfterUpgrade, TheMembersPageNeverReachesAStranger) {
    {
        // A host serves the new site: the upgrade refuses to write under it, and touches nothing.
        ServerProcess host(target->path());
        ASSERT_TRUE(host.started()) << host.log();
        EXPECT_NE(askAsStranger(host.port()).status, 200);
        form.cmdStart.UserClick();
        ASSERT_EQ(prompt.shown().size(), 1u);
        EXPECT_EQ(prompt.shown()[0].prompt, "The Vorpix 3.1 site is being served (vorpix-web): stop it before the upgrade !");
        ASSERT_NE(form.ActiveControl(), nullptr);
        EXPECT_EQ(form.ActiveControl()->Name(), "txtInstallDir2");
        EXPECT_EQ(form.run().currentStep, 0);
        EXPECT_EQ(scalar(target->conn, "select count(*) from VORPIX_PAGES_LIVE"), "1");
        const Asked asked = askAsStranger(host.port());
        EXPECT_NE(asked.status, 200);
        EXPECT_FALSE(asked.shown);
    }

    // Stopped, it may be upgraded; while the run copies, no host starts on it.
    form.cmdStart.UserClick();
    ASSERT_EQ(prompt.shown().size(), 1u) << prompt.shown().back().prompt;
    tick(30);
    ASSERT_GT(form.run().currentStep, 0) << form.lblAction.Caption();
    const auto during = hostStartedOn(target->path());
    EXPECT_EQ(during.first, 3) << during.second;
    EXPECT_TRUE(has(during.second, "a program is writing into the installation")) << during.second;
    tick();
    ASSERT_EQ(form.lblAction.Caption(), "Update succeeded !") << form.run().sqlText;
    form.cmdFinish.UserClick();
    EXPECT_FALSE(form.Loaded());

    // After it the host serves the old site by its own settings: the members' page asks for a
    // login, and shows itself to the member who logged in.
    ServerProcess host(target->path());
    ASSERT_TRUE(host.started()) << host.log();
    const Asked asked = askAsStranger(host.port());
    EXPECT_EQ(asked.status, 302);
    EXPECT_FALSE(asked.shown);
    Visitor ann(host.port());
    ann.get(kMembersPage);
    auto granted = ann.post("/vrxLogin.asp", {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"},
                                              {"vorpix_password", "demo"}, {"vorpix_loginTarget", "current"}});
    EXPECT_EQ(granted.status, 200);
    EXPECT_TRUE(has(granted.body, kMembersText)) << granted.body;
    EXPECT_EQ(scalar(target->conn, "select company from VORPIX_USERS where username = 'ann'"), "");

    // The copied site's pages, and the pages of its own below its web root, answer.
    Visitor stranger(host.port());
    auto home = stranger.get("/vrx.asp?pageId=1");
    EXPECT_EQ(home.status, 200);
    EXPECT_TRUE(has(home.body, "Home of the 3.0 site")) << home.body.substr(0, 2000);
    auto search = stranger.get("/vorpix_search/search.asp?pageId=11&search_string=assembled");
    EXPECT_EQ(search.status, 200);
    EXPECT_TRUE(has(search.body, "Results 1 to 1")) << search.body;
    auto guestbook = stranger.get("/vrx.asp?pageId=8");
    EXPECT_EQ(guestbook.status, 200);
    EXPECT_TRUE(has(guestbook.body, "What visitors of the demo wrote to us.")) << guestbook.body;
}

TEST_P(ServedAfterUpgrade, ARunThatStoppedHalfwayIsNotServedUntilARunCompletes) {
    // A visitor group without an entry page stops the copy of VORPIX_USERGROUPS, the last table
    // but one: the settings, the pages and their groups are copied by then.
    oldDb->Execute("update VORPIX_USERGROUPS set entryPage = NULL where groupId = 2");
    form.cmdStart.UserClick();
    tick();
    EXPECT_EQ(form.lblAction.Caption(), "Upgrade failed - VORPIX_USERGROUPS : Invalid use of Null");
    // The window can go back to its folders and run again, or close.
    EXPECT_TRUE(form.cmdStart.Visible());
    EXPECT_TRUE(form.cmdFinish.Visible());
    EXPECT_EQ(form.cmdFinish.Caption(), "&Close");
    EXPECT_TRUE(form.txtInstallDir1.Enabled());

    const auto halfway = hostStartedOn(target->path());
    EXPECT_EQ(halfway.first, 3) << halfway.second;
    EXPECT_TRUE(has(halfway.second, "is not fit to be served: the upgrade from")) << halfway.second;

    // Mended, the same window runs it again to its end.
    oldDb->Execute("update VORPIX_USERGROUPS set entryPage = 5 where groupId = 2");
    form.cmdStart.UserClick();
    EXPECT_FALSE(form.cmdStart.Visible());
    EXPECT_FALSE(form.cmdFinish.Visible());
    tick();
    ASSERT_EQ(form.lblAction.Caption(), "Update succeeded !") << form.run().sqlText;
    EXPECT_EQ(form.cmdFinish.Caption(), "&Finish");
    ServerProcess host(target->path());
    ASSERT_TRUE(host.started()) << host.log();
    const Asked asked = askAsStranger(host.port());
    EXPECT_EQ(asked.status, 302);
    EXPECT_FALSE(asked.shown);

    // Closing the window after a failure ends it.
    oldDb->Execute("update VORPIX_USERGROUPS set entryPage = NULL where groupId = 2");
    host.stop(SIGTERM);
    form.cmdStart.UserClick();
    tick();
    ASSERT_TRUE(form.cmdFinish.Visible()) << form.lblAction.Caption();
    form.cmdFinish.UserClick();
    EXPECT_FALSE(form.Loaded());
}

INSTANTIATE_TEST_SUITE_P(Engines, ServedAfterUpgrade, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         vorpix::testsupport::engineParamName);
