// IndexProgram_test.cpp - vorpix-index's command line: the usage asked for, and every other
// command line refused with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/Process.h"
#include "platform/win32/TempFiles.h"

namespace fs = std::filesystem;

// Runs the built program once for each argument list in a table and compares the exit code and the
// start of its standard output with the row. No row gives --install a folder in a command line
// that is accepted, so each run ends in the argument checks, before an installation is read.
TEST(IndexProgram, TheUsageAskedForIsPrintedAndAnythingElseRefused) {
    const struct {
        std::vector<std::string> args;
        int exitCode;
        bool usageOnStandardOutput;
    } cases[] = {
        {{"--help"}, 0, true},
        {{"-h"}, 0, true},
        {{}, 2, false},
        {{"--bogus"}, 2, false},
        {{"--install"}, 2, false},
        {{"--help", "--install", "x"}, 2, false},
    };
    const fs::path out = fs::temp_directory_path() / ("vorpix-index-" + platform::win32::randomHex(6) + ".out");
    for (const auto& c : cases) {
        std::vector<std::string> argv{VORPIX_INDEX_PROGRAM};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto ran = platform::win32::runAndWait(argv, std::chrono::seconds(30), out);
        std::ifstream in(out);
        const std::string printed((std::istreambuf_iterator<char>(in)), {});
        const std::string shown = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(ran.exitCode, c.exitCode) << shown;
        // rfind from position 0 matches at the start only, so this is a prefix test. A refused
        // command line gets its usage on standard error, which must not land here.
        EXPECT_EQ(printed.rfind("usage: vorpix-index --install <folder>\n", 0) == 0, c.usageOnStandardOutput)
            << shown << ": " << printed;
    }
    fs::remove(out);
}
