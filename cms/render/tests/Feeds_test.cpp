// Feeds_test.cpp - the administration's HTML and XML feeds: names, lists and deletions of both
// kinds, feed bodies from files and from a server the test starts on 127.0.0.1, parameters and
// their encoding, retries, error frames, and the confinement of feed files.
#include "cms/render/tests/RenderFixture.h"

#include "cms/core/VariantTable.h"

namespace vorpix::render::tests {
namespace {

// Exercises the feed methods of cManager with feeds stored in the database, files of the
// installation and a small local server that counts its requests. The fixture's helpers insert
// feeds under chosen ids, and the tests then compare the returned codes or the finished body text.
// Failures of a feed come back as body text inside an error frame; this constant is that frame's
// opening, usually compared as a prefix because the message after it varies.
const std::string kFrame = "<div align=\"center\"><font size=\"2\" face=\"verdana,arial,helvetica\" color=\"#fc5a5a\">";

// Each test has its own server, so the request counters it reads are not affected by other tests.
class Feeds : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        // The angle brackets in this text let a later test see that the message for a lost file is
        // HTML-encoded.
        exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1) values (90, 2584, N'No <feed> file')");
        session().SetValue("vorpix_current_interface", Variant("en"));
        feed_ = std::make_unique<FeedServer>();
    }
    // SetUp may have returned before making the server; resetting an empty pointer is harmless.
    void TearDown() override {
        feed_.reset();
        RenderTest::TearDown();
    }
    // Values go into the statement as they are, so a caller must double an apostrophe itself, as
    // in O''Neil. The feed is always on site 01, and the file comes before the address in the
    // arguments.
    void htmlFeed(int id, const std::string& name, const std::string& file, const std::string& url,
                  const std::string& params = "", const std::string& lang = "en") {
        exec("set identity_insert VORPIX_FEEDS_HTML on; insert into VORPIX_FEEDS_HTML (feedId, feedSite, feedLang, "
             "feedName, feedDescription, feedURL, feedFile, feedParameters, lock) values (" + std::to_string(id) +
             ", '01', '" + lang + "', N'" + name + "', N'about " + name + "', N'" + url + "', N'" + file + "', N'" +
             params + "', ''); set identity_insert VORPIX_FEEDS_HTML off");
    }
    // Data and style sheet each have a file and an address, so a test can mix the two, for
    // instance data from a file with a sheet from the server.
    void xmlFeed(int id, const std::string& name, const std::string& xmlFile, const std::string& xslFile,
                 const std::string& xmlUrl, const std::string& xslUrl, const std::string& params = "") {
        exec("set identity_insert VORPIX_FEEDS_XML on; insert into VORPIX_FEEDS_XML (feedId, feedSite, feedLang, "
             "feedName, feedDescription, feedURL_XML, feedURL_XSL, feedFile_XML, feedFile_XSL, feedParameters, "
             "feedPreserveWhiteSpace, lock) values (" + std::to_string(id) + ", '01', 'en', N'" + name + "', N'about " + name + "', N'" +
             xmlUrl + "', N'" + xslUrl + "', N'" + xmlFile + "', N'" + xslFile + "', N'" + params + "', 0, ''); "
             "set identity_insert VORPIX_FEEDS_XML off");
    }
    std::unique_ptr<FeedServer> feed_;
};

// Check, list and delete behave alike for both kinds, over their own tables and body types.
TEST_P(Feeds, CheckListAndDeleteOfBothKinds) {
    struct Kind {
        bool xml;
        int bodyType;
        const char* table;
    } kinds[] = {{false, 2, "VORPIX_FEEDS_HTML"}, {true, 3, "VORPIX_FEEDS_XML"}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.table);
        exec(std::string("delete from ") + k.table);
        // The bodies of the HTML pass must go before the XML pass. Its design body of type 3 with
        // feed 2 would otherwise count as a use of XML feed 2 and block the deletion expected
        // below.
        exec("delete from VORPIX_BODIES_DESIGN");
        exec("delete from VORPIX_BODIES_LIVE");
        for (auto [id, name] : {std::pair{1, "News"}, {2, "Agenda"}, {3, "O''Neil"}}) {
            if (k.xml)
                xmlFeed(id, name, "", "", "", "");
            else
                htmlFeed(id, name, "", "");
        }
        auto m = manager();
        // The three lambdas choose the method for the kind at hand, so both kinds face the same
        // expectations.
        auto check = [&](const char* site, const char* lang, const char* name, std::int16_t id) {
            return k.xml ? m->checkXMLfeed(site, lang, name, id) : m->checkHTMLfeed(site, lang, name, id);
        };
        auto list = [&](const char* site, const char* lang) {
            return k.xml ? m->getXMLfeedList(site, lang) : m->getHTMLfeedList(site, lang);
        };
        auto remove = [&](std::int16_t id, std::int16_t advId = 0) {
            return k.xml ? m->deleteXMLfeed(id, advId) : m->deleteHTMLfeed(id, advId);
        };
        // "1" means the name is taken by another feed of the site and language. The id given is
        // left out of the search, so a feed can be saved again under its own name.
        EXPECT_EQ(check("01", "en", "News", 0), "1");
        EXPECT_EQ(check("01", "en", "News", 1), "0");  // the feed being edited does not collide
        EXPECT_EQ(check("01", "en", "Sport", 0), "0");
        EXPECT_EQ(check("01", "en", "O'Neil", 0), "1");
        EXPECT_EQ(check(" 01", "en", "News", 0), "0");  // not trimmed

        // Unlike the name check, the list trims site and language and ignores their case.
        Variant feeds = list(" 01 ", "EN ");
        ASSERT_EQ(tableRows(feeds), 3u);
        EXPECT_EQ(tableColumns(feeds), 4u);
        // The first index is the column and the second the row. Agenda has id 2 but comes first,
        // so the list is not in the order of the ids.
        EXPECT_EQ(platform::vb::TextOf(tableAt(feeds, 1, 0)), "Agenda");
        EXPECT_EQ(platform::vb::TextOf(tableAt(feeds, 2, 0)), "about Agenda");
        EXPECT_TRUE(tableAt(feeds, 3, 2).isEmpty());
        EXPECT_EQ(list("02", "en").asString(), "");

        // A feed used by a live body only, or by a body of its own type in the design copy, stays.
        exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (1, 1, " +
             std::to_string(k.bodyType) + ", 1, N'')");
        // 5 minus the type gives the other kind: 3 in the HTML pass, 2 in the XML pass. Feed
        // numbers are unique only within a kind, so this body must not protect feed 2.
        exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (1, 2, " +
             std::to_string(5 - k.bodyType) + ", 2, N'')");  // the other kind's body with the same number
        // -1 is an unknown feed, -2 one still in use and an empty string a deletion that was done.
        EXPECT_EQ(remove(99), "-1");
        EXPECT_EQ(remove(1), "-2");
        EXPECT_EQ(remove(2, 12), "");
        EXPECT_EQ(count(std::string("select count(*) from ") + k.table + " where feedId = 2"), 0);
        EXPECT_EQ(text("select description from VORPIX_AUDIT_TRAIL where advId = 12 and action = 'delete'"),
                  std::string(k.xml ? "XML" : "HTML") + " feed \"Agenda\" has been removed");
        // Emptied so that the count after the next deletion sees only what that deletion wrote.
        exec("delete from VORPIX_AUDIT_TRAIL");

        // Another administrator still logged in holds the lock.
        exec(std::string("update ") + k.table + " set lock = 'other-session' where feedId = 3");
        exec("update VORPIX_LOGINS set sessionId = 'other-session' where loginId = 3");
        EXPECT_EQ(remove(3), "-3");
        // The lock text stays in the feed's row, but no login has that session any more, so the
        // lock no longer holds and the feed can go.
        exec("update VORPIX_LOGINS set sessionId = '' where loginId = 3");
        EXPECT_EQ(remove(3), "");
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL"), 0);  // no advId, no entry
    }
}

// A missing login gives -10 and a missing right -3. Each call makes a new manager, after the login
// or right has been changed.
TEST_P(Feeds, DeletingNeedsTheFeedsFunction) {
    htmlFeed(1, "News", "", "");
    xmlFeed(1, "Data", "", "", "", "");
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->deleteHTMLfeed(1), "-10");
    logIn(2);  // Ann: no right over feeds yet
    EXPECT_EQ(manager()->deleteHTMLfeed(1), "-3");
    EXPECT_EQ(manager()->deleteXMLfeed(1), "-3");
    // The refused deletions must have left the row in place.
    EXPECT_EQ(count("select count(*) from VORPIX_FEEDS_HTML"), 1);
    grantFunction(40, "htmlFeeds.asp");
    EXPECT_EQ(manager()->deleteHTMLfeed(1), "");
    EXPECT_EQ(manager()->deleteXMLfeed(1), "-3");  // the XML feeds have a function of their own
    grantFunction(41, "xmlFeeds.asp");
    EXPECT_EQ(manager()->deleteXMLfeed(1), "");
}

TEST_P(Feeds, HtmlFeedBodies) {
    // The query arrives encoded and is expected encoded again: the item "a b" with value x&y goes
    // out as a+b=x%26y.
    setRequest("page=5&a%20b=x%26y&c=%22");
    htmlFeed(1, "file", "local.html", feed_->url("/echo.asp"));
    // The parameters are split at commas and then at the first equals sign, with the spaces around
    // names and values removed. "nothing" has no equals sign and is dropped, while "q=a=b" sends
    // the value a=b, encoded as a%3Db.
    htmlFeed(2, "query", "", feed_->url("/echo.asp"), " b = x y ,c=1/2 ,nothing, q=a=b");
    htmlFeed(3, "static", "", feed_->url("/static.HTML"));
    // A lost file without an address yields the interface text for it; feed 5 has an address as
    // well and falls back to that.
    htmlFeed(4, "lost", "missing.html", "");
    htmlFeed(5, "lost but fetched", "missing.html", feed_->url("/echo.asp?x=1"));
    htmlFeed(6, "none", "", "");
    htmlFeed(7, "climbs out", "../../../etc/hostname", "");
    auto m = manager();
    EXPECT_EQ(m->getBodyHTML(1), "<p>from a file</p>\n");  // the other browser family's block dropped
    EXPECT_EQ(feed_->hits, 0) << "a feed with a file never asks its address";
    // The request's items, then the feed's own; names and values encoded whole.
    EXPECT_EQ(m->getBodyHTML(2), "raw page=5&a+b=x%26y&c=%22&b=x+y&c=1%2F2&q=a%3Db");
    EXPECT_EQ(m->getBodyHTML(3), "static 0");
    EXPECT_EQ(m->getBodyHTML(4), "No &lt;feed&gt; file");
    // The address already has a query, so the request's items are appended to it with an
    // ampersand.
    EXPECT_EQ(m->getBodyHTML(5), "raw x=1&page=5&a+b=x%26y&c=%22");
    EXPECT_EQ(m->getBodyHTML(6), "");
    EXPECT_EQ(m->getBodyHTML(99), "");
    std::string out = m->getBodyHTML(7);
    // Only the start is compared, since the reason after it may vary. The path leading out of the
    // folder must end in the frame and not in the file's content.
    EXPECT_EQ(out.rfind(kFrame + "HTTP error - ", 0), 0u) << out;
}

// An address that keeps failing is asked three times and then shows the status of the answer. One
// that recovers is asked no further: the flaky one takes two requests.
TEST_P(Feeds, FailingAddressesAreTriedThreeTimes) {
    htmlFeed(1, "fail", "", feed_->url("/fail"));
    htmlFeed(2, "flaky", "", feed_->url("/flaky"));
    // Nothing is expected to listen on this port, so the failure is one of connecting, without an
    // HTTP status.
    htmlFeed(3, "nobody", "", "http://127.0.0.1:1/nobody");
    htmlFeed(4, "bad", "", "not an address <b>");
    auto m = manager();
    EXPECT_EQ(m->getBodyHTML(1), kFrame + "HTTP 404 - Not Found</font></div>");
    EXPECT_EQ(feed_->failing, 3);
    EXPECT_EQ(m->getBodyHTML(2), "second time lucky");
    EXPECT_EQ(feed_->flaky, 2);
    EXPECT_EQ(m->getBodyHTML(3).rfind(kFrame + "HTTP error - ", 0), 0u);
    std::string bad = m->getBodyHTML(4);
    EXPECT_TRUE(has(bad, "HTTP error - ")) << bad;
    EXPECT_FALSE(has(bad, "<b>")) << "failure texts are encoded";
}

TEST_P(Feeds, XmlFeedBodies) {
    // The value decodes to a 5 between spaces, and the style sheet receives it trimmed.
    setRequest("page=%205%20");
    xmlFeed(1, "files", "items.xml", "params.xsl", "", "", "lang = en");
    xmlFeed(2, "fetched", "", "", feed_->url("/feeds/items.XML"), feed_->url("/feeds/params.xsl"), "lang=de");
    xmlFeed(3, "no data", "missing.xml", "params.xsl", "", "");
    // The data has neither a readable file nor an address, so the body is empty, although the
    // style sheet is there.
    xmlFeed(4, "broken sheet", "items.xml", "broken.xsl", "", "");
    xmlFeed(5, "data refused", "", "params.xsl", feed_->url("/missing.xml"), "");
    auto m = manager();
    EXPECT_EQ(m->getBodyXML(1), "<p>page=5 lang=en items=2</p>\n");
    EXPECT_EQ(m->getBodyXML(2), "<p>page=5 lang=de items=2</p>\n");
    EXPECT_EQ(m->getBodyXML(3), "");  // no source, no frame
    EXPECT_EQ(m->getBodyXML(0), "");
    std::string broken = m->getBodyXML(4);
    EXPECT_EQ(broken.rfind(kFrame + "HTTP/XML error -", 0), 0u) << broken;
    std::string refused = m->getBodyXML(5);
    EXPECT_EQ(refused.rfind(kFrame + "HTTP/XML error -2146697210 - ", 0), 0u) << refused;
    // XML sources get the same three attempts as HTML feeds.
    EXPECT_EQ(feed_->missing, 3);
    // The 13 characters cut from the end are the closing font and div tags. What remains is the
    // message alone, which must hold no tag.
    EXPECT_FALSE(has(refused.substr(kFrame.size(), refused.size() - kFrame.size() - 13), "<")) << refused;
}

// What a feed takes is bounded: a reply larger than a feed takes, and a style sheet that would
// build without end, end in the error frame, saying why.
TEST_P(Feeds, FeedsTakeAndBuildNoMoreThanAPageCanShow) {
    htmlFeed(1, "huge page", "", feed_->url("/huge.html"));
    // The oversized reply serves as XML data here; the expected message speaks of the size, not of
    // malformed XML.
    xmlFeed(2, "huge data", "", "params.xsl", feed_->url("/huge.html"), "");
    xmlFeed(3, "doubling sheet", "items.xml", "", "", feed_->url("/feeds/doubling.xsl"));
    xmlFeed(4, "doubling sheet of the site", "items.xml", "doubling.xsl", "", "");
    // The bodies are fetched while the array is built, so all four feeds have run before the first
    // comparison.
    struct Case {
        const char* what;
        std::string body;
        std::string frame;
        const char* says;
    } cases[] = {
        {"an HTML feed's reply", manager()->getBodyHTML(1), kFrame + "HTTP error - ", "bytes this request takes"},
        {"an XML feed's data", manager()->getBodyXML(2), kFrame + "HTTP/XML error ", "bytes this request takes"},
        {"a style sheet from an address", manager()->getBodyXML(3), kFrame + "HTTP/XML error - ",
         "The transformation builds more than 32 MB"},
        {"a style sheet of the site", manager()->getBodyXML(4), kFrame + "HTTP/XML error - ",
         "The transformation builds more than 32 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.body.rfind(c.frame, 0), 0u) << c.what << ": " << c.body.substr(0, 300);
        EXPECT_TRUE(has(c.body, c.says)) << c.what << ": " << c.body.substr(0, 300);
        // A short result shows that none of the large reply or of the partly built output has
        // leaked into the page.
        EXPECT_LT(c.body.size(), 1000u) << c.what;
    }
}

TEST_P(Feeds, BodiesOfTheFeedTypes) {
    htmlFeed(7, "file", "local.html", "");
    // Body 1 has both a feed and a text of its own; the feed's content is expected and "kept" must
    // not appear.
    exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 2, 7, N'kept'), "
         "(2, 2, 1, 0, N' <p>text</p> ')");
    // The live copy of the same body is plain text, so the answer tells which copy was read.
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'live')");
    auto m = manager();
    EXPECT_EQ(m->getBody("2", 1), "<p>from a file</p>\n");
    // The path names the page that was given bodies as page 2. The text comes back with its outer
    // spaces.
    EXPECT_EQ(m->getBody("01.en.01", 2), " <p>text</p> ");
    EXPECT_EQ(m->getBody("2", 1, 0, 0, " l "), "live");
    // Body 9 has no row: with type 2 and feed 7 given it shows the feed, and without them, in the
    // next call, it is empty.
    EXPECT_EQ(m->getBody("2", 9, 2, 7), "<p>from a file</p>\n");  // a given type reads no row
    EXPECT_EQ(m->getBody("2", 9), "");
    EXPECT_EQ(m->getBody("01.en.77", 1), "");
}

VORPIX_DATABASE_TEST_SUITE(Feeds);

}  // namespace
}  // namespace vorpix::render::tests
