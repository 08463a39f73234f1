// Publish_test.cpp - publishing one page and lists of pages: the live copy equals the design copy
// afterwards, the design marks are cleared, removals take their subtree and every reference with
// them, and the static copies follow after the commit.
#include "WorkflowFixture.h"

using vorpix::cManager;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// Publishes pages through cManager against seeded tables, then compares the design rows, live
// rows, audit trail and static copies. Each test takes a manager from the fixture, brings rows
// into a known state by direct SQL or by the manager's own calls, publishes, and reads the result
// back as text or numbers. Order matters inside a test, because a successful publish clears the
// approval and the next one needs it set again. The answers are short codes: zero and above for a
// publish that went through, negative for a refusal.
class PublishTest : public WorkflowTest {
protected:
    // History (4), never published, set up with bodies, groups and metadata and approved.
    void prepareHistory(cManager& m) {
        // ASSERT_EQ leaves the function it stands in with a plain return, so this helper has to
        // return void.
        ASSERT_EQ(m.saveBody("4", 1, "<p>Our history</p>"), "0");
        ASSERT_EQ(m.saveBodySetup("4", 2, 2, 7), "0");
        exec("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (4, 2), (4, 3)");
        // No ids are given here. The next insert refers to these rows as 1, 2 and 3, so it relies
        // on the database numbering them in this order.
        exec("insert into VORPIX_METADATA (metaData_site, metaData_name, metaData_description, lock) values "
             "('01', N'keywords', N'', ''), ('01', N'author', N'', ''), ('01', N'robots', N'', '')");
        exec("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
             "values (4, 1, 0, N'history, widgets'), (4, 2, 0, N'  '), (4, 3, 1, N'')");
        // The window encloses the fixture's day, 5 March 2024, so publishing answers "1". Editor 3
        // differs from the caller, which lets the test tell the live author from the live
        // publisher.
        exec("update VORPIX_PAGES_DESIGN set template = 0, onlineFrom = '20240101', onlineTo = '20241231', Heraldon = 1, "
             "editor = 3 where pageId = 4");
        // Approval has to come last, since an approved page refuses body changes with "-2". The
        // answer strings together editStatus, lockStatus, deleteStatus and approveStatus:
        // modified, unlocked, not marked for deletion, approved.
        ASSERT_EQ(m.approvePage("4", 1), "M001");
    }
};

// Only columns that must be equal in both copies belong here. The online flag, author, publisher
// and dates exist under different names or follow other rules, so the test checks them one by one.
const char* kLiveColumns =
    "pageId, site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, stylesheet, application, "
    "app_param_public, app_param_admin, app_system_folder, navigation, previous, Next, up, onlineFrom, onlineTo, "
    "breadcrumb, dynMenu, loginPage";

}  // namespace

TEST_P(PublishTest, TheLiveCopyEqualsTheDesignCopy) {
    auto m = manager();
    prepareHistory(*m);
    // A static copy is put in place first, so the text read at the end has to come from the
    // publish and not from this call.
    writeMirror("01.en.01.02");
    // The path is given with blanks around it and in upper case, and must still find node
    // 01.en.01.02.
    EXPECT_EQ(m->publishPage(" 01.EN.01.02 "), "1");

    const std::string where = " where pageId = 4";
    EXPECT_EQ(table("(select " + std::string(kLiveColumns) + " from VORPIX_PAGES_LIVE" + where + ") x"),
              table("(select " + std::string(kLiveColumns) + " from VORPIX_PAGES_DESIGN" + where + ") x"));
    EXPECT_EQ(number("select online from VORPIX_PAGES_LIVE" + where), 1);
    EXPECT_EQ(number("select author from VORPIX_PAGES_LIVE" + where), 3);
    // The publisher is the caller, while the author checked above is the design row's editor, 3.
    EXPECT_EQ(number("select publisher from VORPIX_PAGES_LIVE" + where), kAnn);
    EXPECT_EQ(platform::vb::CDate(scalar("select publishingDate from VORPIX_PAGES_LIVE" + where)).serial,
              at(2024, 3, 5, 10).serial);
    // The live authoring date is the time of the last design edit, not the time of publishing.
    EXPECT_EQ(platform::vb::CDate(scalar("select authoringDate from VORPIX_PAGES_LIVE" + where)).serial,
              platform::vb::CDate(scalar("select editingDate from VORPIX_PAGES_DESIGN" + where)).serial);
    // Whole tables are compared, so a body row of some other page present in one copy only would
    // fail this too.
    EXPECT_EQ(table("VORPIX_BODIES_LIVE"), table("VORPIX_BODIES_DESIGN"));
    EXPECT_EQ(table("VORPIX_PAGES_GROUPS_LIVE"), table("VORPIX_PAGES_GROUPS_DESIGN"));
    // The own keyword and the inherited robots row travel; the blank own author value does not.
    EXPECT_EQ(table("VORPIX_PAGES_METADATA_LIVE", "metaData_id, metaData_inherited, metaData_value"),
              table("(select * from VORPIX_PAGES_METADATA_DESIGN where metaData_id <> 2) x",
                    "metaData_id, metaData_inherited, metaData_value"));

    // The design row: published, unlocked, unapproved, unmarked, no news; approver and editor stay.
    EXPECT_EQ(text("select editStatus from VORPIX_PAGES_DESIGN" + where) +
                  text("select lockStatus from VORPIX_PAGES_DESIGN" + where) +
                  text("select deleteStatus from VORPIX_PAGES_DESIGN" + where) +
                  text("select approveStatus from VORPIX_PAGES_DESIGN" + where) +
                  text("select Heraldon from VORPIX_PAGES_DESIGN" + where),
              "P0000");
    EXPECT_EQ(number("select approvedBy from VORPIX_PAGES_DESIGN" + where), kAnn);
    EXPECT_EQ(number("select editor from VORPIX_PAGES_DESIGN" + where), 3);
    // The pattern also matches 'publish (delete)', the action written for a removal, so the exact
    // comparison proves that this was an ordinary publish.
    EXPECT_EQ(text("select action from VORPIX_AUDIT_TRAIL where action like 'publish%'"), "publish");

    // The static copy is rewritten from the live copy after the commit.
    const std::string copy = mirrorText("01.en.01.02");
    EXPECT_NE(copy.find("<TITLE>History</TITLE>"), std::string::npos) << copy;
    EXPECT_NE(copy.find("<META NAME=\"MS.LOCALE\" CONTENT=\"EN\">"), std::string::npos) << copy;
    EXPECT_NE(copy.find("<META NAME=\"keywords\" LANG=\"EN\" CONTENT=\"history, widgets\">"), std::string::npos) << copy;
    EXPECT_NE(copy.find("<p>Our history</p>"), std::string::npos) << copy;
    EXPECT_EQ(copy.find("administration only"), std::string::npos) << copy;
}

TEST_P(PublishTest, Answers) {
    auto m = manager();
    // Republishing keeps the online flag that switching set.
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1 where pageId in (1, 3, 5, 6, 8, 10)");
    // The root is already live, so this is a republish, and the 0 set here must survive it. That
    // is why its row in the table expects "0" and not "1".
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 1");
    // The rows run in sequence on one database. Page 3 is approved above and still answers "-1",
    // so a check-out refuses even an approved page; page 7 was left unapproved and answers "-2".
    // Page 2 appears twice because its first publish uses up the approval.
    struct Case {
        const char* ident;
        const char* answer;
    } cases[] = {
        {"0", "-3"},        {"-4", "-3"},      {"999", "-3"},         {"01.en.77", "-3"},   {"ab", "-3"},
        {"3", "-1"},        // Team: checked out by Bob
        {"7", "-2"},        {"1", "0"},        // the root, off line by switching: stays off line
        {"5", "3"},         // a folder
        {"8", "3"},         // the system branch folder is a folder first
        {"10", "4"},        // a page of the system branch goes off line
        {"6", "2"},         // Widget: its window ended in 2000
        {"2", "1"},         // About, approved in the seed rows
        {"2", "-2"},        // a second publish needs a new approval
    };
    for (const auto& c : cases) EXPECT_EQ(m->publishPage(c.ident), c.answer) << c.ident;
    // Answers "3" and "4" still write a live row; it is just kept off line.
    EXPECT_EQ(number("select online from VORPIX_PAGES_LIVE where pageId = 10"), 0);
    EXPECT_EQ(number("select online from VORPIX_PAGES_LIVE where pageId = 8"), 0);
    EXPECT_EQ(text("select Title from VORPIX_PAGES_LIVE where pageId = 2"), "About");

    // Checked out by the caller: still refused.
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1, lockStatus = 1, lockedBy = 2 where pageId = 6");
    EXPECT_EQ(m->publishPage("6"), "-1");

    // Page 2 has lost its approval by now and would answer "-2". Getting "-10" shows that the
    // missing login is noticed before the page's state.
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->publishPage("2"), "-10");
}

// Today is 20240305. Both ends of the window are inclusive, so a window of that single day answers
// "1", while a start one day later or an end one day earlier answers "2". An empty end leaves that
// side open.
TEST_P(PublishTest, TheOnlineWindowDecidesTheAnswer) {
    auto m = manager();
    struct Case {
        const char *from, *to, *answer;
    } cases[] = {
        {"", "", "1"}, {"20240305", "20240305", "1"}, {"20240306", "", "2"}, {"", "20240304", "2"},
        {"20240101", "", "1"},
    };
    for (const auto& c : cases) {
        // The approval is set again on each pass because the publish before it cleared it; without
        // this the second case would answer "-2".
        exec(std::string("update VORPIX_PAGES_DESIGN set approveStatus = 1, onlineFrom = '") + c.from +
             "', onlineTo = '" + c.to + "' where pageId = 2");
        EXPECT_EQ(m->publishPage("2"), c.answer) << c.from << "-" << c.to;
    }
}

TEST_P(PublishTest, AFirstPublishNeedsALiveParent) {
    auto m = manager();
    addDesignPage(20, "01.en.04", "P", "New");
    addDesignPage(21, "01.en.04.01", "P", "Child");
    // Taken after both pages are added, so the comparison below covers only what the refused
    // publish might have changed.
    const std::string before = database();
    EXPECT_EQ(m->publishPage("21"), "-4");
    EXPECT_EQ(database(), before);
    // A website root needs none.
    exec("delete from VORPIX_PAGES_LIVE where pageId = 1");
    // With its live row deleted, the root counts as a first publish again, and it has no parent
    // that could be live.
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1 where pageId = 1");
    EXPECT_EQ(m->publishPage("01.en"), "1");
}

TEST_P(PublishTest, ListsRetryChildrenBeforeParents) {
    auto m = manager();
    addDesignPage(20, "01.en.04", "P", "New");
    addDesignPage(21, "01.en.04.01", "P", "Child");
    addDesignPage(22, "01.en.04.01.01", "P", "Grandchild");
    // Hyphens and commas both separate entries, and ids and paths may be mixed. Page 22 needs 21
    // live, which needs 20, so the list order is the wrong way round and yet all three go live.
    // Page 22 is listed twice: one entry publishes it and uses up the approval, so the other fails
    // and stays in the answer beside the checked-out 3 and the unknown 999.
    EXPECT_EQ(m->publishPages(" 22 - 21 , 01.en.04 , 22, 3, 999"), "22,3,999");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId in (20, 21, 22)"), 3);
    EXPECT_EQ(m->publishPages(" - , "), "");
    // The answer is joined with commas whatever separator came in. Page 3 is checked out and page
    // 7 is not approved, so both come back.
    EXPECT_EQ(m->publishPages("3 - 7"), "3,7");
}

TEST_P(PublishTest, PublishingADeletionRemovesTheSubtreeAndEveryReference) {
    auto m = manager();
    // About (2) with Team (3) and History (4) below it; references from elsewhere into it.
    exec("update VORPIX_PAGES_DESIGN set previous = 3, Next = 4, up = 2, loginPage = 3 where pageId = 6");
    // The live row gets the same references as the design row, because the removal has to reset
    // them in both copies.
    exec("update VORPIX_PAGES_LIVE set previous = 3, Next = 4, up = 2, loginPage = 3 where pageId = 6");
    exec("update VORPIX_PAGES_DESIGN set loginPage = 4 where pageId = 7");
    exec("update VORPIX_USERGROUPS set entryPage = 3, exitPage = 2 where groupId = 2");
    // Group 3 points at page 6, outside the subtree, and serves as the control that must keep its
    // pages.
    exec("update VORPIX_USERGROUPS set entryPage = 6, exitPage = 6 where groupId = 3");
    // The inserts from here on mostly pair a row inside the subtree with one for page 6, so that a
    // delete reaching too far is noticed as well as one that falls short.
    exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (3, 1, 1, 0, 'team'), (6, 1, 1, 0, 'w')");
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (3, 1, 1, 0, 'team'), (6, 1, 1, 0, 'w')");
    exec("insert into VORPIX_PAGES_METADATA_LIVE (metaData_pageId, metaData_id, metaData_inherited, metaData_value) values (4, 1, 0, 'x'), (6, 1, 0, 'y')");
    exec("insert into VORPIX_MAILFORM (pageId, email, subject, nextPage, alpha) values (3, N'a@b', N's', -1, 0), (6, N'a@b', N's', -1, 0)");
    exec("insert into VORPIX_MAILFORM_OPTIONS (pageId, boxId, optionDesc, email, defaultOption) values (4, 1, N'o', N'', 0)");
    exec("insert into VORPIX_SEARCH (search_pageId, search_pageScopes) values (2, '01.en')");
    exec("insert into VORPIX_SEARCH_LOG (search_pageId, search_word, search_count) values (2, N'w', 1), (6, N'w', 1)");
    exec("insert into VORPIX_DYNMENU_DESIGN (site, lang, pageId, minLevels, maxLevels, templateId, display, deleted, modified, extranet) values ('01', 'en', 3, 1, 1, 3, 1, 0, 0, 0)");
    exec("insert into VORPIX_DYNMENU_LIVE (site, lang, pageId, minLevels, maxLevels, templateId, display, deleted, modified, extranet) values ('01', 'en', 3, 1, 1, 3, 1, 0, 0, 0)");
    for (const char* node : {"01.en.01", "01.en.01.01", "01.en.01.02", "01.en.02.01"}) writeMirror(node);

    // About is approved in the seed rows, so the approval is withdrawn first, then the page is
    // marked, then the mark itself is approved. The third digit of the answers is the deletion
    // mark: M010, then M011.
    ASSERT_EQ(m->approvePage("2", 0), "M000");
    ASSERT_EQ(m->deletePage("2", 1), "M010");
    ASSERT_EQ(m->approvePage("2", 1), "M011");
    // For a removal "0" means done, unlike the "0" of a page that stays off line. Team is checked
    // out by Bob in the seed rows, and that does not hold the removal back.
    EXPECT_EQ(m->publishPage("2"), "0");

    // This condition fits only tables with a pageId column; the metadata and search tables name
    // theirs differently and are checked separately below.
    const char* inSubtree = "pageId in (2, 3, 4)";
    for (const char* t : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE", "VORPIX_BODIES_DESIGN", "VORPIX_BODIES_LIVE",
                          "VORPIX_PAGES_GROUPS_DESIGN", "VORPIX_PAGES_GROUPS_LIVE", "VORPIX_MAILFORM",
                          "VORPIX_MAILFORM_OPTIONS", "VORPIX_DYNMENU_DESIGN", "VORPIX_DYNMENU_LIVE"})
        EXPECT_EQ(count(t, inSubtree), 0) << t;
    EXPECT_EQ(count("VORPIX_PAGES_METADATA_LIVE", "metaData_pageId in (2, 3, 4)"), 0);
    EXPECT_EQ(count("VORPIX_SEARCH", "search_pageId = 2") + count("VORPIX_SEARCH_LOG", "search_pageId = 2"), 0);
    EXPECT_EQ(count("VORPIX_LOGGING", "nodeId like '01.en.01%'"), 0);
    // What lies outside stays, its references into the subtree now lead nowhere.
    EXPECT_EQ(count("VORPIX_LOGGING"), 2);
    // One row of page 6 is expected in each of the three tables, so the sum is 3.
    EXPECT_EQ(count("VORPIX_BODIES_LIVE", "pageId = 6") + count("VORPIX_MAILFORM", "pageId = 6") +
                  count("VORPIX_SEARCH_LOG", "search_pageId = 6"),
              3);
    // Previous, Next, up and loginPage are read in a row; four times -1 gives "-1-1-1-1".
    for (const char* copy : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
        EXPECT_EQ(text(std::string("select previous from ") + copy + " where pageId = 6") +
                      text(std::string("select Next from ") + copy + " where pageId = 6") +
                      text(std::string("select up from ") + copy + " where pageId = 6") +
                      text(std::string("select loginPage from ") + copy + " where pageId = 6"),
                  "-1-1-1-1")
            << copy;
    EXPECT_EQ(number("select loginPage from VORPIX_PAGES_DESIGN where pageId = 7"), -1);
    EXPECT_EQ(number("select entryPage from VORPIX_USERGROUPS where groupId = 2"), -1);
    EXPECT_EQ(number("select exitPage from VORPIX_USERGROUPS where groupId = 2"), -1);
    EXPECT_EQ(number("select entryPage from VORPIX_USERGROUPS where groupId = 3"), 6);
    // The static copies of the subtree are gone, the others stay.
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01")));
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01.01")));
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01.02")));
    EXPECT_TRUE(fs::exists(mirrorFile("01.en.02.01")));
    // The audit entry names the page: it was written while the page still existed.
    EXPECT_EQ(text("select nodeId from VORPIX_AUDIT_TRAIL where action = 'publish (delete)'"), "01.en.01");
}

VORPIX_DATABASE_TEST_SUITE(PublishTest);
