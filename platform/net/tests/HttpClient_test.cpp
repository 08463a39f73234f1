// HttpClient_test.cpp - exchanges with servers started on 127.0.0.1: requests as sent, replies as
// read, streaming to a file, redirects, cancelling, and each way an exchange can fail.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "platform/net/HttpClient.h"
#include "platform/net/Url.h"
#include "platform/net/tests/TransferTestFiles.h"

using platform::net::Credentials;
using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;
using platform::net::NetError;
using platform::net::Progress;
using platform::net::raiseIfFailed;
using platform::net::Url;
using platform::net::testing::closedPort;
using platform::net::testing::readFile;
namespace fs = std::filesystem;

namespace {

// An httplib server on a free loopback port, stopped when the test ends.
class LocalServer {
public:
    httplib::Server http;
    int port = 0;

    void start() {
        port = http.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread_ = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    ~LocalServer() {
        http.stop();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

fs::path scratchDir(const std::string& name) {
    fs::path dir = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "platform_net" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A gate a handler waits at until the test opens it (so no handler outlives its test).
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock l(m);
        cv.wait_for(l, std::chrono::seconds(10), [&] { return open; });
    }
    void release() {
        std::lock_guard l(m);
        open = true;
        cv.notify_all();
    }
};

}  // namespace

TEST(Url, ParsesOnlyAbsoluteHttpAddressesAndKeepsTheirPort) {
    struct Case {
        const char* text;
        bool ok;
        const char* scheme;
        const char* host;
        int port;
        const char* target;
    } cases[] = {
        {"http://example.org/a/b?x=1", true, "http", "example.org", 80, "/a/b?x=1"},
        {"HTTPS://Example.org", true, "https", "Example.org", 443, "/"},
        {"http://127.0.0.1:8080/up.asp", true, "http", "127.0.0.1", 8080, "/up.asp"},
        {"https://host:8443/x#frag", true, "https", "host", 8443, "/x"},
        {"http://[::1]:81/", true, "http", "::1", 81, "/"},
        {"ftp://example.org/file", false, "", "", 0, ""},
        {"example.org/path", false, "", "", 0, ""},
        {"http://user:secret@example.org/", false, "", "", 0, ""},
        {"http:///nohost", false, "", "", 0, ""},
        {"http://exa mple.org/", false, "", "", 0, ""},
        {"http://host:99999/", false, "", "", 0, ""},
        {"", false, "", "", 0, ""},
    };
    for (auto& c : cases) {
        auto u = Url::parse(c.text);
        ASSERT_EQ(u.has_value(), c.ok) << c.text;
        if (!u) continue;
        EXPECT_EQ(u->scheme, c.scheme) << c.text;
        EXPECT_EQ(u->host, c.host) << c.text;
        EXPECT_EQ(u->port, c.port) << c.text;
        EXPECT_EQ(u->target, c.target) << c.text;
    }
    EXPECT_EQ(Url::parse("http://[::1]:81/a")->hostPort(), "[::1]:81");
    EXPECT_EQ(Url::parse("https://h/a?b")->toString(), "https://h:443/a?b");
    auto base = *Url::parse("http://h:81/dir/page?q=1");
    EXPECT_EQ(Url::resolve(base, "/top")->toString(), "http://h:81/top");
    EXPECT_EQ(Url::resolve(base, "next")->toString(), "http://h:81/dir/next");
    EXPECT_EQ(Url::resolve(base, "https://other/x")->toString(), "https://other:443/x");
    EXPECT_FALSE(Url::resolve(base, "ftp://other/x"));
}

TEST(HttpClient, SendsMethodHeadersCookiesCredentialsAndBinaryBodyToTheAddressesPort) {
    LocalServer server;
    httplib::Request seen;
    server.http.Post("/receive", [&](const httplib::Request& req, httplib::Response& res) {
        seen = req;
        res.status = 201;
        res.set_header("X-Answer", "42");
        res.set_content(std::string("reply\0with\r\nbytes", 17), "application/octet-stream");
    });
    server.start();

    HttpRequest r;
    r.method = "POST";
    r.url = server.url("/receive?a=1");
    r.headers = {{"Content-Type", "application/x-test, variant=xyz"}};
    r.cookies = {{"VORPIXSESSION", "abc123"}, {"lang", "en"}};
    r.credentials = Credentials{"editor", "p@ss:word"};
    r.body = std::string("bin\0ary\r\n\xff", 10);
    HttpClient client;
    auto res = client.send(r);

    ASSERT_TRUE(res.ok()) << res.errorText;
    EXPECT_EQ(res.status, 201);
    EXPECT_EQ(res.statusText, "Created");
    EXPECT_EQ(res.header("x-answer").value_or(""), "42");
    EXPECT_EQ(res.body, std::string("reply\0with\r\nbytes", 17));
    EXPECT_EQ(res.bodyBytes, 17);

    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.get_param_value("a"), "1");
    EXPECT_EQ(seen.body, r.body);
    EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-test, variant=xyz");
    EXPECT_EQ(seen.get_header_value("Cookie"), "VORPIXSESSION=abc123; lang=en");
    // "editor:p@ss:word" in Base64.
    EXPECT_EQ(seen.get_header_value("Authorization"), "Basic ZWRpdG9yOnBAc3M6d29yZA==");
    EXPECT_EQ(seen.get_header_value("Host"), "127.0.0.1:" + std::to_string(server.port));
    EXPECT_FALSE(seen.has_header("Expect"));
}

TEST(HttpClient, KeepsOneConnectionForSeveralRequests) {
    LocalServer server;
    std::set<int> clientPorts;
    server.http.Get("/n", [&](const httplib::Request& req, httplib::Response& res) {
        clientPorts.insert(req.remote_port);
        res.set_content("ok", "text/plain");
    });
    server.start();
    HttpClient client;
    for (int i = 0; i < 3; ++i) {
        HttpRequest r;
        r.url = server.url("/n");
        ASSERT_TRUE(client.send(r).ok());
    }
    EXPECT_EQ(clientPorts.size(), 1u);
}

TEST(HttpClient, RefusesTextsThatWouldAddHeaderLinesAndAddressesItCannotUse) {
    struct Case {
        const char* what;
        HttpRequest request;
        NetError error;
    };
    auto base = [] {
        HttpRequest r;
        r.url = "http://127.0.0.1:9/";
        return r;
    };
    std::vector<Case> cases;
    {
        auto r = base();
        r.headers = {{"X-A", "ok\r\nInjected: yes"}};
        cases.push_back({"header value", r, NetError::BadRequest});
    }
    {
        auto r = base();
        r.headers = {{"X A", "v"}};
        cases.push_back({"header name", r, NetError::BadRequest});
    }
    {
        auto r = base();
        r.cookies = {{"s", "v; admin=1"}};
        cases.push_back({"cookie value", r, NetError::BadRequest});
    }
    {
        auto r = base();
        r.credentials = Credentials{"a\nb", "c"};
        cases.push_back({"credentials", r, NetError::BadRequest});
    }
    {
        auto r = base();
        r.url = "ftp://127.0.0.1/file";
        cases.push_back({"scheme", r, NetError::BadUrl});
    }
    {
        auto r = base();
        r.url = "http://admin:secret@127.0.0.1/";
        cases.push_back({"userinfo", r, NetError::BadUrl});
    }
    HttpClient client;
    for (auto& c : cases) {
        auto res = client.send(c.request);
        EXPECT_EQ(res.error, c.error) << c.what;
        EXPECT_FALSE(res.errorText.empty()) << c.what;
        EXPECT_EQ(res.errorText.find("secret"), std::string::npos) << c.what;
    }
}

TEST(HttpClient, ReportsARefusedConnectionWithHostAndPortButNoSecrets) {
    int port = closedPort();
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/x?token=secret";
    r.credentials = Credentials{"u", "hunter2"};
    r.cookies = {{"s", "cookievalue"}};
    HttpClient client;
    auto res = client.send(r);
    EXPECT_EQ(res.error, NetError::Refused);
    EXPECT_NE(res.errorText.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << res.errorText;
    for (const char* secret : {"secret", "hunter2", "cookievalue"})
        EXPECT_EQ(res.errorText.find(secret), std::string::npos) << res.errorText;
    try {
        raiseIfFailed(res);
        FAIL() << "no error raised";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 12029);
        EXPECT_EQ(e.description(), res.errorText);
    }
    EXPECT_NO_THROW(raiseIfFailed(HttpResponse{}));
}

// A server that takes the request and answers nothing: the total time-out, or once connected the
// receive time-out, ends the exchange long before the other.
TEST(HttpClient, GivesUpOnASilentServerAtItsTimeouts) {
    using std::chrono::milliseconds;
    struct Case {
        milliseconds total, receive;
        const char* says;
        milliseconds atLeast;
    } cases[] = {
        {milliseconds(300), milliseconds(0), "did not answer within 300 ms", milliseconds(250)},
        {milliseconds(30000), milliseconds(1000), "sent nothing for 1000 ms", milliseconds(900)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        LocalServer server;
        Gate gate;
        server.http.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
            gate.wait();
            res.set_content("late", "text/plain");
        });
        server.start();
        HttpRequest r;
        r.url = server.url("/slow");
        r.totalTimeout = c.total;
        r.receiveTimeout = c.receive;
        HttpClient client;
        auto started = std::chrono::steady_clock::now();
        auto res = client.send(r);
        auto took = std::chrono::steady_clock::now() - started;
        gate.release();
        EXPECT_EQ(res.error, NetError::Timeout);
        EXPECT_NE(res.errorText.find(c.says), std::string::npos) << res.errorText;
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}

TEST(HttpClient, ReportsAPeerThatStopsMidWayAndLeavesTheTargetFileAlone) {
    LocalServer server;
    server.http.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100000, "application/octet-stream",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false;  // the peer gives up
                                     std::string chunk(1000, 'x');
                                     sink.write(chunk.data(), chunk.size());
                                     return true;
                                 });
    });
    server.start();
    auto dir = scratchDir("cut");
    auto target = dir / "copy.bin";
    { std::ofstream(target) << "previous content"; }

    HttpRequest r;
    r.url = server.url("/cut");
    r.bodyFile = target.string();
    HttpClient client;
    auto res = client.send(r);
    EXPECT_EQ(res.error, NetError::PeerClosed);
    EXPECT_NE(res.errorText.find("closed the connection"), std::string::npos) << res.errorText;
    EXPECT_EQ(readFile(target), "previous content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(HttpClient, StreamsTheBodyIntoAFileThatReplacesTheOldOneWhole) {
    LocalServer server;
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    server.http.Get("/file", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    server.http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("gone", "text/plain");
    });
    server.start();
    auto dir = scratchDir("stream");
    auto target = dir / "copy.bin";
    { std::ofstream(target) << std::string(500000, 'o'); }

    HttpClient client;
    HttpRequest r;
    r.url = server.url("/file");
    r.bodyFile = target.string();
    auto res = client.send(r);
    ASSERT_TRUE(res.ok()) << res.errorText;
    EXPECT_TRUE(res.body.empty());
    EXPECT_EQ(res.bodyBytes, 300000);
    EXPECT_EQ(readFile(target), big);

    // An error status is still a reply: its body is what the caller asked to keep.
    r.url = server.url("/missing");
    res = client.send(r);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(readFile(target), "gone");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    r.bodyFile = (dir / "no-such-folder" / "x.bin").string();
    res = client.send(r);
    EXPECT_EQ(res.error, NetError::FileWrite);
}

TEST(HttpClient, ProgressCallbackCanCancelAndNothingIsWritten) {
    LocalServer server;
    std::string big(8 * 1024 * 1024, 'z');
    server.http.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    server.start();
    auto dir = scratchDir("cancel");
    HttpRequest r;
    r.url = server.url("/big");
    r.bodyFile = (dir / "big.bin").string();
    int calls = 0;
    r.onProgress = [&](const Progress& p) {
        ++calls;
        return p.downloaded == 0;
    };
    HttpClient client;
    auto res = client.send(r);
    EXPECT_EQ(res.error, NetError::Cancelled);
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(fs::is_empty(dir));

    // The same client goes on working after a cancelled exchange.
    r.onProgress = nullptr;
    r.bodyFile.clear();
    res = client.send(r);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.body.size(), big.size());
}

TEST(HttpClient, FollowsRedirectsOnlyWhenAskedAndKeepsSecretsOnTheOriginalOrigin) {
    LocalServer other;
    httplib::Request seenElsewhere;
    other.http.Get("/landing", [&](const httplib::Request& req, httplib::Response& res) {
        seenElsewhere = req;
        res.set_content("elsewhere", "text/plain");
    });
    other.start();
    LocalServer server;
    httplib::Request seenHere;
    server.http.Post("/post", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/here", 303); });
    server.http.Get("/away", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(other.url("/landing"), 302);
    });
    server.http.Get("/here", [&](const httplib::Request& req, httplib::Response& res) {
        seenHere = req;
        res.set_content("here", "text/plain");
    });
    server.start();

    HttpClient client;
    HttpRequest r;
    r.method = "POST";
    r.url = server.url("/post");
    r.body = "data";
    r.cookies = {{"s", "1"}};
    r.credentials = Credentials{"u", "p"};
    auto res = client.send(r);
    ASSERT_TRUE(res.ok());
    EXPECT_EQ(res.status, 303);  // not followed unless asked

    r.followRedirects = true;
    res = client.send(r);
    ASSERT_TRUE(res.ok()) << res.errorText;
    EXPECT_EQ(res.status, 200);
    EXPECT_EQ(res.body, "here");
    EXPECT_EQ(seenHere.method, "GET");
    EXPECT_EQ(seenHere.get_header_value("Cookie"), "s=1");
    EXPECT_TRUE(seenHere.has_header("Authorization"));

    r.method = "GET";
    r.body.clear();
    r.url = server.url("/away");
    res = client.send(r);
    ASSERT_TRUE(res.ok()) << res.errorText;
    EXPECT_EQ(res.body, "elsewhere");
    EXPECT_EQ(res.finalUrl, other.url("/landing"));
    EXPECT_FALSE(seenElsewhere.has_header("Cookie"));
    EXPECT_FALSE(seenElsewhere.has_header("Authorization"));
}

// A caller's bound holds for every hop: a redirect it does not allow is refused before the other
// server hears of it, one it allows is followed.
TEST(HttpClient, FollowsARedirectOnlyWhereTheCallersBoundAllows) {
    LocalServer other;
    std::atomic<int> askedElsewhere{0};
    other.http.Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
        ++askedElsewhere;
        res.set_content("only this host may read this", "text/plain");
    });
    other.start();
    LocalServer server;
    server.http.Get("/away", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(other.url("/secret"), 302);
    });
    server.http.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/feed", 301); });
    server.http.Get("/feed", [](const httplib::Request&, httplib::Response& res) { res.set_content("feed", "text/plain"); });
    server.start();

    HttpClient client;
    HttpRequest r;
    r.followRedirects = true;
    const auto first = Url::parse(server.url("/"));
    r.redirectAllowed = [&](const Url& hop) { return platform::net::sameServer(*first, hop); };
    r.url = server.url("/away");
    auto res = client.send(r);
    EXPECT_EQ(res.error, NetError::RedirectRefused);
    EXPECT_EQ(res.errorText, "127.0.0.1:" + std::to_string(server.port) + " redirected to 127.0.0.1:" +
                                 std::to_string(other.port) + ", where this request may not follow.");
    EXPECT_EQ(res.body, "");
    EXPECT_EQ(askedElsewhere, 0);

    r.url = server.url("/moved");
    res = client.send(r);
    ASSERT_TRUE(res.ok()) << res.errorText;
    EXPECT_EQ(res.body, "feed");
}

TEST(Url, BoundsOfRedirects) {
    struct Case {
        const char* first;
        const char* hop;
        bool sameServer;
        bool below;  // hop below first taken as a folder
    } cases[] = {
        {"http://feeds.example.org/news/", "http://feeds.example.org/news/today.xml", true, true},
        {"http://feeds.example.org/news/", "http://FEEDS.example.org:80/news/x", true, true},
        {"http://feeds.example.org/news/", "http://feeds.example.org/admin/", true, false},
        {"http://feeds.example.org/news/", "http://feeds.example.org/news/../admin/", true, false},
        {"http://feeds.example.org/news/", "https://feeds.example.org/news/x", true, false},
        {"http://feeds.example.org:8080/news/", "https://feeds.example.org/news/x", false, false},
        {"https://feeds.example.org/news/", "http://feeds.example.org/news/x", false, false},
        {"http://feeds.example.org/news/", "http://feeds.example.org:8080/news/x", false, false},
        {"http://feeds.example.org/news/", "http://127.0.0.1/news/x", false, false},
        {"http://127.0.0.1:8001/", "http://127.0.0.1:8002/", false, false},
    };
    for (const auto& c : cases) {
        const auto first = Url::parse(c.first);
        const auto hop = Url::resolve(*first, c.hop);
        ASSERT_TRUE(first && hop) << c.hop;
        EXPECT_EQ(platform::net::sameServer(*first, *hop), c.sameServer) << c.first << " -> " << c.hop;
        EXPECT_EQ(platform::net::isBelow(*hop, *first), c.below) << c.first << " -> " << c.hop;
    }
}

TEST(HttpClient, ASecureAddressToAPlainServerFailsClearly) {
    LocalServer server;
    server.http.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.start();
    HttpRequest r;
    r.url = "https://127.0.0.1:" + std::to_string(server.port) + "/";
    r.totalTimeout = std::chrono::milliseconds(5000);
    HttpClient client;
    auto res = client.send(r);
    EXPECT_FALSE(res.ok());
    EXPECT_EQ(res.error, NetError::Tls) << res.errorText;
}

TEST(HttpClient, PostsAFileAsTheWholeBodyInPiecesWithoutAContentType) {
    LocalServer server;
    std::vector<std::string> received;
    std::vector<std::string> types;
    server.http.Post("/up/a.gif", [&](const httplib::Request& req, httplib::Response& res) {
        received.push_back(req.body);
        types.push_back(req.has_header("Content-Type") ? req.get_header_value("Content-Type") : "(none)");
        res.set_content("stored", "text/plain");
    });
    server.start();
    fs::path dir = scratchDir("post-file");
    HttpClient client;
    for (std::size_t size : {0u, 1024u, 1025u, 5000000u}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + size) & 0xFF);
        std::ofstream(dir / "a.gif", std::ios::binary) << content;
        HttpRequest r;
        r.method = "POST";
        r.url = server.url("/up/a.gif");
        r.bodyFromFile = (dir / "a.gif").string();
        r.bodyPieceBytes = 1024;
        std::int64_t sent = 0;
        r.onProgress = [&](const Progress& p) {
            sent = p.uploaded;
            return true;
        };
        auto res = client.send(r);
        ASSERT_TRUE(res.ok()) << size << ": " << res.errorText;
        EXPECT_EQ(res.status, 200);
        EXPECT_EQ(sent, static_cast<std::int64_t>(size));
        ASSERT_FALSE(received.empty());
        EXPECT_TRUE(received.back() == content) << size;
        EXPECT_EQ(types.back(), "(none)") << size;
    }
    HttpRequest missing;
    missing.method = "POST";
    missing.url = server.url("/up/a.gif");
    missing.bodyFromFile = (dir / "none.gif").string();
    auto res = client.send(missing);
    EXPECT_EQ(res.error, NetError::FileRead);
    EXPECT_EQ(received.size(), 4u);
}

// A reply longer than the request takes ends the exchange, however it comes: announced by its
// length, sent in chunks without one, or streamed into a file; nothing of it is kept.
TEST(HttpClient, TakesNoReplyLongerThanTheRequestAllows) {
    LocalServer server;
    const std::string body(100000, 'b');
    server.http.Get("/sized", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    server.http.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            sink.write(body.data() + offset, 1000);
            return true;
        });
    });
    server.start();
    auto dir = scratchDir("too-large");
    auto target = dir / "copy.txt";
    { std::ofstream(target) << "previous content"; }
    struct Case {
        const char* what;
        const char* path;
        std::int64_t most;
        bool toFile;
        bool ok;
    } cases[] = {
        {"announced, within", "/sized", 100000, false, true},
        {"announced, one byte over", "/sized", 99999, false, false},
        {"chunked, within", "/chunked", 100000, false, true},
        {"chunked, over", "/chunked", 50000, false, false},
        {"into a file, over", "/sized", 1000, true, false},
        {"no bound", "/chunked", 0, false, true},
    };
    HttpClient client;
    for (const auto& c : cases) {
        HttpRequest r;
        r.url = server.url(c.path);
        r.maxBodyBytes = c.most;
        if (c.toFile) r.bodyFile = target.string();
        auto res = client.send(r);
        EXPECT_EQ(res.ok(), c.ok) << c.what << ": " << res.errorText;
        if (c.ok) {
            EXPECT_EQ(res.body, body) << c.what;
            continue;
        }
        EXPECT_EQ(res.error, NetError::TooLarge) << c.what;
        EXPECT_NE(res.errorText.find("is larger than the " + std::to_string(c.most) + " bytes this request takes"),
                  std::string::npos)
            << c.what << ": " << res.errorText;
        EXPECT_TRUE(res.body.empty()) << c.what;
    }
    EXPECT_EQ(readFile(target), "previous content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(HttpClient, AReplyCompressedUnaskedIsDecodedWhenTheRequestSaysSo) {
    LocalServer server;
    std::vector<std::string> accepted;
    auto packed = [&](const std::string& encoding, std::string bytes) {
        return [&accepted, encoding, bytes](const httplib::Request& req, httplib::Response& res) {
            accepted.push_back(req.get_header_value("Accept-Encoding"));
            res.set_header("Content-Encoding", encoding);
            res.set_content(bytes, "text/html");
        };
    };
    server.http.Get("/gzip", packed("gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x29\xb0\x2b\xcd\x2b\x48\x4c\xce"
                                                        "\x4e\x4d\x51\x48\xaf\xca\x2c\xb0\xd1\x2f\xb0\x03\x00\xb9\x3f\xa2\x18\x14\x00\x00\x00",
                                                        40)));
    server.http.Get("/deflate", packed("deflate", std::string("\x78\x9c\xb3\x29\xb0\x2b\xcd\x2b\x48\x4c\xce\x4e\x4d\x51\x48\x49\x4d"
                                                              "\xcb\x49\x2c\x49\xb5\xd1\x2f\xb0\x03\x00\x65\x86\x08\x44",
                                                              31)));
    server.http.Get("/compress", packed("compress", "\x1f\x9d\x90<p>"));
    server.start();
    struct Case {
        const char* path;
        const char* body;  // nullptr: the exchange fails
    } cases[] = {
        {"/gzip", "<p>unpacked gzip</p>"},
        {"/deflate", "<p>unpacked deflate</p>"},
        {"/compress", nullptr},
    };
    HttpClient client;
    for (const auto& c : cases) {
        HttpRequest r;
        r.url = server.url(c.path);
        r.decodeContent = true;
        auto res = client.send(r);
        if (!c.body) {
            EXPECT_FALSE(res.ok()) << c.path << ": " << res.body;
            EXPECT_TRUE(res.body.empty()) << c.path;
            continue;
        }
        ASSERT_TRUE(res.ok()) << c.path << ": " << res.errorText;
        EXPECT_EQ(res.body, c.body) << c.path;
    }
    // Without the request saying so, the bytes are kept as they came; nothing compressed is asked for.
    HttpRequest raw;
    raw.url = server.url("/gzip");
    auto res = client.send(raw);
    ASSERT_TRUE(res.ok()) << res.errorText;
    EXPECT_EQ(res.body.substr(0, 2), "\x1f\x8b");
    for (const auto& a : accepted) EXPECT_TRUE(a.empty() || a == "identity") << a;
}
