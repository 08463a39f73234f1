// WebHostServing_test.cpp - the real vorpix-web over HTTP: static files and their confinement,
// the read phase's refusals, the log line, and a clean stop; the server keeps serving after
// every bad request.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ServerProcess.h"
#include "platform/net/UrlPath.h"
#include "platform/net/tests/PathSpellings.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {
// Drives the real server process over installations made from one fixture site. The Serving tests
// share one installation and one process, so a request must not leave the server unable to answer,
// which expectStillServing() checks. The StopAndStart tests make their own, since they stop the
// host, start two over one folder or damage the files before the start. Ordinary requests go
// through httplib; rawExchange() and exchangeToTheEnd() are for requests whose exact bytes matter.
const fs::path fixture = fs::path(VORPIX_TEST_DATA) / "site";

// All the server answers to `requests` sent at once, up to its closing of the connection.
std::string exchangeToTheEnd(int port, const std::string& requests) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // All requests must go out in this one send(); a failed or short one leaves the reply empty.
    // MSG_NOSIGNAL makes writing to a closed connection an error instead of a SIGPIPE, which would
    // end the test process.
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        send(fd, requests.data(), requests.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(requests.size())) {
        char buf[4096];
        // recv() gives 0 only once the server closes its side, so the last request has to ask for
        // that with Connection: close, or the loop waits on.
        for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) reply.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return reply;
}

// gtest makes a new object of this class for each test, so what the tests share is static: both
// pointers are set before the first test and deleted after the last. A test here must not stop the
// server or change the files that others ask for.
class Serving : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        install = new TempInstall(fixture);
        // Links that try to lead out of the web root, made here since the fixture cannot hold them.
        fs::create_symlink(install->path() / "global.asa", install->path() / "wwwroot/docs/config.txt");
        // This link leads to the installation folder itself, so /up/global.asa would reach the
        // start-up file if links were followed without a check.
        fs::create_symlink(install->path(), install->path() / "wwwroot/up");
        // The web root stands for the folder of the spellings' table, the installation for what
        // lies beside it.
        fs::create_directories(install->path() / "wwwroot/sub");
        // A spelling that stays inside finds INSIDE at the root or in sub. secret.xml lies one
        // level above the web root, and its text must not turn up in a reply.
        for (const char* name : {"wwwroot/a.xml", "wwwroot/sub/a.xml"}) std::ofstream(install->path() / name) << "<d>INSIDE</d>";
        std::ofstream(install->path() / "secret.xml") << "<d>TOP-SECRET</d>";
        server = new ServerProcess(install->path());
    }
    static void TearDownTestSuite() {
        // The server goes before the folder it was started over, the reverse of the set-up.
        delete server;
        delete install;
    }
    // SetUpTestSuite() does not look at whether the start worked. Asserting it here keeps a test's
    // body from running against a dead server and shows the log instead.
    void SetUp() override { ASSERT_TRUE(server->started()) << server->log(); }
    // Each call makes a new client, and so a new connection. The timeout turns a server that hangs
    // into an empty result, which the callers' ASSERT_TRUE(res) reports.
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(10, 0);
        return c;
    }
    // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on.
    static void expectStillServing() {
        auto res = client().Get("/index.html");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }

    static TempInstall* install;
    static ServerProcess* server;
};
TempInstall* Serving::install = nullptr;
ServerProcess* Serving::server = nullptr;
}  // namespace

TEST_F(Serving, StaticFilesWithTheirTypes) {
    struct Case {
        const char* path;
        int status;
        const char* type;
        const char* body;
    } cases[] = {
        {"/index.html", 200, "text/html; charset=utf-8", "home of the test site"},
        {"/", 200, "text/html; charset=utf-8", "home of the test site"},
        {"/stylesheets/01/EN/site.css", 200, "text/css; charset=utf-8", "color: black"},
        {"/design/dot.gif", 200, "image/gif", "GIF89a"},
        {"/vorpix_search/", 200, "text/html; charset=utf-8", "search"},
        {"/missing.html", 404, "text/html; charset=utf-8", "Not Found"},
        {"/docs/", 404, "text/html; charset=utf-8", "Not Found"},  // no listing
    };
    // Status and type must match exactly, the body only has to contain the text. The folder /docs/
    // expects the same answer as the missing file, so its existence does not show.
    for (const auto& c : cases) {
        auto res = client().Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_NE(res->body.find(c.body), std::string::npos) << c.path << ": " << res->body;
    }
    // A folder asked for without its closing slash is redirected to the address with it, and the
    // query is kept. httplib follows no redirect unless told to, so the 302 itself is seen here.
    auto folder = client().Get("/vorpix_search?q=1");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->status, 302);
    EXPECT_EQ(folder->get_header_value("Location"), "/vorpix_search/?q=1");
    auto head = client().Head("/index.html");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
}

// Two kinds of refusal are told apart. A path without a climb that names something not public, be
// it through a link, in other letter case or with an escape (%67 is "g"), gets 404. A path that
// climbs with "..", plain, escaped or with backslashes, gets 400.
TEST_F(Serving, TheStartUpFileAndPathsOutOfTheRootAreNeverServed) {
    const char* targets[] = {
        "/global.asa", "/GLOBAL.ASA", "/docs/config.txt", "/up/global.asa", "/up/outside", "/images/x.asa",
        "/%67lobal.asa",
    };
    for (const char* t : targets) {
        auto res = client().Get(t);
        ASSERT_TRUE(res) << t;
        EXPECT_EQ(res->status, 404) << t;
        EXPECT_EQ(res->body.find("never-served-secret"), std::string::npos) << t;
    }
    // Sent raw so that the climb reaches the server exactly as written; %2e is a dot and %2f a
    // slash.
    for (const char* t : {"/../global.asa", "/images/..%2f..%2fglobal.asa", "/%2e%2e/global.asa", "/images\\..\\..\\global.asa"}) {
        std::string reply = rawExchange(server->port(), std::string("GET ") + t + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        // rfind() with position 0 can match only at the very start, so this asks whether the reply
        // begins with that status line.
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << t << ": " << reply;
        EXPECT_EQ(reply.find("never-served-secret"), std::string::npos) << t;
    }
    expectStillServing();
}

TEST_F(Serving, EverySpellingOfAWayOutOfTheRootIsReadAsTheOneConfinementReadsIt) {
    for (const auto& spelling : platform::net::testing::kPathSpellings) {
        const std::string path = spelling.path;
        if (path.rfind("/feeds/", 0) != 0) continue;  // names beside the folder, which here is the web root
        // Cuts the 6 characters of "/feeds" and keeps the slash behind them: "/feeds/sub/a.xml" is
        // asked for as "/sub/a.xml".
        const std::string t = path.substr(6);
        std::string reply = rawExchange(server->port(), "GET " + t + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(reply.find("TOP-SECRET"), std::string::npos) << t;
        // The host refuses every climb, also one that stays inside.
        const auto segments = platform::net::servedSegments(t);
        // A target for which servedSegments() yields nothing counts as no climb; it is checked
        // before the segments are read.
        const bool climbs = segments && std::find(segments->begin(), segments->end(), "..") != segments->end();
        // A target such as /sub/../a.xml ends inside the root at a file that exists, and still has
        // to get 400. One that stays inside without ".." has to be served.
        if (spelling.below && climbs) {
            EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << t << ": " << reply.substr(0, 40);
        } else if (spelling.below) {
            EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << t << ": " << reply.substr(0, 40);
            EXPECT_NE(reply.find("INSIDE"), std::string::npos) << t;
        } else {
            // For a target that leads outside, either refusal will do, since the spellings may
            // fail at different steps: as a malformed path or as a file not found.
            EXPECT_TRUE(reply.rfind("HTTP/1.1 400", 0) == 0 || reply.rfind("HTTP/1.1 404", 0) == 0) << t << ": " << reply.substr(0, 40);
        }
    }
    expectStillServing();
}

TEST_F(Serving, MalformedRequestsGetClearErrorsAndServingGoesOn) {
    // Some rows turn on small differences. %C3 opens a two-byte UTF-8 sequence that %28 cannot
    // continue, hence 400. A path of 9000 characters gets 414, while the POST with 8000 is still
    // judged by its method and gets 405. The body of 20000 bytes matches its Content-Length, so
    // the 413 is about size and not about a body cut short.
    struct Case {
        std::string request;
        const char* statusLine;
    } cases[] = {
        {"GET /index.html?pageId=%zz HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
        {"GET /index.html?pageId=%4 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
        {"GET /%C3%28.html HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
        {"GET /index.html?a=%00 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400"},
        {"GET /index.html HTTP/1.1\r\nHost: x\r\nCookie: vorpix_session=" + std::string(5000, 'a') + "\r\n\r\n", "HTTP/1.1 400"},
        {"GET /index.html HTTP/1.1\r\nHost: x\r\nCookie: a=\x01\x02\xff\r\n\r\n", "HTTP/1.1 400"},
        {"GET /index.html HTTP/1.1\r\nHost: evil.org/x\r\n\r\n", "HTTP/1.1 400"},
        {"PUT /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405"},
        {"DELETE /index.html HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405"},
        {"POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405"},
        {"GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 414"},
        {"POST /" + std::string(8000, 'a') + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405"},
        {"POST /vrx.asp HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 20000\r\n\r\n" +
             std::string(20000, 'a'),
         "HTTP/1.1 413"},
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
    };
    for (auto& c : cases) {
        std::string request = c.request;
        // Adds the header at the end of the header block. The first blank line always lies before
        // a body, so the 20000 bytes of the POST stay untouched and their Content-Length stays
        // right.
        request.insert(request.find("\r\n\r\n"), "\r\nConnection: close");
        std::string reply = rawExchange(server->port(), request);
        EXPECT_EQ(reply.rfind(c.statusLine, 0), 0u) << request.substr(0, 80) << "\n=> " << reply.substr(0, 200);
        // Asked after each row rather than once at the end, so a failure points to the request
        // that brought it about.
        expectStillServing();
    }
}

TEST_F(Serving, RequestsSentTogetherAreEachAnsweredForTheirOwnTarget) {
    // Public files, a folder of the host's own and a page one after another on one connection,
    // sent at once, the last one malformed: each answer is its own request's.
    const std::string reply = exchangeToTheEnd(server->port(),
                                          "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n"
                                          "GET /design/dot.gif HTTP/1.1\r\nHost: x\r\n\r\n"
                                          "GET /vorpix_search/ HTTP/1.1\r\nHost: x\r\n\r\n"
                                          "GET /stylesheets/01/EN/site.css HTTP/1.1\r\nHost: x\r\n\r\n"
                                          "GET /index.html?pageId=%zz HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // The search only moves forward, so the parts must appear in the order of the requests: an
    // answer swapped with another would leave a later part unfound.
    std::size_t at = 0;
    for (const char* part : {"HTTP/1.1 200", "home of the test site", "HTTP/1.1 200", "GIF89a", "HTTP/1.1 200", "search",
                             "HTTP/1.1 200", "color: black", "HTTP/1.1 400"}) {
        const std::size_t found = reply.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << ":\n" << reply;
        // One step past the start of the match is enough to keep the next search from finding the
        // same "HTTP/1.1 200" again.
        at = found + 1;
    }
    // The malformed last request names /index.html too, so a second home page behind the 400 would
    // mean that the file was sent in spite of the bad query.
    EXPECT_EQ(reply.find("home of the test site", at), std::string::npos) << reply;
}

TEST_F(Serving, OneLogLinePerRequest) {
    auto res = client().Get("/index.html?marker=log-line-check");
    ASSERT_TRUE(res);
    // The server is shared, so the marker in the query tells this line from those of other tests.
    // The blank behind 200 makes the status match as a whole field.
    EXPECT_TRUE(server->waitForLog("\"GET /index.html?marker=log-line-check\" 200 "));
    auto missing = client().Get("/missing.html?marker=log-404");
    EXPECT_TRUE(server->waitForLog("\"GET /missing.html?marker=log-404\" 404 "));
}

TEST(StopAndStart, SignalsStopCleanly) {
    TempInstall install(fixture);
    // Both rounds use one installation, so the second start also shows that a stop leaves the
    // folder fit to be served again.
    for (int sig : {SIGTERM, SIGINT}) {
        ServerProcess server(install.path());
        ASSERT_TRUE(server.started()) << server.log();
        httplib::Client c("127.0.0.1", server.port());
        ASSERT_TRUE(c.Get("/index.html"));
        EXPECT_EQ(server.stop(sig), 0) << server.log();
        // A process ended by the signal's default action would write no such line, so this shows
        // that the host caught the signal and ran its own stop.
        EXPECT_NE(server.log().find("stopped"), std::string::npos) << server.log();
    }
}

// Every request answered before a stop has its line in the log when the host has stopped.
TEST(StopAndStart, EveryRequestsLineIsWrittenByTheTimeTheHostHasStopped) {
    TempInstall install(fixture);
    ServerProcess server(install.path());
    ASSERT_TRUE(server.started()) << server.log();
    constexpr int kRequests = 300;
    {
        // The client lives in a block of its own, so its connection is closed before the host is
        // told to stop.
        httplib::Client c("127.0.0.1", server.port());
        c.set_keep_alive(true);
        for (int i = 0; i < kRequests; ++i) ASSERT_TRUE(c.Get("/index.html?marker=stop-" + std::to_string(i)));
    }
    EXPECT_EQ(server.stop(SIGTERM), 0) << server.log();
    // Read once and without waiting: a line still unwritten when the host ended would be missing
    // for good.
    const std::string log = server.log();
    // The quote behind the number keeps "stop-1" from being found in the line of "stop-10".
    for (int i = 0; i < kRequests; ++i)
        EXPECT_NE(log.find("\"GET /index.html?marker=stop-" + std::to_string(i) + "\" 200 "), std::string::npos) << i;
}

// Several hosts may serve one folder; the second says so in its first line, the first did not.
TEST(StopAndStart, ASecondHostOverOneFolderSaysItIsServedElsewhereToo) {
    TempInstall install(fixture);
    ServerProcess first(install.path());
    ASSERT_TRUE(first.started()) << first.log();
    // Started only after the first is known to be up; with both starting at once, either could be
    // the one that finds the other.
    ServerProcess second(install.path());
    ASSERT_TRUE(second.started()) << second.log();
    const std::string log = second.log();
    // The first line is compared as a whole. The message names the folder with its links resolved,
    // hence canonical().
    EXPECT_EQ(log.substr(0, log.find('\n')),
              "vorpix-web: " + fs::canonical(install.path()).string() +
                  " is served by another vorpix-web too; this one serves it as well")
        << log;
    EXPECT_EQ(first.log().find("served by another"), std::string::npos) << first.log();
    // The message is a notice and no refusal: both hosts have to answer.
    for (int port : {first.port(), second.port()}) {
        httplib::Client c("127.0.0.1", port);
        auto res = c.Get("/index.html");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
}

TEST(StopAndStart, CommandLineAndInstallationFaultsExitWithAMessage) {
    // A command line without --install ends with 2; an installation that cannot be served ends
    // with 3, here and in the rows below. Port 0 lets the system pick a free one.
    auto [usage, usageLog] = ServerProcess::run({"--listen", "127.0.0.1:0"});
    EXPECT_EQ(usage, 2);
    EXPECT_NE(usageLog.find("--install"), std::string::npos);

    auto [missing, missingLog] = ServerProcess::run({"--install", "/nonexistent/vorpix", "--listen", "127.0.0.1:0"});
    EXPECT_EQ(missing, 3);
    EXPECT_NE(missingLog.find("does not exist"), std::string::npos) << missingLog;

    // Broken installations: each fails at start-up with a line saying why, never a crash, and
    // never with a value of the start-up file in the message.
    struct Case {
        const char* what;
        // Damages the installation before the host starts. One row puts a folder in the place of
        // global.asa: the name exists but is no file, and the message is the same as for a missing
        // one.
        std::function<void(const fs::path&)> breakIt;
        const char* message;
    } cases[] = {
        {"no start-up file", [](const fs::path& p) { fs::remove(p / "global.asa"); }, "no start-up file"},
        {"a binary start-up file",
         [](const fs::path& p) { std::ofstream(p / "global.asa", std::ios::binary) << std::string("\x00\xff\xfe\x01garbage\x00", 12); },
         "sets no Application value"},
        {"an unreadable start-up file", [](const fs::path& p) { fs::remove(p / "global.asa"); fs::create_directory(p / "global.asa"); },
         "no start-up file"},
        {"no database", [](const fs::path& p) { fs::remove(p / "vorpix.db"); }, "did not start"},
        {"a database that is no database", [](const fs::path& p) { std::ofstream(p / "vorpix.db") << "not a database"; },
         "did not start"},
        {"no public web root", [](const fs::path& p) { fs::remove_all(p / "wwwroot"); }, "public web root"},
    };
    // Each row gets a new installation, so the damage of one cannot cause the message expected of
    // another.
    for (const auto& c : cases) {
        TempInstall broken(fixture);
        c.breakIt(broken.path());
        auto [code, log] = ServerProcess::run({"--install", broken.path().string(), "--listen", "127.0.0.1:0"});
        EXPECT_EQ(code, 3) << c.what << "\n" << log;
        EXPECT_NE(log.find("cannot start the installation: "), std::string::npos) << c.what << "\n" << log;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(log.find("never-served-secret"), std::string::npos) << c.what;
    }
}

TEST(StopAndStart, StartUpMessagesNameTheFileKeyOrFolderAtFault) {
    // Replaces the first `from` in global.asa by `to`, reading and writing in binary so that line
    // ends stay as they are. The assert catches a row whose text is not in the fixture, which
    // would otherwise test an undamaged file.
    auto edit = [](const fs::path& p, const std::string& from, const std::string& to) {
        std::ifstream in(p / "global.asa", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        std::ofstream(p / "global.asa", std::ios::binary | std::ios::trunc) << text;
    };
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> breakIt;
        // Parts that must all be in the log, each looked for by itself. This leaves open what
        // stands between them, such as the number after "line " in the row without a closing
        // quote.
        std::vector<std::string> named;
    } cases[] = {
        {"no database line", [&](const fs::path& p) { edit(p, "Application(\"vorpix_odbc\") = \"sqlite:vorpix.db\"", ""); },
         {"global.asa", "sets no vorpix_odbc"}},
        {"no install path line", [&](const fs::path& p) { edit(p, "Application(\"vorpix_install_path\") = \".\"", ""); },
         {"global.asa", "sets no vorpix_install_path"}},
        {"an install path that is gone",
         [&](const fs::path& p) { edit(p, "Application(\"vorpix_install_path\") = \".\"", "Application(\"vorpix_install_path\") = \"/nonexistent/site\""); },
         {"/nonexistent/site", "vorpix_install_path"}},
        {"a database that is no database", [](const fs::path& p) { std::ofstream(p / "vorpix.db") << "not a database"; },
         {"database file vorpix.db", "vorpix_odbc"}},
        // A yes/no value of the wrong kind would answer every page 500: the start says which.
        {"a frames switch of yes",
         [&](const fs::path& p) { edit(p, "Application(\"vorpix_frames\") = \"false\"", "Application(\"vorpix_frames\") = \"yes\""); },
         {"global.asa sets a value that cannot be read: vorpix_frames is \"yes\", which is no yes/no value: it may be "
          "\"true\" or \"false\""}},
        // A line no reader can read would be dropped without a word: the start names it.
        {"a frames switch without its closing quote",
         [&](const fs::path& p) { edit(p, "Application(\"vorpix_frames\") = \"false\"", "Application(\"vorpix_frames\") = \"true"); },
         {"global.asa cannot be read: line ", ", Application(\"vorpix_frames\") = \"true, holds a text without its closing quote"}},
        {"a frames switch in doubled quotes",
         [&](const fs::path& p) { edit(p, "Application(\"vorpix_frames\") = \"false\"", "Application(\"vorpix_frames\") = \"\"\"false\"\"\""); },
         {"vorpix_frames is \"\"false\"\", which is no yes/no value"}},
    };
    // In the row with doubled quotes, a doubled quote inside a text stands for one, so """false"""
    // is read as "false" with its quotes. The message puts that value in quotes of its own, which
    // gives ""false"".
    for (const auto& c : cases) {
        TempInstall broken(fixture);
        c.breakIt(broken.path());
        auto [code, log] = ServerProcess::run({"--install", broken.path().string(), "--listen", "127.0.0.1:0"});
        EXPECT_EQ(code, 3) << c.what << "\n" << log;
        for (const auto& part : c.named) EXPECT_NE(log.find(part), std::string::npos) << c.what << ": " << part << "\n" << log;
        EXPECT_EQ(log.find("never-served-secret"), std::string::npos) << c.what;
    }
    TempInstall install(fixture);
    // The installation is sound here; only the argument is wrong, naming the start-up file instead
    // of its folder.
    auto [code, log] = ServerProcess::run({"--install", (install.path() / "global.asa").string(), "--listen", "127.0.0.1:0"});
    EXPECT_EQ(code, 3);
    EXPECT_NE(log.find("is a file, not an installation folder"), std::string::npos) << log;
}

TEST(StopAndStart, AnIPv6AddressIsNamedAsAnAddressOfAURL) {
    TempInstall install(fixture);
    // The brackets keep the colons of the address apart from the one before the port.
    ServerProcess server(install.path(), {"--listen", "[::1]:0"});
    // Skips only when the host did not start and says it cannot listen, as on a machine without
    // IPv6; another failure goes on to the assert below.
    if (!server.started() && server.log().find("cannot listen") != std::string::npos) GTEST_SKIP() << "no IPv6 loopback";
    ASSERT_TRUE(server.started()) << server.log();
    // The address must keep its brackets and carry the port actually taken, not the 0 that was
    // asked for.
    EXPECT_NE(server.log().find("on http://[::1]:" + std::to_string(server.port()) + "/"), std::string::npos) << server.log();
}
