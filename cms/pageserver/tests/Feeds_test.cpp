// Feeds_test.cpp - HTML and XML feed bodies fetched from a server the test starts on 127.0.0.1
// and from files: parameters passed on encoded, the retries of a failing address, style sheets
// confined to the feed's own sources, and failures shown encoded.
#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "cms/pageserver/tests/PageServerFixture.h"
#include "cms/testsupport/LoopbackServer.h"
#include "platform/net/UrlPath.h"
#include "platform/net/tests/PathSpellings.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty text instead of an error; the /feeds/ route below
// turns that into a 404, which is how the missing.xml case gets its failure.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VORPIX_TEST_DATA) + "/feeds/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Routes the feeds are pointed at, with counters that tell a test whether and how often an address
// was really asked, which the text shown on the page cannot tell.
class FeedServer {
public:
    // Atomic because the handlers raise them on the server's threads while the test's thread reads
    // them.
    std::atomic<int> hits{0}, failing{0}, flaky{0}, secret{0};
    // Guards targets: the handler appends on the server's threads and the test walks the list on
    // its own.
    std::mutex targetsHeld;
    std::vector<std::string> targets;  // every request target as it reached the server

    FeedServer() {
        auto& http = server.http;
        // Sees each request before a route is chosen, so a target no route answers is recorded
        // too. Unhandled passes the request on to the routes below.
        http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard<std::mutex> hold(targetsHeld);
            targets.push_back(req.target);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // A style sheet reading one of the spellings of PathSpellings.h by document(), straight
        // or through an address inside the folder that redirects to it.
        http.Get(R"(/feeds/reads-([0-9]+)-(straight|hop)\.xsl)", [this](const httplib::Request& req, httplib::Response& res) {
            // The number in the name is an index into kPathSpellings and is not checked here, so a
            // test may only ask for numbers below the table's size.
            const std::size_t i = std::stoul(req.matches[1]);
            // For number 3 "hop" reads /feeds/hop-3.xml, which lies inside the folder and answers
            // with a redirect to spelling 3, while "straight" names spelling 3 itself.
            const std::string href = req.matches[2] == "hop" ? "/feeds/hop-" + std::to_string(i) + ".xml"
                                                              : platform::net::testing::kPathSpellings[i].path;
            // The address stands in a single-quoted XPath string within a double-quoted attribute,
            // so a spelling that held either quote, an ampersand or a "<" would break the sheet.
            res.set_content("<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
                            "<xsl:template match='/'>[<xsl:value-of select=\"document('" + url(href) +
                                "')\"/>]</xsl:template></xsl:stylesheet>",
                            "text/xml");
        });
        http.Get(R"(/feeds/hop-([0-9]+)\.xml)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", platform::net::testing::kPathSpellings[std::stoul(req.matches[1])].path);
        });
        // Answers with the query twice: raw, in the order and encoding it was sent, and decoded.
        // The decoded parameters come from a multimap sorted by name, so flag and mode stand
        // before pageId there although they were sent after it.
        http.Get("/echo.asp", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            std::string query;
            for (const auto& [k, v] : req.params) query += "[" + k + "=" + v + "]";
            // Without a question mark this takes the text from the target's end, which is empty;
            // adding 1 to npos would wrap to 0 and give the whole target. With "/echo.asp?a=1" the
            // mark is at 9 and the text from 10 is "a=1".
            std::string raw = req.target.substr(req.target.find('?') == std::string::npos ? req.target.size()
                                                                                           : req.target.find('?') + 1);
            res.set_content("<p>raw " + raw + " params " + query + "</p>", "text/html");
        });
        // Shows only the number of parameters, so "static 0" proves that no query was added to the
        // address.
        http.Get("/static.html", [this](const httplib::Request& req, httplib::Response& res) {
            ++hits;
            res.set_content("<p>static " + std::to_string(req.params.size()) + "</p>", "text/html");
        });
        // Sources that compress their answer although nobody asked them to.
        http.Get("/gzip.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            // The length is given because the data holds zero bytes; built from the literal alone,
            // the string would end at the first of them.
            res.set_content(std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\xb3\x29\xb0\x2b\xcd\x2b\x48\x4c\xce\x4e\x4d\x51"
                                        "\x48\xaf\xca\x2c\xb0\xd1\x2f\xb0\x03\x00\xb9\x3f\xa2\x18\x14\x00\x00\x00",
                                        40),
                            "text/html");
        });
        http.Get("/compress.html", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "compress");
            res.set_content("\x1f\x9d\x90<p>", "text/html");
        });
        http.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
            // The single byte E9 is an e with an acute accent in ISO-8859-1 but no valid UTF-8 on
            // its own, so the expected C3 A9 appears only if the charset in the header was
            // followed.
            res.set_content(std::string("<p>caf\xE9</p>"), "text/html; charset=ISO-8859-1");
        });
        http.Get("/fail", [this](const httplib::Request&, httplib::Response& res) {
            ++failing;
            res.status = 500;
            res.set_content("broken", "text/plain");
        });
        http.Get("/flaky", [this](const httplib::Request&, httplib::Response& res) {
            // The old value is compared: the first request sees 0 and gets the 503, the second
            // sees 1 and gets the text, which leaves the counter at 2.
            if (flaky++ == 0) {
                res.status = 503;
                return;
            }
            res.set_content("<p>second time lucky</p>", "text/html");
        });
        http.Get("/secret/data.xml", [this](const httplib::Request&, httplib::Response& res) {
            ++secret;
            res.set_content("<s>the secret</s>", "text/xml");
        });
        // 36 KB of a third party's feed that would read as 100 MB: one large entity, 5,000 references.
        http.Get("/bomb.xml", [](const httplib::Request&, httplib::Response& res) {
            std::string refs;
            // Sent, this is 5,000 times 3 characters plus the entity's 20,000, about 35 KB;
            // expanded it would be 5,000 times 20,000, or 100,000,000 characters.
            for (int i = 0; i < 5000; ++i) refs += "&e;";
            res.set_content("<!DOCTYPE items [<!ENTITY e '" + std::string(20000, 'x') + "'>]><items><item>" + refs +
                                "</item></items>",
                            "text/xml");
        });
        // The pattern takes no digits and no further slash: reads-elsewhere.xsl is answered here
        // from the test data, the numbered sheets by the route above, and /feeds/sub/a.xml by
        // none, so it gets a 404 but is still recorded.
        http.Get(R"(/feeds/([a-z.-]+))", [](const httplib::Request& req, httplib::Response& res) {
            std::string body = fixture(req.matches[1]);
            if (body.empty()) {
                res.status = 404;
                return;
            }
            res.set_content(body, "text/xml");
        });
        // Started only after the routes are registered, so no request can arrive ahead of its
        // handler.
        server.start();
    }
    std::string url(const std::string& path) const { return server.url(path); }

    testsupport::LoopbackServer server;  // last: it stops before the counters its routes touch go
};

// A source that takes the connection and never answers: a socket that listens but never reads
// (the system completes the connection on its own).
class SilentSource {
public:
    // The port is left at 0, so the system picks a free one and getsockname tells which. If a step
    // fails, port_ stays 0, which the test checks before it uses an address.
    SilentSource() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    ~SilentSource() {
        if (fd_ >= 0) ::close(fd_);
    }
    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Gives each test its own document folder, its own FeedServer and a request for page 2 whose query
// holds an encoded blank and encoded angle brackets, so that passing parameters on can be checked
// for decoding and encoding.
class Feeds : public PageServerTest {
protected:
    void SetUp() override {
        PageServerTest::SetUp();
        // A skip in the base class leaves only the base's SetUp, so without this return the
        // statements below would run for a skipped test.
        if (IsSkipped()) return;
        // Process id and object address keep test programs that run side by side out of each
        // other's folder.
        docs_ = fs::temp_directory_path() / ("vorpix-feeds-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(docs_ / "01");
        // The feeds work on copies, so a style sheet that did manage to write would not touch the
        // test data. copy_file throws if one of the files is missing.
        for (const char* f : {"items.xml", "list.xsl", "local.html", "writes.xsl", "entity.xml"})
            fs::copy_file(fs::path(VORPIX_TEST_DATA) / "feeds" / f, docs_ / "01" / f);
        setApp("vorpix_doc_dir", Variant(docs_.string() + "/"));
        setApp("vorpix_feeds", Variant(true));
        session().SetValue("vrx_default_language", Variant("en"));
        // The text a feed shows when its file is missing and it has no address. The angle brackets
        // are there to show that it is encoded on its way to the page.
        exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1) values (90, 2584, N'No <feed> file')");
        feed_ = std::make_unique<FeedServer>();
        get("pageId=2&q=a%20b&x=%3Cy%3E");
    }
    // Runs after a skip too, with feed_ still null. The server goes before the folder, and the
    // error code keeps a failed removal from throwing.
    void TearDown() override {
        feed_.reset();
        std::error_code ec;
        fs::remove_all(docs_, ec);
        PageServerTest::TearDown();
    }
    // One id serves as feed number and as body number on page 2, so body(id) shows exactly this
    // feed. The texts go into the SQL as they are and must not hold a single quote.
    void htmlFeed(int id, const std::string& file, const std::string& url, const std::string& params = "") {
        // Lets the test choose the feed's number itself. SQL Server allows this for one table per
        // session at a time, hence the switch back off after the insert.
        exec("set identity_insert VORPIX_FEEDS_HTML on");
        exec("insert into VORPIX_FEEDS_HTML (feedId, feedSite, feedLang, feedName, feedURL, feedFile, feedParameters) "
             "values (" + std::to_string(id) + ", '01', 'en', N'f', N'" + url + "', N'" + file + "', N'" + params + "')");
        exec("set identity_insert VORPIX_FEEDS_HTML off");
        exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, " +
             std::to_string(id) + ", 2, " + std::to_string(id) + ", N'')");
    }
    // Same numbering as htmlFeed, with body type 3. Mind the order of the arguments: both file
    // names first, then both addresses.
    void xmlFeed(int id, const std::string& xmlFile, const std::string& xslFile, const std::string& xmlUrl,
                 const std::string& xslUrl, const std::string& params = "") {
        exec("set identity_insert VORPIX_FEEDS_XML on");
        exec("insert into VORPIX_FEEDS_XML (feedId, feedSite, feedLang, feedName, feedURL_XML, feedURL_XSL, feedFile_XML, "
             "feedFile_XSL, feedParameters, feedPreserveWhiteSpace) values (" +
             std::to_string(id) + ", '01', 'en', N'x', N'" + xmlUrl + "', N'" + xslUrl + "', N'" + xmlFile + "', N'" +
             xslFile + "', N'" + params + "', 0)");
        exec("set identity_insert VORPIX_FEEDS_XML off");
        exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, " +
             std::to_string(id) + ", 3, " + std::to_string(id) + ", N'')");
    }
    std::string body(int id) { return server()->getBody("2", static_cast<std::int16_t>(id)); }

    std::unique_ptr<FeedServer> feed_;
    fs::path docs_;
};

TEST_P(Feeds, HtmlFeeds) {
    htmlFeed(1, "local.html", feed_->url("/echo.asp"));
    // The list is split at the comma and the blank after it dropped. The ampersand belongs to
    // flag's value and must arrive as %26, or it would start another parameter.
    htmlFeed(2, "", feed_->url("/echo.asp"), "mode=full view, flag=a&b");
    htmlFeed(3, "", feed_->url("/static.html"));
    htmlFeed(4, "missing.html", "");
    // Has the same missing file as feed 4 but also an address, which is then asked instead of
    // showing the missing-file text.
    htmlFeed(5, "missing.html", feed_->url("/echo.asp"));
    htmlFeed(6, "", feed_->url("/latin1"));
    EXPECT_EQ(body(1), "<p>a feed from a file</p>\n");
    // Must come before the other bodies are fetched, since they raise the same counter.
    EXPECT_EQ(feed_->hits, 0) << "a feed with a file never asks its address";
    // The visitor's query, then the feed's parameters, each encoded whole.
    EXPECT_EQ(body(2), "<p>raw pageId=2&q=a+b&x=%3Cy%3E&mode=full+view&flag=a%26b params [flag=a&b][mode=full view]"
                       "[pageId=2][q=a b][x=<y>]</p>");
    EXPECT_EQ(body(3), "<p>static 0</p>");  // a static page gets no parameters
    EXPECT_EQ(body(4), "No &lt;feed&gt; file");
    EXPECT_TRUE(has(body(5), "<p>raw pageId=2"));
    EXPECT_EQ(body(6), "<p>caf\xC3\xA9</p>");  // read in the charset the feed names
    // Through the page: feeds on, so the bodies are fetched.
    EXPECT_EQ(server()->fillBodies("2", "<!--!vorpix_body_1!-->"), "<p>a feed from a file</p>\n");
    setApp("vorpix_feeds", Variant(false));
    EXPECT_EQ(server()->fillBodies("2", "<!--!vorpix_body_1!-->"), "&nbsp;");
}

TEST_P(Feeds, FailingAddressesAreTriedThreeTimes) {
    htmlFeed(1, "", feed_->url("/fail"));
    htmlFeed(2, "", feed_->url("/flaky"));
    // Nothing is expected to listen on port 1, so the connection is refused at once.
    htmlFeed(3, "", "http://127.0.0.1:1/nobody");
    htmlFeed(4, "", "not an address <b>");
    EXPECT_EQ(body(1), "<div align=\"center\"><font size=\"2\" color=\"#fc5a5a\">HTTP 500 - Internal Server Error"
                       "</font></div>");
    // Exactly three requests for an address that keeps failing; the flaky one stops at two because
    // a success ends the retries.
    EXPECT_EQ(feed_->failing, 3);
    EXPECT_EQ(body(2), "<p>second time lucky</p>");
    EXPECT_EQ(feed_->flaky, 2);
    std::string refused = body(3);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The rest of the message is left open.
    EXPECT_EQ(refused.rfind("<div align=\"center\"><font size=\"2\" color=\"#fc5a5a\">HTTP error - ", 0), 0u) << refused;
    std::string bad = body(4);
    EXPECT_TRUE(has(bad, "HTTP error - ")) << bad;
    EXPECT_FALSE(has(bad, "<b>")) << "failure texts are encoded";
}

// A source that never answers holds the page for the time-out (the whole exchange's, shortened
// here from the 30 seconds of an installation below the 5 seconds a source may stay silent) and
// then shows the failure, for either kind of feed.
TEST_P(Feeds, ASourceThatNeverAnswersShowsTheFailureAfterTheTimeout) {
    SilentSource silent;
    ASSERT_GT(silent.port(), 0);
    // In seconds: "1" becomes the 1000 ms of the message below.
    setApp("vorpix_feed_timeout", Variant("1"));
    htmlFeed(1, "", silent.url("/news.asp"));
    // Only the data comes from the silent source. The style sheet is a local file, so the failure
    // shown is that of the missing input.
    xmlFeed(2, "", "list.xsl", silent.url("/items.xml"), "");
    const std::string told = "127.0.0.1:" + std::to_string(silent.port()) + " did not answer within 1000 ms.";
    struct Case {
        int feed;
        std::string want;
    } cases[] = {
        {1, "<div align=\"center\"><font size=\"2\" color=\"#fc5a5a\">HTTP error - " + told + "</font></div>"},
        {2, "The input document is not loaded."},  // the load is not looked at; the transformation fails
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const std::string shown = body(c.feed);
        // Proves that the page waited and did not fail at once; 900 instead of 1000 leaves room
        // for timers that end slightly early.
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900)) << c.feed;
        EXPECT_TRUE(has(shown, c.want)) << shown;
    }
}

TEST_P(Feeds, XmlFeedsWithTheirStyleSheets) {
    xmlFeed(1, "", "", feed_->url("/feeds/items.xml"), feed_->url("/feeds/list.xsl"), "mode=full");
    xmlFeed(2, "items.xml", "list.xsl", "", "", "mode=file");
    xmlFeed(3, "items.xml", "missing.xsl", "", "");
    xmlFeed(4, "", "", feed_->url("/feeds/missing.xml"), feed_->url("/feeds/list.xsl"));
    // The title joins the visitor's q, decoded to "a b", with the feed's own mode: both reach the
    // style sheet as parameters.
    EXPECT_EQ(body(1), "<ul title=\"a b|full\">\n<li>Widgets &amp; more</li>\n<li>Gadgets</li>\n</ul>\n");
    EXPECT_EQ(body(2), "<ul title=\"a b|file\">\n<li>Widgets &amp; more</li>\n<li>Gadgets</li>\n</ul>\n");
    EXPECT_EQ(body(3), "");  // no style sheet at all
    EXPECT_EQ(body(99), "");
    std::string missing = body(4);  // the data could not be read: the transformation's failure, shown encoded
    EXPECT_FALSE(has(missing, "<li>")) << missing;
    EXPECT_FALSE(has(missing, "<")) << missing;
}

// The server's port and the folder's name are known only at run time, so the query carries them;
// its values reach a style sheet as parameters.
TEST_P(Feeds, StyleSheetsReadOnlyTheFeedsOwnSources) {
    get("secret=" + feed_->url("/secret/data.xml") + "&target=" + (docs_ / "written.xml").string());
    xmlFeed(1, "", "", feed_->url("/feeds/items.xml"), feed_->url("/feeds/reads-elsewhere.xsl"));
    xmlFeed(2, "items.xml", "writes.xsl", "", "");
    xmlFeed(3, "entity.xml", "list.xsl", "", "");
    std::string read = body(1);
    EXPECT_FALSE(has(read, "the secret")) << read;
    // The missing text alone could also mean a read that failed; the counter shows that the
    // request was never made.
    EXPECT_EQ(feed_->secret, 0);
    std::string wrote = body(2);
    EXPECT_FALSE(fs::exists(docs_ / "written.xml")) << wrote;
    EXPECT_FALSE(has(wrote, "<p>done</p>")) << wrote;
    std::string entity = body(3);
    std::ifstream host("/etc/hostname");
    std::string name;
    std::getline(host, name);
    // A substring search finds an empty text in any string, so without a host name the check would
    // mean nothing.
    if (!name.empty()) {
        EXPECT_FALSE(has(entity, name)) << entity;
    }
}

TEST_P(Feeds, AnHtmlFeedCompressedUnaskedIsDecodedOrRefusedWithTheFeedsErrorText) {
    htmlFeed(1, "", feed_->url("/gzip.html"));
    htmlFeed(2, "", feed_->url("/compress.html"));
    EXPECT_EQ(body(1), "<p>unpacked gzip</p>");
    const std::string refused = body(2);
    EXPECT_TRUE(has(refused, "HTTP error - ")) << refused;
    // The refusal must not carry the undecoded body along; these are the bytes that body begins
    // with.
    EXPECT_FALSE(has(refused, "\x1f\x9d")) << refused;
}

TEST_P(Feeds, AFeedWhoseEntitiesExpandWithoutMeasureIsRefused) {
    xmlFeed(1, "", "", feed_->url("/bomb.xml"), feed_->url("/feeds/list.xsl"));
    std::string shown = body(1);
    // Far below the 20,000 characters of the entity, so even one reference expanded in full would
    // fail here.
    EXPECT_LT(shown.size(), 2000u) << shown.substr(0, 200);
    EXPECT_FALSE(has(shown, "xxxxxxxxxx")) << shown.substr(0, 200);
    EXPECT_FALSE(has(shown, "<li>")) << shown.substr(0, 200);
}

// Judged by the requests that reached the server, not by the pages. The last check guards against
// an empty success: the allowed /feeds/sub/a.xml must have been asked for twice, once straight and
// once through its redirect.
TEST_P(Feeds, AStyleSheetsReadsAndTheirRedirectsStayBelowItsFolderAsItsServerReadsThem) {
    const auto& spellings = platform::net::testing::kPathSpellings;
    const std::size_t count = std::size(spellings);
    for (std::size_t i = 0; i < count; ++i) {
        // Even numbers read straight, odd ones through the redirect: spelling 0 gets feeds 10 and
        // 11, spelling 1 gets 12 and 13, so no two share a number.
        xmlFeed(static_cast<int>(10 + 2 * i), "", "", feed_->url("/feeds/items.xml"),
                feed_->url("/feeds/reads-" + std::to_string(i) + "-straight.xsl"));
        xmlFeed(static_cast<int>(11 + 2 * i), "", "", feed_->url("/feeds/items.xml"),
                feed_->url("/feeds/reads-" + std::to_string(i) + "-hop.xsl"));
    }
    for (std::size_t i = 0; i < count; ++i) {
        body(static_cast<int>(10 + 2 * i));
        body(static_cast<int>(11 + 2 * i));
    }
    // Taken only after the last body is fetched: the pre-routing handler needs the same mutex, so
    // a fetch made while holding it would get no answer.
    std::lock_guard<std::mutex> hold(feed_->targetsHeld);
    for (const auto& target : feed_->targets)
        EXPECT_TRUE(platform::net::pathIsBelow(platform::net::pathOf(target), "/feeds/")) << target;
    // The reads inside were made, straight and after a redirect.
    EXPECT_EQ(std::count(feed_->targets.begin(), feed_->targets.end(), "/feeds/sub/a.xml"), 2) << feed_->targets.size();
}

// TEST_P cases run only once their suite is instantiated.
VORPIX_DATABASE_TEST_SUITE(Feeds);

}  // namespace
}  // namespace vorpix::pageserver::tests
