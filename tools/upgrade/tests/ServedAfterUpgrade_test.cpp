// ServedAfterUpgrade_test.cpp - a 3.0 site upgraded into a new 3.1 installation is served by
// vorpix-web: the demo installation, made a 3.0 one with the NULL visitor texts it holds, is
// copied into a new installation made by the wizard's run.
#include <gtest/gtest.h>

#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/ui/MessageLoop.h"
#include "tools/upgrade/frmUpgrade.h"
#include "tools/upgrade/tests/OldInstallation.h"

extern char** environ;

using namespace tools::upgrade;
using namespace tools::upgrade::testing;
namespace fs = std::filesystem;

namespace {

const fs::path kBin = fs::path(VORPIX_BINARY_DIR) / "bin";

// Starts a program with stderr into `log`; answers its process id.
pid_t start(const std::vector<std::string>& args, const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void replaceInFile(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = readAll(path);
    text.replace(text.find(from), from.size(), to);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST(ServedAfterUpgrade, TheCopiedSitesHomePage) {
    TempFolder work;
    const fs::path old = work.path / "site30";
    {
        const fs::path log = work.path / "demo.log";
        ASSERT_EQ(finish(start({(kBin / "vorpix-demo").string(), old.string()}, log)), 0) << readAll(log);
    }
    NewInstallation target(platform::ado::Engine::SQLite);
    const fs::path fresh = target.path();
    // The first demo becomes the 3.0 site: its library name, its users table, a home page of its own.
    replaceInFile(old / "global.asa", "\"vorpix_3_1\"", "\"vorpix_3_0\"");
    {
        auto c = std::make_shared<platform::ado::Connection>();
        c->Open("sqlite:" + (old / "vorpix.db").string());
        c->Execute("alter table VORPIX_USERS rename column functie to function");
        c->Execute("update VORPIX_PAGES_LIVE set Title = 'Home of the 3.0 site' where pageId = 1");
        c->Execute("update VORPIX_PAGES_DESIGN set Title = 'Home of the 3.0 site' where pageId = 1");
        platform::ado::Recordset nulls;
        nulls.Open("select count(*) from VORPIX_USERS where company is null", c);
        ASSERT_NE(platform::vb::CStr(nulls.Fields(std::size_t{0}).Value()), "0") << "the demo's visitors hold NULL texts";
    }

    platform::ui::TestMessageLoop loop;
    platform::ui::ScriptedPrompt prompt;
    frmUpgrade form(loop, prompt);
    form.Show();
    form.txtInstallDir1.Text(old.string());
    form.txtInstallDir2.Text(fresh.string());
    form.cmdStart.UserClick();
    for (int i = 0; i < 60 && form.run().currentStep > 0; ++i) loop.Advance(platform::ui::Millis(500));
    ASSERT_EQ(form.lblAction.Caption(), "Update succeeded !") << form.run().sqlText;
    form.cmdFinish.UserClick();
    {
        platform::ado::Recordset ann;
        ann.Open("select company from VORPIX_USERS where username = 'ann'", target.conn);
        ASSERT_FALSE(ann.Eof());
        EXPECT_EQ(platform::vb::CStr(ann.Fields(std::size_t{0}).Value()), "");
    }

    const fs::path log = work.path / "web.log";
    const pid_t web = start({(kBin / "vorpix-web").string(), "--install", fresh.string(), "--listen", "127.0.0.1:0"}, log);
    ASSERT_GT(web, 0);
    int port = 0;
    const std::regex serving("on http://127\\.0\\.0\\.1:([0-9]+)/");
    for (int i = 0; i < 100 && port == 0; ++i) {
        std::smatch m;
        const std::string text = readAll(log);
        if (std::regex_search(text, m, serving)) port = std::stoi(m[1]);
        else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (port > 0) {
        httplib::Client client("127.0.0.1", port);
        auto home = client.Get("/vrx.asp?pageId=1");
        ASSERT_TRUE(home);
        EXPECT_EQ(home->status, 200);
        EXPECT_NE(home->body.find("Home of the 3.0 site"), std::string::npos) << home->body.substr(0, 2000);
    }
    kill(web, SIGTERM);
    finish(web);
    EXPECT_GT(port, 0) << readAll(log);
}
