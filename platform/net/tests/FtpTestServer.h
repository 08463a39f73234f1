// FtpTestServer.h - a real FTP server for tests: tests/data/ftpserver.py (pyftpdlib) started on
// 127.0.0.1 on a free port over a fresh folder, stopped when the object ends.
//
// The server prints its port on its first line; the object reads it back, so tests never race
// for a port. Its standard input is a pipe held by the object, and the server ends when that pipe
// closes, so a test that crashes leaves no server behind.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace platform::net::testing {

inline constexpr const char* kPython = "/usr/bin/python3";

struct FtpServerOptions {
    std::string user = "editor";
    std::string password = "s3cret";
    bool anonymous = false;
    long fullAfter = -1;  // bytes of each stored file before the disk is "full"; -1: never
    int maxLine = 0;      // the longest command line the server takes; 0: pyftpdlib's own 2048
};

class FtpTestServer {
public:
    FtpTestServer(const std::filesystem::path& root, FtpServerOptions options = {}) : root_(root) {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        if (!usable(why_)) return;
        std::vector<std::string> args{kPython, std::string(VORPIX_SOURCE_DIR) + "/platform/net/tests/data/ftpserver.py",
                                      "--root", root_.string()};
        if (!options.user.empty()) args.insert(args.end(), {"--user", options.user, "--password", options.password});
        if (options.anonymous) args.push_back("--anonymous");
        if (options.fullAfter >= 0) args.insert(args.end(), {"--full-after", std::to_string(options.fullAfter)});
        if (options.maxLine > 0) args.insert(args.end(), {"--max-line", std::to_string(options.maxLine)});
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        fcntl(stdin_, F_SETFD, FD_CLOEXEC);
        readPort(out[0]);
        ::close(out[0]);
    }
    ~FtpTestServer() {
        if (stdin_ >= 0) ::close(stdin_);
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    const std::filesystem::path& root() const { return root_; }
    // Why the server could not start (the missing package), for the test's skip message.
    const std::string& why() const { return why_; }

    // Whether the server's package is installed; `why` says what is missing.
    static bool usable(std::string& why) {
        if (access(kPython, X_OK) != 0) {
            why = "no /usr/bin/python3 (scripts/install-deps installs python3-pyftpdlib)";
            return false;
        }
        if (!std::filesystem::exists("/usr/lib/python3/dist-packages/pyftpdlib")) {
            why = "python3-pyftpdlib is not installed (scripts/install-deps installs it)";
            return false;
        }
        return true;
    }

private:
    // The server says its port once it listens, or ends (the pipe closes); starting Python on a
    // busy machine can take far longer than the moment it takes otherwise.
    void readPort(int fd) {
        std::string line;
        pollfd p{fd, POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 90000) > 0) {
            char buf[64];
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<std::size_t>(n));
        }
        if (line.rfind("PORT ", 0) == 0) port_ = std::atoi(line.c_str() + 5);
        if (port_ <= 0) why_ = "the FTP server did not start: " + line;
    }

    std::filesystem::path root_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int port_ = 0;
    std::string why_;
};

// A test with a fresh FTP server and a fresh local folder of its own, below the build folder's
// scratch folder of `suite`; skipped (saying why) only where the server's package is missing.
class FtpServerTest : public ::testing::Test {
protected:
    explicit FtpServerTest(std::string suite) : suite_(std::move(suite)) {}
    void SetUp() override {
        std::string why;
        if (!FtpTestServer::usable(why)) GTEST_SKIP() << why;
    }
    void start(FtpServerOptions options = {}) {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const auto base = std::filesystem::path(VORPIX_BINARY_DIR) / "test-scratch" / suite_ / name;
        std::filesystem::remove_all(base);
        local = base / "local";
        std::filesystem::create_directories(local);
        server = std::make_unique<FtpTestServer>(base / "server", options);
        EXPECT_TRUE(server->started()) << server->why();
    }
    std::filesystem::path local;
    std::unique_ptr<FtpTestServer> server;

private:
    std::string suite_;
};

}  // namespace platform::net::testing
