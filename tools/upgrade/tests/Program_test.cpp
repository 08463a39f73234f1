// Program_test.cpp - the program Tamrick started as a user starts it from a shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32/Process.h"

namespace {

namespace fs = std::filesystem;

// Asked for help, the upgrade program says what it is and opens no window: on a platform where a
// window would open (offscreen), it ends by itself.
TEST(TamrickProgram, HelpShowsTheUsageAndOpensNoWindow) {
    const fs::path out = fs::temp_directory_path() / ("tamrick-help-" + std::to_string(::getpid()));
    for (const char* ask : {"--help", "-h"}) {
        const auto ran = platform::win32::runAndWait(
            {"env", "QT_QPA_PLATFORM=offscreen", std::string(VORPIX_BINARY_DIR) + "/bin/Tamrick", ask}, std::chrono::minutes(1), out);
        EXPECT_FALSE(ran.timedOut) << ask;
        EXPECT_EQ(ran.exitCode, 0) << ask;
        std::ifstream in(out);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said.rfind("usage: Tamrick\nThe Vorpix upgrade program: copies a version 3.0 installation", 0), 0u) << said;
    }
    fs::remove(out);
}

}  // namespace
