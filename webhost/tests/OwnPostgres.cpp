// OwnPostgres.cpp - initdb, pg_ctl and a free port for a test's own PostgreSQL server.
#include "OwnPostgres.h"

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/win32/Process.h"

namespace webhost::testing {

namespace fs = std::filesystem;

namespace {

// A port of 127.0.0.1 nothing listens on now.
int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// The server's programs take minutes at most, on a loaded machine too.
constexpr std::chrono::milliseconds kTimeLimit{300000};

}  // namespace

fs::path OwnPostgres::programs() {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin" / "initdb")) found.push_back(e.path() / "bin");
    if (found.empty()) return {};
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
    });
    return found.back();
}

bool OwnPostgres::run(const std::vector<std::string>& argv) const {
    std::vector<std::string> full;
    if (::geteuid() == 0) full = {"runuser", "-u", "postgres", "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    const auto r = platform::win32::runAndWait(full, kTimeLimit, folder_ / "programs.log");
    return r.startError == 0 && !r.timedOut && r.exitCode == 0;
}

OwnPostgres::OwnPostgres() {
    const fs::path bin = programs();
    if (bin.empty()) return;
    // Run as "postgres", the server reaches its folder only through folders it may pass: the
    // test's private temporary folder is its owner's alone, so the system's is taken then (a
    // folder of a unique name, as scripts/test makes its server's).
    const fs::path parent = ::geteuid() == 0 ? fs::path("/tmp") : fs::temp_directory_path();
    std::string pattern = (parent / "vorpix-own-pg-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    folder_ = pattern;
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() == 0) {
        const passwd* pg = ::getpwnam("postgres");
        if (!pg || ::chown(folder_.c_str(), pg->pw_uid, pg->pw_gid) != 0) return;
    }
    if (!run({(bin / "initdb").string(), "-D", (folder_ / "data").string(), "-U", "vorpix", "-A", "trust", "-E",
              "UTF8"}))
        return;
    // A port found free may be taken before the server binds it: another one is tried then.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
        const int port = freePort();
        if (port == 0) continue;
        std::ofstream(folder_ / "data" / "postgresql.auto.conf", std::ios::app)
            << "listen_addresses = '127.0.0.1'\nport = " << port << "\nunix_socket_directories = '" << folder_.string()
            << "'\nfsync = off\nmax_connections = 100\n";
        if (start()) port_ = port;
    }
}

OwnPostgres::~OwnPostgres() {
    if (folder_.empty()) return;
    if (!frozen_.empty()) thaw();
    run({(programs() / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m", "immediate", "stop"});
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string OwnPostgres::connection(const std::string& database) const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=" + database + " user=vorpix";
}

bool OwnPostgres::stop() {
    return run({(programs() / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-m", "fast", "-w", "stop"});
}

bool OwnPostgres::start() {
    return run({(programs() / "pg_ctl").string(), "-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(),
                "-w", "-t", "300", "start"});
}

namespace {

// The fields of /proc/<pid>/stat after the command (state first); empty when it is gone.
std::vector<std::string> statFields(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(text.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

std::string commandLine(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// Waits until each process is in the state (`stopped` or not); false when it never comes.
bool waitForState(const std::vector<int>& pids, bool stopped) {
    for (int pid : pids)
        for (int turn = 0;; ++turn) {
            // One that ended (gone, or a zombie its stopped parent cannot reap) runs no more.
            const auto fields = statFields(pid);
            if (fields.empty() || fields[0] == "Z") {
                if (!stopped || !fields.empty()) break;
                return false;
            }
            if ((fields[0] == "T") == stopped) break;
            if (turn > 600000) return false;
            std::this_thread::yield();
        }
    return true;
}

}  // namespace

std::vector<int> OwnPostgres::processes() const {
    const fs::path data = folder_ / "data";
    std::ifstream pidFile(data / "postmaster.pid");
    int postmaster = 0;
    if (!(pidFile >> postmaster) || postmaster <= 1) return {};
    // The pid file of our folder names it, and its command line names our folder: it is ours.
    if (commandLine(postmaster).find(data.string()) == std::string::npos) return {};
    std::vector<int> pids{postmaster};
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const std::string name = e.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const auto fields = statFields(std::stoi(name));
        if (fields.size() > 1 && fields[1] == std::to_string(postmaster)) pids.push_back(std::stoi(name));
    }
    return pids;
}

bool OwnPostgres::freeze() {
    std::vector<int> pids = processes();
    if (pids.empty()) return false;
    // The postmaster first, so that it starts no process the others miss.
    if (::kill(pids.front(), SIGSTOP) != 0 || !waitForState({pids.front()}, true)) return false;
    pids = processes();
    for (std::size_t i = 1; i < pids.size(); ++i) ::kill(pids[i], SIGSTOP);
    frozen_ = pids;
    return waitForState(pids, true);
}

bool OwnPostgres::thaw() {
    for (auto it = frozen_.rbegin(); it != frozen_.rend(); ++it) ::kill(*it, SIGCONT);
    const bool going = waitForState(frozen_, false);
    frozen_.clear();
    return going;
}

std::string OwnPostgres::log() const {
    std::ostringstream out;
    for (const char* file : {"programs.log", "server.log"}) {
        std::ifstream in(folder_ / file);
        out << in.rdbuf();
    }
    return out.str();
}

}  // namespace webhost::testing
