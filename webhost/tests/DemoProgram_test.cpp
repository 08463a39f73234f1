// DemoProgram_test.cpp - the demo's programs as a newcomer starts them: vorpix-demo with what
// it is given on its command line, and scripts/run beside a demo that is being served.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ProgramRun.h"
#include "ServerProcess.h"
#include "platform/win32/TempFiles.h"
#include "tools/setup/InstallRun.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

const fs::path kDemoProgram = fs::path(VORPIX_BINARY_DIR) / "bin" / "vorpix-demo";

struct Folder {
    fs::path path = fs::temp_directory_path() / ("vorpix-demo-program-" + platform::win32::randomHex(6));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(DemoProgram, NoOptionIsTakenForAFolder) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* out;  // what standard output holds
        const char* err;  // what standard error holds
    } cases[] = {
        {{"--help"}, 0, "usage: vorpix-demo [--database CONNECTION] <folder>", ""},
        {{"-h"}, 0, "usage: vorpix-demo [--database CONNECTION] <folder>", ""},
        {{"--bogus"}, 2, "", "vorpix-demo: unknown option --bogus\nusage: vorpix-demo [--database CONNECTION] <folder>"},
        {{"-"}, 2, "", "unknown option -\n"},
        {{"--help", "demo"}, 2, "", "usage: vorpix-demo [--database CONNECTION] <folder>"},
        {{}, 2, "", "usage: vorpix-demo [--database CONNECTION] <folder>"},
        {{"one", "two"}, 2, "", "usage: vorpix-demo [--database CONNECTION] <folder>"},
        {{""}, 2, "", "usage: vorpix-demo [--database CONNECTION] <folder>"},
        {{"--database"}, 2, "", "vorpix-demo: --database needs a connection\n"},
        {{"--database", "", "demo"}, 2, "", "vorpix-demo: --database needs a connection\n"},
        {{"--database", "host=db dbname=site"}, 2, "", "usage: vorpix-demo"},
        {{"--database", "sqlite:demo.db", "demo"}, 1, "", "the database of a demo is a PostgreSQL connection"},
    };
    for (const auto& c : cases) {
        Folder cwd;
        std::vector<std::string> argv{kDemoProgram.string()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const Ran ran = runProgram(cwd.path, argv);
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(ran.exitCode, c.exitCode) << shown << ran.err;
        EXPECT_TRUE(has(ran.out, c.out)) << shown << ": " << ran.out;
        EXPECT_TRUE(has(ran.err, c.err)) << shown << ": " << ran.err;
        EXPECT_TRUE(fs::is_empty(cwd.path)) << shown << ": nothing is made";
    }
    // A folder named like an option is still to be had, by its path.
    Folder cwd;
    const Ran made = runProgram(cwd.path, {kDemoProgram.string(), "./--demo"});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_TRUE(fs::is_regular_file(cwd.path / "--demo" / "vorpix.db"));
}

// A second scripts/run beside one that serves, or vorpix-demo on the served folder, leaves the
// served demo as it is and says why.
TEST(DemoProgram, AServedDemoIsNotMadeAnewUnderItsHost) {
    Folder work;
    const fs::path demo = work.path / "demo";
    webhost::demo::prepareDemoInstallation(demo);
    ServerProcess host(demo);
    ASSERT_TRUE(host.started()) << host.log();
    const std::string database = fileText(demo / "vorpix.db");
    const std::string address = "127.0.0.1:" + std::to_string(host.port());

    const Ran again = runProgram(work.path, {kDemoProgram.string(), demo.string()});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(has(again.err, "is being served by vorpix-web: stop it before the demo is made anew")) << again.err;

    // The address is found taken before anything is built or the demo touched (a build folder
    // that does not exist shows it: nothing is configured there).
    const fs::path noBuild = work.path / "no-build";
    const Ran second = runProgram(work.path, {(fs::path(VORPIX_SOURCE_DIR) / "scripts" / "run").string(), "--listen", address, "--install", demo.string()},
                           {{"VORPIX_BUILD_DIR", noBuild.string()}});
    EXPECT_EQ(second.exitCode, 4) << second.out << second.err;
    EXPECT_TRUE(has(second.err, "run: " + address + " is in use")) << second.err;
    EXPECT_FALSE(fs::exists(noBuild));

    EXPECT_EQ(fileText(demo / "vorpix.db"), database);
    httplib::Client client("127.0.0.1", host.port());
    auto home = client.Get("/vrx.asp?pageId=1");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->status, 200);
}

// A folder written with ".." after a link is the one the system reaches, up from where the link
// leads: the demo is made there, and its start-up file names that folder.
TEST(DemoProgram, AFolderWithDotDotAfterALinkIsTheOneTheSystemReaches) {
    Folder work;
    fs::create_directories(work.path / "w");
    fs::create_directories(work.path / "elsewhere" / "inner");
    fs::create_directory_symlink(work.path / "elsewhere" / "inner", work.path / "w" / "link");
    const Ran made = runProgram(work.path, {kDemoProgram.string(), (work.path / "w" / "link" / ".." / "demo").string()});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    const fs::path real = work.path / "elsewhere" / "demo";
    EXPECT_TRUE(fs::is_regular_file(real / "vorpix.db"));
    EXPECT_FALSE(fs::exists(work.path / "w" / "demo"));
    EXPECT_TRUE(has(fileText(real / "global.asa"), "\"" + real.string() + "/\"")) << fileText(real / "global.asa");
}

// A real site is never taken for a demo: an installation the wizard made (the wizard's marker in
// it) is refused and stays byte for byte, while a demo the program made is made anew.
TEST(DemoProgram, AWizardsInstallationIsRefusedAndItsOwnDemoRemade) {
    Folder work;
    const fs::path site = work.path / "site";
    tools::setup::WizardRunState state;
    state.installDir = site.generic_string();
    state.adminUser = "sa";
    state.adminPassword = "secret";
    {
        tools::setup::InstallRun wizard(state, {.demoSite = true, .frameless = true, .installComponents = false},
                                        tools::setup::defaultSources());
        ASSERT_TRUE(wizard.runAll()) << state.failMessage << " " << state.failDetail;
    }  // the run lets go of the folder
    const std::string database = fileText(site / "vorpix.db"), startup = fileText(site / "global.asa");
    ASSERT_FALSE(database.empty());

    const Ran refused = runProgram(work.path, {kDemoProgram.string(), site.string()});
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_TRUE(has(refused.err, "holds an installation that the installation wizard made")) << refused.err;
    EXPECT_FALSE(has(refused.out, "ready")) << refused.out;
    EXPECT_EQ(fileText(site / "vorpix.db"), database);
    EXPECT_EQ(fileText(site / "global.asa"), startup);

    const fs::path demo = work.path / "demo";
    const Ran made = runProgram(work.path, {kDemoProgram.string(), demo.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::ofstream(demo / "wwwroot" / "left-over.html") << "from before";
    const Ran remade = runProgram(work.path, {kDemoProgram.string(), demo.string()});
    EXPECT_EQ(remade.exitCode, 0) << remade.err;
    EXPECT_TRUE(has(remade.out, "demo installation ready")) << remade.out;
    EXPECT_FALSE(fs::exists(demo / "wwwroot" / "left-over.html"));
    EXPECT_TRUE(fs::is_regular_file(demo / "vorpix.db"));
}

// A place that holds something else is left alone, and the refusal says what it holds.
TEST(DemoProgram, SomethingElseIsRefusedWithWhatItIs) {
    Folder work;
    std::ofstream(work.path / "plain.txt") << "a file of mine";
    fs::create_directories(work.path / "mine");
    std::ofstream(work.path / "mine" / "notes.txt") << "mine";
    struct Case {
        const char* place;
        const char* why;
    } cases[] = {
        {"plain.txt", "holds something other than a demo installation (it is a file, not a folder); it is left alone"},
        {"mine", "holds something other than a demo installation (it is a folder of files that no demo builder made)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        const Ran refused = runProgram(work.path, {kDemoProgram.string(), (work.path / c.place).string()});
        EXPECT_EQ(refused.exitCode, 1) << refused.out;
        EXPECT_TRUE(has(refused.err, c.why)) << refused.err;
    }
    EXPECT_EQ(fileText(work.path / "plain.txt"), "a file of mine");
    EXPECT_EQ(fileText(work.path / "mine" / "notes.txt"), "mine");
}
