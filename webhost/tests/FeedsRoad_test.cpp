// FeedsRoad_test.cpp - a page's feed bodies end to end: the real vorpix-web showing the demo's
// home page with a feed in place of its second body, fetched from a server the test starts on
// 127.0.0.1, while a second loopback server stands for a service only the host can reach.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DemoSuite.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "cms/testsupport/LoopbackServer.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace page = webhost::demo::page;

namespace {

constexpr const char* kSecret = "only the host may read this";

// The service no visitor reaches: it answers everyone who asks, and counts them.
struct InsideService {
    std::atomic<int> asked{0};
    vorpix::testsupport::LoopbackServer server;
    InsideService() {
        server.http.Get(R"(/.*)", [this](const httplib::Request&, httplib::Response& res) {
            ++asked;
            res.set_content(std::string("<s>") + kSecret + "</s>", "text/xml");
        });
        server.start();
    }
};

// The feeds' source: its addresses, and those that redirect, to its own folder or to the service.
struct FeedSource {
    vorpix::testsupport::LoopbackServer server;
    explicit FeedSource(const InsideService& inside) {
        auto& http = server.http;
        const std::string secret = inside.server.url("/secret");
        http.Get("/news", [secret](const httplib::Request&, httplib::Response& res) { res.set_redirect(secret, 302); });
        http.Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/news.html", 301); });
        http.Get("/news.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>news of the source</p>", "text/html");
        });
        http.Get("/feeds/items.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<items/>", "text/xml");
        });
        http.Get("/feeds/list.xsl", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                            "<xsl:template match=\"/\"><p>inner [<xsl:value-of select=\"document('inner.xml')/s\"/>] "
                            "moved [<xsl:value-of select=\"document('moved.xml')/s\"/>]</p></xsl:template>"
                            "</xsl:stylesheet>",
                            "text/xml");
        });
        http.Get("/feeds/inner.xml", [secret](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(secret, 302);
        });
        http.Get("/feeds/moved.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/feeds/here.xml", 302);
        });
        http.Get("/feeds/here.xml", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<s>from the feed's own folder</s>", "text/xml");
        });
        server.start();
    }
};

// A feed source that takes every connection and never says a word; it counts the connections.
class HangingSource {
public:
    HangingSource() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) continue;
                std::lock_guard lock(mutex_);
                held_.push_back(c);
                ++accepted;
            }
        });
    }
    ~HangingSource() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : held_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    // The connections it took that the other end has not closed yet: the views still waiting on it.
    int stillHeld() {
        std::lock_guard lock(mutex_);
        int open = 0;
        for (int c : held_) {
            // What the view asked is read past (never answered): an end after it is the view gone.
            char bytes[4096];
            ssize_t n;
            while ((n = ::recv(c, bytes, sizeof bytes, MSG_DONTWAIT)) > 0) {
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++open;
        }
        return open;
    }
    std::atomic<int> accepted{0};

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<int> held_;
    std::thread thread_;
};

// Waits for a state (not for a time): true once `done` holds, false after a long while.
template <typename Done>
bool eventually(Done done, std::chrono::seconds most = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + most;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A value of the host's /proc/PID/status in bytes ("VmRSS", "VmHWM").
std::uint64_t statusBytes(pid_t pid, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1)) * 1024;
    return 0;
}

class FeedsRoad : public DemoSuite<FeedsRoad> {
public:
    // The host reads whether feeds are shown once, at its start.
    static void prepareInstallation(const fs::path& install) {
        executeOnDemo(install, "update VORPIX_SETUP set value = '1' where parameter = 'vorpix_feeds'");
    }
    // Few workers, so that a source holding them would show.
    static std::vector<std::string> hostArguments() { return {"--threads", "8"}; }

protected:
    static void exec(const std::string& sql) { executeOnDemo(*folder, sql); }

    // The home page's second body becomes feed `id` of `kind` (2 HTML, 3 XML); the text it held
    // comes back afterwards.
    struct FeedBody {
        FeedBody(int kind, int id, int pageId = page::home) : where(" where pageId = " + std::to_string(pageId) + " and bodyId = 2") {
            exec("update VORPIX_BODIES_LIVE set bodyType = " + std::to_string(kind) + ", feedId = " + std::to_string(id) + where);
        }
        ~FeedBody() { exec("update VORPIX_BODIES_LIVE set bodyType = 1, feedId = 0" + where); }
        std::string where;
    };
    static void htmlFeed(int id, const std::string& url) {
        exec("insert into VORPIX_FEEDS_HTML (feedId, feedSite, feedLang, feedName, feedURL, feedFile, feedParameters) "
             "values (" + std::to_string(id) + ", '01', 'en', N'f', N'" + url + "', N'', N'')");
    }
    static void xmlFeed(int id, const std::string& xmlUrl, const std::string& xslUrl, const std::string& xmlFile = "",
                        const std::string& xslFile = "") {
        exec("insert into VORPIX_FEEDS_XML (feedId, feedSite, feedLang, feedName, feedURL_XML, feedURL_XSL, feedFile_XML, "
             "feedFile_XSL, feedParameters, feedPreserveWhiteSpace) values (" +
             std::to_string(id) + ", '01', 'en', N'x', N'" + xmlUrl + "', N'" + xslUrl + "', N'" + xmlFile + "', N'" +
             xslFile + "', N'', 0)");
    }
    static std::string home() { return view(page::home); }
    static std::string view(int pageId) {
        Visitor visitor(server->port());
        const auto visit = visitor.get("/vrx.asp?pageId=" + std::to_string(pageId));
        EXPECT_EQ(visit.status, 200);
        return visit.body;
    }
    // `count` views of page `pageId` at once, each on its own connection; their pages.
    static std::vector<std::future<std::string>> views(int pageId, int count) {
        std::vector<std::future<std::string>> pages;
        for (int i = 0; i < count; ++i) pages.push_back(std::async(std::launch::async, [pageId] { return view(pageId); }));
        return pages;
    }
};

}  // namespace

// A feed's source, and an address its style sheet reads, that redirect to another server: the
// host refuses to follow, the service is never asked and its text never reaches the page; a
// redirect within the source's own server, or within the style sheet's folder, is followed.
TEST_F(FeedsRoad, ARedirectLeadsNoFurtherThanTheFeedsOwnAddress) {
    InsideService inside;
    FeedSource source(inside);
    htmlFeed(1, source.server.url("/news"));
    htmlFeed(2, source.server.url("/old"));
    xmlFeed(3, source.server.url("/feeds/items.xml"), source.server.url("/feeds/list.xsl"));
    {
        FeedBody body(2, 1);
        const std::string html = home();
        EXPECT_FALSE(has(html, kSecret)) << html;
        EXPECT_TRUE(has(html, "HTTP error - 127.0.0.1:" + std::to_string(source.server.port) + " redirected to 127.0.0.1:" +
                                  std::to_string(inside.server.port) + ", where this request may not follow."))
            << html;
    }
    {
        FeedBody body(2, 2);
        const std::string html = home();
        EXPECT_TRUE(has(html, "<p>news of the source</p>")) << html;
    }
    {
        FeedBody body(3, 3);
        const std::string html = home();
        EXPECT_FALSE(has(html, kSecret)) << html;
        EXPECT_TRUE(has(html, "<p>inner [] moved [from the feed's own folder]</p>")) << html;
    }
    EXPECT_EQ(inside.asked, 0);
}

// A style sheet that fails as it runs: the visitor reads what failed, the log where and why (the
// processor's messages name the host's own files).
TEST_F(FeedsRoad, AFailingStyleSheetShowsTheVisitorWhatFailedAndTheLogWhy) {
    const fs::path documents = *folder / "wwwroot" / "myDocuments" / "01";
    std::ofstream(documents / "data.xml") << "<items/>";
    std::ofstream(documents / "broken.xsl")
        << "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
           "<xsl:template match=\"/\"><xsl:value-of select=\"nosuch:f()\"/></xsl:template>\n</xsl:stylesheet>\n";
    xmlFeed(4, "", "", "data.xml", "broken.xsl");
    FeedBody body(3, 4);
    const std::string html = home();
    EXPECT_TRUE(has(html, "The transformation failed.")) << html;
    EXPECT_FALSE(has(html, documents.string())) << html;
    EXPECT_FALSE(has(html, "nosuch")) << html;
    EXPECT_TRUE(server->waitForLog("vorpix: XML feed 4 failed: The transformation failed. | ")) << server->log();
    EXPECT_TRUE(has(server->log(), (documents / "broken.xsl").string())) << server->log();
}

// A feed source that takes the connection and says nothing costs its own page's views, never the
// host: 16 views of the page at once on a host of 8 workers hold only a few of them, each for the
// short time a source may stay silent; the others show at once that the source is busy, and the
// home page is answered meanwhile, while the source still holds those views.
TEST_F(FeedsRoad, AFeedSourceThatSaysNothingHoldsOnlyAFewViewsAndNeverTheHost) {
    HangingSource source;
    ASSERT_GT(source.port(), 0);
    htmlFeed(20, source.url("/news.asp"));
    xmlFeed(21, source.url("/items.xml"), source.url("/list.xsl"));
    const std::string where = "127.0.0.1:" + std::to_string(source.port());
    // An XML feed's view that did not get its documents shows the transformation's failure.
    struct Case {
        int kind, feed, page;
    } cases[] = {{2, 20, page::about}, {3, 21, page::firstNews}};
    int accepted = 0;
    for (const auto& c : cases) {
        FeedBody body(c.kind, c.feed, c.page);
        auto pages = views(c.page, 16);
        // Every place at the source taken: the host's other workers are all it has left.
        ASSERT_TRUE(eventually([&] { return source.accepted == accepted + 4; })) << source.accepted;
        const std::string shown = home();
        EXPECT_EQ(source.stillHeld(), 4) << "the home page was answered only once the source let its views go";
        EXPECT_TRUE(has(shown, "<title>")) << shown;
        int busy = 0, silent = 0;
        for (auto& p : pages) {
            const std::string page = p.get();
            if (has(page, where + " is already answering 4 views of this feed&#39;s pages; this view did not wait for it.") ||
                has(page, where + " is already answering 4 views of this feed's pages; this view did not wait for it."))
                ++busy;
            else if (has(page, c.kind == 2 ? where + " sent nothing for 5000 ms." : std::string("is not loaded.")))
                ++silent;
            else
                ADD_FAILURE() << page;
        }
        EXPECT_EQ(busy, 12) << c.kind;
        EXPECT_EQ(silent, 4) << c.kind;
        accepted = source.accepted;
    }
}

// A feed's style sheet that would run for ever and holds next to no memory: only the few views the
// source may serve at once run it, each stopped at the transformation's short time; the others
// show at once that the source is busy, and the home page is answered while those few still run.
TEST_F(FeedsRoad, AStyleSheetThatRunsLongHoldsOnlyAFewViewsAndNeverTheHost) {
    std::atomic<int> dataAsked{0};
    vorpix::testsupport::LoopbackServer source;
    source.http.Get("/tiny.xml", [&](const httplib::Request&, httplib::Response& res) {
        ++dataAsked;
        res.set_content("<r/>", "text/xml");
    });
    // Two calls of itself at each of 40 levels, building nothing: 2^40 calls.
    source.http.Get("/spin.xsl", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:template match=\"/\"><p>spun<xsl:call-template name=\"n\"><xsl:with-param name=\"d\" select=\"0\"/>"
                        "</xsl:call-template></p></xsl:template>"
                        "<xsl:template name=\"n\"><xsl:param name=\"d\"/><xsl:if test=\"$d &lt; 40\">"
                        "<xsl:call-template name=\"n\"><xsl:with-param name=\"d\" select=\"$d + 1\"/></xsl:call-template>"
                        "<xsl:call-template name=\"n\"><xsl:with-param name=\"d\" select=\"$d + 1\"/></xsl:call-template>"
                        "</xsl:if></xsl:template></xsl:stylesheet>",
                        "text/xml");
    });
    source.start();
    xmlFeed(22, source.url("/tiny.xml"), source.url("/spin.xsl"));
    const std::string where = "127.0.0.1:" + std::to_string(source.port);
    const std::string stopped = "The transformation runs longer than 2000 ms, the most it may run; it was stopped.";
    FeedBody body(3, 22, page::about);
    auto pages = views(page::about, 16);
    // Four views have their documents: their transformations are what the host has left to run.
    ASSERT_TRUE(eventually([&] { return dataAsked == 4; })) << dataAsked;
    const std::string shown = home();
    EXPECT_TRUE(has(shown, "<title>")) << shown;
    // What had come back by then: none of the four stopped transformations.
    std::vector<std::string> shownPages(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            shownPages[i] = pages[i].get();
            EXPECT_FALSE(has(shownPages[i], stopped)) << "the home page waited for a transformation to stop";
        }
    int busy = 0, ran = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string page = pages[i].valid() ? pages[i].get() : shownPages[i];
        if (has(page, where + " is already answering 4 views of this feed&#39;s pages; this view did not wait for it.") ||
            has(page, where + " is already answering 4 views of this feed's pages; this view did not wait for it."))
            ++busy;
        else if (has(page, stopped))
            ++ran;
        else
            ADD_FAILURE() << page;
        EXPECT_FALSE(has(page, "spun")) << "a stopped transformation shows nothing of what it built";
    }
    EXPECT_EQ(busy, 12);
    EXPECT_EQ(ran, 4);
    EXPECT_EQ(dataAsked, 4);
}

// A feed source that answers with what costs most to read or to transform: the host's peak
// memory (from /proc) under 12 views at once stays a bounded few views' worth, every view is
// answered, and the memory goes back once they are done.
TEST_F(FeedsRoad, AHostileFeedCostsTheHostABoundedMemoryThatComesBack) {
    const std::string smallElements = [] {
        std::string s = "<r>";
        while (s.size() < (2u << 20) - 16) s += "<a/>";
        return s + "</r>";
    }();
    vorpix::testsupport::LoopbackServer source;
    source.http.Get("/small-elements.xml", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(smallElements, "text/xml");
    });
    source.http.Get("/oversize.xml", [](const httplib::Request&, httplib::Response& res) {
        std::string s = "<r>";
        while (s.size() < (16u << 20)) s += "<a/>";
        res.set_content(s + "</r>", "text/xml");
    });
    source.http.Get("/tiny.xml", [](const httplib::Request&, httplib::Response& res) { res.set_content("<r/>", "text/xml"); });
    source.http.Get("/count.xsl", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:template match=\"/\"><p>elements: <xsl:value-of select=\"count(//*)\"/></p></xsl:template>"
                        "</xsl:stylesheet>",
                        "text/xml");
    });
    // Doubles what it builds at every level: four million elements from a document of one.
    source.http.Get("/doubling.xsl", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                        "<xsl:template match=\"/\"><xsl:call-template name=\"n\"><xsl:with-param name=\"d\" select=\"0\"/>"
                        "</xsl:call-template></xsl:template>"
                        "<xsl:template name=\"n\"><xsl:param name=\"d\"/><xsl:if test=\"$d &lt; 22\"><b>"
                        "<xsl:call-template name=\"n\"><xsl:with-param name=\"d\" select=\"$d + 1\"/></xsl:call-template>"
                        "<xsl:call-template name=\"n\"><xsl:with-param name=\"d\" select=\"$d + 1\"/></xsl:call-template>"
                        "</b></xsl:if></xsl:template></xsl:stylesheet>",
                        "text/xml");
    });
    source.start();
    xmlFeed(30, source.url("/small-elements.xml"), source.url("/count.xsl"));
    xmlFeed(31, source.url("/oversize.xml"), source.url("/count.xsl"));
    xmlFeed(32, source.url("/tiny.xml"), source.url("/doubling.xsl"));
    htmlFeed(33, source.url("/oversize.xml"));
    constexpr std::uint64_t MB = 1u << 20;
    struct Case {
        const char* what;
        int kind, feed;
    } cases[] = {{"two megabytes of empty elements", 3, 30},
                 {"a reply of sixteen megabytes", 3, 31},
                 {"a style sheet that doubles", 3, 32},
                 {"an HTML reply of sixteen megabytes", 2, 33}};
    for (const auto& c : cases) {
        FeedBody body(c.kind, c.feed);
        const std::uint64_t before = statusBytes(server->pid(), "VmRSS");
        // The peak from here on (the kernel's high-water mark starts again at the present size).
        std::ofstream(std::string("/proc/") + std::to_string(server->pid()) + "/clear_refs") << "5";
        auto pages = views(page::home, 12);
        for (auto& p : pages) {
            const std::string page = p.get();
            EXPECT_TRUE(has(page, "<title>")) << c.what;
            EXPECT_FALSE(has(page, "<a/><a/>")) << c.what;
            EXPECT_FALSE(has(page, "<b><b>")) << c.what;
        }
        const std::uint64_t peak = statusBytes(server->pid(), "VmHWM");
        EXPECT_LT(peak, before + 256 * MB) << c.what << ": " << before / MB << " MB before, " << peak / MB << " MB at most";
        EXPECT_TRUE(eventually([&] { return statusBytes(server->pid(), "VmRSS") < before + 64 * MB; }))
            << c.what << ": " << before / MB << " MB before, " << statusBytes(server->pid(), "VmRSS") / MB << " MB now";
    }
}
