// Links_test.cpp - the administration's link rewriting: every link kind in both quote styles,
// plain and inside a script string; markings of missing, off-line and disabled links; page
// script addresses; the parts of the text left alone; and disableLinks.
#include "cms/render/tests/RenderFixture.h"

#include "platform/vb/Strings.h"

namespace vorpix::render::tests {
namespace {

namespace vb = platform::vb;

// Checks link rewriting by comparing whole output strings, so that even a changed space or quote
// fails. SetUp adds two document files, a row for one of them, and a second site with one page, to
// which links can lead away from site 01. The helper link puts a single opening tag into a small
// body and sends it through a new manager. The first test fills templates for each quote style and
// script setting, the second runs fixed cases with vorpix_frames set, and the third calls
// buildLinks and disableLinks directly on larger pieces of text.
class Links : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // After a skip the documents folder has not been made, so nothing below may run.
        if (IsSkipped()) return;
        // Both files exist on disk but only guide.pdf gets a row in VORPIX_DOCUMENTS. The row lets
        // file(The%20guide) be found by title, while it's.pdf shows that a file without a row is
        // still linked.
        std::ofstream(docs_ / "01" / "guide.pdf") << "pdf";
        std::ofstream(docs_ / "01" / "it's.pdf") << "pdf";
        exec("insert into VORPIX_DOCUMENTS (doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId) values "
             "('01', 'pdf', N'The guide', N'guide.pdf', 3, '')");
        exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Other', N'', '')");
        exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title, editStatus, lockStatus, "
             "deleteStatus, approveStatus) values ('02', 'en', '02.en', '', 1, 'P', N'Other', 'P', 0, 0, 0)");
        // The database assigns this id, so it is read back and not written into the expected
        // strings as a fixed number.
        other_ = text("select pageId from VORPIX_PAGES_DESIGN where nodeId = '02.en'");
        // Links that name no page lead here: both "vrx.asp" and "/vrx.asp?lang=en" are expected to
        // become top.page('1').
        application().SetValue("vrx_default_pageId", Variant("1"));
    }
    // The body tag and the closing "x</a>" are needed, because a link before the body or without
    // an end tag is left as it is (see TheWalkAndDisabling).
    std::string link(const std::string& tag, const std::string& mode = "D") {
        return manager()->buildLinks("<body>" + tag + "x</a>", "01", "EN", mode);
    }
    // Id of site 02's page as text, put in place of {other} in the templates.
    std::string other_;
};

// {H} the href marker of the input ("href" or "{href}" inside a script string); {A} the
// attribute quote of the style; {q} the argument quote the output writes; {S} the status handler.
TEST_P(Links, KindsByQuoteStyleAndScriptFlag) {
    // Each row stands for four comparisons, two quote styles times two script settings, so the
    // nine rows give 36. The target attribute is dropped for pages, documents and images but kept
    // for an anchor. The blanks around a dropped target stay, which is why some outputs have extra
    // spaces before {S}.
    struct Kind {
        const char* name;
        const char* in;
        const char* out;
    } kinds[] = {
        {"internal page", "<a {H}={A}page(2){A} target=_top>", "<a href={A}javascript:top.page({q}2{q}){A} {S}"},
        {"internal page by path", "<a {H}={A}page(01.en.01.02){A}>", "<a href={A}javascript:top.page({q}4{q}){A}{S}"},
        {"document", "<a {H}={A}file(guide.pdf){A} target={A}_blank{A}>",
         "<a href={A}javascript:top.popup({q}01{q},{q}guide.pdf{q}){A} {S}"},
        {"document by title", "<a {H}={A}file(The%20guide){A}>", "<a href={A}javascript:top.popup({q}01{q},{q}guide.pdf{q}){A}{S}"},
        {"image", "<a {H}={A}/images/01/pic.gif{A} target=main >", "<a href={A}/images/01/pic.gif{A}  {S}"},
        {"external", "<a {H}={A}http://example.org/x?a=1{A}>", "<a href={A}javascript:top.viewLink({q}http://example.org/x?a=1{q});{A}{S}"},
        {"other website", "<a {H}={A}page(02.en){A}>", "<a href={A}javascript:top.viewLink({q}/vrx.asp?pageId={other}{q}){A}{S}"},
        {"mail", "<a {H}={A}mailto:ann@example.com{A}>", "<a href={A}mailto:ann@example.com{A}{S}"},
        {"anchor", "<a {H}={A}#top{A} target={A}_blank{A}>", "<a href={A}#top{A} target={A}_blank{A}{S}"},
    };
    for (int style : {1, 2}) {
        for (bool script : {false, true}) {
            const std::string a = style == 1 ? "\"" : "'";
            // The argument quote is the opposite of the attribute quote, as the same one would end
            // the attribute early. Inside a script string it also gets a backslash: style 1 with
            // script gives href="javascript:top.page(\'2\')".
            const std::string q = std::string(script ? "\\" : "") + (style == 1 ? "'" : "\"");
            // The handler uses the attribute's own quote, without a backslash even in a script
            // string. It includes the closing bracket of the tag, so the templates end at {S}.
            const std::string s = style == 1 ? " onmouseover=\"window.status=top.vorpix_empty;return true;\">"
                                             : " onmouseover='window.status=top.vorpix_empty;return true;'>";
            for (const Kind& k : kinds) {
                // Input and expected output go through the same replacements, which keeps their
                // quotes in step. In a script string the input has {href}, while the output is a
                // plain href.
                auto fill = [&](std::string t) {
                    t = vb::Replace(t, "{H}", script ? "{href}" : "href");
                    t = vb::Replace(t, "{A}", a);
                    t = vb::Replace(t, "{q}", q);
                    t = vb::Replace(t, "{S}", s);
                    return vb::Replace(t, "{other}", other_);
                };
                EXPECT_EQ(link(fill(k.in)), "<body>" + fill(k.out) + "x</a>")
                    << k.name << ", style " << style << (script ? ", script" : "");
            }
        }
    }
}

TEST_P(Links, MarkingsAndPageScripts) {
    // With this set, links to the other website go through /frameset.asp; the test above does not
    // set it and expects /vrx.asp.
    application().SetValue("vorpix_frames", Variant(true));
    // The markings' handlers differ from the plain one in having no semicolon after "true" and a
    // space before the closing bracket.
    const std::string offline = " onmouseover=\"window.status=top.vorpix_pageOffline;return true\" "
                                "onmouseout=\"window.status=top.vorpix_empty;return true\" >";
    // The alt and title texts are the vocabulary rows of the fixture. Missing pages and documents
    // also get an onClick that returns false, whereas an off-line page stays clickable. The
    // marking takes the quote of the tag, except that the disabled [href] case gets single quotes
    // beside a double-quoted address.
    struct Case {
        const char* in;
        const char* mode;
        std::string want;
    } cases[] = {
        {"<a href=\"page(77)\">", "D",
         "<a class=\"badLink\" alt=\"No page\" title=\"No page\" href=\"javascript:top.page('77')\" onClick=\"return false;\" "
         "onmouseover=\"window.status=top.vorpix_pageNotFound;return true\" onmouseout=\"window.status=top.vorpix_empty;"
         "return true\" >"},
        {"<a href='file(nothing.pdf)'>", "D",
         "<a class='badLink' alt='No document' title='No document' href='file(nothing.pdf)' onClick='return false;' "
         "onmouseover='window.status=top.vorpix_docNotFound;return true' onmouseout='window.status=top.vorpix_empty;"
         "return true' >"},
        {"<a href=\"page(6)\">", "L",
         "<a class=\"badLink\" alt=\"Off line\" title=\"Off line\" href=\"javascript:top.page('6')\"" + offline},
        {"<a href=\"page(6)\">", "D", "<a href=\"javascript:top.page('6')\" onmouseover=\"window.status=top.vorpix_empty;"
                                      "return true;\">"},
        {"<a [href]=\"page(2)\">", "D",
         "<a alt='Disabled' title='Disabled' [href]=\"page(2)\" onClick='return false;' onmouseover='window.status=top."
         "vorpix_linkDisabled;return true' onmouseout='window.status=top.vorpix_empty;return true' >"},
        {"<a href=\"javascript:top.link.editBody('01.en','1')\">", "D", "<a href=\"javascript:top.link.editBody('01.en','1')\">"},
        {"<a href=\"vrx.asp\">", "D", "<a href=\"javascript:top.page('1')\" onmouseover=\"window.status=top.vorpix_empty;"
                                       "return true;\">"},
        {"<a href='/vrx.asp?lang=en'>", "D",
         "<a href='javascript:top.page(\"1\")' onmouseover='window.status=top.vorpix_empty;return true;'>"},
        {"<a href=\"/frameset.asp?a=1&pageId=01.en.01\">", "D",
         "<a href=\"javascript:top.page('2')\" onmouseover=\"window.status=top.vorpix_empty;return true;\">"},
        {"<a href=\"/vrx.asp?pageId=02.en\">", "D",
         "<a href=\"javascript:top.viewLink('/frameset.asp?pageId=02.en');\" onmouseover=\"window.status=top.vorpix_empty;"
         "return true;\">"},
        {"<a href=\"/vrx.asp?pageId=<!--!x!-->\">", "D",
         "<a href=\"/vrx.asp?pageId=<!--!x!-->\" onmouseover=\"window.status=top.vorpix_empty;return true;\">"},
        // An address that would end the call is escaped for its script string.
        {"<a href=\"http://x.org/');alert(1);//\">", "D",
         "<a href=\"javascript:top.viewLink('http://x.org/\\');alert(1);//');\" onmouseover=\"window.status=top.vorpix_"
         "empty;return true;\">"},
        {"<a href=\"file(it's.pdf)\">", "D",
         "<a href=\"javascript:top.popup('01','it\\'s.pdf')\" onmouseover=\"window.status=top.vorpix_empty;return true;\">"},
        {"<a href=\"file(../../etc/passwd)\">", "D",
         "<a class=\"badLink\" alt=\"No document\" title=\"No document\" href=\"file(../../etc/passwd)\" onClick=\"return "
         "false;\" onmouseover=\"window.status=top.vorpix_docNotFound;return true\" onmouseout=\"window.status=top."
         "vorpix_empty;return true\" >"},
    };
    // Page 6 runs in both modes: "L" marks it as off line and "D" rewrites it like an ordinary
    // page. A path in pageId is resolved within the site, so 01.en.01 becomes page 2, but an
    // address that already names 02.en keeps that path. The page(02.en) form below is written with
    // the numeric id instead.
    for (const auto& c : cases) EXPECT_EQ(link(c.in, c.mode), "<body>" + c.want + "x</a>") << c.in << " " << c.mode;
    // The other website's page through the frame set.
    EXPECT_EQ(link("<a href=\"page(02.en)\">"), "<body><a href=\"javascript:top.viewLink('/frameset.asp?pageId=" + other_ +
                                                     "')\" onmouseover=\"window.status=top.vorpix_empty;return true;\">x</a>");
    // In the live copy an edit link is rewritten like any other.
    EXPECT_NE(link("<a href=\"javascript:top.link.editBody('01.en','1')\">", "L"),
              "<body><a href=\"javascript:top.link.editBody('01.en','1')\">x</a>");
}

TEST_P(Links, TheWalkAndDisabling) {
    auto m = manager();
    // The link in the head stays as it is, and so does the last one, which has no end tag. The
    // area is rewritten although it has none. The ">" of the comment in the title does not end the
    // tag. Tag and attribute names of a rewritten link come out in lower case, its </A> included,
    // while BODY keeps its case.
    EXPECT_EQ(m->buildLinks("<head><a href=\"page(2)\">h</a></head><BODY><A HREF=\"page(2)\" title=\"<!--!t!-->\">x</A>"
                            "<area shape=rect href=\"page(2)\"><a href=\"page(2)\">open",
                            "01", "en"),
              "<head><a href=\"page(2)\">h</a></head><BODY><A href=\"javascript:top.page('2')\" title=\"<!--!t!-->\" "
              "onmouseover=\"window.status=top.vorpix_empty;return true;\">x</a><area shape=rect href=\"javascript:top."
              "page('2')\" onmouseover=\"window.status=top.vorpix_empty;return true;\"><a href=\"page(2)\">open");
    // The address stays in the tag and the added onClick stops it from being followed. Opening
    // tags come out in lower case, but the closing </A> is untouched, unlike in buildLinks.
    EXPECT_EQ(m->disableLinks("<A href=\"x\">a</A><AREA href=\"y\">"),
              "<a onClick=\"return false;\" title=\"Not here\" href=\"x\">a</A><area onClick=\"return false;\" "
              "title=\"Not here\" href=\"y\">");
    // Passing false writes the added attributes in single quotes, as suits a tag inside
    // double-quoted text; by default they are double.
    EXPECT_EQ(m->disableLinks("<a href='x'>", false), "<a onClick='return false;' title='Not here' href='x'>");
}

VORPIX_DATABASE_TEST_SUITE(Links);

}  // namespace
}  // namespace vorpix::render::tests
