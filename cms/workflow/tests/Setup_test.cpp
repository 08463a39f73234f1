// Setup_test.cpp - creating pages and saving their settings from the page record: placement among
// the siblings, the rules and their codes, normalisation, and what is written.
#include "WorkflowFixture.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// Creates pages and saves page settings through the manager's page record, then checks the answer,
// the record and the stored rows. A test fills the record with page() or getPage(), changes single
// fields through the setters, and calls saveNewPageSetup or savePageSetup. A successful save
// writes normalised values back into the record, so the getters afterwards show what was stored.
// Since saves in one test share a database, later paths and positions depend on the pages created
// before them.
class SetupTest : public WorkflowTest {
protected:
    // A record that passes every rule for a page below About.
    void page(cManager& m, const std::string& title, const std::string& type = "p") { pageRecord(m, title, type); }
    // Lists the children of a node in their order as path ending and position, such as ".01=1
    // .04=2 ". Each entry ends in a blank, so the expected strings do too.
    std::string orders(const std::string& parent) {
        platform::ado::Recordset rs;
        rs.Open("select nodeId, orderId from VORPIX_PAGES_DESIGN where Parent = '" + parent + "' order by orderId",
                connVar());
        std::string out;
        for (; !rs.Eof(); rs.MoveNext())
            out += platform::vb::TextOf(rs.Fields("nodeId").Value()).substr(parent.size()) + "=" +
                   platform::vb::CStr(rs.Fields("orderId").Value()) + " ";
        return out;
    }
};

}  // namespace

TEST_P(SetupTest, NewPagesArePlacedAmongTheirSiblings) {
    auto m = manager();
    // Below the root: About 1, Products 2, Shop 3, System 99. Insert before Products.
    page(*m, "  Services  ");
    // The path number and the position are independent. The new page takes the next free number,
    // 04, and position 2, which pushes Products from 2 to 3 and Shop from 3 to 4. The system
    // branch stays at 99.
    EXPECT_EQ(m->saveNewPageSetup("01", "en", "1", "01.en.02"), "01.en.04");
    EXPECT_EQ(orders("01.en"), ".01=1 .04=2 .02=3 .03=4 .99=99 ");
    EXPECT_EQ(m->pgNodeId(), "01.en.04");
    EXPECT_EQ(m->pgOrderId(), 2);
    EXPECT_EQ(m->pgTitle(), "Services");
    // The record also receives the id that the database gave the new row.
    EXPECT_EQ(number("select pageId from VORPIX_PAGES_DESIGN where nodeId = '01.en.04'"), m->pgPageId());
    // The live positions follow.
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_LIVE where pageId = 5"), 3);
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_LIVE where pageId = 7"), 4);
    // Without an insert point the page goes last; by page id works too.
    page(*m, "Last");
    EXPECT_EQ(m->saveNewPageSetup("01", "en", "01.en", ""), "01.en.05");
    // Last means behind the ordinary siblings, at 5, and still ahead of the system branch at 99.
    EXPECT_EQ(m->pgOrderId(), 5);
    page(*m, "First");
    // The insert point is About, given by its page id, so the new page takes position 1 and the
    // ordinary siblings each move up by one.
    EXPECT_EQ(m->saveNewPageSetup("01", "en", "01.en", "2"), "01.en.06");
    EXPECT_EQ(orders("01.en"), ".06=1 .01=2 .04=3 .02=4 .03=5 .05=6 .99=99 ");

    // What a new page row holds.
    const std::string w = " from VORPIX_PAGES_DESIGN where nodeId = '01.en.06'";
    EXPECT_EQ(text("select editStatus" + w) + text("select lockStatus" + w) + text("select approveStatus" + w) +
                  text("select deleteStatus" + w),
              "N000");
    EXPECT_EQ(text("select Parent" + w), "01.en");
    EXPECT_EQ(number("select editor" + w), kAnn);
    // Saved without a choice of groups in this test, the page still gets one group row, with id 0.
    EXPECT_EQ(count("VORPIX_PAGES_GROUPS_DESIGN", "pageId = " + text("select pageId" + w) + " and groupId = 0"), 1);
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'new' and description = 'New page (node 01.en.06)'"), 1);
}

TEST_P(SetupTest, RootsAndSystemBranches) {
    auto m = manager();
    exec("insert into VORPIX_LANGUAGES (lang, name, charset_id, lock) values ('de', N'Deutsch', 1, '')");
    // Role 1 gets the edit right for the new language only on site 01, which is why the attempt on
    // site 02 below answers "-99".
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
         "values (1, '01', 'de', 0, 0, 1, 0, 0, '')");
    page(*m, "Start");
    // The same record passes below About, but a root must name its own base template, template and
    // style sheet. They are asked for in that order, each call getting one step further.
    EXPECT_EQ(m->saveNewPageSetup("01", "de", "", ""), "-25");
    m->setPgBaseTemplateId(1);
    EXPECT_EQ(m->saveNewPageSetup("01", "de", "", ""), "-23");
    m->setPgTemplateId(1);
    EXPECT_EQ(m->saveNewPageSetup("01", "de", "", ""), "-26");
    m->setPgStylesheetId(1);
    // The codes go into the root's path in lower case, however they were given.
    EXPECT_EQ(m->saveNewPageSetup("01", "DE", "", ""), "01.de");
    EXPECT_EQ(m->pgOrderId(), 1);
    // The root's parent may be stored as null or as an empty string, so both are accepted; the
    // highest pageId picks the root just created.
    EXPECT_EQ(text("select lang || ' ' || nodeId from VORPIX_PAGES_DESIGN where Parent is null or Parent = ''"
                   " order by pageId desc limit 1"),
              "de 01.de");
    // A site and language pair can have only one root.
    EXPECT_EQ(m->saveNewPageSetup("01", "de", "", ""), "-3");
    EXPECT_EQ(m->saveNewPageSetup("02", "de", "", ""), "-99");

    page(*m, "System", "S");
    // Type "S" is a request, not a stored type: the page becomes a folder with the fixed path
    // ending 99 and position 99. A second request below the same root answers "-6".
    EXPECT_EQ(m->saveNewPageSetup("01", "de", "01.de", ""), "01.de.99");
    EXPECT_EQ(m->pgType(), "F");
    EXPECT_EQ(m->pgOrderId(), 99);
    EXPECT_EQ(text("select editStatus from VORPIX_PAGES_DESIGN where nodeId = '01.de.99'"), "M");
    page(*m, "System two", "S");
    EXPECT_EQ(m->saveNewPageSetup("01", "de", "01.de", ""), "-6");
    // Pages beside the branch take positions below 99.
    page(*m, "Beside");
    EXPECT_EQ(m->saveNewPageSetup("01", "de", "01.de", ""), "01.de.01");
    EXPECT_EQ(m->pgOrderId(), 1);
}

TEST_P(SetupTest, TheRulesInTheirOrder) {
    auto m = manager();
    // Each case starts from a fresh valid record and spoils it in one respect, so the code belongs
    // to that rule. The last case changes nothing in the record and fails for lack of room.
    struct Case {
        const char* what;
        void (*change)(cManager&);
        const char* answer;
    } cases[] = {
        {"a sibling's title", [](cManager& c) { c.setPgTitle("team"); }, "-21"},
        {"a sibling's live title", [](cManager& c) { c.setPgTitle("crew"); }, "-21"},
        {"no such type", [](cManager& c) { c.setPgType("x"); }, "-22"},
        {"no such application", [](cManager& c) { c.setPgType("A"); c.setPgAppId(9); }, "-24"},
        {"a page as system folder", [](cManager& c) { c.setPgType("A"); c.setPgAppId(1); c.setPgAppSystemFolder(10); }, "-35"},
        {"a folder one level too deep", [](cManager& c) {
             // Page 20 is the folder 01.en.99.01.03 inserted below. Only a folder directly inside
             // the branch, such as 01.en.99.01, is accepted.
             c.setPgType("A"); c.setPgAppId(1); c.setPgAppSystemFolder(20); }, "-35"},
        {"no such base template", [](cManager& c) { c.setPgBaseTemplateId(5); }, "-25"},
        {"no such template", [](cManager& c) { c.setPgTemplateId(5); }, "-23"},
        {"no such style sheet", [](cManager& c) { c.setPgStylesheetId(5); }, "-26"},
        {"no previous page", [](cManager& c) { c.setPgNavigation("M"); c.setPgPrevious(99); }, "-27"},
        {"no next page", [](cManager& c) { c.setPgNavigation("x"); c.setPgNext(99); }, "-28"},
        {"no up page", [](cManager& c) { c.setPgNavigation("M"); c.setPgUp(99); }, "-29"},
        {"a start of seven characters", [](cManager& c) { c.setPgOnlineFrom("2024010"); }, "-32"},
        {"a thirteenth month", [](cManager& c) { c.setPgOnlineFrom("20241301"); }, "-32"},
        {"the thirtieth of February", [](cManager& c) { c.setPgOnlineTo("20240230"); }, "-33"},
        {"no such login page", [](cManager& c) { c.setPgGroups("2"); c.setPgLoginPage(99); }, "-30"},
        {"no free child", [](cManager&) {}, "-5"},
    };
    exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title, editStatus, lockStatus, "
         "deleteStatus, approveStatus) values ('01', 'en', '01.en.99.01.03', '01.en.99.01', 3, 'F', N'Deep', 'M', 0, 0, 0)");
    const double deep = number("select pageId from VORPIX_PAGES_DESIGN where nodeId = '01.en.99.01.03'");
    // The database chose the id, so the row is renumbered to 20, the number used in the case
    // table. The cast to long keeps decimals out of the SQL text.
    exec("update VORPIX_PAGES_DESIGN set pageId = 20 where pageId = " + std::to_string(static_cast<long>(deep)));
    exec("update VORPIX_PAGES_LIVE set Title = N'Crew' where pageId = 3");
    for (const auto& c : cases) {
        page(*m, "Brand new");
        c.change(*m);
        // Children 01 and 02 exist already, so filling 03 to 98 uses up the numbers below the
        // reserved 99. The fillers stay in the database, so this case has to run last.
        if (std::string(c.answer) == "-5")
            for (int n = 3; n <= 98; ++n)
                addDesignPage(100 + n, "01.en.01." + std::string(n < 10 ? "0" : "") + std::to_string(n), "P",
                              "Filler " + std::to_string(n), "M", 0);
        EXPECT_EQ(m->saveNewPageSetup("01", "en", "01.en.01", ""), c.answer) << c.what;
    }
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "Title = 'Brand new'"), 0);
}

TEST_P(SetupTest, TheRecordIsNormalised) {
    auto m = manager();
    // Sixty characters are cut to fifty and the type is raised to "F". For a folder the
    // navigation, previous page and application fields set below are dropped instead of being
    // refused.
    page(*m, std::string(60, 'x'), "f");
    m->setPgNavigation("A");
    m->setPgPrevious(2);
    // Values outside the allowed ones fall back to a default: breadcrumb "5" becomes "1" and
    // dynMenu "7" becomes "0".
    m->setPgBreadcrumb("5");
    m->setPgDynMenu("7");
    m->setPgAppId(1);
    m->setPgAppParamPublic(" a = 1 ");
    m->setPgGroups(" 1 ");
    m->setPgLoginPage(99);
    const std::string path = m->saveNewPageSetup("01", "en", "01.en.01", "");
    ASSERT_EQ(path, "01.en.01.03");
    EXPECT_EQ(m->pgTitle(), std::string(50, 'x'));
    EXPECT_EQ(m->pgType(), "F");
    EXPECT_EQ(m->pgNavigation(), "");
    EXPECT_EQ(m->pgPrevious(), -1);
    EXPECT_EQ(m->pgBreadcrumb(), "1");
    EXPECT_EQ(m->pgDynMenu(), "0");
    EXPECT_EQ(m->pgAppId(), -1);
    EXPECT_EQ(m->pgAppParamPublic(), "");
    EXPECT_EQ(m->pgLoginPage(), -1);
    EXPECT_EQ(text("select editStatus from VORPIX_PAGES_DESIGN where nodeId = '01.en.01.03'"), "M");

    page(*m, "Folder", "F");
    m->setPgBreadcrumb("0");
    m->setPgNavigation("x");
    EXPECT_EQ(m->saveNewPageSetup("01", "en", "01.en.01", ""), "01.en.01.04");
    EXPECT_EQ(m->pgBreadcrumb(), "0");
    page(*m, "Page");
    // The folder above kept its "0", but this page ends up with breadcrumb "1", and its unknown
    // navigation "x" becomes "M".
    m->setPgBreadcrumb("0");
    m->setPgNavigation("x");
    m->setPgOnlineFrom("20240401");
    m->setPgOnlineTo("20240301");  // a start after the end is accepted
    EXPECT_EQ(m->saveNewPageSetup("01", "en", "01.en.01", ""), "01.en.01.05");
    EXPECT_EQ(m->pgBreadcrumb(), "1");
    EXPECT_EQ(m->pgNavigation(), "M");

    page(*m, "Application", "A");
    m->setPgAppId(1);
    m->setPgAppParamPublic(" a = 1, b = 2 ");
    m->setPgAppSystemFolder(9);  // 01.en.99.01: a folder directly inside the branch
    // Names and ids may be mixed in one list. The three entries give three rows: -1, 2 and 3.
    m->setPgGroups("Staff, Nobody, 3");
    m->setPgLoginPage(4);
    EXPECT_EQ(m->saveNewPageSetup("01", "en", "01.en.01", ""), "01.en.01.06");
    EXPECT_EQ(m->pgAppParamPublic(), "a=1,b=2");
    EXPECT_EQ(table("(select groupId from VORPIX_PAGES_GROUPS_DESIGN where pageId = " +
                    text("select pageId from VORPIX_PAGES_DESIGN where nodeId = '01.en.01.06'") + ") x"),
              "groupid=-1|\ngroupid=2|\ngroupid=3|\n");
}

TEST_P(SetupTest, SavingAnExistingPage) {
    auto m = manager();
    // Team (3) is Bob's: refused; History (4) is free.
    m->getPage("3", "D");
    // Filling the record from a page checked out by someone else is allowed; only the save is
    // refused.
    EXPECT_EQ(m->savePageSetup("3"), "-1");
    m->getPage("4", "D");
    m->setPgTitle("History ");  // its own title does not collide with itself
    m->setPgTemplateId(1);      // page.html holds body 1 only
    exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values "
         "(4, 1, 1, 0, 'one'), (4, 2, 1, 0, 'two'), (4, 3, 1, 0, 'three')");
    // The lock is the caller's own. Unlike saveBody, saving the setup is not refused on an
    // approved page: it clears the approval and the deletion mark.
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1, deleteStatus = 1, lockStatus = 1, lockedBy = 2 where pageId = 4");
    EXPECT_EQ(m->savePageSetup(" 01.EN.01.02 "), "0");
    // Bodies 2 and 3 have no place in the new template and are deleted with the save.
    EXPECT_EQ(count("VORPIX_BODIES_DESIGN", "pageId = 4"), 1);
    const std::string w = " from VORPIX_PAGES_DESIGN where pageId = 4";
    EXPECT_EQ(text("select editStatus" + w) + text("select lockStatus" + w) + text("select deleteStatus" + w) +
                  text("select approveStatus" + w),
              "M100");  // the caller keeps the lock
    EXPECT_EQ(number("select orderId" + w), 2);
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'save' and description = 'Page setup has been updated'"), 1);

    // A template whose file is gone: nothing is stored.
    exec("update VORPIX_TEMPLATES set tpl_filename = N'gone.html' where tpl_id = 2");
    m->getPage("4", "D");
    m->setPgTemplateId(2);
    m->setPgTitle("Renamed");
    // The bodies a template holds come from its file, so the save stops with "-34" before the
    // title is written.
    EXPECT_EQ(m->savePageSetup("4"), "-34");
    EXPECT_EQ(text("select Title" + w), "History");

    // A folder loses its bodies; a page of the system branch its metadata.
    exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (5, 1, 1, 0, 'f')");
    m->getPage("5", "D");
    EXPECT_EQ(m->savePageSetup("5"), "0");
    EXPECT_EQ(count("VORPIX_BODIES_DESIGN", "pageId = 5"), 0);
    exec("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
         "values (11, 1, 0, N'x')");
    m->getPage("11", "D");
    EXPECT_EQ(m->savePageSetup("11"), "0");
    EXPECT_EQ(count("VORPIX_PAGES_METADATA_DESIGN", "metaData_pageId = 11"), 0);

    m->getPage("4", "D");
    m->setPgType("S");
    // "S" is accepted only when a page is created.
    EXPECT_EQ(m->savePageSetup("4"), "-22");
    EXPECT_EQ(m->savePageSetup("999"), "-20");
    m->getPage("4", "D");
    m->setPgTitle("Fifty-five");
    // Below an existing parent an unknown path answers "-2"; if the parent is unknown too, as in
    // the next call, it is "-4". An unknown id answers "-20".
    EXPECT_EQ(m->savePageSetup("01.en.01.55"), "-2");
    EXPECT_EQ(m->savePageSetup("01.en.55.01"), "-4");
    // A record read before another administrator moved the page would put it back at its old
    // position among its new siblings: the save is refused as one the move beat.
    m->getPage("4", "D");
    m->setPgTitle("Moved away");
    exec("update VORPIX_PAGES_DESIGN set nodeId = '01.en.02.05', Parent = '01.en.02', orderId = 5 where pageId = 4");
    EXPECT_EQ(m->savePageSetup("4"), "-99");
    EXPECT_EQ(text("select Title" + w) + "@" + text("select orderId" + w), "History@5");
    // Reading the page again brings the new position into the record, and the same change now goes
    // through.
    m->getPage("4", "D");
    m->setPgTitle("Moved away");
    EXPECT_EQ(m->savePageSetup("4"), "0");
    EXPECT_EQ(text("select Title" + w) + "@" + text("select orderId" + w), "Moved away@5");

    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->savePageSetup("4"), "-10");
    EXPECT_EQ(manager()->saveNewPageSetup("01", "en", "1"), "-10");
}

VORPIX_DATABASE_TEST_SUITE(SetupTest);
