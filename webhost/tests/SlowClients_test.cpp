// SlowClients_test.cpp - the real vorpix-web over the demo against clients that read or send
// slowly: what they make the host hold, and that every answer reaches a client that keeps
// reading. The host's deadlines are set short (its --write-timeout and --request-timeout), so
// a slow client passes them in a few seconds; large files are sparse.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "DemoSuite.h"
#include "ServerProcess.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::uint64_t kMB = 1024 * 1024;

// One client's connection and what it has received of one answer.
class Reader {
public:
    Reader(const std::string& from, int port, int receiveBuffer = 0) : fd_(connectFrom(from, port, receiveBuffer)) {}
    ~Reader() {
        if (fd_ >= 0) ::close(fd_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool connected() const { return fd_ >= 0; }
    // True when all of it was sent.
    bool ask(const std::string& request) const {
        return ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    }
    // Takes in up to `most` bytes of what has come, waiting at most `wait` for the first of them;
    // false once the host has ended the connection.
    bool take(std::size_t most, std::chrono::milliseconds wait) {
        if (ended_) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return true;
        std::string piece(most, '\0');
        const ssize_t n = ::recv(fd_, piece.data(), piece.size(), 0);
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        piece.resize(static_cast<std::size_t>(n));
        if (headEnd_ == std::string::npos) {
            head_ += piece;
            headEnd_ = head_.find("\r\n\r\n");
            if (headEnd_ == std::string::npos) return true;
            body_ += head_.size() - headEnd_ - 4;
            kept_ += head_.substr(headEnd_ + 4, keep_);
            head_.resize(headEnd_ + 2);
        } else {
            body_ += piece.size();
            if (kept_.size() < keep_) kept_ += piece.substr(0, keep_ - kept_.size());
        }
        return true;
    }
    // Reads until the host ends the connection or `length` body bytes came (or a generous limit).
    void readToEnd(std::uint64_t length) {
        const auto limit = std::chrono::steady_clock::now() + 120s;
        while ((headEnd_ == std::string::npos || body_ < length) && std::chrono::steady_clock::now() < limit &&
               take(1 << 20, 200ms)) {
        }
    }
    // Keeps the first `bytes` of the body for the test to look at.
    void keep(std::size_t bytes) { keep_ = bytes; }
    // What has arrived and is not taken yet: what the client's system holds for it.
    std::size_t waiting() const {
        int n = 0;
        return ::ioctl(fd_, FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
    }

    bool hasHead() const { return headEnd_ != std::string::npos; }
    const std::string& head() const { return head_; }  // status line and headers, each ending in CRLF
    std::uint64_t body() const { return body_; }
    const std::string& kept() const { return kept_; }
    bool ended() const { return ended_; }

private:
    int fd_;
    std::string head_;
    std::size_t headEnd_ = std::string::npos;
    std::uint64_t body_ = 0;
    std::size_t keep_ = 0;
    std::string kept_;
    bool ended_ = false;
};

std::string get(const std::string& target, const std::string& method = "GET", const std::string& more = "") {
    return method + " " + target + " HTTP/1.1\r\nHost: x\r\n" + more + "\r\n";
}

// A sparse file: its size costs no disk and no time to make.
void makeSparse(const fs::path& file, std::uint64_t size) {
    std::ofstream(file, std::ios::binary).close();
    fs::resize_file(file, size);
}

// A file whose every byte says where it lies, so a part read shows which part it is.
void makeCounted(const fs::path& file, std::uint64_t size) {
    std::ofstream out(file, std::ios::binary);
    for (std::uint64_t at = 0; at < size; ++at) out.put(static_cast<char>('a' + at % 26));
}

class SlowClients : public DemoSuite<SlowClients> {
public:
    static std::vector<std::string> hostArguments() { return {"--write-timeout", "2", "--request-timeout", "2"}; }
    static void prepareInstallation(const fs::path& install) {
        const fs::path web = install / "wwwroot";
        makeSparse(web / "myDocuments/01/large.pdf", 100 * kMB);  // a secured download
        makeSparse(web / "large.bin", 100 * kMB);                  // the static road
        for (const char* steady : {"stylesheets/01/steady.css", "images/01/steady.png", "myDocuments/01/steady.pdf",
                                   "myDocuments/01/001/steady.pdf"})
            makeSparse(web / steady, 8 * kMB);
        makeCounted(web / "myDocuments/01/counted.txt", 1000);
    }

protected:
    static std::string header(const std::string& head, const std::string& name) {
        const std::string key = "\r\n" + name + ": ";
        const std::size_t at = head.find(key);
        if (at == std::string::npos) return "";
        const std::size_t from = at + key.size();
        return head.substr(from, head.find("\r\n", from) - from);
    }
};

}  // namespace

// Twelve readers of a 100 MB document, each with its answer begun: the host holds none of the
// file in memory. A HEAD of it is answered with its length alone.
TEST_F(SlowClients, SlowReadersOfALargeDocumentCostTheHostNoMemory) {
    Reader warm("127.0.0.2", server->port());
    warm.ask(get("/myDocuments/01/welcome.txt"));
    warm.readToEnd(1);
    ASSERT_TRUE(warm.hasHead());
    const std::uint64_t before = server->residentBytes();
    ASSERT_GT(before, 0u);

    std::vector<std::unique_ptr<Reader>> readers;
    for (int i = 0; i < 12; ++i) {
        readers.push_back(std::make_unique<Reader>("127.0.0." + std::to_string(2 + i), server->port(), 16384));
        ASSERT_TRUE(readers.back()->connected());
        readers.back()->ask(get("/myDocuments/01/large.pdf"));
    }
    // Every answer begun; each reader then takes a little at a time, as a slow line does.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    for (auto& r : readers) {
        while (!(r->hasHead() && r->body() > 0) && !r->ended() && std::chrono::steady_clock::now() < limit)
            r->take(4096, 100ms);
        ASSERT_TRUE(r->hasHead()) << "no answer began";
        EXPECT_EQ(r->head().rfind("HTTP/1.1 200", 0), 0u) << r->head();
        EXPECT_EQ(header(r->head(), "Content-Length"), std::to_string(100 * kMB));
    }
    const std::uint64_t during = server->residentBytes();
    for (auto& r : readers) EXPECT_FALSE(r->ended()) << "a reader taking its answer was dropped";
    // Less than one copy of the file, among all twelve.
    EXPECT_LT(during, before + 64 * kMB) << "resident before " << before / kMB << " MB, with 12 readers "
                                         << during / kMB << " MB";
    readers.clear();

    Reader head("127.0.0.2", server->port());
    head.ask(get("/myDocuments/01/large.pdf", "HEAD"));
    while (!head.hasHead() && head.take(4096, 1000ms)) {
    }
    EXPECT_EQ(head.head().rfind("HTTP/1.1 200", 0), 0u) << head.head();
    EXPECT_EQ(header(head.head(), "Content-Length"), std::to_string(100 * kMB));
    EXPECT_EQ(head.body(), 0u);
}

// Each road that serves files, read at some 1.6 MB/s by a reader that takes the answer as it
// comes, all at once: 8 MB take five seconds, more than twice the host's write timeout, so an
// answer held to a deadline of its own, or a reader whose pace the host took for a stall, would be
// cut; each arrives whole, since every piece taken is progress. The documents' folders go through
// the page server's folder checks, the members' one with a member's session.
TEST_F(SlowClients, ASlowButSteadyReaderGetsTheWholeFileOnEveryRoad) {
    httplib::Client login("127.0.0.1", server->port());
    auto in = login.Post("/vrxLogin.asp", httplib::Params{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"},
                                                          {"vorpix_password", "demo"}, {"vorpix_loginTarget", "current"}});
    ASSERT_TRUE(in);
    const std::string set = in->get_header_value("Set-Cookie");
    const std::string member = "Cookie: " + set.substr(0, set.find(';')) + "\r\n";
    struct Road {
        const char* what;
        const char* target;
        std::string more;
        std::uint64_t body = 0;
        double took = 0;
    } roads[] = {
        {"a style sheet's folder", "/stylesheets/01/steady.css", ""},
        {"a picture", "/images/01/steady.png", ""},
        {"a document", "/myDocuments/01/steady.pdf", ""},
        {"a members' document", "/myDocuments/01/001/steady.pdf", member},
    };
    std::vector<std::thread> readers;
    for (std::size_t k = 0; k < std::size(roads); ++k)
        readers.emplace_back([&road = roads[k], from = "127.0.1." + std::to_string(k + 1)] {
            Reader reader(from, server->port(), 16384);
            if (!reader.connected()) return;
            reader.ask(get(road.target, "GET", road.more + "Connection: close\r\n"));
            const auto began = std::chrono::steady_clock::now();
            const std::uint64_t bytesPerMs = 1600 * 1024 / 1000;
            while (reader.take(64 * 1024, 1000ms) && reader.body() < 8 * kMB)
                std::this_thread::sleep_until(began + std::chrono::milliseconds(reader.body() / bytesPerMs));  // the pace
            road.took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            road.body = reader.hasHead() && reader.head().rfind("HTTP/1.1 200", 0) == 0 ? reader.body() : 0;
        });
    for (auto& t : readers) t.join();
    for (const auto& road : roads) {
        EXPECT_EQ(road.body, 8 * kMB) << road.what << ": cut off after " << road.took << " s";
        EXPECT_GT(road.took, 4.0) << road.what << ": read faster than the deadline: it shows nothing";
    }
}

// A reader that takes nothing more is dropped once the write timeout passes, and the log says
// how much of the answer it took.
TEST_F(SlowClients, AStalledReaderIsDropped) {
    Reader reader("127.0.0.3", server->port(), 16384);
    ASSERT_TRUE(reader.connected());
    reader.ask(get("/myDocuments/01/large.pdf?stalled"));
    while (!reader.hasHead() && reader.take(4096, 1000ms)) {
    }
    ASSERT_TRUE(reader.hasHead());
    ASSERT_TRUE(server->waitForLog("\"GET /myDocuments/01/large.pdf?stalled\" 200 ")) << server->log();
    reader.readToEnd(100 * kMB);
    EXPECT_TRUE(reader.ended());
    EXPECT_LT(reader.body(), 100 * kMB);
}

// Single byte ranges of a file are served, on both roads; anything else gets the whole file.
TEST_F(SlowClients, ARangeOfAFileIsServed) {
    httplib::Client client("127.0.0.1", server->port());
    client.set_read_timeout(30, 0);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz";
    struct Case {
        const char* target;
        httplib::Headers headers;
        int status;
        const char* contentRange;
        std::string body;  // its start, for a long one
        std::size_t length;
    } cases[] = {
        {"/myDocuments/01/counted.txt", {{"Range", "bytes=0-9"}}, 206, "bytes 0-9/1000", "abcdefghij", 10},
        {"/myDocuments/01/counted.txt", {{"Range", "bytes=26-"}}, 206, "bytes 26-999/1000", alphabet, 974},
        {"/myDocuments/01/counted.txt", {{"Range", "bytes=-4"}}, 206, "bytes 996-999/1000", "ijkl", 4},
        {"/myDocuments/01/counted.txt", {{"Range", "bytes=0-1,5-6"}}, 200, "", alphabet, 1000},
        {"/myDocuments/01/counted.txt", {{"Range", "bytes=3-4"}, {"If-Range", "\"x\""}}, 200, "", alphabet, 1000},
        {"/myDocuments/01/counted.txt", {{"Range", "bytes=1000-"}}, 416, "bytes */1000", "", 0},
        {"/myDocuments/01/large.pdf", {{"Range", "bytes=104857500-"}}, 206, "bytes 104857500-104857599/104857600",
         std::string(100, '\0'), 100},
        {"/large.bin", {{"Range", "bytes=1-2"}}, 206, "bytes 1-2/104857600", std::string(2, '\0'), 2},
    };
    for (const auto& c : cases) {
        auto res = client.Get(c.target, c.headers);
        ASSERT_TRUE(res) << c.target;
        const std::string what = std::string(c.target) + " " + c.headers.begin()->second;
        EXPECT_EQ(res->status, c.status) << what;
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << what;
        if (c.status == 416) continue;
        EXPECT_EQ(res->get_header_value("Accept-Ranges"), "bytes") << what;
        EXPECT_EQ(res->body.size(), c.length) << what;
        EXPECT_EQ(res->body.substr(0, c.body.size()), c.body) << what;
    }
    // A HEAD names the whole file whatever range it asks.
    auto head = client.Head("/myDocuments/01/counted.txt", {{"Range", "bytes=0-9"}});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "1000");
}

// A client sending its upload at 1 KB/s, which reads only once it has sent everything, as many
// do: the host answers 408 after its request timeout (2 s here) and reads the rest away, so the
// answer reaches the client when it looks; with a length announced and with chunks alike.
TEST_F(SlowClients, ASlowUploadsRefusalReachesItsClient) {
    struct Case {
        const char* from;
        std::string head;
        std::vector<std::string> pieces;
        bool sentAll = true;
        std::string reply;
    };
    std::vector<Case> cases(2);
    const std::string start = "POST /vrxLogin.asp HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n";
    cases[0].from = "127.0.0.4";
    cases[0].head = start + "Content-Length: 4000\r\n\r\n";
    cases[0].pieces.assign(40, std::string(100, 'x'));
    cases[1].from = "127.0.0.5";
    cases[1].head = start + "Transfer-Encoding: chunked\r\n\r\n";
    cases[1].pieces.assign(40, "64\r\n" + std::string(100, 'x') + "\r\n");
    cases[1].pieces.push_back("0\r\n\r\n");
    std::vector<std::thread> clients;
    for (auto& c : cases)
        clients.emplace_back([&c] {
            Reader client(c.from, server->port());
            c.sentAll = client.ask(c.head);
            for (const auto& piece : c.pieces) {
                if (!(c.sentAll = c.sentAll && client.ask(piece))) break;  // a client gives up here
                std::this_thread::sleep_for(100ms);  // the client's pace
            }
            client.keep(0);
            client.readToEnd(1);
            c.reply = client.head();
        });
    for (auto& t : clients) t.join();
    for (const auto& c : cases) {
        EXPECT_TRUE(c.sentAll) << c.head << "the host shut the connection while the client was sending";
        EXPECT_EQ(c.reply.rfind("HTTP/1.1 408", 0), 0u) << c.head << "answered: " << c.reply;
    }
}

namespace {
// The host with a write timeout of one second, and a file larger than any client's buffer.
class FullBuffers : public DemoSuite<FullBuffers> {
public:
    static std::vector<std::string> hostArguments() { return {"--write-timeout", "1"}; }
    static void prepareInstallation(const fs::path& install) { makeSparse(install / "wwwroot/stylesheets/01/large.css", 24 * kMB); }
};
}  // namespace

// A client whose system holds megabytes of the answer unread (its buffer full, as a large one
// fills at the start of an answer) opens it again only once its program has read a good part of
// it: reading that at 128 KB/s takes the host's write timeout several times over, with no byte
// taken meanwhile. The host gives it the time, and the rest comes once it reads faster.
TEST_F(FullBuffers, AClientHoldingMuchOfTheAnswerUnreadGetsTheRest) {
    Reader reader("127.0.0.2", server->port(), 4 << 20);
    ASSERT_TRUE(reader.connected());
    reader.ask(get("/stylesheets/01/large.css", "GET", "Connection: close\r\n"));
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (reader.waiting() < 2 * kMB && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    ASSERT_GE(reader.waiting(), 2 * kMB);
    const auto began = std::chrono::steady_clock::now();
    const std::uint64_t bytesPerMs = 128 * 1024 / 1000;
    while (reader.body() < 768 * 1024 && reader.take(4096, 1000ms))
        std::this_thread::sleep_until(began + std::chrono::milliseconds(reader.body() / bytesPerMs));  // the pace
    reader.readToEnd(24 * kMB);
    EXPECT_EQ(reader.body(), 24 * kMB) << "cut off";
}

