// Design_test.cpp - breadcrumb, META lines, metadata definitions, design files, query parameters,
// bodies, character sets and interface texts for visitors.
#include <gtest/gtest.h>

#include "cms/pageserver/tests/PageServerFixture.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

class Design : public PageServerTest {};

const std::string kSep = "<span class=\"breadcrumb\">&nbsp;&gt; </span>";

TEST_P(Design, Breadcrumb) {
    auto s = server();
    EXPECT_EQ(s->getBreadcrumb("1"), "<span class=\"breadcrumbActive\">Home</span>");
    // Widget below the Products folder, whose breadcrumb flag puts its title in front.
    exec("update VORPIX_PAGES_LIVE set Title = N'A & B' where pageId = 1");
    EXPECT_EQ(s->getBreadcrumb("6"), "<a class=\"breadcrumb\" href=\"/vrx.asp?pageId=1\">A &amp; B</a>" + kSep +
                                         "<span class=\"breadcrumbActive\">Products&nbsp;-&nbsp;Widget</span>");
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 2");
    setApp("vorpix_frames", Variant(true));
    EXPECT_EQ(s->getBreadcrumb("01.en.01.01"),
              "<a class=\"breadcrumb\" href=\"javascript:top.page('1','01.en')\">A &amp; B</a>" + kSep +
                  "<span class=\"breadcrumb\">About us&nbsp;&gt; </span><span class=\"breadcrumbActive\">TEAM</span>");
    // A trail that ends with an offline entry (the page's own row is a folder) keeps that span closed.
    exec("update VORPIX_PAGES_LIVE set Type = 'F', breadcrumb = 0 where nodeId = '01.en.01.01'");
    EXPECT_EQ(s->getBreadcrumb("01.en.01.01"),
              "<a class=\"breadcrumb\" href=\"javascript:top.page('1','01.en')\">A &amp; B</a>" + kSep +
                  "<span class=\"breadcrumb\">About us</span>");
    EXPECT_EQ(s->getBreadcrumb("999"), "");
}

TEST_P(Design, MetaLinesAreEncoded) {
    exec("set identity_insert VORPIX_METADATA on");
    exec("insert into VORPIX_METADATA (metaData_id, metaData_site, metaData_name, metaData_description, lock) values "
         "(1, '01', N'Key\"words', N'', ''), (2, '01', N'Description', N'What it is', '')");
    exec("set identity_insert VORPIX_METADATA off");
    exec("insert into VORPIX_PAGES_METADATA_LIVE (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
         "values (1, 1, 0, N'a \"b\" <c>'), (3, 1, 1, N''), (3, 2, 1, N'')");
    auto s = server();
    // Team inherits keywords over About (no row: About has none, so the walk ends empty) ...
    EXPECT_EQ(s->getMetaDataHTML("3"), "<META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
    // ... and gets them once About inherits too.
    exec("insert into VORPIX_PAGES_METADATA_LIVE (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
         "values (2, 1, 1, N'')");
    EXPECT_EQ(s->getMetaDataHTML("3"),
              "<META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
              "<META NAME=\"Key&quot;words\" LANG=\"EN\" CONTENT=\"a &quot;b&quot; &lt;c&gt;\">\r\n");
    EXPECT_EQ(s->getMetaDataHTML("10"), "");  // the system branch
    exec("update VORPIX_LANGUAGES set charset_id = 9");
    EXPECT_EQ(s->getMetaDataHTML("1"), "<META NAME=\"Key&quot;words\" LANG=\"EN\" CONTENT=\"a &quot;b&quot; &lt;c&gt;\">\r\n");

    Variant tags = s->getMetaTags(" 01 ");
    ASSERT_TRUE(tags.isArray());
    const auto& columns = tags.asArray();
    ASSERT_EQ(columns.size(), 4u);
    ASSERT_EQ(columns[1].asArray().size(), 2u);
    EXPECT_EQ(columns[1].asArray()[0], Variant("description"));
    EXPECT_EQ(columns[2].asArray()[0], Variant("What it is"));
    EXPECT_TRUE(columns[3].asArray()[1].isEmpty());
    EXPECT_EQ(s->getMetaTags("02"), Variant(""));
}

TEST_P(Design, FilesAndParameters) {
    auto s = server();
    EXPECT_EQ(s->getTemplateFile("01.en.01.01"), "page.html");
    EXPECT_EQ(s->getTemplateFile("3", "D"), "page.html");
    EXPECT_EQ(s->getStylesheetFile("2"), "site.css");
    EXPECT_EQ(s->getBaseTemplateFile("2"), "base.html");
    EXPECT_EQ(s->getTemplateFile("999"), "");
    struct Case {
        const char* name;
        const char* query;
        const char* value;
    } cases[] = {
        {"view", "/x.asp?a=1&View=All", "all"},
        {" b ", "a=1, b = 2 ,c=3", "2"},
        {"iew", "view=all", ""},
        {"a", "a=&b=1", ""},
        {"c", "a=1&b=2&c=3", "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(s->getParameterValue(c.name, c.query), c.value) << c.name << c.query;
}

TEST_P(Design, Bodies) {
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values "
         "(2, 1, 1, 0, N' one '), (2, 2, 1, 0, N'   '), (2, 4, 1, 0, N'four'), (2, 5, 2, 1, N'stored')");
    auto s = server();
    EXPECT_EQ(s->fillBodies("2", "plain"), "plain");
    EXPECT_EQ(s->fillBodies("01.en.01", "[<!--!vorpix_body_1!-->|<!--!vorpix_body_2_start!-->x<!--!vorpix_body_2_end!-->"
                                        "|<!--!vorpix_body_3!-->|<!--!vorpix_body_4!-->]"),
              "[one|&nbsp;|&nbsp;|four]");
    // A gap ends the walk.
    EXPECT_EQ(s->fillBodies("2", "<!--!vorpix_body_1!--><!--!vorpix_body_4!-->"), "one<!--!vorpix_body_4!-->");
    // With feeds off a feed body (5, an HTML feed) shows its stored text.
    EXPECT_EQ(s->fillBodies("2", "<!--!vorpix_body_1!-->|<!--!vorpix_body_2!-->|<!--!vorpix_body_3!-->|"
                                 "<!--!vorpix_body_4!-->|<!--!vorpix_body_5!-->"),
              "one|&nbsp;|&nbsp;|four|stored");
    // Both forms of one number: the tag is filled and the block stays as it was.
    EXPECT_EQ(s->fillBodies("2", "<!--!vorpix_body_1_start!-->old<!--!vorpix_body_1_end!-->|<!--!vorpix_body_1!-->"),
              "<!--!vorpix_body_1_start!-->old<!--!vorpix_body_1_end!-->|one");
    EXPECT_EQ(s->fillBodies("01.en.77", "<!--!vorpix_body_1!-->"), "&nbsp;");
    EXPECT_EQ(s->getBody("2", 1), " one ");
    EXPECT_EQ(s->getBody("2", 2, 1), "   ");
    EXPECT_EQ(s->getBody("2", 9), "");
    EXPECT_EQ(s->getBody("2", 5, 0), "");  // an HTML feed without a feed row
}

TEST_P(Design, LanguageAndVocabulary) {
    auto s = server();
    EXPECT_EQ(s->getCharsetLabel(" EN "), "utf-8");
    EXPECT_EQ(s->getCharsetCodepage("en"), "65001");
    EXPECT_EQ(s->getCharsetName("en"), "Unicode (UTF-8)");
    EXPECT_EQ(s->getCharsetLabel("xx"), "");
    EXPECT_EQ(s->getWebsiteTitle("01", "EN"), "Test website");
    EXPECT_EQ(s->getWebsiteTitle("01", "de"), "");
    EXPECT_EQ(s->getVocab("en", 2582), Variant("unknown login"));
    EXPECT_EQ(s->getVocab("1", 2597), Variant("no title"));
    EXPECT_EQ(s->getVocab("de", 2597), Variant(""));  // no fallback to English
    EXPECT_EQ(s->getVocab("xx", 2597), Variant(""));
    EXPECT_TRUE(s->getVocab("de", 2582).isString());
    EXPECT_TRUE(s->getVocab("3", 2584).isString());     // no such label
    exec("update VORPIX_INTERFACE_VOCAB set lang_vocab3 = null where lang_label = 2801");
    EXPECT_TRUE(s->getVocab("3", 2801).isNull());

    get("pageId=2");
    auto page = server();
    page->setCodePage();
    EXPECT_EQ(sessionText("vrx_charset"), "utf-8");
    EXPECT_EQ(sessionText("vrx_codePage"), "65001");
    EXPECT_EQ(session().CodePage(), 65001);
    exec("update VORPIX_CHARSETS set charset_label = 'windows-1252', charset_codepage = 1252 where charset_id = 1");
    get("");
    server()->setCodePage();  // no page asked for: the session's remembered choice stays
    EXPECT_EQ(sessionText("vrx_charset"), "utf-8");
    get("pageId=01.en.01");
    server()->setCodePage();
    EXPECT_EQ(session().CodePage(), 1252);
}

TEST_P(Design, ARequestThatKeepsItsReadsAsksTheLanguageOnce) {
    int statements = 0;
    platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent& e) {
        if (e.kind == platform::ado::StatementEvent::Kind::Statement) ++statements;
    });
    Variant conn(db().connect());
    get("pageId=2");
    auto ask = [&] {
        cServer s(current_);
        s.connect(conn);
        EXPECT_EQ(s.getCharsetLabel("en"), "utf-8");
        EXPECT_EQ(s.getCharsetCodepage("en"), "65001");
        EXPECT_EQ(s.getCharsetLabel("xx"), "");
        EXPECT_EQ(s.getVocab("en", 2582), Variant("unknown login"));
        EXPECT_EQ(s.getVocab("xx", 2597), Variant(""));
    };
    ask();
    ask();
    EXPECT_EQ(statements, 2 * 6);  // a request that does not keep its reads asks every time

    // The next request keeps them: each language read once, the vocabulary rows every time; and
    // a request after it reads the rows as they are by then.
    get("pageId=2");
    current_->keepReads();
    statements = 0;
    ask();
    ask();
    EXPECT_EQ(statements, 5 + 2);
    // Inside the public road's read snapshot one read of every language's answers a language's
    // label and code page.
    get("pageId=2");
    current_->keepReads();
    statements = 0;
    {
        platform::ado::ReadSnapshot snapshot(*std::dynamic_pointer_cast<platform::ado::Connection>(conn.asObject()));
        cServer s(current_);
        s.connect(conn);
        EXPECT_EQ(s.getCharsetLabel("en"), "utf-8");
        EXPECT_EQ(s.getCharsetCodepage("en"), "65001");
        EXPECT_EQ(s.getCharsetLabel("xx"), "");
        EXPECT_EQ(s.getCharsetCodepage("xx"), "");
    }
    EXPECT_EQ(statements, 1 + 2);  // "xx" has no row: its reads go on as before
    exec("update VORPIX_CHARSETS set charset_label = 'windows-1252' where charset_id = 1");
    get("pageId=2");
    current_->keepReads();
    cServer s(current_);
    s.connect(conn);
    EXPECT_EQ(s.getCharsetLabel("en"), "windows-1252");
}

// Inside the public road's snapshot the page's own row answers its breadcrumb entry and the files
// it names itself; the answers are those of a request that asks for each. (Round trips are
// counted: on PostgreSQL the road sends more reads, ahead and together.)
TEST_P(Design, ThePageRowAnswersThePagesLaterReads) {
    int statements = 0;
    platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent& e) {
        if (e.kind == platform::ado::StatementEvent::Kind::Statement && !e.together) ++statements;
    });
    Variant conn(db().connect());
    struct Case {
        const char* what;
        const char* change;
        const char* page;
        bool fewer;  // the kept request needs fewer statements
    } cases[] = {
        {"its own style sheet and base template", "", "1", true},
        {"inherited from its parent", "", "2", false},
        {"a style sheet without a registry row",
         "update VORPIX_PAGES_LIVE set stylesheet = 77, baseTemplate = -1 where pageId = 1", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.change) exec(c.change);
        auto ask = [&](bool keep) {
            get(std::string("pageId=") + c.page);
            current_->keepReads();
            platform::ado::ReadSnapshot snapshot(*std::dynamic_pointer_cast<platform::ado::Connection>(conn.asObject()));
            if (!keep) snapshot.end();
            statements = 0;
            cServer s(current_);
            s.connect(conn);
            s.getPage(c.page);
            std::vector<std::string> answers{s.getBreadcrumb(c.page), s.getStylesheetFile(c.page),
                                             s.getBaseTemplateFile(c.page)};
            return std::make_pair(answers, statements);
        };
        auto [plain, asked] = ask(false);
        auto [kept, keptAsked] = ask(true);
        EXPECT_EQ(kept, plain);
        EXPECT_FALSE(plain[0].empty());
        if (c.fewer) {
            EXPECT_LT(keptAsked, asked);
        }
    }
}

TEST_P(Design, LateBoundCalls) {
    auto s = server();
    std::vector<Variant> args{Variant("2")};
    s->call("GETPAGE", args);
    EXPECT_EQ(s->get("pgAccess"), Variant(std::int16_t(0)));
    EXPECT_EQ(s->get("pgPageId"), Variant(2.0));
    EXPECT_EQ(s->get("pgTitle"), Variant("About us"));
    std::vector<Variant> none;
    EXPECT_EQ(s->call("securityCheck", none), Variant(""));
    std::vector<Variant> links{Variant("<a href=\"page(2)\">x</a>"), Variant("01")};
    EXPECT_TRUE(platform::vb::TextOf(s->call("buildLinks", links)).find("/vrx.asp?pageId=2") != std::string::npos);
    EXPECT_THROW(s->call("noSuchMember", none), platform::com::ComError);
    EXPECT_THROW(s->get("pgNoSuch"), platform::com::ComError);
    EXPECT_THROW(s->call("getPage", none), platform::com::ComError);  // its identifier is required
}

VORPIX_DATABASE_TEST_SUITE(Design);

}  // namespace
}  // namespace vorpix::pageserver::tests
