// NginxProxy.cpp - nginx in a folder of its own, with the README's site.
#include "NginxProxy.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "cms/testsupport/ReadmeBlocks.h"
#include "platform/win32/Process.h"

// Runs a private nginx for a test. The constructor makes the folder, the certificate and the two
// ports; start() turns the README's site into a configuration for them, spawns nginx and polls
// until both ports accept connections. pid_ ties start() and stop() together: above zero it names
// a child not yet reaped, and -1 means there is nothing to signal. The destructor stops nginx
// first and only then removes the folder it writes to.
extern char** environ;

namespace webhost::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Throws when the text is absent, so a changed README fails the test instead of leaving nginx on
// the example's ports or certificate paths.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (text.find(from) == std::string::npos) throw std::runtime_error("the README's nginx site has no " + from);
    // The search goes on behind the inserted text. With an upstream port of 8080 the old and new
    // text are equal, and searching from the same place again would never end.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

int freePort() {
    // Binding to port 0 lets the kernel choose a free port, and getsockname reads back which one.
    // The socket is closed again so that nginx can bind the port; 0 means that none was found.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// Only the TCP connection is tried and no request is sent, so true means that something listens,
// not that the site or its TLS works.
bool answers(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}
}  // namespace

std::string NginxProxy::program() {
    if (const char* path = std::getenv("PATH")) {
        std::istringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');)
            if (!dir.empty() && access((fs::path(dir) / "nginx").c_str(), X_OK) == 0) return (fs::path(dir) / "nginx").string();
    }
    return access("/usr/sbin/nginx", X_OK) == 0 ? "/usr/sbin/nginx" : "";
}

NginxProxy::NginxProxy() {
    std::string pattern = (fs::temp_directory_path() / "vorpix-nginx-XXXXXX").string();
    // mkdtemp writes the real name over the X's in pattern, which is why folder_ is taken from
    // pattern afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for nginx");
    folder_ = pattern;
    // nginx's workers, under root another user, go through the folder to their temporary files.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    auto made = platform::win32::runAndWait(
        {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", (folder_ / "key.pem").string(),
         "-out", (folder_ / "cert.pem").string()},
        60s, folder_ / "openssl.txt");
    if (made.exitCode != 0) throw std::runtime_error("openssl made no certificate");
    httpPort_ = freePort();
    // The first probe socket is closed by now, so the kernel may hand out the same port again; the
    // two listeners need different ones.
    do httpsPort_ = freePort();
    while (httpsPort_ == httpPort_);
}

NginxProxy::~NginxProxy() {
    stop();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

bool NginxProxy::start(int upstreamPort) {
    std::string site = vorpix::testsupport::readmeBlockAfter("`/etc/nginx/sites-available/vorpix`");
    const std::string port = std::to_string(upstreamPort);
    replaceAll(site, "listen 80;", "listen 127.0.0.1:" + std::to_string(httpPort_) + ";");
    replaceAll(site, "listen 443 ssl;", "listen 127.0.0.1:" + std::to_string(httpsPort_) + " ssl;");
    replaceAll(site, "http://127.0.0.1:8080;", "http://127.0.0.1:" + port + ";");
    replaceAll(site, "/etc/ssl/certs/www.example.org.pem", certificate().string());
    replaceAll(site, "/etc/ssl/private/www.example.org.key", (folder_ / "key.pem").string());
    const std::string f = folder_.string();
    // "daemon off" keeps nginx in the spawned process, so pid_ stays the master's. The temporary
    // stream closes at the end of this statement, so the file is complete before nginx reads it.
    std::ofstream(folder_ / "nginx.conf") << "daemon off;\nworker_processes 1;\npid " << f << "/nginx.pid;\nerror_log " << f
                                          << "/error.log;\nevents { worker_connections 256; }\nhttp {\n"
                                          << "client_body_temp_path " << f << "/body;\nproxy_temp_path " << f
                                          << "/proxy;\nfastcgi_temp_path " << f << "/fastcgi;\nuwsgi_temp_path " << f
                                          << "/uwsgi;\nscgi_temp_path " << f << "/scgi;\n"
                                          << "log_format ports '$server_port $remote_addr \"$request\" $status';\n"
                                          << "access_log " << f << "/access.log ports;\n"
                                          << site << "}\n";

    const std::string nginx = program();
    std::vector<std::string> argv{nginx, "-p", f + "/", "-c", f + "/nginx.conf", "-e", f + "/error.log"};
    // These pointers lead into argv's strings, so argv must stay unchanged until posix_spawn has
    // returned.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "stderr.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);  // its workers go with it
    // Group 0 makes the child the leader of a new group numbered like its own pid, which lets
    // stop() signal -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    if (nginx.empty() || posix_spawn(&pid_, nginx.c_str(), &actions, &attributes, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (pid_ <= 0) return false;
    for (int i = 0; i < 30000; ++i) {
        int status = 0;
        // nginx ended by itself, for instance because a port was taken meanwhile. It is reaped
        // here, so pid_ is cleared to keep stop() from signalling a number that may be reused.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (answers(httpPort_) && answers(httpsPort_)) return true;
        std::this_thread::sleep_for(1ms);
    }
    // After at least 30 seconds of waiting nginx still runs; pid_ is kept so that stop() can end
    // it.
    return false;
}

void NginxProxy::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 30000 && !ended; ++i) {
        ended = waitpid(pid_, &status, WNOHANG) == pid_;
        if (!ended) std::this_thread::sleep_for(1ms);
    }
    kill(-pid_, SIGKILL);  // whatever of its group is left
    // A master that outlasted the wait was in the group just killed, so this blocking wait reaps
    // it.
    if (!ended) waitpid(pid_, &status, 0);
    pid_ = -1;
}

std::string NginxProxy::accessLog() const { return readFile(folder_ / "access.log"); }

std::string NginxProxy::log() const { return readFile(folder_ / "error.log") + readFile(folder_ / "stderr.log"); }

}  // namespace webhost::testing
