// ConnectionShare_test.cpp - one client address holds only its share of the host's connections:
// the key an address counts under, and the real vorpix-web while one loopback address floods it
// with connections that trickle (127.0.0.2; 127.0.0.3 stands for everyone else).
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "DemoSuite.h"
#include "ServerProcess.h"
#include "webhost/ConnectionShare.h"

using namespace webhost::testing;
using namespace std::chrono_literals;

TEST(ConnectionShare, AnAddressCountsAloneAnIPv6ClientByItsNetwork) {
    struct Case {
        const char* address;
        const char* key;
    } cases[] = {
        {"127.0.0.2", "127.0.0.2"},
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::ffff", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"::1", "::/64"},
        {"", ""},
        {"not an address", "not an address"},
    };
    for (const auto& c : cases) EXPECT_EQ(webhost::clientKey(c.address), c.key) << c.address;
    EXPECT_EQ(webhost::connectionShareOf(10000), 1000u);
    EXPECT_EQ(webhost::connectionShareOf(1000), 100u);
    EXPECT_EQ(webhost::connectionShareOf(40), 40u);
}

namespace {
// Requests may take their time here: the flood's connections, once taken, stay for the test.
class OneAddressFloods : public DemoSuite<OneAddressFloods> {
public:
    static std::vector<std::string> hostArguments() { return {"--request-timeout", "600"}; }
};

// A whole request from `from`, answered: its status line, or "" when the host ended the
// connection without one.
std::string statusFrom(const std::string& from, int port) {
    const int fd = connectFrom(from, port);
    if (fd < 0) return "";
    const std::string request = "GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply.substr(0, reply.find("\r\n"));
}
}  // namespace

TEST_F(OneAddressFloods, OthersAreStillServedAndTheFloodHoldsOnlyItsShare) {
    std::smatch m;
    const std::string log = server->log();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("connections: at most ([0-9]+) at once, ([0-9]+) from one client address")))
        << log;
    const std::size_t all = std::stoul(m[1]), share = std::stoul(m[2]);
    ASSERT_LT(share, all);
    EXPECT_NE(log.find("trusted proxies: none"), std::string::npos) << log;

    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // More than the host takes in all where this process may open as many.
    const std::size_t flood = std::min<std::size_t>(all + 100, files.rlim_cur - 200);
    ASSERT_GT(flood, share + 50) << "too few files may be opened here to flood the share";

    std::vector<int> fds;
    const std::string trickle = "GET /vrx.asp?pageId=1 HTTP/1.1\r\n";  // a request begun, never ended
    for (std::size_t i = 0; i < flood; ++i) {
        const int fd = connectFrom("127.0.0.2", server->port());
        ASSERT_GE(fd, 0) << "connection " << i;
        ::send(fd, trickle.data(), trickle.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
    }

    // The host keeps the share and closes the rest at once.
    std::size_t closed = 0;
    const auto limit = std::chrono::steady_clock::now() + 120s;
    std::vector<bool> ended(fds.size(), false);
    while (closed < flood - share && std::chrono::steady_clock::now() < limit) {
        std::vector<pollfd> polled;
        for (int fd : fds) polled.push_back({fd, POLLIN | POLLRDHUP, 0});
        ::poll(polled.data(), polled.size(), 200);
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (ended[i] || !(polled[i].revents & (POLLIN | POLLRDHUP | POLLHUP))) continue;
            char c;
            if (::recv(fds[i], &c, 1, MSG_DONTWAIT) <= 0) {
                ended[i] = true;
                ++closed;
            }
        }
    }
    EXPECT_EQ(flood - closed, share);

    // Everyone else is served meanwhile.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(statusFrom("127.0.0.3", server->port()), "HTTP/1.1 200 OK") << "visitor " << i;
    EXPECT_EQ(statusFrom("127.0.0.2", server->port()), "") << "the flooding address got more than its share";

    // Once the flood lets go, its address is served again.
    for (int fd : fds) ::close(fd);
    std::string again;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while ((again = statusFrom("127.0.0.2", server->port())).empty() && std::chrono::steady_clock::now() < until) {
    }
    EXPECT_EQ(again, "HTTP/1.1 200 OK");
}

namespace {
// A proxy the host trusts brings every visitor behind it through its own connections.
class TrustedProxyConnections : public DemoSuite<TrustedProxyConnections> {
public:
    static std::vector<std::string> hostArguments() { return {"--request-timeout", "600", "--trusted-proxy", "127.0.0.4"}; }
};
}  // namespace

TEST_F(TrustedProxyConnections, AreHeldOnlyToTheWholeBound) {
    std::smatch m;
    const std::string log = server->log();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("connections: at most ([0-9]+) at once, ([0-9]+) from one client address")))
        << log;
    const std::size_t all = std::stoul(m[1]), share = std::stoul(m[2]);
    EXPECT_NE(log.find("trusted proxies: 127.0.0.4 ("), std::string::npos) << log;
    const std::size_t more = share + 20;
    ASSERT_LT(more + 50, all);
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    ASSERT_GT(files.rlim_cur, more + 200) << "too few files may be opened here";

    std::vector<int> fds;
    const std::string trickle = "GET /vrx.asp?pageId=1 HTTP/1.1\r\n";
    for (std::size_t i = 0; i < more; ++i) {
        const int fd = connectFrom("127.0.0.4", server->port());
        ASSERT_GE(fd, 0) << "connection " << i;
        ::send(fd, trickle.data(), trickle.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    // Past the share, the proxy's next connection is still answered: none of them was closed.
    EXPECT_EQ(statusFrom("127.0.0.4", server->port()), "HTTP/1.1 200 OK");
    std::vector<pollfd> polled;
    for (int fd : fds) polled.push_back({fd, POLLIN | POLLRDHUP, 0});
    ::poll(polled.data(), polled.size(), 0);
    std::size_t closed = 0;
    for (const auto& p : polled) closed += (p.revents & (POLLIN | POLLRDHUP | POLLHUP)) ? 1 : 0;
    EXPECT_EQ(closed, 0u);
    for (int fd : fds) ::close(fd);
}
