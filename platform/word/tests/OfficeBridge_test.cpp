// OfficeBridge_test.cpp - the session over a bridge whose word processor hangs: a request larger
// than the pipe holds returns within the call's limit, later calls fail at once, and the end of
// the session leaves no process of the word processor and no profile folder behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/com/ComError.h"
#include "platform/word/WordProcessor.h"

namespace platform::word {
namespace {

namespace fs = std::filesystem;

// The process is gone, or only waits to be reaped.
bool Ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

TEST(OfficeBridge, AHungWordProcessorNeitherHoldsACallNorOutlivesTheSession) {
    StartOptions options;
    options.bridge = std::string(VORPIX_TEST_DATA) + "/hung_bridge.py";
    options.startLimit = std::chrono::seconds(60);
    options.callLimit = std::chrono::seconds(2);
    auto session = StartWordProcessor(options);
    ASSERT_NE(session, nullptr);
    const fs::path profile = session->ConnectionPipe();
    ASSERT_TRUE(fs::exists(profile / "user.xcu"));
    int office = 0;
    std::ifstream(profile / "office.pid") >> office;
    ASSERT_GT(office, 0);
    EXPECT_EQ(session->Version(), "7.4");

    // A page larger than the pipe's buffer, to a bridge that reads nothing.
    const std::string page = "<html><body>" + std::string(300 * 1024, 'x') + "</body></html>";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(session->NewWebDocument(page), com::ComError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    // The session no longer answers: every later call fails at once.
    EXPECT_THROW(session->DocumentCount(), com::ComError);

    session.reset();
    for (int i = 0; i < 100 && !Ended(office); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(Ended(office));
    EXPECT_FALSE(fs::exists(profile));
}

}  // namespace
}  // namespace platform::word
