// SiteAdmin_test.cpp - sites and websites: creation with their rows and folders, changes, lists,
// website titles, and deletion with its refusals and its one transaction.
#include <gtest/gtest.h>

#include <functional>

#include "cms/core/VariantTable.h"
#include "cms/sites/tests/SitesFixture.h"
#include "cms/testsupport/FaultInjector.h"
#include "platform/ado/Recordset.h"

using namespace vorpix;
using platform::com::Variant;
namespace fs = std::filesystem;

// Runs the site, website title and language operations of the object that manager() returns, then
// checks the rows, folders and audit entries they leave. Additions and updates answer with a bool
// and may raise a ComError, while deleteSite answers with a string: empty for success, a negative
// code for a refusal or failure. The last two tests make the audit trail refuse entries and branch
// on the engine, because PostgreSQL commits the entry with the rows and SQLite cannot. Steps
// inside a test depend on the state left by the ones before.
class SiteAdminTest : public testsupport::SitesFixture {};

TEST_P(SiteAdminTest, AddingASiteCreatesItsRowsAndTheFoldersOfEveryWebsite) {
    // Written before the call because addSite also makes the folders of websites that already
    // exist. The check at the end shows that a file already there is not overwritten.
    write("wwwroot/stylesheets/01/en/admin.css", "edited by an administrator");
    auto m = manager();
    // The code " 7" is trimmed and padded to "07", and both texts are stored without their outer
    // blanks.
    ASSERT_TRUE(m->addSite(" 7", " Second site ", " Our second ", 11));
    EXPECT_EQ(scalar("select name from VORPIX_SITES where site = '07'"), Variant("Second site"));
    EXPECT_EQ(scalar("select description from VORPIX_SITES where site = '07'"), Variant("Our second"));
    platform::ado::Recordset rs;
    // Ordering by id shows the sequence in which the six metadata rows were inserted, so the
    // comparison below fixes their order as well as their names.
    rs.Open("select metaData_name from VORPIX_METADATA where metaData_site = '07' order by metaData_id", connVar());
    std::vector<std::string> names;
    for (; !rs.Eof(); rs.MoveNext()) names.push_back(platform::vb::TextOf(rs.Fields(std::size_t{0}).Value()));
    EXPECT_EQ(names, (std::vector<std::string>{"author", "comments", "company", "keywords", "subject", "description"}));
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where action = 'new' and description = 'New site "
                    "\"Second site\"'"),
              1);

    // The folders of site 01 are listed too: they are not part of the seed and appear through this
    // call.
    for (const char* folder : {"baseTemplates/07/en", "contentTemplates/07/en", "wwwroot/docs/07", "wwwroot/images/07",
                               "wwwroot/stylesheets/07/en", "baseTemplates/01/en", "wwwroot/docs/01"})
        EXPECT_TRUE(fs::is_directory(path(folder))) << folder;
    EXPECT_EQ(read("wwwroot/stylesheets/07/en/admin.css"), "body { margin: 0 }");
    EXPECT_EQ(read("wwwroot/stylesheets/07/en/config.xml"), "<config/>");
    EXPECT_EQ(read("wwwroot/stylesheets/01/en/admin.css"), "edited by an administrator");
}

TEST_P(SiteAdminTest, ASiteIsNotAddedTwiceNorWithABadCodeOrName) {
    auto m = manager();
    // A code is one or two digits. It becomes part of folder names such as baseTemplates/07, so
    // "..", quotes and letters must be turned down before it is used.
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {
        {"ab", "Other"}, {"123", "Other"}, {"", "Other"}, {"1'", "Other"}, {"..", "Other"},
        {"02", "  "},                          // no name
        {"01", "Other"},                       // the code is taken
        {"02", "test SITE"},                   // the name is taken (letter case aside)
    };
    for (const auto& c : cases) EXPECT_FALSE(m->addSite(c.code, c.name, "", 11)) << c.code << "/" << c.name;
    // A refusal leaves nothing half made: no extra site, no metadata, and not even the folders of
    // site 01, which a successful addSite would have created.
    EXPECT_EQ(count("select count(*) from VORPIX_SITES"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_METADATA"), 0);
    EXPECT_FALSE(exists("baseTemplates/01"));
    EXPECT_FALSE(exists("baseTemplates/02"));

    // A missing installation folder: a clear error before anything is written.
    application().SetValue("vorpix_install_path", Variant(path("missing").string() + "/"));
    // A wrong setting is told by an exception, whereas bad input above just gives false. FAIL() is
    // reached only if addSite returns normally.
    try {
        m->addSite("02", "Other", "");
        FAIL();
    } catch (const platform::com::ComError& e) {
        // rfind with position 0 can match just at the start of the text, so a result of 0 means
        // that the description begins with this prefix.
        EXPECT_EQ(e.description().rfind("Error in function addSite !\r\n", 0), 0u);
        EXPECT_NE(e.description().find("vorpix_install_path"), std::string::npos) << e.description();
    }
    EXPECT_EQ(count("select count(*) from VORPIX_SITES"), 1);
}

TEST_P(SiteAdminTest, UpdatingASiteKeepsItsNameWhenNoneIsGiven) {
    auto m = manager();
    exec("update VORPIX_SITES set lock = 'SESSION-A' where site = '01'");
    // The code "1" is padded to "01". With an empty name the stored one is kept, and the audit
    // entry must carry that kept name rather than an empty one.
    EXPECT_TRUE(m->updateSite("1", "", "It's new", 11));
    EXPECT_EQ(m->getSiteName("01"), "Test site");
    EXPECT_EQ(m->getSiteDescription("01"), "It's new");
    // A successful update also releases the row's lock, which was set at the top of the test.
    EXPECT_EQ(scalar("select lock from VORPIX_SITES where site = '01'"), Variant(""));
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'Site \"Test site\" has been updated'"),
              1);
    EXPECT_TRUE(m->updateSite("01", " Renamed ", ""));
    // The new name was stored trimmed, and the lookup by name ignores letter case.
    EXPECT_EQ(m->getSiteId("renamed"), "01");
    // A site that does not exist and a code that is no code at all both give false, without an
    // exception.
    EXPECT_FALSE(m->updateSite("02", "x", ""));
    EXPECT_FALSE(m->updateSite("x", "x", ""));
}

TEST_P(SiteAdminTest, DeletingASiteRefusesInItsOrder) {
    exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Second', N'', '')");
    auto m = manager();
    otherAdministratorIn(kAnn, "02.en");
    // "-2" means that another administrator is working in the site.
    EXPECT_EQ(m->deleteSite("02"), "-2");  // even without pages
    otherAdministratorIn(kAnn, "01.en");
    // Site 01 has pages as well and would give "-3", so the check for other administrators comes
    // first.
    EXPECT_EQ(m->deleteSite("01"), "-2");
    exec("update VORPIX_LOGINS set currentSite = '02.en' where loginId = 1");  // the caller's own: no matter
    otherAdministratorIn(kAnn, "");
    // With the other administrator out of the way, the pages of site 01 are what stands against
    // the deletion.
    EXPECT_EQ(m->deleteSite("01"), "-3");
    exec("delete from VORPIX_SITES where site = '01'");
    // Site 02 is now the only one left, and the last site cannot be deleted. The caller's own
    // current site is 02.en, yet the answer is not "-2": the caller's session does not count.
    EXPECT_EQ(m->deleteSite("02"), "-4");
    // Deletion is stricter than updateSite, which accepts "1" for "01". A short code or a wildcard
    // is refused outright instead of being turned into a site.
    EXPECT_EQ(m->deleteSite("2"), "-99");  // not padded: no site code
    EXPECT_EQ(m->deleteSite("0*"), "-99");
    EXPECT_EQ(count("select count(*) from VORPIX_SITES"), 1);

    logIn(kAnn);  // no edit right over sites
    // Still the last site, so "-4" would apply too; "-10" shows that the right is checked first.
    // The manager is fetched again after the change of login.
    EXPECT_EQ(manager()->deleteSite("02"), "-10");
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));  // nobody
    EXPECT_EQ(manager()->deleteSite("02"), "-10");
}

TEST_P(SiteAdminTest, DeletingASiteRemovesItsRowsInEveryTableAndThenItsFolders) {
    auto m = manager();
    ASSERT_TRUE(m->addSite("02", "Second", ""));
    write("wwwroot/docs/02/report.pdf", "%PDF");
    // The search folders put the language before the site, the reverse of baseTemplates/02/en, so
    // they need a removal of their own.
    fs::create_directories(path("search/html/en/02"));
    // Rows of site 02 in every table that holds a site's rows, and rows of site 01 that stay.
    for (const char* site : {"01", "02"}) {
        // Both sites get the same kinds of rows. Without those of site 01, a deletion that forgot
        // its condition on the site would pass unnoticed.
        const std::string s = site;
        exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values (12, 1, '" +
             s + "', 'en', 1, 1)");
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
             "(2, '" + s + "', 'en', 1, 1, 1, 1, 1, '')");
        exec("insert into VORPIX_BASETEMPLATES (btpl_site, btpl_lang, btpl_name, btpl_filename, lock) values ('" + s +
             "', 'en', N'B" + s + "', N'b.html', '')");
        exec("insert into VORPIX_TEMPLATES (tpl_site, tpl_lang, tpl_name, tpl_filename, tpl_system, lock) values ('" + s +
             "', 'en', N'T" + s + "', N't.html', 0, '')");
        exec("insert into VORPIX_STYLESHEETS (ss_site, ss_lang, ss_name, ss_filename, lock) values ('" + s +
             "', 'en', N'S" + s + "', N's.css', '')");
        exec("insert into VORPIX_DOCUMENTS (doc_site, doc_title, doc_filename) values ('" + s + "', N'D', N'd.pdf')");
        exec("insert into VORPIX_IMAGES (img_site, img_title, img_filename) values ('" + s + "', N'I', N'i.gif')");
        exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values ('D', '" + s +
             "', 'f', 2)");
        exec("insert into VORPIX_SITES_LANGUAGES (site, lang, title, lock) values ('" + s + "', 'de', N'W', '')");
        for (const char* folders : {"VORPIX_DOCUMENTS_FOLDERS", "VORPIX_IMAGES_FOLDERS"})
            exec(std::string("insert into ") + folders + " (fld_site, fld_id, fld_name) values ('" + s + "', 'f', N'F')");
    }
    // Site 01's modules come with the seed rows; site 02 gets one of each.
    for (const char* copy : {"DESIGN", "LIVE"}) {
        const std::string c = copy;
        exec("insert into VORPIX_MSGB_CATEGORIES_" + c + " (msgB_id, msgB_site, msgB_lang) values (2, '02', 'en')");
        exec("insert into VORPIX_MSGB_ITEMS_" + c + " (msgB_itemId, msgB_site, msgB_lang, msgB_id) values (20, '02', 'en', 2)");
        exec("insert into VORPIX_NEWSFLASH_" + c + " (nf_id, site, lang) values (2, '02', 'en')");
        exec("insert into VORPIX_NEWSFLASH_CATEGORIES_" + c + " (nf_Id, msgB_id) values (2, 2)");
        // This link joins site 01's newsflash to site 02's category. It must go with the category,
        // although the newsflash stays.
        exec("insert into VORPIX_NEWSFLASH_CATEGORIES_" + c + " (nf_Id, msgB_id) values (1, 2)");
    }
    exec("insert into VORPIX_FORUM_DESIGN (forum_id, forum_site, forum_lang) values (2, '02', 'en')");
    // addSite wrote metadata for 02 alone, so site 01 needs a row of its own for the later check
    // that its rows survive.
    exec("insert into VORPIX_METADATA (metaData_site, metaData_name, metaData_description) values ('01', N'x', N'')");
    exec("insert into VORPIX_FORUM_LIVE (forum_Id, forum_site, forum_lang) values (2, '02', 'en')");
    // Topics and reactions are inserted without a site; forum id 2 is their link to site 02, so
    // they have to be found through the forum.
    exec("insert into VORPIX_FORUM_TOPICS (topic_forumId, topic_id) values (2, 1)");
    exec("insert into VORPIX_FORUM_REACTIONS (reaction_forumId, reaction_topicId) values (2, 1)");
    // Taken before the deletion, so that the comparison afterwards rests on the real number and
    // not on a fixed one.
    const std::int64_t metadata01 = count("select count(*) from VORPIX_METADATA where metaData_site = '01'");

    // A failure inside the unit undoes every deletion.
    {
        // The injector lives just as long as these braces. It must be gone before the real
        // deletion below, which would otherwise run with it still in place.
        testsupport::FaultInjector injector(5);
        EXPECT_EQ(m->deleteSite("02"), "-99");
    }
    EXPECT_EQ(count("select count(*) from VORPIX_SITES where site = '02'"), 1);
    EXPECT_EQ(count("select count(*) from VORPIX_TEMPLATES where tpl_site = '02'"), 1);
    // Folders go only after the rows are committed, so a rolled back deletion must leave the files
    // untouched.
    EXPECT_TRUE(exists("wwwroot/docs/02/report.pdf"));

    // Success is an empty string here, not "0" as with the registries' deletions.
    EXPECT_EQ(m->deleteSite("02", 11), "");
    struct Table {
        const char* table;
        const char* column;
    } tables[] = {{"VORPIX_ADVANCED_RIGHTS", "site"}, {"VORPIX_EDIT_RIGHTS", "site"},
                  {"VORPIX_BASETEMPLATES", "btpl_site"}, {"VORPIX_TEMPLATES", "tpl_site"},
                  {"VORPIX_STYLESHEETS", "ss_site"},     {"VORPIX_DOCUMENTS", "doc_site"},
                  {"VORPIX_IMAGES", "img_site"},         {"VORPIX_FOLDERS_GROUPS", "fld_site"},
                  {"VORPIX_SITES_LANGUAGES", "site"},    {"VORPIX_METADATA", "metaData_site"},
                  {"VORPIX_FORUM_LIVE", "forum_site"},   {"VORPIX_SITES", "site"},
                  {"VORPIX_DOCUMENTS_FOLDERS", "fld_site"}, {"VORPIX_IMAGES_FOLDERS", "fld_site"},
                  {"VORPIX_FORUM_DESIGN", "forum_site"}, {"VORPIX_MSGB_CATEGORIES_DESIGN", "msgB_site"},
                  {"VORPIX_MSGB_CATEGORIES_LIVE", "msgB_site"}, {"VORPIX_MSGB_ITEMS_DESIGN", "msgB_site"},
                  {"VORPIX_MSGB_ITEMS_LIVE", "msgB_site"}, {"VORPIX_NEWSFLASH_DESIGN", "site"},
                  {"VORPIX_NEWSFLASH_LIVE", "site"}};
    for (const auto& t : tables) {
        const std::string where = std::string(" where ") + t.column + " = ";
        // Every table is checked twice: nothing may remain for 02, and something must remain for
        // 01. The column differs by table, which is why it is listed beside the name.
        EXPECT_EQ(count(std::string("select count(*) from ") + t.table + where + "'02'"), 0) << t.table;
        const std::string table = t.table;
        // This test inserts no forum rows for site 01, so the second check would have nothing to
        // count on for these two tables.
        if (table != "VORPIX_FORUM_LIVE" && table != "VORPIX_FORUM_DESIGN") {
            EXPECT_GT(count(std::string("select count(*) from ") + t.table + where + "'01'"), 0) << t.table;
        }
    }
    EXPECT_EQ(count("select count(*) from VORPIX_METADATA where metaData_site = '01'"), metadata01);
    // The category links of site 02's newsflash and of its categories went; site 01's stayed.
    for (const char* copy : {"DESIGN", "LIVE"})
        EXPECT_EQ(count(std::string("select count(*) from VORPIX_NEWSFLASH_CATEGORIES_") + copy), 1) << copy;
    // The forum's rows carry no site in these inserts, so both tables are counted whole: each held
    // a single row, that of forum 2.
    EXPECT_EQ(count("select count(*) from VORPIX_FORUM_TOPICS"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_FORUM_REACTIONS"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where description = 'Site \"Second\" has been removed'"), 1);
    for (const char* folder : {"baseTemplates/02", "contentTemplates/02", "wwwroot/docs/02", "wwwroot/images/02",
                               "wwwroot/stylesheets/02", "search/html/en/02"})
        EXPECT_FALSE(exists(folder)) << folder;
    // The neighbouring site's folders and the shared parent must survive the removal of 02.
    for (const char* folder : {"baseTemplates/01/en", "wwwroot/docs/01", "search/html/en/01", "baseTemplates"})
        EXPECT_TRUE(exists(folder)) << folder;
}

TEST_P(SiteAdminTest, ListsAndWebsiteTitles) {
    exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Alpha', N' First ', '')");
    exec("insert into VORPIX_LANGUAGES (lang, name, charset_id, lock) values ('de', N'Deutsch', 1, '')");
    auto m = manager();
    Variant bySite = m->getSites();
    ASSERT_EQ(tableColumns(bySite), 4u);
    EXPECT_EQ(tableAt(bySite, 0, 0), Variant("01"));
    EXPECT_EQ(tableAt(bySite, 3, 0), Variant());
    // 2 orders by name, so Alpha comes before Test site although its code is higher. The
    // description is trimmed when read, as it was stored with blanks.
    Variant byName = m->getSites(2);
    EXPECT_EQ(tableAt(byName, 1, 0), Variant("Alpha"));
    EXPECT_EQ(tableAt(byName, 2, 0), Variant("First"));

    Variant websites = m->getWebsites();
    // The list pairs every site with every language: 2 sites times 2 languages make 4 rows,
    // whether or not a title has been saved. Row 0 is 01 with de and row 1 is 01 with en, the one
    // that has a title.
    ASSERT_EQ(tableRows(websites), 4u);
    ASSERT_EQ(tableColumns(websites), 6u);
    EXPECT_EQ(tableAt(websites, 1, 0), Variant("de"));  // site 01 first, languages by name
    EXPECT_EQ(tableAt(websites, 4, 0), Variant(""));    // no title row
    EXPECT_EQ(tableAt(websites, 4, 1), Variant("Test website"));
    EXPECT_EQ(tableRows(m->getWebsites(" 02 ")), 2u);

    EXPECT_TRUE(m->saveWebsiteTitle(" 02", "DE ", " Alpha's Web ", 11));
    // The first call inserted the title row and this one must update it: the count below stays at
    // 1. Both spellings, " 02" with "DE " and "02" with "de", lead to the same website.
    EXPECT_TRUE(m->saveWebsiteTitle("02", "de", "Alpha Web"));
    EXPECT_EQ(count("select count(*) from VORPIX_SITES_LANGUAGES where site = '02'"), 1);
    EXPECT_EQ(m->getWebsiteTitle("02", "DE"), "Alpha Web");
    // A title can be saved only where both parts exist: there is no language fr, and no site 09.
    EXPECT_FALSE(m->saveWebsiteTitle("02", "fr", "x"));
    EXPECT_FALSE(m->saveWebsiteTitle("09", "de", "x"));

    exec("delete from VORPIX_LANGUAGES");
    // Sites still exist here, but without languages there are no pairs, and the answer is an empty
    // string instead of a table.
    EXPECT_EQ(m->getWebsites(), Variant(""));
    exec("delete from VORPIX_SITES");
    EXPECT_EQ(m->getSites(), Variant(""));
}

// Once the rows are committed, a failing step after them (here the audit entry, whose table is
// gone) is still told: the rows and folders are gone, the answer is "-99".
// The trail refusing the entry of a deletion: on PostgreSQL the entry goes in the rows' unit, so
// neither is in; SQLite's trail file cannot commit with the rows: the deletion stands, is
// answered as done, and its entry waits, due, until the trail takes it.
TEST_P(SiteAdminTest, ADeletionWhoseAuditEntryIsRefusedIsWholeOrNotAtAll) {
    auto m = manager();
    ASSERT_TRUE(m->addSite("02", "Second", ""));
    ASSERT_TRUE(m->addLanguage("nl", "Nederlands", 2));
    // Switched on after the setup, because on PostgreSQL an addition whose entry is refused fails
    // too, and there would be nothing to delete.
    testsupport::refuseAuditEntries(conn(), true);
    // True where the trail cannot commit in one unit with the rows. Each expectation below takes
    // its value from this flag.
    const bool apart = engine() == platform::ado::Engine::SQLite;
    struct Case {
        const char* name;
        // A std::function, since the lambdas capture the manager and so cannot be plain function
        // pointers.
        std::function<std::string()> remove;
        const char* rows;
        const char* folder;
    } cases[] = {
        {"site", [&] { return m->deleteSite("02", 11); }, "select count(*) from VORPIX_SITES where site = '02'",
         "baseTemplates/02"},
        {"language", [&] { return m->deleteLanguage("nl", 13); },
         "select count(*) from VORPIX_LANGUAGES where lang = 'nl'", "baseTemplates/01/nl"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.remove(), apart ? "" : "-99") << c.name;
        EXPECT_EQ(count(c.rows), apart ? 0 : 1) << c.name;
        // The folder follows the rows. If they were rolled back, it must still be there; if the
        // deletion stands, it must be gone.
        EXPECT_EQ(exists(c.folder), !apart) << c.name;
    }
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE"), apart ? 2 : 0);
    // The answer is true when nothing is left waiting. PostgreSQL never queued an entry, so it
    // succeeds there even while the trail refuses; on SQLite two entries are stuck.
    EXPECT_EQ(m->writeDueAudit(), !apart);  // still refused
    testsupport::refuseAuditEntries(conn(), false);
    EXPECT_TRUE(m->writeDueAudit());
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE"), 0);
    // On SQLite both entries arrive late but complete. On PostgreSQL there must be none, because
    // the deletions they describe did not happen.
    for (const char* entry : {"Site \"Second\" has been removed", "Language \"Nederlands\" has been removed"})
        EXPECT_EQ(count(std::string("select count(*) from VORPIX_AUDIT_TRAIL where action = 'delete' and "
                                    "description = '") + entry + "'"),
                  apart ? 1 : 0)
            << entry;
    // Without a refusal the same deletions go through on either engine.
    if (!apart) {
        // The refused attempts left site and language whole, so repeating the calls is enough,
        // without any repair in between.
        EXPECT_EQ(m->deleteSite("02", 11), "");
        EXPECT_EQ(m->deleteLanguage("nl", 13), "");
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where action = 'delete'"), 2);
    }
    EXPECT_EQ(application().Value("vorpix_charset"), Variant("utf-8"));
}

// Each change of the sites and languages with its audit entry, the trail refusing rows: on
// PostgreSQL neither is in and the change is told failed; on SQLite the change stands, is answered
// as done, and its entry is kept due until the trail takes it.
TEST_P(SiteAdminTest, AChangeAndItsAuditEntryCommitTogetherOrTheEntryIsKeptDue) {
    auto m = manager();
    const bool apart = engine() == platform::ado::Engine::SQLite;
    struct Case {
        // Also used to build the expected error text, so it must match the method's own name
        // exactly.
        const char* member;
        // Brings every method to one bool. setInterfaceOnOff answers with a number, 0 for success,
        // so its row compares the result.
        std::function<bool()> change;
        // It must be 0 before the change as well, since the PostgreSQL branch expects 0 after a
        // failure. The new values are therefore ones that no earlier row uses.
        const char* stands;  // a count that is 1 once the change is in
        const char* entry;   // its entry's description
    } cases[] = {
        {"addSite", [&] { return m->addSite("05", "Fifth", "", 11); }, "select count(*) from VORPIX_SITES where site = '05'",
         "New site \"Fifth\""},
        {"updateSite", [&] { return m->updateSite("01", "Renamed", "", 11); },
         "select count(*) from VORPIX_SITES where name = 'Renamed'", "Site \"Renamed\" has been updated"},
        {"saveWebsiteTitle", [&] { return m->saveWebsiteTitle("01", "en", "Our title", 11); },
         "select count(*) from VORPIX_SITES_LANGUAGES where title = 'Our title'",
         "Website title (01.en) has been updated"},
        {"addLanguage", [&] { return m->addLanguage("de", "Deutsch", 1, 13); },
         "select count(*) from VORPIX_LANGUAGES where lang = 'de'", "New language \"Deutsch\""},
        {"updateLanguage", [&] { return m->updateLanguage("en", "British", 1, 13); },
         "select count(*) from VORPIX_LANGUAGES where name = 'British'", "Language \"British\" has been updated"},
        {"setInterfaceOnOff", [&] { return m->setInterfaceOnOff("de", 0, 12) == 0; },
         "select count(*) from VORPIX_INTERFACE_LANGUAGES where lang_id = 'de' and lang_enabled = 0",
         "Interface language \"Deutsch\" has been disabled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string entry = std::string("description = '") + c.entry + "'";
        testsupport::refuseAuditEntries(conn(), true);
        std::string failure;
        bool answer = false;
        // An exception leaving the loop here would skip the line that makes the trail accept
        // entries again, and the remaining cases would not run.
        try {
            answer = c.change();
        } catch (const platform::com::ComError& e) {
            failure = e.description();
        }
        // Has to come before writeDueAudit below, which is expected to succeed. Lifting the
        // refusal does not move the waiting entry by itself: it is still counted as due.
        testsupport::refuseAuditEntries(conn(), false);
        if (apart) {
            EXPECT_TRUE(answer) << failure;
            EXPECT_EQ(count(c.stands), 1);
            EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE where " + entry), 1);
        } else {
            // These methods raise an error where the deletions answer "-99". The text starts with
            // the method's name, and the change must have been rolled back with its entry.
            EXPECT_EQ(failure.rfind(std::string("Error in function ") + c.member + " !", 0), 0u) << failure;
            EXPECT_EQ(count(c.stands), 0);
        }
        // On SQLite this moves the entry from the due table to the trail. On PostgreSQL there is
        // nothing to move and the answer is true all the same. Either way the due table is empty
        // when the next case starts.
        EXPECT_TRUE(m->writeDueAudit());
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where " + entry), apart ? 1 : 0);
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE"), 0);
    }
}

VORPIX_DATABASE_TEST_SUITE(SiteAdminTest);
