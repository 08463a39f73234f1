// HostileClients_test.cpp - the real vorpix-web over the demo installation against careless and
// hostile clients: idle and slow connections, oversized headers, forged log lines, form posts of
// every shape, bodies announced and trickled, a busy port. Every loop is bounded and every
// connection ends by itself.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "DemoSuite.h"
#include "ServerProcess.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {
class Hostile : public DemoSuite<Hostile> {
protected:

    static httplib::Client client() {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(5, 0);
        c.set_connection_timeout(5, 0);
        return c;
    }
    static void expectStillServing() {
        auto res = client().Get("/vrx.asp?pageId=1");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    // A connected socket that has sent nothing, from that loopback address (one address holds
    // only its share of the connections); -1 when the connection failed.
    static int openConnection(const std::string& from = "127.0.0.1") { return connectFrom(from, server->port()); }
    // Waits until the server ended the connection (or the deadline passed); answers what it sent.
    static std::pair<bool, std::string> waitForEnd(int fd, std::chrono::steady_clock::time_point deadline) {
        std::string got;
        char buf[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return {true, got};
            got.append(buf, static_cast<std::size_t>(n));
        }
        return {false, got};
    }

};

void allowManyFiles() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
}
}  // namespace

TEST_F(Hostile, IdleAndSlowClientsLeaveRoomForEveryoneElseAndAreClosedInTime) {
    using namespace std::chrono_literals;
    allowManyFiles();
    std::vector<int> idle, slow;
    // Each crowd from an address of its own.
    for (int i = 0; i < 1000; ++i) idle.push_back(openConnection("127.0.0.2"));
    for (int i = 0; i < 200; ++i) {
        slow.push_back(openConnection("127.0.0.3"));
        const std::string started = "GET /vrx.asp?pageId=1 HTTP/1.1\r\n";
        send(slow.back(), started.data(), started.size(), MSG_NOSIGNAL);
    }
    // Kept alive after one answer, then silent: closed like the idle ones.
    std::vector<int> answeredThenIdle;
    for (int i = 0; i < 20; ++i) {
        answeredThenIdle.push_back(openConnection("127.0.0.4"));
        const std::string whole = "GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\n\r\n";
        send(answeredThenIdle.back(), whole.data(), whole.size(), MSG_NOSIGNAL);
    }
    ASSERT_EQ(std::count(idle.begin(), idle.end(), -1) + std::count(slow.begin(), slow.end(), -1) +
                  std::count(answeredThenIdle.begin(), answeredThenIdle.end(), -1),
              0);
    // The slow clients go on sending a header byte by byte, never finishing it.
    std::atomic<bool> dripping{true};
    std::thread dripper([&] {
        for (int round = 0; round < 40 && dripping; ++round) {
            for (int fd : slow) send(fd, "X", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(500ms);
        }
    });

    // Meanwhile 50 clients make 400 requests, each answered.
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 50; ++c)
        clients.emplace_back([&] {
            for (int r = 0; r < 8; ++r) {
                auto res = client().Get("/vrx.asp?pageId=1");
                if (res && res->status == 200) ++answered;
            }
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(answered, 400);

    // Idle connections are closed without a word; a request never finished is answered 408.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    int idleEnded = 0, slowAnswered = 0;
    std::string unexpected;
    for (int fd : idle) idleEnded += waitForEnd(fd, deadline).first ? 1 : 0;
    for (int fd : slow) {
        auto [ended, reply] = waitForEnd(fd, deadline);
        bool timedOut = ended && reply.rfind("HTTP/1.1 408", 0) == 0;
        slowAnswered += timedOut ? 1 : 0;
        if (!timedOut && unexpected.empty()) unexpected = (ended ? "ended: " : "open: ") + reply.substr(0, 100);
    }
    int keptEnded = 0;
    for (int fd : answeredThenIdle) {
        auto [ended, reply] = waitForEnd(fd, deadline);
        keptEnded += ended && reply.rfind("HTTP/1.1 200", 0) == 0 ? 1 : 0;
    }
    dripping = false;
    dripper.join();
    for (int fd : idle) close(fd);
    for (int fd : slow) close(fd);
    for (int fd : answeredThenIdle) close(fd);
    EXPECT_EQ(idleEnded, 1000);
    EXPECT_EQ(keptEnded, 20);
    EXPECT_EQ(slowAnswered, 200) << unexpected;
    expectStillServing();
}

TEST_F(Hostile, HeadersBeyondTheLimitsAre431) {
    auto request = [](int count, std::size_t valueSize) {
        std::string r = "GET /vrx.asp?pageId=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
        std::string value(valueSize, 'v');
        for (int i = 0; i < count; ++i) r += "X-" + std::to_string(i) + ": " + value + "\r\n";
        return r + "\r\n";
    };
    struct Case {
        const char* what;
        std::string request;
        const char* statusLine;
    } cases[] = {
        {"97 headers", request(97, 10), "HTTP/1.1 200"},
        {"101 headers", request(101, 10), "HTTP/1.1 431"},
        {"one header of 40 KB", request(1, 40000), "HTTP/1.1 431"},
        {"100,000 headers", request(100000, 1), "HTTP/1.1 431"},
    };
    for (const auto& c : cases) {
        std::string reply = rawExchange(server->port(), c.request);
        EXPECT_EQ(reply.rfind(c.statusLine, 0), 0u) << c.what << ": " << reply.substr(0, 200);
    }
    expectStillServing();
}

TEST_F(Hostile, NothingAClientSendsStartsALineOfTheLog) {
    httplib::Params form{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                         {"vorpix_loginTarget", "nowhere\r\nvorpix-web: forged note"}};
    auto res = client().Post("/vrxLogin.asp", form);
    ASSERT_TRUE(res);
    rawExchange(server->port(), "GET /vrx.asp?pageId=1%0d%0aforged HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    rawExchange(server->port(), "GET /x\rforged HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(server->waitForLog("forged note"));
    std::istringstream lines(server->log());
    std::string line;
    while (std::getline(lines, line)) {
        bool stamped = line.size() > 20 && line[4] == '-' && line[10] == 'T' && line[19] == 'Z';
        EXPECT_TRUE(stamped || line.rfind("vorpix-web: ", 0) == 0) << line;
        EXPECT_NE(line.rfind("vorpix-web: forged", 0), 0u) << line;
        EXPECT_NE(line.find("\r"), 0u) << line;
    }
}

TEST_F(Hostile, VisitorInputOfEveryShapeNeverEndsIn500) {
    const std::string shapes[] = {
        "", "current", "group", "sitemap", "5", "1", "999999", "-1", "0", "abc", "01.en.03", "01.en.99", "01.en.03.07.09",
        "1e308", "1.5", std::string(400, '9'), "' or '1'='1", "caf\xC3\xA9", "referer", std::string(3000, 'a'),
    };
    for (const auto& target : shapes) {
        for (const char* password : {"demo", "wrong"}) {
            httplib::Params login{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", password},
                                  {"vorpix_loginTarget", target}};
            auto res = client().Post("/vrxLogin.asp", login);
            ASSERT_TRUE(res) << target;
            EXPECT_LT(res->status, 500) << "login target " << target;
        }
        httplib::Params logout{{"vorpix_pageId", "1"}, {"vorpix_logoutTarget", target}};
        auto out = client().Post("/vrxLogin.asp", logout);
        ASSERT_TRUE(out) << target;
        EXPECT_LT(out->status, 500) << "logout target " << target;
        httplib::Params onPage{{"vorpix_pageId", target}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"}};
        auto page = client().Post("/vrxLogin.asp", onPage);
        ASSERT_TRUE(page) << target;
        EXPECT_LT(page->status, 500) << "form page " << target;
        for (const char* route : {"/vrx.asp?pageId=", "/frameset.asp?pageId=", "/redirect.asp?pageId=", "/error.asp?error="}) {
            auto got = client().Get(route + httplib::detail::encode_query_param(target));
            ASSERT_TRUE(got) << route << target;
            EXPECT_LT(got->status, 500) << route << target;
        }
    }
    EXPECT_EQ(server->log().find("\" 500 "), std::string::npos) << server->log();
}

// Requests a client sends one after another without waiting for the answers are answered one at a
// time in their order, pages (the database's workers answer them) and public files (the quick
// workers') alike, each answer whole before the next.
TEST_F(Hostile, PipelinedRequestsAreAnsweredInTheirOrder) {
    // Two of a kind follow each other too: the worker that answered the first answers the second.
    const std::vector<std::string> targets = {"/vrx.asp?pageId=1", "/vrx.asp?pageId=2", "/admin.css",
                                              "/vorpix/README.txt", "/vrx.asp?pageId=1"};
    // A page's answer carries its visitor's session, so pages are told apart by their titles.
    auto title = [](const std::string& body) {
        const std::size_t from = body.find("<title>"), to = body.find("</title>");
        return from == std::string::npos || to == std::string::npos ? body : body.substr(from, to - from);
    };
    std::string requests;
    for (std::size_t i = 0; i < targets.size(); ++i)
        requests += "GET " + targets[i] + " HTTP/1.1\r\nHost: x\r\n" +
                    (i + 1 == targets.size() ? "Connection: close\r\n" : "") + "\r\n";
    int fd = openConnection();
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, requests.data(), requests.size(), MSG_NOSIGNAL), static_cast<ssize_t>(requests.size()));
    auto [ended, got] = waitForEnd(fd, std::chrono::steady_clock::now() + std::chrono::seconds(30));
    close(fd);
    ASSERT_TRUE(ended) << got.substr(0, 400);
    std::size_t at = 0;
    for (const auto& target : targets) {
        auto alone = client().Get(target);
        ASSERT_TRUE(alone) << target;
        ASSERT_EQ(got.compare(at, 15, "HTTP/1.1 200 OK"), 0) << target << ": " << got.substr(at, 200);
        const std::size_t headEnd = got.find("\r\n\r\n", at);
        ASSERT_NE(headEnd, std::string::npos) << target;
        const std::string head = got.substr(at, headEnd - at);
        const std::size_t length = head.find("\r\nContent-Length: ");
        ASSERT_NE(length, std::string::npos) << head;
        const std::string body = got.substr(headEnd + 4, std::stoul(head.substr(length + 18)));
        EXPECT_EQ(title(body), title(alone->body)) << target;
        at = headEnd + 4 + body.size();
    }
    EXPECT_EQ(at, got.size()) << got.substr(at, 200);
}

TEST_F(Hostile, APostWithoutABodyIsAnsweredAtOnce) {
    std::string reply = rawExchange(server->port(), "POST /vrxLogin.asp HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(reply.rfind("HTTP/1.1 ", 0), 0u) << reply;
}

// A body is framed one way only: a coding other than a lone "chunked" is refused and the
// connection closed, so what follows can never be answered as a request of its own.
TEST_F(Hostile, ATransferCodingOtherThanChunkedIsRefusedAndEndsTheConnection) {
    const std::string smuggled = "GET /vrx.asp?pageId=2 HTTP/1.1\r\nHost: x\r\n\r\n";
    auto post = [&](const std::string& framing) {
        return "POST /vrxLogin.asp HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n" + framing + "\r\n" + smuggled;
    };
    struct Case {
        const char* what;
        std::string request;
    } cases[] = {
        {"chunked, identity", post("Transfer-Encoding: chunked, identity\r\n")},
        {"xchunked", post("Transfer-Encoding: xchunked\r\n")},
        {"identity", post("Transfer-Encoding: identity\r\n")},
        {"gzip, chunked", post("Transfer-Encoding: gzip, chunked\r\n")},
        {"chunked twice", post("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n")},
        {"chunked beside a length", post("Transfer-Encoding: chunked\r\nContent-Length: " +
                                         std::to_string(smuggled.size()) + "\r\n")},
    };
    for (const auto& c : cases) {
        int fd = openConnection();
        ASSERT_GE(fd, 0);
        send(fd, c.request.data(), c.request.size(), MSG_NOSIGNAL);
        auto [ended, reply] = waitForEnd(fd, std::chrono::steady_clock::now() + std::chrono::seconds(20));
        close(fd);
        EXPECT_TRUE(ended) << c.what;
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << c.what << ": " << reply.substr(0, 200);
        std::size_t answers = 0;
        for (std::size_t at = reply.find("HTTP/1.1 "); at != std::string::npos; at = reply.find("HTTP/1.1 ", at + 1)) ++answers;
        EXPECT_EQ(answers, 1u) << c.what << ": " << reply;
    }
    // A lone "chunked" is read as before.
    std::string chunked = rawExchange(server->port(),
                                      "POST /vrxLogin.asp HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: Chunked\r\n"
                                      "Content-Type: application/x-www-form-urlencoded\r\n\r\n"
                                      "E\r\nvorpix_pageId=\r\n1\r\n6\r\n0\r\n\r\n");
    EXPECT_NE(chunked.rfind("HTTP/1.1 400", 0), 0u) << chunked.substr(0, 200);
    EXPECT_NE(chunked.rfind("HTTP/1.1 5", 0), 0u) << chunked.substr(0, 200);
    expectStillServing();
}

namespace {
// Bodies may take their time here: those begun stay for the test.
class BodiesHeld : public DemoSuite<BodiesHeld> {
public:
    static std::vector<std::string> hostArguments() { return {"--request-timeout", "600"}; }
};

// The status line the host answers a request of `method` with a body of `size` bytes sent from
// `from`; "" when it ended the connection without one.
std::string statusOfBody(const std::string& from, int port, const std::string& method, std::size_t size,
                         const std::string& target = "/vrx.asp?pageId=1") {
    const int fd = connectFrom(from, port);
    if (fd < 0) return "";
    const std::string request = method + " " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                                "Connection: close\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" +
                                std::string(size, 'b');
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply.substr(0, reply.find("\r\n"));
}

// What the client of `fd` (a connection to the host on 127.0.0.1:`port`) sent that the host has not
// read yet: the client's send queue and the host's receive queue, as /proc/net/tcp shows them.
std::uint64_t unreadBytes(int fd, int port) {
    sockaddr_in own{};
    socklen_t length = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &length) != 0) return UINT64_MAX;
    char client[32], host[32];
    std::snprintf(client, sizeof client, "%08X:%04X", own.sin_addr.s_addr, ntohs(own.sin_port));
    std::snprintf(host, sizeof host, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    std::uint64_t unread = 0;
    bool seen = false;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues;
        fields >> slot >> local >> remote >> state >> queues;
        const std::size_t colon = queues.find(':');
        if (colon == std::string::npos) continue;
        if (local == client && remote == host) unread += std::stoull(queues.substr(0, colon), nullptr, 16);
        if (local == host && remote == client) {
            unread += std::stoull(queues.substr(colon + 1), nullptr, 16);
            seen = true;
        }
    }
    return seen ? unread : UINT64_MAX;
}

std::string statusOfLogin(const std::string& from, int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_interface(from);
    c.set_read_timeout(60, 0);
    auto res = c.Post("/vorpix/login.asp", httplib::Params{{"username", "sa"}, {"password", "demo"}});
    return res ? std::to_string(res->status) : "";
}
}  // namespace

// What a body holds follows what arrived, not what was announced, and one client holds only its
// share: one client (127.0.0.2) announcing 8 MB on twenty connections and trickling leaves every
// other visitor's posts and logins answered, and its own small ones; once it has sent most of two
// large bodies, its next is refused 503 while another client's same body is taken. A request other
// than a post may bring only a small body.
TEST_F(BodiesHeld, OneClientsAnnouncedBodiesLeaveRoomForEveryoneElse) {
    const int port = server->port();
    const std::string head = "POST /scrivane3/upload/01/big.png HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                             "Content-Length: 8000000\r\n\r\n";
    std::vector<int> fds;
    for (int i = 0; i < 20; ++i) {
        const int fd = connectFrom("127.0.0.2", port);
        ASSERT_GE(fd, 0);
        const std::string start = head + "PNG";
        ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
        fds.push_back(fd);
    }
    EXPECT_EQ(statusOfLogin("127.0.0.3", port), "303");
    EXPECT_NE(statusOfBody("127.0.0.3", port, "POST", 1000000), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(statusOfBody("127.0.0.2", port, "POST", 1000000), "HTTP/1.1 503 Service Unavailable");

    // Most of two bodies sent, the rest never: the client's share fills.
    for (int i = 0; i < 2; ++i) {
        const int fd = connectFrom("127.0.0.2", port);
        ASSERT_GE(fd, 0);
        const std::string most = head + std::string(7000000, 'b');
        ASSERT_EQ(::send(fd, most.data(), most.size(), MSG_NOSIGNAL), static_cast<ssize_t>(most.size()));
        fds.push_back(fd);
    }
    // Until the host has read all of both (a body that came later would find the share taken).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto unread = [&] { return unreadBytes(fds[fds.size() - 1], port) + unreadBytes(fds[fds.size() - 2], port); };
    while (unread() != 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(unread(), 0u);
    EXPECT_EQ(statusOfBody("127.0.0.2", port, "POST", 1000000), "HTTP/1.1 503 Service Unavailable")
        << "the client held more than its share";
    std::string own;
    EXPECT_NE(statusOfBody("127.0.0.3", port, "POST", 1000000), "HTTP/1.1 503 Service Unavailable");
    EXPECT_EQ(statusOfLogin("127.0.0.3", port), "303");

    // A GET's body is held to a form's size.
    EXPECT_EQ(statusOfBody("127.0.0.3", port, "GET", 100), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusOfBody("127.0.0.3", port, "GET", 100000), "HTTP/1.1 413 Payload Too Large");

    // Once the client lets go, it is served again.
    for (int fd : fds) ::close(fd);
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((own = statusOfBody("127.0.0.2", port, "POST", 1000000)) == "HTTP/1.1 503 Service Unavailable" &&
           std::chrono::steady_clock::now() < later) {
    }
    EXPECT_NE(own, "HTTP/1.1 503 Service Unavailable");
}

// The bodies of all clients together are bounded (64 MB): twenty clients each sending most of a
// 4 MB body, each well within its share, offer more than the host's room; past it bodies are
// refused 503 at once rather than held, so another client's large body finds no room either. Once
// they let go, it is taken.
TEST_F(BodiesHeld, TheBodiesOfAllClientsTogetherAreBounded) {
    const int port = server->port();
    const std::string most = "POST /scrivane3/upload/01/big.png HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
                             "Content-Length: 4194304\r\n\r\n" + std::string(4194303, 'b');
    std::vector<int> fds;
    for (int client = 0; client < 20; ++client) {
        const int fd = connectFrom("127.0.2." + std::to_string(client + 1), port);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, most.data(), most.size(), MSG_NOSIGNAL), static_cast<ssize_t>(most.size()));
        fds.push_back(fd);
    }
    // Until the host has read all of them, held or refused (a body that came later would find the
    // room taken).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    auto unread = [&] {
        std::uint64_t all = 0;
        for (int fd : fds) all += unreadBytes(fd, port);
        return all;
    };
    while (unread() != 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(unread(), 0u);
    EXPECT_EQ(statusOfBody("127.0.2.99", port, "POST", 8000000), "HTTP/1.1 503 Service Unavailable")
        << "the bodies held passed the host's bound";
    for (int fd : fds) ::close(fd);
    std::string other;
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((other = statusOfBody("127.0.2.99", port, "POST", 8000000)) == "HTTP/1.1 503 Service Unavailable" &&
           std::chrono::steady_clock::now() < later) {
    }
    EXPECT_NE(other, "HTTP/1.1 503 Service Unavailable");
}

TEST(BusyPort, ASecondHostOnTheSamePortExitsWith4) {
    fs::path folder = fs::temp_directory_path() / ("vorpix-busy-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    webhost::demo::prepareDemoInstallation(folder);
    {
        ServerProcess first(folder);
        ASSERT_TRUE(first.started()) << first.log();
        auto [code, log] = ServerProcess::run({"--install", folder.string(), "--listen", "127.0.0.1:" + std::to_string(first.port())});
        EXPECT_EQ(code, 4) << log;
        EXPECT_NE(log.find("cannot listen on 127.0.0.1:" + std::to_string(first.port())), std::string::npos) << log;
        EXPECT_EQ(log.find("serving"), std::string::npos) << log;
    }
    fs::remove_all(folder);
}

TEST(StopWithClientsWaiting, IdleAndHalfSentConnectionsDoNotHoldTheStop) {
    using namespace std::chrono_literals;
    fs::path folder = fs::temp_directory_path() / ("vorpix-stop-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    webhost::demo::prepareDemoInstallation(folder);
    {
        ServerProcess server(folder);
        ASSERT_TRUE(server.started()) << server.log();
        std::vector<int> open;
        for (int i = 0; i < 20; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(server.port()));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            const std::string halfSent = "POST /vrxLogin.asp HTTP/1.1\r\nHost: x\r\nContent-Length: 50\r\n\r\nab";
            if (i % 2) send(fd, halfSent.data(), halfSent.size(), MSG_NOSIGNAL);
            open.push_back(fd);
        }
        std::this_thread::sleep_for(100ms);  // let the host take them in
        EXPECT_EQ(server.stop(SIGINT), 0) << server.log();
        for (int fd : open) {
            char c;
            pollfd p{fd, POLLIN, 0};
            EXPECT_EQ(poll(&p, 1, 0), 1);  // ended by the host, not left hanging
            EXPECT_LE(recv(fd, &c, 1, MSG_DONTWAIT), 0);
            close(fd);
        }
    }
    fs::remove_all(folder);
}

// Under a small open-file limit the host takes only the connections it has descriptors to serve:
// a connection beyond them is closed at once, and no request taken fails for want of a file.
TEST(FewDescriptors, TheHostTakesOnlyTheConnectionsItCanServe) {
    if (::geteuid() != 0) GTEST_SKIP() << "lowering and restoring the hard limit needs root";
    fs::path folder = fs::temp_directory_path() / ("vorpix-descriptors-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    webhost::demo::prepareDemoInstallation(folder);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    std::unique_ptr<ServerProcess> server;
    {
        rlimit low{400, 400};  // the host inherits it and cannot raise it
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        server = std::make_unique<ServerProcess>(folder, std::vector<std::string>{"--threads", "8"});
        setrlimit(RLIMIT_NOFILE, &before);
    }
    ASSERT_TRUE(server->started()) << server->log();
    std::vector<int> fds;
    const std::string request = "GET /vrx.asp?pageId=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    for (int i = 0; i < 380; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(server->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            if (fd >= 0) close(fd);
            continue;  // refused before the host saw it: as good as closed
        }
        fds.push_back(fd);
    }
    // All connected first, then all asking at once: every connection the host took holds its
    // socket while the requests open their files.
    for (int fd : fds) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::map<std::string, int> answers;
    for (int fd : fds) {
        std::string reply;
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0) break;
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            reply.append(buf, static_cast<std::size_t>(n));
        }
        close(fd);
        ++answers[reply.empty() ? "closed" : reply.substr(0, 12)];
    }
    EXPECT_EQ(answers.count("HTTP/1.1 500"), 0u) << server->log();
    EXPECT_GT(answers["HTTP/1.1 200"], 0);
    EXPECT_GT(answers["closed"], 0);  // 400 descriptors do not serve 380 connections
    for (const auto& [what, count] : answers) EXPECT_TRUE(what == "HTTP/1.1 200" || what == "closed") << what << " " << count;
    EXPECT_EQ(server->log().find("Permission denied"), std::string::npos) << server->log();
    server.reset();
    fs::remove_all(folder);
}
