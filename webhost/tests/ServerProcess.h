// ServerProcess.h - the real vorpix-web started by a test on a free 127.0.0.1 port.
//
// The program is started with "--listen 127.0.0.1:0"; it binds any free port and names it on
// stderr ("serving ... on http://127.0.0.1:PORT/"), which is read back here, so tests never race
// for a port. Everything the program writes to stderr is kept for the test to read. The
// destructor stops the program with SIGTERM if the test has not.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace webhost::testing {

class ServerProcess {
public:
    explicit ServerProcess(const std::filesystem::path& install, std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The program's resident memory now, in bytes (VmRSS of /proc); 0 when it cannot be read.
    std::uint64_t residentBytes() const;
    // Sends the signal and waits for the program; answers its exit status (-1 when killed).
    int stop(int signal);
    // Everything written to stderr so far.
    std::string log() const;
    // Waits until stderr holds `text` (up to a few seconds); answers whether it came.
    bool waitForLog(const std::string& text) const;

    // Runs the program with `args` to its end; answers its exit status and stderr.
    static std::pair<int, std::string> run(const std::vector<std::string>& args);

private:
    ServerProcess() = default;
    void spawn(const std::vector<std::string>& args);

    pid_t pid_ = -1;
    int port_ = -1;
    int exitStatus_ = -1;
    int stderrFd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string log_;
    bool eof_ = false;
};

// A copy of a fixture installation in a fresh temporary folder, removed afterwards; with
// `emptyDatabase`, it gets the file vorpix.db holding the schema and no rows.
class TempInstall {
public:
    explicit TempInstall(const std::filesystem::path& fixture, bool emptyDatabase = true);
    ~TempInstall();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Sets Application values in an installation's start-up file: a key's line is replaced, a new key
// follows the line of vorpix_odbc.
void setStartupValues(const std::filesystem::path& install, const std::vector<std::pair<std::string, std::string>>& values);

// A connection to 127.0.0.1:`port` made from the loopback address `from` ("127.0.0.2" and beyond
// stand for other clients), with a receive buffer of `receiveBuffer` bytes when not 0 (a slow
// reader that the host cannot fill up far ahead); -1 when it failed.
int connectFrom(const std::string& from, int port, int receiveBuffer = 0);

// Sends `request` as raw bytes on a new connection and answers the server's first whole response
// (or what came before the connection closed or a few seconds passed).
std::string rawExchange(int port, const std::string& request);

}  // namespace webhost::testing
