// SilentProxy.cpp - the relay's one thread: accept, forward both ways, or hold everything.
#include "SilentProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdint>
#include <tuple>
#include <utility>

namespace scratch {

namespace {

// Returns a connected socket that the caller must close, or -1 with nothing left open. inet_pton
// takes dotted IPv4 text and resolves no names, so a host such as "localhost" gives -1.
int connectTo(const std::string& host, int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (s < 0 || ::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (s >= 0) ::close(s);
        return -1;
    }
    return s;
}

// Writes all of it; false when the peer is gone.
bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        // send may take part of the data, hence the loop. MSG_NOSIGNAL makes a closed peer an
        // error return, where SIGPIPE would by default end the whole test process.
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

}  // namespace

SilentProxy::SilentProxy(std::string host, int port) : host_(std::move(host)), targetPort_(port) {
    // An early return here or below leaves port_ at 0 and starts no thread; the destructor closes
    // whatever was opened.
    if (::pipe2(wake_, O_CLOEXEC) != 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    // sin_port is still zero, so the kernel picks a free port and getsockname reads it back.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &n) != 0)
        return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { loop(); });
}

SilentProxy::~SilentProxy() {
    // The flag goes up before the wake byte: the other way round, the thread could consume the
    // byte, see stop_ still false and sleep in poll with no timeout. The join comes before the
    // closes because the loop uses these descriptors.
    stop_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

void SilentProxy::hold() {
    held_ = true;
    wake();
}

void SilentProxy::release() {
    held_ = false;
    wake();
}

void SilentProxy::wake() {
    const char byte = 1;
    if (wake_[1] >= 0) (void)!::write(wake_[1], &byte, 1);
}

void SilentProxy::loop() {
    std::vector<std::pair<int, int>> pairs;  // client, server
    while (!stop_) {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
        // Read once per pass, so the test after poll agrees with the list built here; while held,
        // fds[1] does not exist.
        const bool held = held_;
        if (!held) {
            fds.push_back({listener_, POLLIN, 0});
            for (const auto& [c, s] : pairs) {
                fds.push_back({c, POLLIN, 0});
                fds.push_back({s, POLLIN, 0});
            }
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            char buf[64];
            (void)!::read(wake_[0], buf, sizeof buf);
        }
        if (held) continue;
        if (fds[1].revents & POLLIN) {
            const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                const int s = connectTo(host_, targetPort_);
                if (s < 0) ::close(c);
                else pairs.emplace_back(c, s);
            }
        }
        std::vector<std::pair<int, int>> kept;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const auto [c, s] = pairs[i];
            bool open = true;
            // Pair i sits at 2 + 2i and 3 + 2i. A pair accepted in this pass was not polled: with
            // one older pair fds has 4 entries, the new pair's would be 4 and 5, and the size
            // check skips it.
            for (const auto& [from, to, at] : {std::tuple{c, s, 2 + 2 * i}, std::tuple{s, c, 3 + 2 * i}}) {
                if (!open || at >= fds.size() || !(fds[at].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[16384];
                const ssize_t r = ::recv(from, buf, sizeof buf, 0);
                open = r > 0 && writeAll(to, buf, static_cast<std::size_t>(r));
            }
            if (open) {
                kept.emplace_back(c, s);
            } else {
                ::close(c);
                ::close(s);
            }
        }
        pairs = std::move(kept);
    }
    for (const auto& [c, s] : pairs) ::close(c), ::close(s);
}

}  // namespace scratch
