// ProgramHelp_test.cpp - the server's programs and the tree's scripts asked for help as a newcomer
// asks: each answers with its own usage and does nothing else (nothing is built, installed,
// started or made).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ProgramRun.h"
#include "platform/win32/TempFiles.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

// Asks each listed program and script for help, with both --help and -h, and checks that it prints
// its usage and leaves no trace. Every run gets a fresh Folder holding an empty working directory,
// a directory of stub tools and a file in which the stubs note their calls. The stubs come first
// on PATH, so a script that starts its real work is noticed without doing it. Folder removes
// everything at the end of each turn, so no run sees another's files.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("vorpix-help-" + platform::win32::randomHex(6));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

// Commands a script runs when it does its work: here each only notes that it was called.
const char* const kTools[] = {"cmake", "ctest", "ninja", "apt-get", "sudo", "dpkg-query", "Xvfb", "openbox", "xprop",
                              "clang", "clang++", "runuser", "initdb"};

}  // namespace

TEST(ProgramHelp, EveryProgramAndScriptAnswersHelpWithItsUsageAlone) {
    const fs::path bin = fs::path(VORPIX_BINARY_DIR) / "bin", source = VORPIX_SOURCE_DIR;
    // The usage is compared as a beginning only, so later help text may change freely. An entry
    // ending in a newline also demands that nothing follows on that first line, as for
    // scripts/test, which shows no arguments.
    struct Case {
        fs::path program;
        const char* usage;  // how the usage begins
    } cases[] = {
        {bin / "vorpix-web", "usage: vorpix-web --install <folder>"},
        {bin / "vorpix-demo", "usage: vorpix-demo [--database CONNECTION] <folder>"},
        {bin / "vorpix-index", "usage: vorpix-index --install <folder>"},
        {bin / "vorpix-backup", "usage: vorpix-backup --install <folder> [--to <backup folder>]"},
        {bin / "vorpix-restore", "usage: vorpix-restore --from <backup folder> --install <folder>"},
        {source / "scripts" / "build", "usage: scripts/build [-DOPTION=VALUE ...]"},
        {source / "scripts" / "test", "usage: scripts/test\n"},
        {source / "scripts" / "run", "usage: scripts/run [--prepare-only] [--install DIR] [--listen ADDRESS:PORT]"},
        {source / "scripts" / "install-deps", "usage: scripts/install-deps [--serve]"},
        {source / "scripts" / "unity-check", "usage: unity-check [-h] --root ROOT"},
        {source / ".ci" / "run", "usage: scripts/test\n"},
        {source / "fuzz" / "run", "usage: fuzz/run [SECONDS]"},
        {source / "fuzz" / "dom_run", "usage: fuzz/dom_run [SECONDS]"},
        {source / "fuzz" / "custom_tags_run", "usage: fuzz/custom_tags_run [SECONDS [LIBFUZZER-OPTION...]]"},
        {source / "fuzz" / "upload_run", "usage: fuzz/upload_run [SECONDS]"},
        {source / "cmake" / "run-with-window-manager", "usage: cmake/run-with-window-manager COMMAND [ARGUMENT...]"},
        {source / "bench" / "catalog.sh", "catalog.sh - what a hostile document costs the search catalog"},
        {source / "bench" / "web" / "hostile.sh", "hostile.sh - what a hostile visitor's load costs the host"},
        {source / "bench" / "web" / "logins.sh", "logins.sh - how the host answers logins"},
        {source / "bench" / "web" / "road.sh", "road.sh - the public road under load"},
        {source / "bench" / "web" / "stop.sh", "stop.sh - how long vorpix-web takes to stop"},
    };
    for (const char* ask : {"--help", "-h"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.program.string() + " " + ask);
            Folder work;
            const fs::path cwd = work.path / "cwd", tools = work.path / "tools", called = work.path / "called";
            fs::create_directories(cwd);
            fs::create_directories(tools);
            // A stub only catches a command looked up through PATH under its name, so a tool that
            // a script newly depends on has to be added to kTools to be noticed.
            for (const char* tool : kTools) {
                const fs::path stub = tools / tool;
                // The stub appends its own path and arguments to the file, then fails, so a script
                // that checks its commands stops early.
                std::ofstream(stub) << "#!/bin/sh\necho \"$0 $*\" >> '" << called.string() << "'\nexit 1\n";
                fs::permissions(stub, fs::perms::owner_all);
            }
            // The real PATH stays behind the stubs because the scripts still need their
            // interpreters and ordinary commands.
            const std::string path = tools.string() + ":" + std::getenv("PATH");
            // Both build directories are pointed into the scratch folder, where the checks below
            // can see whether a script created one.
            const Ran ran = runProgram(cwd, {c.program.string(), ask},
                                       {{"PATH", path},
                                        {"VORPIX_BUILD_DIR", (work.path / "build").string()},
                                        {"VORPIX_FUZZ_DIR", (work.path / "build-fuzz").string()}});
            EXPECT_EQ(ran.exitCode, 0) << ran.err;
            // rfind with position 0 can match only at the very start, so this is a prefix test:
            // any output before the usage makes it fail.
            EXPECT_EQ(ran.out.rfind(c.usage, 0), 0u) << ran.out;
            EXPECT_EQ(ran.err, "");
            // fileText gives an empty text for a file that does not exist, which is the case when
            // no stub ran.
            EXPECT_EQ(fileText(called), "") << "commands run";
            // runProgram keeps its output files beside cwd, as cwd.out and cwd.err, so they do not
            // count here.
            EXPECT_TRUE(fs::is_empty(cwd)) << "nothing is made";
            EXPECT_FALSE(fs::exists(work.path / "build"));
            EXPECT_FALSE(fs::exists(work.path / "build-fuzz"));
        }
    }
}
