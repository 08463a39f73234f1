// Assembly_test.cpp - a published page assembled from its base and content templates with its
// bodies, breadcrumb, metadata, menu and newsflash, then its links rewritten; the error answers.
#include <gtest/gtest.h>

#include "cms/pageserver/tests/PageServerFixture.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

// Checks page assembly from the database rows to the finished HTML. SetUp adds a body and metadata
// to what the base fixture provides, and assemble runs the calls in the order a request needs:
// getPage, securityCheck, then vorpix_preparePage. Each assemble call uses a new server, while the
// session and application values last through the test, so state carried from one request to the
// next can be checked.
class Assembly : public PageServerTest {
protected:
    void SetUp() override {
        PageServerTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this test the inserts
        // below would still run.
        if (IsSkipped()) return;
        // The spaces around the paragraph show that bodies are trimmed, and the link in page(...)
        // form gives buildLinks something to rewrite.
        exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values "
             "(2, 1, 1, 0, N'  <p>About us: see <a href=\"page(01.en.03)\">the shop</a>.</p>  ')");
        // The ids are given explicitly because the page metadata below refers to 1 and 2; SQL
        // Server refuses that on an identity column unless this is on.
        exec("set identity_insert VORPIX_METADATA on");
        exec("insert into VORPIX_METADATA (metaData_id, metaData_site, metaData_name, metaData_description, lock) "
             "values (1, '01', N'Keywords', N'Words', ''), (2, '01', N'author', N'Who', '')");
        exec("set identity_insert VORPIX_METADATA off");
        // Page 2's Keywords row is marked inherited, so page 1's value must appear and the text
        // ignored must not. The quotes and angle brackets in that value test the escaping.
        exec("insert into VORPIX_PAGES_METADATA_LIVE (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
             "values (1, 1, 0, N'widgets, \"best\" <shop>'), (2, 1, 1, N'ignored'), (2, 2, 0, N'Ann')");
    }
    std::string assemble(const char* ident, const char* subTitle = "") {
        auto s = server();
        s->getPage(ident);
        // EXPECT is used because the ASSERT macros need a function returning void. A page that
        // securityCheck turns away therefore fails the test but is still assembled.
        EXPECT_EQ(s->securityCheck(), "") << ident;
        return s->vorpix_preparePage(subTitle);
    }
};

TEST_P(Assembly, APublicPageComesTogether) {
    auto s = server();
    s->getPage("2");
    ASSERT_EQ(s->securityCheck(), "");
    std::string html = s->vorpix_preparePage();
    // Base template with the metadata straight after the head's start tag.
    EXPECT_EQ(html.rfind("<html>\n<head>\r\n<META HTTP-EQUIV=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n", 0),
              0u)
        << html;
    EXPECT_TRUE(has(html, "<META NAME=\"Keywords\" LANG=\"EN\" CONTENT=\"widgets, &quot;best&quot; &lt;shop&gt;\">\r\n"));
    EXPECT_TRUE(has(html, "<META NAME=\"author\" LANG=\"EN\" CONTENT=\"Ann\">"));
    EXPECT_TRUE(has(html, "<link rel=\"STYLESHEET\" type=\"text/css\" href=\"/stylesheets/01/en/site.css\">"));
    EXPECT_TRUE(has(html, "<meta name=\"description\" content=\"test page\">"));  // the content's head block
    EXPECT_TRUE(has(html, "div.news p { margin: 0 }"));                            // newsflash header
    EXPECT_TRUE(has(html, "ul.menu li.on"));                                       // menu header
    EXPECT_TRUE(has(html, "<body class=\"page\">"));
    // Content template: its content block, this browser's block, no administration block.
    EXPECT_TRUE(has(html, "<div class=\"content\">"));
    EXPECT_TRUE(has(html, "Internet Explorer"));
    EXPECT_FALSE(has(html, "Netscape"));
    EXPECT_FALSE(has(html, "administration only"));
    // Bodies, trimmed; the newsflash and the menu.
    EXPECT_TRUE(has(html, "\n<p>About us: see <a href=\"page(01.en.03)\">the shop</a>.</p>\n"));
    EXPECT_TRUE(has(html, "<div class=\"news\">"));
    EXPECT_TRUE(has(html, "<ul class=\"menu\">"));
    // Breadcrumb, navigation (only up: Products' first child is off line), login and search.
    EXPECT_TRUE(has(html, "<div class=\"breadcrumb\"><a class=\"breadcrumb\" href=\"/vrx.asp?pageId=1\">Home</a>"
                          "<span class=\"breadcrumb\">&nbsp;&gt; </span><span class=\"breadcrumbActive\">About us"
                          "</span></div>"))
        << html;
    EXPECT_TRUE(has(html, "<a href=\"/vrx.asp?pageId=1\">up</a>"));
    EXPECT_FALSE(has(html, ">previous<"));
    EXPECT_FALSE(has(html, ">next<"));
    EXPECT_TRUE(has(html, "<a href=\"http://www.example.com/vrxLogin.asp\">log in</a>"));
    EXPECT_FALSE(has(html, "logged in</span>"));
    EXPECT_FALSE(has(html, "Login failed."));
    EXPECT_TRUE(has(html, "<form action=\"http://www.example.com/vorpix_search/\">"));
    // Expected text could be present while a marker was left behind, so the markers are checked
    // too, including those whose block came out empty.
    for (const char* tag : {"<!--!vorpix_head!-->", "<!--!vorpix_body_1!-->", "<!--!vorpix_content!-->",
                            "<!--!vorpix_breadcrumb!-->", "<!--!vorpix_loginURL!-->", "<!--!search_URL!-->",
                            "<!--!vorpix_dynMenu!-->", "<!--!vorpix_newsflash_1!-->", "<!--!vorpix_up!-->"})
        EXPECT_FALSE(has(html, tag)) << tag;
    // Links come out as they are; buildLinks rewrites them.
    std::string linked = s->buildLinks(html, "01");
    // The path 01.en.03 is looked up and comes out as page 7.
    EXPECT_TRUE(has(linked, "<a href=\"/vrx.asp?pageId=7\" onmouseover=\"window.status=top.vorpix_empty;return true;\" >"
                            "the shop</a>"))
        << linked;
}

TEST_P(Assembly, LoginBlocksAndTheLoginErrorShownOnce) {
    session().SetValue("vrx_loginError", Variant(true));
    std::string html = assemble("2");
    EXPECT_TRUE(has(html, "Login failed."));
    // Assembling the page resets the flag itself, so the second assembly, on a new server with the
    // same session, no longer shows the message.
    EXPECT_EQ(session().Value("vrx_loginError"), Variant(false));
    EXPECT_FALSE(has(assemble("2"), "Login failed."));
    // A name in the session is enough to swap the login block; no password or token is set here.
    session().SetValue("vrx_username", Variant("anna"));
    html = assemble("2");
    EXPECT_TRUE(has(html, "<span>logged in</span>"));
    EXPECT_FALSE(has(html, "log in</a>"));
    session().SetValue("vrx_username", Variant(""));
    // securityCheck applies this setting only to pages with access 1, so page 2 still passes
    // inside assemble and only the login address changes to https.
    setApp("vrx_extranet_ssl", Variant(true));
    html = assemble("2");
    EXPECT_TRUE(has(html, "https://www.example.com/vrxLogin.asp")) << html;
    EXPECT_TRUE(has(html, "http://www.example.com/vorpix_search/"));  // https only on a secured page
}

TEST_P(Assembly, ErrorsAndTheEmptyAnswer) {
    auto s = server();
    s->getPage("999");
    // Called without assemble, whose securityCheck expectation would fail with page_not_found for
    // page 999.
    EXPECT_EQ(s->vorpix_preparePage(), "");
    exec("update VORPIX_PAGES_LIVE set template = -1 where pageId = 2");
    EXPECT_EQ(assemble("2"), "error:/error.asp?pageId=2&error=no_template");
    // The content template is put back first, so the base template is the only thing wrong.
    exec("update VORPIX_PAGES_LIVE set template = 1, baseTemplate = -1 where pageId = 2");
    EXPECT_EQ(assemble("2"), "error:/error.asp?pageId=2&error=no_base_template");
    exec("update VORPIX_TEMPLATES set tpl_filename = N'missing.html' where tpl_id = 1");
    // Clears the previous break, leaving the missing template file as the only fault; it is
    // reported just like a missing template.
    exec("update VORPIX_PAGES_LIVE set baseTemplate = 0 where pageId = 2");
    EXPECT_EQ(assemble("2"), "error:/error.asp?pageId=2&error=no_template");
}

TEST_P(Assembly, ApplicationSubPage) {
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (10, 1, 1, 0, N'detail')");
    // The sub-page's path contains 99, which securityCheck turns away when asked for directly, so
    // it is reached through page 7 and a subtitle. The spaces around Detail must not matter.
    std::string html = assemble("7", " Detail ");
    EXPECT_TRUE(has(html, "<div class=\"detail\">detail</div>")) << html;
    // The sub-page's hit is counted here.
    EXPECT_EQ(platform::vb::CLng(scalar("select hits from VORPIX_LOGGING where nodeId = '01.en.99.01.01'")), 1);
    // An unknown subtitle is reported against page 7, the page that was asked for.
    EXPECT_EQ(assemble("7", "none such"), "error:/error.asp?pageId=7&error=no_template");
}

// TEST_P only defines the tests; they need this instantiation to run.
VORPIX_DATABASE_TEST_SUITE(Assembly);

}  // namespace
}  // namespace vorpix::pageserver::tests
