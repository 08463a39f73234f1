// View_test.cpp - the administration's page view: the preview, the edit view with its frames,
// feed lists and edit form, the border view, an application's sub-page, and the error forms.
#include "cms/render/tests/RenderFixture.h"

namespace vorpix::render::tests {
namespace {

// Prepares pages through the manager against seeded rows and checks the HTML, or the error text,
// that comes back. SetUp adds feeds, design bodies and one live body to the base fixture. view()
// loads a page, sets its navigation targets and returns the prepared text; tests change rows, the
// request or the session before calling it. The last test goes straight to fillBodies, to check
// how body markers are replaced without a whole template around them.
class View : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the inserts below would still run.
        if (IsSkipped()) return;
        // The ids are set by hand because the tests expect them in the HTML. SQL Server allows
        // identity_insert for one table at a time in a session, so it goes off again before the
        // next table. The name of feed 8 holds an apostrophe, double quotes and a closing script
        // tag to test the escaping.
        exec("set identity_insert VORPIX_FEEDS_HTML on; insert into VORPIX_FEEDS_HTML (feedId, feedSite, feedLang, "
             "feedName, feedDescription, feedURL, feedFile, feedParameters, lock) values "
             "(7, '01', 'en', N'Local', N'', N'', N'local.html', N'', ''), "
             "(8, '01', 'en', N'It''s \"news\"</script>', N'', N'', N'', N'', ''); set identity_insert VORPIX_FEEDS_HTML off");
        exec("set identity_insert VORPIX_FEEDS_XML on; insert into VORPIX_FEEDS_XML (feedId, feedSite, feedLang, "
             "feedName, feedDescription, feedURL_XML, feedURL_XSL, feedFile_XML, feedFile_XSL, feedParameters, "
             "feedPreserveWhiteSpace, lock) values (3, '01', 'en', N'Data', N'', N'', N'', N'items.xml', N'params.xsl', "
             "N'', 0, ''); set identity_insert VORPIX_FEEDS_XML off");
        // The blanks around "design one" must be gone in the output. Body 2 takes its content from
        // feed 7, so its own text "kept" must not show. The row of page 10 is what page 7 shows
        // under the sub-title "Detail".
        exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values "
             "(2, 1, 1, 0, N' <p>design one</p> '), (2, 2, 2, 7, N'kept'), (10, 1, 1, 0, N'<p>detail</p>')");
        // Body 2 gets no live row, which BodyPlaceholders relies on.
        exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values "
             "(2, 1, 1, 0, N'<p>live one</p>')");
    }
    // The targets are set after getPage and before the page is prepared, so the navigation is
    // built from the values given here. -1 means no target: by default there is no previous page,
    // next leads to 4 and up to 1.
    std::string view(const std::string& page, const std::string& getMode, const std::string& mode,
                     const std::string& subTitle, double previous = -1, double next = 4, double up = 1) {
        auto m = manager();
        m->getPage(page, getMode);
        m->setPgPrevious(previous);
        m->setPgNext(next);
        m->setPgUp(up);
        return m->vorpix_preparePage(mode, subTitle);
    }
};

TEST_P(View, EditViewFramesEveryBody) {
    // The blanks and the odd letter case are deliberate: " d " and " #EDIT# " must work like "D"
    // and "#edit#".
    const std::string html = view("2", "D", " d ", " #EDIT# ");
    // Red frames: body 1 is text (an edit link), body 2 an HTML feed (no edit link, its setup).
    EXPECT_TRUE(has(html, "<tr bgcolor=\"#bb0000\">")) << html;
    EXPECT_TRUE(has(html, "href=\"javascript:top.link.editBody('01.en.01','1')\" onmouseover=\"window.status='';return "
                          "true\" title=\"\">Body 1</a>"));
    EXPECT_TRUE(has(html, "javascript:top.link.setupBody('01.en.01',1,1,0)"));
    EXPECT_TRUE(has(html, "<span class=\"bodyLink\" onmouseover=this.style.cursor='default'>Body 2</span>"));
    // The page is loaded as 2 but the links name it by its node id. The last three arguments are
    // the row's bodyId, bodyType and feedId: 2, 2, 7 here and 1, 1, 0 for the text body.
    EXPECT_TRUE(has(html, "javascript:top.link.setupBody('01.en.01',2,2,7)"));
    EXPECT_FALSE(has(html, "editBody('01.en.01','2')"));
    EXPECT_TRUE(has(html, "title=\"Set up\"><img src=\"/vorpix/images/body_setup.gif\" border=\"0\" alt=\"Set up\""));
    EXPECT_TRUE(has(html, "<td valign=\"top\"><p>design one</p></td></tr></table>"));
    EXPECT_TRUE(has(html, "<td valign=\"top\"><p>from a file</p>\n</td></tr></table>"));  // the feed's content
    EXPECT_FALSE(has(html, "kept"));
    // The feed lists of the website, names escaped for their script string.
    EXPECT_TRUE(has(html, "{nr: 0, id: 8, name: 'It\\'s \\\"news\\\"\\x3C/script>'},{nr: 1, id: 7, name: 'Local'},")) << html;
    // The last entry keeps its comma too, so a single feed ends in "},];". The numbering starts at
    // 0 in each list and does not follow the ids: feed 8 comes before feed 7 above.
    EXPECT_TRUE(has(html, "var xmlFeeds = [{nr: 0, id: 3, name: 'Data'},];"));
    // The edit form in front of the closing body tag; the edit blocks' markers stay.
    EXPECT_TRUE(has(html, "<form action=\"view.asp\" method=\"post\" name=\"editBody\" onsubmit=\"top.link.breakItUp()\">"));
    EXPECT_TRUE(has(html, "document.onclick = click;</script></body>"));
    EXPECT_TRUE(has(html, "<!--!edit_start!-->edit help<!--!edit_end!-->"));
    // Head and page parts.
    EXPECT_TRUE(has(html, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n<link "
                          "rel=\"STYLESHEET\" type=\"text/css\" href=\"/stylesheets/01/en/admin.css\">\r\n<link "
                          "rel=\"STYLESHEET\" type=\"text/css\" href=\"/stylesheets/01/en/site.css\">"));
    EXPECT_TRUE(has(html, "var stylesheet = '/stylesheets/01/en/site.css';"));
    EXPECT_TRUE(has(html, "<title>page</title>"));
    EXPECT_TRUE(has(html, "<body oncontextmenu=\"return false\"  class=\"page\">"));
    EXPECT_FALSE(has(html, "visitors only"));
    EXPECT_FALSE(has(html, "application only"));
    EXPECT_TRUE(has(html, "application frame"));
    // Follows from view()'s defaults: previous is -1 and loses its link, while 4 and 1 must appear
    // without decimals although they are passed as doubles.
    EXPECT_FALSE(has(html, ">previous<"));
    EXPECT_TRUE(has(html, "<a href=\"javascript:window.top.page('4')\">next</a>"));
    EXPECT_TRUE(has(html, "<a href=\"javascript:window.top.page('1')\">up</a>"));
    EXPECT_TRUE(has(html, "<span class=\"breadcrumb\">Home &gt; About</span>"));
    EXPECT_TRUE(has(html, "<a href=\"http://www.example.com/vrxLogin.asp\">login</a>\n"));
    EXPECT_TRUE(has(html, "<form action=\"http://www.example.com/vorpix_search/\">"));
}

TEST_P(View, PreviewShowsWhatTheVisitorSees) {
    // Only the design row is renamed, yet the live view below must show the new title. The angle
    // brackets make missing encoding visible.
    exec("update VORPIX_PAGES_DESIGN set Title = N'<About>' where pageId = 2");
    // Next and up must be passed as -1 here; with the defaults 4 and 1 the page would have targets
    // and its navigation block would stay.
    const std::string live = view("2", "L", "", "", -1, -1, -1);
    EXPECT_TRUE(has(live, "\n<p>live one</p>\n")) << live;
    EXPECT_FALSE(has(live, "bgcolor"));
    EXPECT_FALSE(has(live, "edit help"));
    EXPECT_FALSE(has(live, "<form action=\"view.asp\""));
    EXPECT_FALSE(has(live, "vorpix_navigation"));  // no target at all: the whole block goes
    EXPECT_TRUE(has(live, "Home &gt; &lt;About&gt;"));  // design titles, encoded
    const std::string design = view("2", "D", "D", "");
    EXPECT_TRUE(has(design, "\n<p>design one</p>\n"));

    // Borders asked for by the request: grey frames with the copy button.
    setRequest("vorpix_borders=TRUE");
    // The arguments are those of the plain design view above, so the frames come from the request
    // alone.
    const std::string bordered = view("2", "D", "D", "");
    EXPECT_TRUE(has(bordered, "<tr bgcolor=\"#c6c3c6\">")) << bordered;
    EXPECT_TRUE(has(bordered, "onClick=\"top.content.nodeId='01.en.01';top.content.bodyId='1';top.link.copyBody()\""));
    EXPECT_TRUE(has(bordered, "alt=\"Copy &quot;it&quot;\""));
    EXPECT_TRUE(has(bordered, "Body&nbsp1</td>"));
}

TEST_P(View, ApplicationSubPageAndErrors) {
    const std::string sub = view("7", "D", "D", "Detail");
    EXPECT_TRUE(has(sub, "<div class=\"detail\"><p>detail</p></div>")) << sub;
    // The edit view of page 2 does contain this text, so its absence here shows that the sub-page
    // leaves the frame out.
    EXPECT_FALSE(has(sub, "application frame"));
    // A failure comes back as text, "error:" and the address of the error form, and an unknown
    // page gives an empty string. "#edit" without its closing mark is no edit request and fails
    // like a title that no sub-page has.
    struct Case {
        const char* page;
        const char* subTitle;
        std::string want;
    } cases[] = {
        {"7", "No such page", "error:/vorpix/error.asp?pageId=7&error=template_not_found&flag=0"},
        {"7", "#edit", "error:/vorpix/error.asp?pageId=7&error=template_not_found&flag=0"},
        {"4", "", "error:/vorpix/error.asp?pageId=4&error=template_not_found&flag=0"},  // template -1
        {"3", "", "error:/vorpix/error.asp?error=template_body_error&flag=0"},
        {"999", "", ""},
    };
    // Must run before the loop: page 3 is switched to this template, and its case expects the body
    // error that nobody.html leads to.
    exec("set identity_insert VORPIX_TEMPLATES on; insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, tpl_name, "
         "tpl_description, tpl_filename, tpl_system, lock) values (5, '01', 'en', N'Bare', N'', N'nobody.html', 0, ''); "
         "set identity_insert VORPIX_TEMPLATES off");
    exec("update VORPIX_PAGES_DESIGN set template = 5 where pageId = 3");
    for (const auto& c : cases) EXPECT_EQ(view(c.page, "D", "D", c.subTitle), c.want) << c.page << " " << c.subTitle;

    // Login id 0 gets an empty result even for a page that exists. The step comes last because the
    // cases above need the login the session had before.
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(view("2", "D", "D", "#edit#"), "");
}

TEST_P(View, BodyPlaceholders) {
    auto m = manager();
    // Body 1 stands here twice and both markers are filled. Of the two blocks for body 2 only the
    // first is replaced, and the marker of body 4 stays as it is.
    const std::string html = "<!--!vorpix_body_1!-->|<!--!vorpix_body_1!-->|<!--!vorpix_body_2_start!-->a<!--!vorpix_body_2_end!-->"
                             "<!--!vorpix_body_2_start!-->b<!--!vorpix_body_2_end!-->|<!--!vorpix_body_4!-->";
    EXPECT_EQ(m->fillBodies("2", "", html),
              "<p>design one</p>|<p>design one</p>|<p>from a file</p>\n<!--!vorpix_body_2_start!-->b"
              "<!--!vorpix_body_2_end!-->|<!--!vorpix_body_4!-->");
    // The page may be named by its node id as well. Body 2 has a design row but no live one, so it
    // becomes "&nbsp;", whereas the marker of body 4 above was left in place.
    EXPECT_EQ(m->fillBodies("01.en.01", "live", "<!--!vorpix_body_1!--><!--!vorpix_body_2!-->"), "<p>live one</p>&nbsp;");
    // A block's description becomes the edit link's tooltip, encoded.
    const std::string edit = m->fillBodies("2", "D", "<!--!htmlFeeds_start!--><!--!htmlFeeds_end!--><!--!xmlFeeds_start!-->"
                                                     "<!--!xmlFeeds_end!--><!--!vorpix_body_1_start!-->Notes & news"
                                                     "<!--!vorpix_body_1_end!-->",
                                           true);
    EXPECT_TRUE(has(edit, "title=\"Notes &amp; news\">Body 1</a>")) << edit;
    EXPECT_FALSE(has(edit, "<form"));  // no closing body tag, no form
    // An unknown page gives an empty string, not the text with its marker unfilled.
    EXPECT_EQ(m->fillBodies("999", "D", "<!--!vorpix_body_1!-->"), "");
}

VORPIX_DATABASE_TEST_SUITE(View);

}  // namespace
}  // namespace vorpix::render::tests
