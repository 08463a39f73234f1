// FeedsRoad_test.cpp - a page's feed bodies end to end: the real vorpix-web showing the demo's
// home page with a feed in place of its second body, fetched from a server the test starts on
// 127.0.0.1, while a second loopback server stands for a service only the host can reach.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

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

class FeedsRoad : public DemoSuite<FeedsRoad> {
public:
    // The host reads whether feeds are shown once, at its start.
    static void prepareInstallation(const fs::path& install) {
        executeOnDemo(install, "update VORPIX_SETUP set value = '1' where parameter = 'vorpix_feeds'");
    }

protected:
    static void exec(const std::string& sql) { executeOnDemo(*folder, sql); }

    // The home page's second body becomes feed `id` of `kind` (2 HTML, 3 XML); the text it held
    // comes back afterwards.
    struct FeedBody {
        FeedBody(int kind, int id) {
            exec("update VORPIX_BODIES_LIVE set bodyType = " + std::to_string(kind) + ", feedId = " + std::to_string(id) +
                 " where pageId = 1 and bodyId = 2");
        }
        ~FeedBody() { exec("update VORPIX_BODIES_LIVE set bodyType = 1, feedId = 0 where pageId = 1 and bodyId = 2"); }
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
    static std::string home() {
        Visitor visitor(server->port());
        const auto visit = visitor.get("/vrx.asp?pageId=" + std::to_string(page::home));
        EXPECT_EQ(visit.status, 200);
        return visit.body;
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
