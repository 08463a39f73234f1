// Registry_test.cpp - the design registries (content templates, style sheets, base templates) and
// the applications registry: checks, loading with the source, lookups, lists and deletions with
// their refusals.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/sites/Application.h"
#include "cms/sites/BaseTemplate.h"
#include "cms/sites/StyleSheet.h"
#include "cms/sites/Template.h"
#include "cms/sites/tests/SitesFixture.h"

using namespace vorpix;
using platform::com::Variant;

// Drives the template, style sheet, base template and application registries through their public
// methods, against the rows and files that the fixture seeds. Each test gets its registry objects
// from connected(), which ties them to the fixture's context and connection, then sets up a case
// by changing rows with exec() or files with write(). Outcomes are read from the method's answer,
// often a code held as a string, and in the deletion tests from the tables and folders as well.
// Statements within a test build on each other, so their order matters.
class RegistryTest : public testsupport::SitesFixture {
public:
    // Public because the deletion cases call it through a RegistryTest reference from inside a
    // derived test class, where protected access would not compile. R needs a constructor from the
    // context and a connect() that takes the connection variant.
    template <typename R>
    R connected() {
        R r(context());
        r.connect(connVar());
        return r;
    }
};

TEST_P(RegistryTest, InheritanceWalksDownThePageTree) {
    // Design: Home (1) holds 1 for all three; About (2) inherits; Team (3) inherits; History (4)
    // has no template. The live copy is changed per case below.
    auto templates = connected<Template>();
    auto sheets = connected<StyleSheet>();
    auto bases = connected<BaseTemplate>();
    // -1 means "none" and ends the walk, while 0 means "ask the parent". Page 3 holds 0, so its
    // search for a style sheet stops at page 2 with an empty name and must not go on to Home's 1.
    exec("update VORPIX_PAGES_DESIGN set stylesheet = -1 where pageId = 2");
    exec("update VORPIX_PAGES_DESIGN set baseTemplate = 1 where pageId = 3");
    struct Case {
        const char* page;
        const char* mode;
        // Lambdas without captures convert to this plain function pointer. Every row therefore
        // receives all three registries and uses just the one it asks.
        std::string (*ask)(Template&, StyleSheet&, BaseTemplate&, const char*, const char*);
        const char* want;
    } cases[] = {
        {"3", "d", [](Template& t, StyleSheet&, BaseTemplate&, const char* p, const char* m) { return t.getTemplateFile(p, m); }, "page.html"},  // 0 up to an id
        {"4", "D", [](Template& t, StyleSheet&, BaseTemplate&, const char* p, const char* m) { return t.getTemplateFile(p, m); }, ""},           // -1 on the page
        {"01.en.01.01", "D", [](Template&, StyleSheet& s, BaseTemplate&, const char* p, const char* m) { return s.getStylesheetFile(p, m); }, ""},  // -1 above
        {"01.en.01.01", "D", [](Template&, StyleSheet&, BaseTemplate& b, const char* p, const char* m) { return b.getBaseTemplateName(p, m); }, "Base"},  // an id on the page
        {"01.en.01.01", "L", [](Template&, StyleSheet& s, BaseTemplate&, const char* p, const char* m) { return s.getStylesheetName(p, m); }, "Site"},  // live copy unchanged
        {"999", "D", [](Template& t, StyleSheet&, BaseTemplate&, const char* p, const char* m) { return t.getTemplateFile(p, m); }, ""},
    };
    // A page may be given by number or by node code, and the mode in either letter case. For "3"
    // in mode "d" the template goes 0 on Team, 0 on About, 1 on Home, hence page.html. The updates
    // above touched the design table alone, so mode "L" still finds "Site". An unknown page gives
    // an empty name, not an error.
    for (const auto& c : cases) EXPECT_EQ(c.ask(templates, sheets, bases, c.page, c.mode), c.want) << c.page << c.mode;
}

TEST_P(RegistryTest, ChecksLookupsAndLists) {
    auto templates = connected<Template>();
    struct Case {
        const char* id;
        const char* name;
        const char* file;
        // "0" means free, "1" that the name is taken and "2" that the file is taken. An empty id
        // stands for a new item; otherwise it is the row being edited, which is left out of the
        // comparison.
        const char* want;
    } cases[] = {
        {"", "Page", "x.html", "1"},          {"1", "Page", "page.html", "0"},   // its own row never counts
        {"", "New", "detail.html", "2"},      {"", "Detail", "page.html", "1"},  // the name first
        {"", "New", "C:\\web\\detail.html", "2"}, {"", "New", "web/detail.html", "0"},
        {"", "O'Brien", "o'brien.html", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(templates.checkTemplate("01", "en", c.id, c.name, c.file), c.want) << c.name << c.file;
    EXPECT_THROW(templates.checkTemplate("01", "en", "x", "a", "b"), platform::com::ComError);
    EXPECT_EQ(connected<StyleSheet>().checkStylesheet("01", "en", "", "New", "site.css"), "2");
    // The stored name is "Base", so the comparison ignores letter case.
    EXPECT_EQ(connected<BaseTemplate>().checkBaseTemplate("01", "en", "", "base", "x"), "1");

    EXPECT_EQ(templates.getTemplateId("Detail", "01", "en"), 2);
    EXPECT_EQ(templates.getTemplateId("Detail", "01", "de"), -1);
    EXPECT_EQ(connected<StyleSheet>().getStylesheetId("Site", "01", "en"), 1);

    // Site and language are trimmed and the language's case is ignored. The last argument filters
    // by type: 0 gives all four rows, 2 gives two of them, and 3 is out of range and raises an
    // error.
    Variant all = templates.getTemplateList(" 01 ", " EN ", 0);
    ASSERT_EQ(tableRows(all), 4u);
    ASSERT_EQ(tableColumns(all), 5u);
    // tableAt takes the column first, then the row: column 1 is the name, row 0 the first item.
    EXPECT_EQ(tableAt(all, 1, 0), Variant("Detail"));  // page templates first, by name
    EXPECT_EQ(tableAt(all, 1, 2), Variant("Menu"));
    EXPECT_EQ(tableRows(templates.getTemplateList("01", "en", 2)), 2u);
    // With nothing to list, the answer is an empty string and not a table without rows, so callers
    // must test for it before reading cells.
    EXPECT_EQ(templates.getTemplateList("01", "de", 1), Variant(""));
    EXPECT_THROW(templates.getTemplateList("01", "en", 3), platform::com::ComError);
    EXPECT_EQ(tableColumns(connected<BaseTemplate>().getBaseTemplateList("01", "en")), 4u);

    auto apps = connected<Application>();
    // The blanks around "Talk" are deliberate: the list read below must return the description
    // trimmed.
    exec("insert into VORPIX_APPLICATIONS (app_name, app_description, app_href_public, app_href_admin, "
         "app_href_publish, app_system, lock) values (N'Forum', N' Talk ', N'f.asp', N'fa.asp', N'fp.asp', 1, '')");
    EXPECT_EQ(tableRows(apps.getApplicationList(0)), 2u);
    EXPECT_EQ(tableAt(apps.getApplicationList(1), 1, 0), Variant("Forum"));  // only with a publishing address
    EXPECT_EQ(tableAt(apps.getApplicationList(3), 2, 0), Variant("Talk"));
    EXPECT_EQ(tableRows(apps.getApplicationList(2)), 1u);
    EXPECT_THROW(apps.getApplicationList(4), platform::com::ComError);
    EXPECT_EQ(apps.getApplicationId("Shop"), 1);
    // Unlike the site and language of the lists, the name is not trimmed here, so a leading blank
    // finds nothing.
    EXPECT_EQ(apps.getApplicationId(" Shop"), -1);
    EXPECT_EQ(apps.getApplicationName(1), "Shop");
}

TEST_P(RegistryTest, LoadingAnItemReadsItsFileLineByLine) {
    write("contentTemplates/01/en/page.html", "<p>a & b</p>\nsecond");
    auto templates = connected<Template>();
    ASSERT_TRUE(templates.getTemplate(1));
    EXPECT_EQ(templates.tplFilename(), "page.html");  // stored with blanks
    // The source comes back escaped for HTML and every line ends in CR LF, including the last one,
    // which has no line break in the file.
    EXPECT_EQ(templates.tplSource(), "&lt;p&gt;a &amp; b&lt;/p&gt;\r\nsecond\r\n");
    EXPECT_EQ(templates.tplSystem(), "0");
    ASSERT_TRUE(templates.getTemplate(3));
    EXPECT_EQ(templates.tplSystem(), "1");
    EXPECT_EQ(templates.tplSource(), "");  // no file
    // Template 3 was loaded just before, with system "1". A failed load must reset the fields, or
    // the object would still show the previous item.
    EXPECT_FALSE(templates.getTemplate(99));
    EXPECT_FALSE(templates.tplExists());
    EXPECT_EQ(templates.tplSystem(), "0");
    EXPECT_EQ(templates.tplName(), "");

    // A stored name that leaves the website's folder reads nothing.
    write("contentTemplates/secret.txt", "secret");
    exec("update VORPIX_TEMPLATES set tpl_filename = N'../../secret.txt' where tpl_id = 2");
    // The row itself loads; only its source stays empty. From contentTemplates/01/en the name
    // leads to the file just written, so the empty source is a refusal and not a missing file.
    ASSERT_TRUE(templates.getTemplate(2));
    EXPECT_EQ(templates.tplSource(), "");

    write("wwwroot/stylesheets/01/en/site.css", "p { }");
    auto sheets = connected<StyleSheet>();
    ASSERT_TRUE(sheets.getStylesheet(1));
    EXPECT_EQ(sheets.ssSite(), "01");
    EXPECT_EQ(sheets.ssSource(), "p { }\r\n");
    write("baseTemplates/01/en/base.html", "");
    auto bases = connected<BaseTemplate>();
    ASSERT_TRUE(bases.getBaseTemplate(1));
    // An empty file has no lines, so no CR LF is added either.
    EXPECT_EQ(bases.btplSource(), "");
    EXPECT_EQ(bases.btplDescription(), "Frame of every page");

    auto apps = connected<Application>();
    ASSERT_TRUE(apps.getApplication(1));
    EXPECT_EQ(apps.appURLAdmin(), "app/shopAdmin.asp?view=list");
    // A null flag reads as "0", the same as an unset one.
    exec("update VORPIX_APPLICATIONS set app_system = null where app_id = 1");
    ASSERT_TRUE(apps.getApplication(1));
    EXPECT_EQ(apps.appSystem(), "0");
    EXPECT_FALSE(apps.getApplication(5));
    EXPECT_EQ(apps.appName(), "");
    EXPECT_EQ(apps.appURLPublish(), "");
}

TEST_P(RegistryTest, DeletionsRefuseWhileTheItemIsUsedOrLocked) {
    // Template 2 (Detail) is used by a design page of the website; 3 (Menu) by the dynamic menu.
    struct Case {
        const char* what;
        // The test itself is passed in because a lambda without captures cannot reach it
        // otherwise. Each case thus works with a newly connected registry.
        std::string (*del)(RegistryTest&, std::int16_t);
        std::int16_t id;
        const char* setup;
        // Codes belong to their method: "4" is a newsflash for a template but a lock for a base
        // template, and a template's lock is "6".
        const char* want;
    } cases[] = {
        {"no such template", [](RegistryTest& t, std::int16_t id) { return t.connected<Template>().delTemplate(id); }, 77, "", "2"},
        {"a design page", [](RegistryTest& t, std::int16_t id) { return t.connected<Template>().delTemplate(id); }, 2, "", "3"},
        {"a live page only", [](RegistryTest& t, std::int16_t id) { return t.connected<StyleSheet>().delStylesheet(id); }, 1,
         "update VORPIX_PAGES_DESIGN set stylesheet = 0 where stylesheet = 1", "3"},
        {"a newsflash", [](RegistryTest& t, std::int16_t id) { return t.connected<Template>().delTemplate(id); }, 4, "", "4"},
        {"a dynamic menu", [](RegistryTest& t, std::int16_t id) { return t.connected<Template>().delTemplate(id); }, 3, "", "5"},
        {"an application page", [](RegistryTest& t, std::int16_t id) { return t.connected<Application>().delApplication(id); }, 1, "", "3"},
        {"another administrator's lock",
         [](RegistryTest& t, std::int16_t id) { return t.connected<BaseTemplate>().delBaseTemplate(id); }, 2,
         "insert into VORPIX_BASETEMPLATES (btpl_id, btpl_site, btpl_lang, btpl_name, btpl_filename, lock) values "
         "(2, '01', 'en', N'Other', N'other.html', 'OTHER-2')",
         "4"},
        {"another administrator's lock on a template",
         [](RegistryTest& t, std::int16_t id) { return t.connected<Template>().delTemplate(id); }, 5,
         "insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, tpl_name, tpl_filename, tpl_system, lock) values "
         "(5, '01', 'en', N'Spare', N'spare.html', 0, 'OTHER-2')",
         "6"},
    };
    // The lock cases need a second administrator who is logged in, since a lock left by a session
    // that is gone does not bind.
    otherAdministratorIn(kAnn, "");
    for (const auto& c : cases) {
        // Setups are not undone between cases. The style sheet case clears the design rows so that
        // just the live copy still holds id 1, which must be enough to refuse.
        if (*c.setup) exec(c.setup);
        EXPECT_EQ(c.del(*this, c.id), c.want) << c.what;
    }
    // Four seeded templates plus the one inserted as id 5: no refusal removed a row or left an
    // audit entry.
    EXPECT_EQ(count("select count(*) from VORPIX_TEMPLATES"), 5);
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL"), 0);

    logIn(kAnn);  // no edit right over the registries
    EXPECT_EQ(connected<Template>().delTemplate(5), "-10");
    // Application 1 is still used by a page and gave "3" above. Now it gives "-10", so the right
    // is checked before the use.
    EXPECT_EQ(connected<Application>().delApplication(1), "-10");
}

TEST_P(RegistryTest, ADeletionRemovesTheRowThenItsFileOnly) {
    write("contentTemplates/01/en/spare.html", "x");
    write("contentTemplates/01/en/keep1.html", "x");
    write("contentTemplates/01/en/keep2.html", "x");
    // Row 5 is an ordinary file under a stale lock. The other two would do harm if their names
    // were followed: "*.html" matches both keep files, and the last path leads from
    // contentTemplates/01/en to wwwroot/admin.css.
    exec("insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, tpl_name, tpl_filename, tpl_system, lock) values "
         "(5, '01', 'en', N'Spare', N'spare.html', 0, 'GONE-SESSION'), "
         "(6, '01', 'en', N'Star', N'*.html', 0, ''), "
         "(7, '01', 'en', N'Up', N'../../../wwwroot/admin.css', 0, '')");
    // A page of another website using the id does not keep it.
    exec("insert into VORPIX_PAGES_DESIGN (pageId, site, lang, nodeId, Parent, orderId, Type, Title, template) values "
         "(50, '02', 'en', '02.en', '', 1, 'P', N'Other', 5)");
    auto templates = connected<Template>();
    EXPECT_EQ(templates.delTemplate(5, 13), "0");  // a lock of nobody logged in does not bind
    EXPECT_FALSE(exists("contentTemplates/01/en/spare.html"));
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'Content template \"Spare\" has been "
                    "removed'"),
              1);
    // Wildcards and folders in a stored name delete nothing but the row.
    EXPECT_EQ(templates.delTemplate(6), "0");
    EXPECT_EQ(templates.delTemplate(7), "0");
    EXPECT_TRUE(exists("contentTemplates/01/en/keep1.html"));
    EXPECT_TRUE(exists("contentTemplates/01/en/keep2.html"));
    EXPECT_TRUE(exists("wwwroot/admin.css"));
    EXPECT_EQ(count("select count(*) from VORPIX_TEMPLATES where tpl_id >= 5"), 0);

    exec("update VORPIX_PAGES_DESIGN set application = -1");
    // Design and live pages are both looked at, so clearing one copy is not enough; the deletion
    // goes through once neither refers to the application.
    EXPECT_EQ(connected<Application>().delApplication(1), "3");  // the live page still uses it
    exec("update VORPIX_PAGES_LIVE set application = -1");
    EXPECT_EQ(connected<Application>().delApplication(1), "0");
    EXPECT_EQ(count("select count(*) from VORPIX_APPLICATIONS"), 0);
}

VORPIX_DATABASE_TEST_SUITE(RegistryTest);
