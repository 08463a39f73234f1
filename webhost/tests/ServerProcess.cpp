// ServerProcess.cpp - spawning vorpix-web for end-to-end tests.
#include "ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "cms/core/Schema.h"
#include "platform/ado/Connection.h"

extern char** environ;

namespace webhost::testing {

namespace fs = std::filesystem;

namespace {
int exitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
}  // namespace

void ServerProcess::spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> argv{VORPIX_WEB_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    if (posix_spawn(&pid_, VORPIX_WEB_PROGRAM, &actions, nullptr, cargs.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    stderrFd_ = fds[0];
    reader_ = std::thread([this] {
        char buf[4096];
        for (;;) {
            ssize_t n = read(stderrFd_, buf, sizeof buf);
            std::lock_guard lock(mutex_);
            if (n <= 0) {
                eof_ = true;
                changed_.notify_all();
                return;
            }
            log_.append(buf, static_cast<std::size_t>(n));
            changed_.notify_all();
        }
    });
}

ServerProcess::ServerProcess(const fs::path& install, std::vector<std::string> extraArgs) {
    using namespace std::chrono_literals;
    std::vector<std::string> args{"--install", install.string(), "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    spawn(args);
    std::unique_lock lock(mutex_);
    static const std::regex serving("on http://(?:127\\.0\\.0\\.1|\\[::1\\]):([0-9]+)/");
    changed_.wait_for(lock, 30s, [&] { return eof_ || std::regex_search(log_, serving); });
    std::smatch m;
    if (std::regex_search(log_, m, serving)) port_ = std::stoi(m[1]);
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) stop(SIGTERM);
    if (reader_.joinable()) reader_.join();
    if (stderrFd_ >= 0) close(stderrFd_);
}

int ServerProcess::stop(int sig) {
    using namespace std::chrono_literals;
    if (pid_ <= 0) return exitStatus_;
    kill(pid_, sig);
    int status = 0;
    // A clean stop takes at most the keep-alive time of idle connections; do not wait forever.
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitStatus_ = exitStatusOf(status);
            break;
        }
        std::this_thread::sleep_for(50ms);
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        exitStatus_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    return exitStatus_;
}

std::uint64_t ServerProcess::residentBytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // given in kB
    return 0;
}

std::string ServerProcess::log() const {
    std::lock_guard lock(mutex_);
    return log_;
}

bool ServerProcess::waitForLog(const std::string& text) const {
    using namespace std::chrono_literals;
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return log_.find(text) != std::string::npos || eof_; }) &&
           log_.find(text) != std::string::npos;
}

std::pair<int, std::string> ServerProcess::run(const std::vector<std::string>& args) {
    ServerProcess p;
    p.spawn(args);
    int status = 0;
    if (p.pid_ > 0) waitpid(p.pid_, &status, 0);
    p.pid_ = -1;
    if (p.reader_.joinable()) p.reader_.join();
    return {exitStatusOf(status), p.log_};
}

TempInstall::TempInstall(const fs::path& fixture, bool emptyDatabase) {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("vorpix-web-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::copy(fixture, path_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    if (emptyDatabase) {
        platform::ado::Connection database;
        database.Open("sqlite:" + (path_ / "vorpix.db").string(), "", "", platform::ado::OpenMode::CreateIfMissing);
        vorpix::Schema::create(database);
        database.Close();
    }
}

TempInstall::~TempInstall() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void setStartupValues(const fs::path& install, const std::vector<std::pair<std::string, std::string>>& values) {
    std::ifstream in(install / "global.asa", std::ios::binary);
    std::string asa((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string newline = asa.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    for (const auto& [key, value] : values) {
        const std::string line = "Application(\"" + key + "\") = \"" + value + "\"";
        auto at = asa.find("Application(\"" + key + "\")");
        if (at != std::string::npos) {
            asa.replace(at, asa.find_first_of("\r\n", at) - at, line);
            continue;
        }
        at = asa.find("Application(\"vorpix_odbc\")");
        if (at == std::string::npos) throw std::runtime_error("no vorpix_odbc line in " + (install / "global.asa").string());
        asa.insert(asa.find_first_of("\r\n", at), newline + "\t" + line);
    }
    std::ofstream(install / "global.asa", std::ios::binary | std::ios::trunc) << asa;
}

int connectFrom(const std::string& from, int port, int receiveBuffer) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string rawExchange(int port, const std::string& request) {
    using namespace std::chrono_literals;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return "";
    }
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[4096];
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
        // One whole response is enough: the server may keep the connection open after it.
        std::size_t end = reply.find("\r\n\r\n");
        if (end != std::string::npos) {
            static const std::regex length("\r\nContent-Length: ([0-9]+)\r\n", std::regex::icase);
            std::smatch m;
            std::string head = reply.substr(0, end + 2);
            std::size_t body = std::regex_search(head, m, length) ? std::stoul(m[1]) : 0;
            if (reply.size() >= end + 4 + body) break;
        }
    }
    close(fd);
    return reply;
}

}  // namespace webhost::testing
