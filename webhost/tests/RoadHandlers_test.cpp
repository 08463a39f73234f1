// RoadHandlers_test.cpp - the handlers of the public road, the login and the secured download,
// run in a host inside the test process against a scripted page server registered under the
// page server's ProgID: what they call, in which order, and how they act on each answer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "ServerProcess.h"
#include "cms/core/Registration.h"
#include "platform/asp/Application.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/vb/Conversions.h"
#include "webhost/PageServer.h"
#include "webhost/Startup.h"
#include "webhost/WebHost.h"
#include "webhost/handlers/SiteHandlers.h"

using namespace webhost;
using webhost::testing::ServerProcess;
using webhost::testing::TempInstall;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// What the scripted page server answers, and what it was asked.
struct Script {
    // The defaults describe a page that is shown: an empty securityCheck lets the request pass,
    // and file code "0" means the file was sent.
    std::string securityCheck, html = "<body><p>page</p>", pgType = "P", appUrl, loginUrl, logoutUrl, fileCode = "0";
    bool logFails = false, checkFails = false, endInPrepare = false;
    // One entry per call, in order: the member's name, then each argument after a "|", as in
    // "logPage|2".
    std::vector<std::string> calls;
};
// The test thread fills the script while request threads of the host read it and append calls.
std::mutex scriptMutex;
Script script;

// The registry's factory makes a new object each time, so answers and recorded calls live in the
// global script and not in the object.
class ScriptedPageServer : public platform::com::Dispatch {
public:
    std::string typeName() const override { return "cServer"; }
    // Property reads are not recorded, so the call lists the tests compare hold method calls only.
    Variant get(std::string_view name) override {
        std::lock_guard lock(scriptMutex);
        if (name == "pgType") return Variant(script.pgType);
        if (name == "pgNodeId") return Variant("01.en.01");
        if (name == "pgPageId") return Variant(2.0);
        if (name == "pgAppURLpublic") return Variant(script.appUrl);
        return Dispatch::get(name);
    }
    Variant call(std::string_view name, std::vector<Variant>& args) override {
        // A unique_lock, because the endInPrepare branch has to release it early.
        std::unique_lock lock(scriptMutex);
        std::string entry(name);
        // An object argument is recorded by its type name, which gives "connect|Connection"; other
        // values are recorded as text.
        for (const auto& a : args) entry += "|" + (a.isObject() ? a.asObject()->typeName() : platform::vb::TextOf(a));
        // Recorded before any branch can throw, so a failing call shows up in the list too.
        script.calls.push_back(entry);
        if (name == "securityCheck") {
            if (script.checkFails) throw platform::com::ComError(40000, "Error in function securityCheck !\r\ndatabase gone");
            return Variant(script.securityCheck);
        }
        if (name == "vorpix_preparePage") {
            if (script.endInPrepare) {
                auto response = platform::asp::GetObjectContext()->response();
                // Released before the response is used, so other requests do not wait on the
                // script while this one writes and ends.
                lock.unlock();
                response->Write("written before End");
                response->End();
            }
            return Variant(script.html);
        }
        // The prefix shows in the body that the handler sent the result of buildLinks and not the
        // bare page: node "01" gives "[links 01]" followed by the html.
        if (name == "buildLinks") return Variant("[links " + platform::vb::TextOf(args.at(1)) + "]" + platform::vb::TextOf(args.at(0)));
        if (name == "logPage" && script.logFails) throw platform::com::ComError(40000, "Error in function logPage!\r\nlocked");
        if (name == "getLoginURL") return Variant(script.loginUrl);
        if (name == "getLogoutURL") return Variant(script.logoutUrl);
        if (name == "sendBinaryFile") {
            // Only code "0" writes a file. With another code the response is left untouched, and
            // the handler has to turn the code into a status.
            if (script.fileCode == "0") {
                auto response = platform::asp::GetObjectContext()->response();
                response->SetContentType("text/plain");
                response->AddHeader("Content-Disposition", "inline; filename=x.txt");
                response->BinaryWrite(std::string_view("file bytes"));
            }
            return Variant(script.fileCode);
        }
        // Members without a scripted answer, such as connect, setCodePage and getPage, return an
        // empty value but are recorded all the same.
        return Variant();
    }
};

// One host serves the whole suite on its own thread, hence the static members; SetUp gives each
// test a fresh script, so tests do not depend on each other's answers.
class RoadHandlers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        install = new TempInstall(fs::path(VORPIX_TEST_DATA) / "site");
        // The file on disk holds "x" while the script sends "file bytes", so the body of a
        // download tells which of the two was delivered.
        std::ofstream(install->path() / "wwwroot/docs/x.txt") << "x";
        logFile = std::tmpfile();
        log = new RequestLog(logFile);
        HostOptions options;
        options.install = install->path();
        // Port 0 lets the system pick a free port; bind() below returns the real one.
        options.listenPort = 0;
        options.threads = 4;
        // Without this flag the start-up would size the threads to the database's engine and drop
        // the 4.
        options.threadsGiven = true;
        app = new WebApplication(options, *log);
        app->registerLibrary = [] { vorpix::registerClasses(); };  // the library linked in
        startFailure = startWebApplication(*app);
        // host and serving stay null here, which TearDownTestSuite allows for; SetUp then reports
        // the reason in each test.
        if (!startFailure.empty()) return;
        // After the start-up, which registers the library's own classes: the script replaces them.
        platform::com::ObjectRegistry::instance().add(std::string(pageServerProgId),
                                                      [] { return std::make_shared<ScriptedPageServer>(); });
        // The page that a request without a pageId is sent to.
        app->application->SetValue("vrx_default_pageId", Variant(1));
        registerSiteHandlers(app->handlers);
        host = new WebHost(*app);
        // Binding comes before the serving thread starts, so the port is known by the time a test
        // makes its first request.
        port = host->bind();
        app->options.listenPort = port;
        serving = new std::thread([] { host->serve(); });
    }
    static void TearDownTestSuite() {
        // The order matters: stop() lets serve() return so that the join can finish, and only then
        // are the host, the application it refers to, the log and the log's file released, each
        // after its user.
        if (host) host->stop();
        if (serving) serving->join();
        delete serving;
        delete host;
        delete app;
        delete log;
        std::fclose(logFile);
        // Leaves the installation's folder before it is deleted, in case it is the working
        // directory.
        fs::current_path(fs::temp_directory_path());
        delete install;
    }
    void SetUp() override {
        // A failed assertion here keeps the test body from running against a host that does not
        // exist.
        ASSERT_EQ(startFailure, "");
        std::lock_guard lock(scriptMutex);
        script = Script{};
    }
    // Returns a copy made under the lock, so a test can examine it while request threads go on.
    static std::vector<std::string> calls() {
        std::lock_guard lock(scriptMutex);
        return script.calls;
    }
    // The client's own five seconds for an answer are a moment on a busy machine.
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60, 0);
        return c;
    }
    // Returns the log of the whole suite so far, not of one test. A test must therefore look for a
    // message that no earlier test could have caused.
    static std::string logText() {
        // A stdio stream that was written to must be flushed or repositioned before it is read.
        std::fflush(logFile);
        std::rewind(logFile);
        std::string text;
        char buf[4096];
        while (std::size_t n = std::fread(buf, 1, sizeof buf, logFile)) text.append(buf, n);
        // Back to the end, so that the next log line is appended; C also requires a repositioning
        // between reading and writing.
        std::fseek(logFile, 0, SEEK_END);
        return text;
    }

    static TempInstall* install;
    static std::FILE* logFile;
    static RequestLog* log;
    static WebApplication* app;
    static WebHost* host;
    static std::thread* serving;
    static int port;
    static std::string startFailure;
};
TempInstall* RoadHandlers::install = nullptr;
std::FILE* RoadHandlers::logFile = nullptr;
RequestLog* RoadHandlers::log = nullptr;
WebApplication* RoadHandlers::app = nullptr;
WebHost* RoadHandlers::host = nullptr;
std::thread* RoadHandlers::serving = nullptr;
int RoadHandlers::port = 0;
std::string RoadHandlers::startFailure;
}  // namespace

// Each case starts an application on its own installation with another connection text and
// compares the resulting thread count: the engine's default when none was given, otherwise the
// given 3.
TEST(HostStartup, RequestThreadsAreSizedToTheDatabasesEngineUnlessGiven) {
    const std::string server = "host=127.0.0.1 port=1 dbname=none user=none";  // nobody listens
    struct Case {
        std::string odbc;
        bool given;
        std::size_t expected;
    } cases[] = {{"sqlite:vorpix.db", false, defaultRequestThreads(false)},
                 {server, false, defaultRequestThreads(true)},
                 {server, true, 3}};
    for (const auto& c : cases) {
        TempInstall install(fs::path(VORPIX_TEST_DATA) / "site");
        const fs::path asa = install.path() / "global.asa";
        std::string text;
        {
            std::ifstream in(asa);
            std::ostringstream all;
            all << in.rdbuf();
            text = all.str();
        }
        // The quotes are part of the match, so the whole value in global.asa is replaced and stays
        // quoted.
        const std::string from = "\"sqlite:vorpix.db\"";
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), "\"" + c.odbc + "\"");
        // The temporary stream closes at the end of the statement, so the new text is on disk
        // before the start-up reads it.
        std::ofstream(asa) << text;
        // Declared before the log and the application, so it is closed after both are gone.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> sink(std::tmpfile(), &std::fclose);
        RequestLog log(sink.get());
        HostOptions options;
        options.install = install.path();
        if (c.given) {
            options.threads = 3;
            options.threadsGiven = true;
        }
        WebApplication app(options, log);
        app.registerLibrary = [] { vorpix::registerClasses(); };
        startWebApplication(app);  // a server nobody runs fails the start; the size is set before
        EXPECT_EQ(app.options.threads, c.expected) << c.odbc << (c.given ? " given" : "");
        // Leaves the folder before the installation is destroyed at the end of this round.
        fs::current_path(fs::temp_directory_path());
    }
}

TEST_F(RoadHandlers, TheRoadCallsTheMembersInOrderAndWritesTheRewrittenPage) {
    // The id arrives as " 2 " with spaces round it, and the list below expects getPage to receive
    // a bare "2".
    auto res = client().Get("/vrx.asp?pageId=%202%20");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "[links 01]<body><p>page</p>");
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    // The two trailing bars are two empty arguments. buildLinks receives exactly what
    // vorpix_preparePage returned, and the hit is counted last.
    std::vector<std::string> expected{"connect|Connection", "setCodePage",  "getPage|2||", "securityCheck",
                                      "vorpix_preparePage", "buildLinks|<body><p>page</p>|01", "logPage|2"};
    EXPECT_EQ(calls(), expected);
}

// A text from securityCheck, the address of a page of type "a" and html starting with "error:"
// each become a redirect; for the last, the part after the prefix is the target. Empty html is a
// 404, and a target with a line break is a 500 and is not sent as a header.
TEST_F(RoadHandlers, EachAnswerOfThePageServerIsFollowed) {
    struct Case {
        std::function<void(Script&)> set;
        int status;
        const char* location;
    } cases[] = {
        {[](Script& s) { s.securityCheck = "/vrx.asp?pageId=6"; }, 302, "/vrx.asp?pageId=6"},
        {[](Script& s) { s.securityCheck = "/error.asp?pageId=-1&error=page_not_found"; }, 302,
         "/error.asp?pageId=-1&error=page_not_found"},
        {[](Script& s) { s.pgType = "a", s.appUrl = "/apps/a.html?pageId=2&&x=1"; }, 302, "/apps/a.html?pageId=2&&x=1"},
        {[](Script& s) { s.html = "error:/error.asp?pageId=2&error=no_template"; }, 302, "/error.asp?pageId=2&error=no_template"},
        {[](Script& s) { s.html = ""; }, 404, ""},
        {[](Script& s) { s.securityCheck = "/vrx.asp?pageId=6\r\nSet-Cookie: x=1"; }, 500, ""},
    };
    for (auto& c : cases) {
        {
            std::lock_guard lock(scriptMutex);
            // Starts each row from the defaults, so a setting of the row before does not carry
            // over.
            script = Script{};
            c.set(script);
        }
        auto res = client().Get("/vrx.asp?pageId=2");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.location;
        // An absent header reads as an empty text, so the 404 and 500 rows also check that no
        // Location was sent.
        EXPECT_EQ(res->get_header_value("Location"), c.location);
        EXPECT_FALSE(res->has_header("x"));
    }
}

TEST_F(RoadHandlers, WithoutAPageIdTheDefaultPageIsShown) {
    auto res = client().Get("/vrx.asp");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "/vrx.asp?pageId=1");
    // Not even connect is called: the redirect is made from the application's value alone.
    EXPECT_TRUE(calls().empty());
}

// logPage throws after the page has been built, so the visitor still gets it and the error goes to
// the log only.
TEST_F(RoadHandlers, AFailingHitCountStillShowsThePage) {
    script.logFails = true;
    auto res = client().Get("/vrx.asp?pageId=2");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(logText().find("hit not counted: Error in function logPage!"), std::string::npos);
}

TEST_F(RoadHandlers, ALibraryErrorIs500AndTheHostGoesOn) {
    script.checkFails = true;
    auto res = client().Get("/vrx.asp?pageId=2");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_EQ(res->body.find("database gone"), std::string::npos) << "internals stay in the log";
    EXPECT_NE(logText().find("database gone"), std::string::npos);
    script.checkFails = false;
    // A second request to the same host shows that the error ended one request and not the server.
    auto next = client().Get("/vrx.asp?pageId=2");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
}

TEST_F(RoadHandlers, ResponseEndInsideTheLibrarySendsWhatWasWritten) {
    script.endInPrepare = true;
    auto res = client().Get("/vrx.asp?pageId=2");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Neither the scripted html nor the prefix of buildLinks follows, so nothing after End reached
    // the visitor.
    EXPECT_EQ(res->body, "written before End");
}

TEST_F(RoadHandlers, LoginAndLogoutFollowOnlyAddressesOfThisSite) {
    struct Case {
        httplib::Params form;
        std::string loginUrl, logoutUrl;
        int status;
        std::string location;
        const char* member;
    } cases[] = {
        {{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}}, "/vrx.asp?pageId=5", "", 302, "/vrx.asp?pageId=5", "getLoginURL"},
        {{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}}, "http://evil.org/x", "", 302, "/vrx.asp?pageId=1", "getLoginURL"},
        {{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}}, "//evil.org/x", "", 302, "/vrx.asp?pageId=1", "getLoginURL"},
        {{{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}}, "", "", 400, "", "getLoginURL"},
        {{{"vorpix_pageId", "1"}, {"vorpix_logoutTarget", ""}}, "", "/vrx.asp?pageId=1", 302, "/vrx.asp?pageId=1", "getLogoutURL"},
    };
    for (auto& c : cases) {
        {
            std::lock_guard lock(scriptMutex);
            script = Script{};
            script.loginUrl = c.loginUrl;
            script.logoutUrl = c.logoutUrl;
        }
        auto res = client().Post("/vrxLogin.asp", c.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.loginUrl;
        EXPECT_EQ(res->get_header_value("Location"), c.location) << c.loginUrl;
        auto made = calls();
        // The size is asserted first because made[1] is read next.
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(made[1], c.member);
    }
    // The login address takes posted forms only.
    auto get = client().Get("/vrxLogin.asp");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
}

// Files under docs are sent only after sendBinaryFile was asked: -99 becomes 404, -10 and -2
// become 403. A missing file is a 404 without asking, and the design folder's image is served
// without asking.
TEST_F(RoadHandlers, DownloadsGoThroughTheFolderCheckByTheirPhysicalPath) {
    std::string rootText = platform::vb::TextOf(app->application->Value("vorpix_root_path"));
    struct Case {
        const char* path;
        const char* code;
        int status;
        bool asked;
    } cases[] = {
        {"/docs/x.txt", "0", 200, true},    {"/DOCS/X.TXT", "0", 200, true}, {"/docs/x.txt", "-99", 404, true},
        {"/docs/x.txt", "-10", 403, true},  {"/docs/x.txt", "-2", 403, true}, {"/docs/missing.txt", "0", 404, false},
        {"/design/dot.gif", "0", 200, false},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(scriptMutex);
            script = Script{};
            script.fileCode = c.code;
        }
        auto res = client().Get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path << " " << c.code;
        auto made = calls();
        if (!c.asked) {
            EXPECT_TRUE(made.empty()) << c.path;
            continue;
        }
        ASSERT_EQ(made.size(), 2u) << c.path;
        // The root path ends with a slash, as the name is simply appended. For /DOCS/X.TXT the
        // same lower-case path is expected, so the handler passes on the spelling on disk and not
        // the visitor's.
        EXPECT_EQ(made[1], "sendBinaryFile|" + rootText + "docs/x.txt") << c.path;
        if (c.status == 200) {
            EXPECT_EQ(res->body, "file bytes");
            EXPECT_EQ(res->get_header_value("Content-Disposition"), "inline; filename=x.txt");
        } else {
            EXPECT_EQ(res->body.find("file bytes"), std::string::npos);
        }
    }
}
