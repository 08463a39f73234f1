// FrameSetContract_test.cpp - the administration frame set of tests/data/frameset and the view
// template of tests/data/templates offer every frame, function and status text that the
// generated HTML calls: edit view, border view and rewritten links of every kind and marking.
#include "cms/render/tests/RenderFixture.h"

#include <regex>
#include <set>

namespace vorpix::render::tests {
namespace {

// Collects the script names that rendered pages call and looks each one up in the page that has to
// define it. The one test renders page 2 twice, first for editing with its links rewritten and
// then with borders requested, and joins both results in one string. calledNames turns that string
// into a set of names with prefixes. The prefix then chooses the text that defines searches: the
// link frame for "link.", the view template for "content." and "page.", and the frame set itself
// for a bare name.
class FrameSetContract : public RenderTest {};

// Every name the generated HTML reaches: "top.X", "top.link.X", "top.content.X", "window.top.X",
// and the page functions it calls by bare name.
std::set<std::string> calledNames(const std::string& html) {
    std::set<std::string> names;
    // The optional group stays inside the capture, so "top.link.editBody" yields "link.editBody"
    // and "window.top.page" yields plain "page".
    static const std::regex top(R"((?:window\.)?top\.((?:link\.|content\.)?[A-Za-z_]+))");
    for (std::sregex_iterator it(html.begin(), html.end(), top), end; it != end; ++it) names.insert((*it)[1]);
    // A match fills one of the two groups, and the matched flag picks it. The added "page." keeps
    // these apart from names reached through top: "buttonOver(" becomes "page.buttonOver".
    static const std::regex page(R"(\b(buttonOver|buttonOut|buttonDown)\(|onclick = (click);)");
    for (std::sregex_iterator it(html.begin(), html.end(), page), end; it != end; ++it)
        names.insert("page." + std::string((*it)[1].matched ? (*it)[1] : (*it)[2]));
    return names;
}

bool defines(const std::string& script, const std::string& name) {
    // The search is textual: no space may stand before the parenthesis, and a variable needs a
    // space after its name, so "var pageId = " does not count as defining "page".
    return has(script, "function " + name + "(") || has(script, "var " + name + " ");
}

TEST_P(FrameSetContract, EveryNameCalledIsOffered) {
    // The links are chosen by outcome: page 77 is missing, file(nothing) has no document, page 6
    // is off line and [href] is disabled.
    exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'"
         "<a href=\"page(2)\">a</a><a href=\"page(77)\">b</a><a href=\"file(nothing)\">c</a><a href=\"page(6)\">d</a>"
         "<a [href]=\"page(2)\">e</a><a href=\"http://example.org/\">f</a><a href=\"file(items.xml)\">g</a>')");
    exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Other', N'', '')");
    exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title, editStatus, lockStatus, "
         "deleteStatus, approveStatus) values ('02', 'en', '02.en', '', 1, 'P', N'Other', 'P', 0, 0, 0)");
    exec("update VORPIX_BODIES_DESIGN set bodyText = bodyText || N'<a href=\"page(02.en)\">h</a>' where pageId = 2");
    auto m = manager();
    m->getPage("2", "D");
    m->setPgNext(4);
    // Mode "L" matters although the page comes from copy "D", since page 6 gets its off-line
    // marking in that mode only.
    std::string generated = m->buildLinks(m->vorpix_preparePage("D", "#edit#"), "01", "en", "L");
    setRequest("vorpix_borders=true");
    auto bordered = manager();
    bordered->getPage("2", "D");
    generated += bordered->vorpix_preparePage("D", "");

    const std::string frameset = dataFile("frameset/frameset.html");
    const std::string link = dataFile("frameset/link.html");
    const std::string view = dataFile("templates/en/view.html");
    const std::set<std::string> names = calledNames(generated);
    // Without this list the loop below would pass for a name the fixture page had stopped calling.
    for (const char* expected : {"page", "popup", "viewLink", "link.setupBody", "link.editBody", "link.copyBody",
                                 "link.breakItUp", "content.nodeId", "content.bodyId", "vorpix_empty",
                                 "vorpix_pageNotFound", "vorpix_docNotFound", "vorpix_pageOffline", "vorpix_linkDisabled",
                                 "page.click", "page.buttonOver", "page.buttonOut", "page.buttonDown"})
        EXPECT_TRUE(names.count(expected)) << expected << " is not called by the fixture page";
    for (const std::string& name : names) {
        // rfind with position 0 tests for a prefix, and substr drops it: "link.editBody" is looked
        // up as "editBody".
        if (name.rfind("link.", 0) == 0)
            EXPECT_TRUE(defines(link, name.substr(5))) << name;
        else if (name.rfind("content.", 0) == 0)
            EXPECT_TRUE(defines(view, name.substr(8))) << name;
        else if (name.rfind("page.", 0) == 0)
            EXPECT_TRUE(defines(view, name.substr(5))) << name;
        else
            EXPECT_TRUE(defines(frameset, name) || name == "link" || name == "content") << name;
    }
    // The loop accepts "link" and "content" without a definition because they are frames, so their
    // presence is checked here.
    EXPECT_TRUE(has(frameset, "<frame name=\"link\"") && has(frameset, "<frame name=\"content\""));
}

VORPIX_DATABASE_TEST_SUITE(FrameSetContract);

}  // namespace
}  // namespace vorpix::render::tests
