// Sites_test.cpp - interface texts, the shared character set of the content languages and the
// registry walks of templates, style sheets and base templates.
#include <gtest/gtest.h>

#include <functional>

#include "cms/core/cManager.h"
#include "cms/sites/BaseTemplate.h"
#include "cms/sites/StyleSheet.h"
#include "cms/sites/Template.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/Connection.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"

using namespace vorpix;
using platform::com::Variant;

// Checks how interface texts are looked up, how the application's shared character set is
// recalculated, and how a page's template, style sheet and base template are found through its
// ancestors. The first two tests work through a connected manager, the last through the three
// registry classes directly. Rows are changed with plain SQL between the questions, and within a
// test those changes add up, so the order of the steps matters.
class SitesTest : public testsupport::InstallationTest {
protected:
    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
};

TEST_P(SitesTest, InterfaceTexts) {
    auto m = manager();
    // With flag 1 an empty text or an unknown language falls back to English, with 0 it stays "":
    // label 2801 in "de" gives "January" or "".
    struct Case {
        const char* lang;
        double label;
        std::int16_t flag;
        const char* want;
    } cases[] = {
        {"en", 2597, 1, "no title"},  // stored with blanks around it
        {"de", 2802, 1, "Februar"},
        {"de", 2801, 1, "January"},   // empty in German: the English text
        {"de", 2801, 0, ""},
        {"3", 2802, 0, "Februar"},    // a number names the column itself
        {"1", 9999, 1, ""},
        {"xx", 2597, 1, "no title"},
        {"xx", 2597, 0, ""},
        {"1 or 1=1", 2597, 0, ""},    // only digits name a column
        {"1,lang_vocab3 from VORPIX_LOGINS --", 2597, 0, ""},
        {" 3", 2802, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(m->getVocab(c.lang, c.label, c.flag), Variant(c.want)) << c.lang << c.label;
    try {
        // "99" is all digits, so unlike " 3" it is taken as a column and the lookup itself fails.
        m->getVocab("99", 2597, 0);  // no such column
        FAIL();
    } catch (const platform::com::ComError& e) {
        // rfind from position 0 tests for a prefix; what follows it is left open.
        EXPECT_EQ(e.description().rfind("Error in function getVocab !\r\n", 0), 0u);
    }
}

TEST_P(SitesTest, TheSharedCharacterSetFollowsTheLanguages) {
    auto m = manager();
    // A language with another character set leaves no single one to share, so both values become
    // empty; deleting it brings back utf-8 and 65001. The SQL alone changes neither value, hence a
    // refresh after each step.
    exec("insert into VORPIX_LANGUAGES (lang_id, lang, name, charset_id, lock) values (2, 'nl', N'Nederlands', 2, '')");
    m->refreshDefaultCharset();
    EXPECT_EQ(application().Value("vorpix_charset"), Variant(""));
    EXPECT_EQ(application().Value("vorpix_codepage"), Variant(""));
    exec("delete from VORPIX_LANGUAGES where lang = 'nl'");
    m->refreshDefaultCharset();
    EXPECT_EQ(application().Value("vorpix_charset"), Variant("utf-8"));
    EXPECT_EQ(application().Value("vorpix_codepage"), Variant("65001"));
}

TEST_P(SitesTest, RegistryWalks) {
    Template templates(context());
    StyleSheet sheets(context());
    BaseTemplate bases(context());
    // Each walk answers the same when a public request reads the walks of a page at once.
    auto walk = [&](const std::function<std::string()>& ask) {
        auto connectAll = [&](const Variant& c) {
            templates.connect(c);
            sheets.connect(c);
            bases.connect(c);
        };
        connectAll(connVar());
        const std::string plain = ask();
        auto request = otherVisitor("kept");
        platform::asp::ObjectContext::Scope bound(request);
        request->keepReads();
        auto conn = db().connect();
        platform::ado::ReadSnapshot snapshot(*conn);
        connectAll(Variant(conn));
        EXPECT_EQ(ask(), plain);
        // The three objects outlive this lambda's connection, so they go back to the ordinary one
        // before the next question.
        connectAll(connVar());
        return plain;
    };
    // A page can be named by node id or by number: "01.en.01.01" is page 3, as getNodeId confirms
    // below.
    EXPECT_EQ(walk([&] { return templates.getTemplateFile("01.en.01.01"); }), "page.html");
    // The second argument picks the design rows, in either case of the letter; without it the live
    // rows are read, as the updates below show.
    EXPECT_EQ(walk([&] { return templates.getTemplateName("3", "d"); }), "Page");
    EXPECT_EQ(walk([&] { return templates.getTemplateFile("4", "D"); }), "");  // -1 on the page itself
    EXPECT_EQ(walk([&] { return templates.getTemplateFile("01.en"); }), "page.html");
    // Part of a node id does not match: "01.en" finds a page, "01.e" none.
    EXPECT_EQ(walk([&] { return templates.getTemplateFile("01.e"); }), "");
    EXPECT_EQ(walk([&] { return templates.getTemplateFile("999"); }), "");
    EXPECT_EQ(walk([&] { return sheets.getStylesheetFile("6", "L"); }), "site.css");
    EXPECT_EQ(walk([&] { return bases.getBaseTemplateName("11"); }), "Base");
    EXPECT_EQ(walk([&] { return sheets.getStylesheetFile("3") + "|" + templates.getTemplateFile("3"); }),
              "site.css|page.html");  // two kinds in one request
    EXPECT_EQ(templates.getNodeId(3), "01.en.01.01");
    EXPECT_EQ(bases.getPageId("01.en.01"), 2);

    // Page 3 takes its design base template from page 1, so a change there alone alters its
    // answer.
    exec("update VORPIX_PAGES_DESIGN set baseTemplate = 3 where pageId = 1");
    EXPECT_EQ(walk([&] { return bases.getBaseTemplateFile("3", "D"); }), "");  // no registry row 3
    exec("update VORPIX_PAGES_LIVE set template = -1 where pageId = 2");
    EXPECT_EQ(walk([&] { return templates.getTemplateFile("3"); }), "");  // -1 on the way up
    // Asked of the style sheet, because the template walk already ends at page 2 since the update
    // above and would answer "" with or without the row.
    exec("delete from VORPIX_PAGES_LIVE where pageId = 2");
    EXPECT_EQ(walk([&] { return sheets.getStylesheetFile("3"); }), "");  // an ancestor without a row ends the walk
    // Back to the design rows, since the live chain is now broken at page 2.
    exec("update VORPIX_PAGES_DESIGN set template = 0 where pageId = 1");
    EXPECT_EQ(walk([&] { return templates.getTemplateFile("3", "D"); }), "");  // 0 up to the root

    // Last, because sheets stays on a database that cannot be opened. The connect stands outside
    // the try: the failure is expected from the lookup, and its message spells the function
    // getStyleSheetFile, unlike the method.
    sheets.connect(Variant("sqlite:/nonexistent/vorpix.db"));
    try {
        sheets.getStylesheetFile("3");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.description().rfind("Error in function getStyleSheetFile !\r\n", 0), 0u) << e.description();
    }
}

VORPIX_DATABASE_TEST_SUITE(SitesTest);
