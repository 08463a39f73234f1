// Program_test.cpp - the program setup started as a user starts it from a shell.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/win32/Process.h"
#include "tools/setup/tests/WizardDriver.h"

namespace tools::setup::testing {
namespace {

// Asked for help, the wizard says what it is and opens no window: on a platform where a window
// would open (offscreen), it ends by itself.
TEST(SetupProgram, HelpShowsTheUsageAndOpensNoWindow) {
    TempFolder t;
    for (const char* ask : {"--help", "-h"}) {
        const fs::path out = t.path() / "out";
        const auto ran = platform::win32::runAndWait(
            {"env", "QT_QPA_PLATFORM=offscreen", std::string(VORPIX_BINARY_DIR) + "/bin/setup", ask}, std::chrono::minutes(1), out);
        EXPECT_FALSE(ran.timedOut) << ask;
        EXPECT_EQ(ran.exitCode, 0) << ask;
        std::ifstream in(out);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said.rfind("usage: setup\nThe Vorpix Setup wizard: installs a Vorpix site", 0), 0u) << said;
    }
}

}  // namespace
}  // namespace tools::setup::testing
