// FullDisk_test.cpp - a host on a disk with no room left: it starts and serves the published site
// for reading only, says so among its first lines, and a log on that disk loses none of its
// lines: they go out, in order, once the disk has room again.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "ProgramRun.h"
#include "platform/ado/ConnectionPool.h"
#include "platform/win32/testing/SmallDisk.h"
#include "webhost/RequestLog.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {

// Polls `ready` until it holds or a generous limit passes.
template <typename Ready>
bool waitFor(Ready ready) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

// Lines a sink refuses wait and go out first, in their order, once it takes lines again; lines
// beyond the room kept for them are counted, and the count is said.
TEST(RequestLogOnAFullDisk, RefusedLinesWaitAndGoOutInOrderOnceTheLogTakesLinesAgain) {
    const fs::path file = fs::temp_directory_path() / ("vorpix-log-" + std::to_string(::getpid()));
    std::FILE* sink = std::fopen("/dev/full", "w");  // every write: ENOSPC
    ASSERT_NE(sink, nullptr);
    std::setvbuf(sink, nullptr, _IONBF, 0);
    {
        webhost::RequestLog log(sink);
        log.note("server library first");
        log.note("serving second");
        ASSERT_NE(std::freopen(file.c_str(), "w", sink), nullptr);
        std::setvbuf(sink, nullptr, _IONBF, 0);
        log.note("third, once there is room");
        EXPECT_EQ(fileText(file), "vorpix-web: server library first\nvorpix-web: serving second\nvorpix-web: third, once there is room\n");

        // More than the room kept for them: the first are kept, the rest counted.
        ASSERT_NE(std::freopen("/dev/full", "w", sink), nullptr);
        std::setvbuf(sink, nullptr, _IONBF, 0);
        const std::string line(1000, 'x'), written = "vorpix-web: " + line + "\n";
        const std::size_t kept = webhost::RequestLog::kKeptUnwritten / written.size(), lines = kept + 10;
        for (std::size_t i = 0; i < lines; ++i) log.note(line);
        ASSERT_NE(std::freopen(file.c_str(), "w", sink), nullptr);
        std::setvbuf(sink, nullptr, _IONBF, 0);
        log.note("back");
        const std::string said = fileText(file);
        EXPECT_EQ(said.size(), kept * written.size() + std::string("vorpix-web: 10 lines of the log could not be written (No space "
                                                                  "left on device) and are lost\nvorpix-web: back\n").size());
        EXPECT_EQ(said.substr(0, written.size()), written);
        EXPECT_EQ(said.substr(kept * written.size()),
                  "vorpix-web: 10 lines of the log could not be written (No space left on device) and are lost\nvorpix-web: back\n");
    }
    std::fclose(sink);
    fs::remove(file);
}

TEST(HostOnAFullDisk, ServesThePublishedSiteReadOnlyAndItsFirstLinesReachTheLog) {
    platform::win32::testing::SmallDisk disk(16);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path demo = disk.path() / "demo";
    webhost::demo::prepareDemoInstallation(demo);
    // Nothing of this process holds the database open (its index file stands while one does).
    platform::ado::ConnectionPool::own().clear();
    const fs::path log = disk.path() / "host.log";
    const std::string database = fileText(demo / "vorpix.db");
    ASSERT_TRUE(disk.fill());

    // Started as a service whose log is a file on the same disk.
    const int port = freePort();
    const pid_t host = ::fork();
    if (host == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(fd, 2);
        ::execl(VORPIX_WEB_PROGRAM, VORPIX_WEB_PROGRAM, "--install", demo.c_str(), "--listen",
                ("127.0.0.1:" + std::to_string(port)).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    httplib::Client client("127.0.0.1", port);
    int homeStatus = 0;
    std::string homeBody;
    bool ended = false;
    ASSERT_TRUE(waitFor([&] {
        int status = 0;
        if (::waitpid(host, &status, WNOHANG) == host) return ended = true;
        auto home = client.Get("/vrx.asp?pageId=1");
        if (!home) return false;
        homeStatus = home->status;
        homeBody = home->body;
        return true;
    }));
    ASSERT_FALSE(ended) << "the host did not start";
    EXPECT_EQ(homeStatus, 200);
    EXPECT_NE(homeBody.find("Welcome to the Vorpix demo"), std::string::npos) << homeBody;
    auto about = client.Get("/vrx.asp?pageId=2");
    ASSERT_TRUE(about);
    EXPECT_EQ(about->status, 200);
    EXPECT_EQ(fileText(log), "") << "nothing fits on the disk";
    // Served for reading: the database is as it was.
    EXPECT_TRUE(fileText(demo / "vorpix.db") == database);

    // Room again: the first lines come out, in order, before the next request's.
    disk.empty();
    ASSERT_TRUE(client.Get("/vrx.asp?pageId=1"));
    ASSERT_TRUE(waitFor([&] { return fileText(log).find("\"GET /vrx.asp?pageId=1\" 200", fileText(log).find("pageId=2")) != std::string::npos; }));
    const std::string said = fileText(log);
    const std::size_t library = said.find("vorpix-web: server library ");
    const std::size_t readOnly = said.find("vorpix-web: serving the published site for reading only: there is no room left on the disk of " +
                                           (demo / "vorpix.db").string() + " (No space left on device)");
    const std::size_t serving = said.find("vorpix-web: serving " + demo.string());
    const std::size_t first = said.find("\"GET /vrx.asp?pageId=1\" 200");
    EXPECT_EQ(library, 0u) << said;
    EXPECT_LT(library, readOnly) << said;
    EXPECT_LT(readOnly, serving) << said;
    EXPECT_LT(serving, first) << said;
    EXPECT_NE(said.find("\"GET /vrx.asp?pageId=2\" 200", first), std::string::npos) << said;

    ::kill(host, SIGTERM);
    int status = 0;
    ::waitpid(host, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << fileText(log);
}

// The search catalog rebuilt on a full disk is refused, saying the disk is full.
TEST(IndexOnAFullDisk, TheRefusalSaysTheDiskIsFull) {
    platform::win32::testing::SmallDisk disk(16);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    const fs::path demo = disk.path() / "demo";
    webhost::demo::prepareDemoInstallation(demo);
    platform::ado::ConnectionPool::own().clear();
    fs::remove_all(demo / "search" / "catalog");
    ASSERT_TRUE(disk.fill());
    const Ran ran = runProgram(disk.path(), {(fs::path(VORPIX_BINARY_DIR) / "bin" / "vorpix-index").string(), "--install", demo.string()});
    EXPECT_EQ(ran.exitCode, 4) << ran.err;
    EXPECT_NE(ran.err.find("cannot be opened: Error writing to file (No space left on device)"), std::string::npos) << ran.err;
}
