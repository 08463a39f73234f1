// CatalogServer.cpp - starting, waiting for and stopping xapian-tcpsrv.
#include "CatalogServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace platform::search::testsupport {
namespace {

constexpr const char* kProgram = "/usr/bin/xapian-tcpsrv";

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t length = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

}  // namespace

CatalogServer::CatalogServer(std::string catalogFolder) : folder_(std::move(catalogFolder)) {}

CatalogServer::~CatalogServer() { stop(); }

bool CatalogServer::available() {
    std::error_code ec;
    return std::filesystem::is_regular_file(kProgram, ec);
}

std::string CatalogServer::setting(const std::string& name) const {
    return name + "=127.0.0.1:" + std::to_string(port_);
}

bool CatalogServer::start() {
    if (pid_ > 0) return true;
    if (port_ == 0) port_ = freePort();
    const std::string port = std::to_string(port_);
    std::vector<std::string> argv{kProgram, "--port", port, "--interface", "127.0.0.1", "--quiet", folder_};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // a client gone midway is no news
    // A group of its own: stopping it ends the connections its children serve as well.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    const int rc = posix_spawn(&pid_, kProgram, &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    // As long as a busy machine takes to start the program and open the catalog: the wait ends as
    // soon as it accepts, or when it has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
        if (accepts(port_)) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {  // it ended: the port was taken meanwhile
            pid_ = -1;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    stop();
    return false;
}

void CatalogServer::stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    // The children serving connections hold the listening socket too and may still be ending:
    // until the last one has, the port accepts, and a server started again on it cannot bind
    // (while a probe of its port would reach the dying one).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (accepts(port_) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace platform::search::testsupport
