// Paste_test.cpp - copying pages and subtrees within a website and across websites, from the
// design or the live copy.
#include "WorkflowFixture.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// Checks pastePage by copying fixture pages and then reading the design rows, bodies, metadata and
// audit entries it leaves. SetUp gives the source pages something to carry over, and each test
// finds the copies by the path that pastePage answers, since their ids are only known after the
// insert. Calls within one test build on each other: a paste takes up a child number and a title,
// which changes the path or title the next one gets.
class PasteTest : public WorkflowTest {
protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        // A skip raised in the base SetUp ends only that function, so this one has to return by
        // itself before it runs its inserts.
        if (IsSkipped()) return;
        exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1) values (90, 2581, N'copy')");
        // Page 2 gets both a type 1 body and a type 2 body with feed 5, because a paste treats the
        // two differently. History (4) gets no body here.
        exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values "
             "(2, 1, 1, 0, N'about'), (2, 2, 2, 5, N'kept'), (3, 1, 1, 0, N'team'), (5, 1, 1, 0, N'folder')");
        exec("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
             "values (2, 1, 0, N'kw'), (3, 1, 1, N'')");
    }
    // The design row of a path: pageId, editStatus, orderId, Title.
    std::string row(const std::string& nodeId) {
        // The values are joined by single blanks, so edit status M, order 2 and title About read
        // "M 2 About".
        const std::string w = " from VORPIX_PAGES_DESIGN where nodeId = '" + nodeId + "'";
        return text("select editStatus" + w) + " " + text("select orderId" + w) + " " + text("select Title" + w);
    }
    long idOf(const std::string& nodeId) { return number("select pageId from VORPIX_PAGES_DESIGN where nodeId = '" + nodeId + "'"); }
    void otherWebsite() {
        exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Other', N'', '')");
        exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title, baseTemplate, template, "
             "stylesheet, editStatus, lockStatus, deleteStatus, approveStatus) values "
             "('02', 'en', '02.en', '', 1, 'P', N'Other', 1, 1, 1, 'P', 0, 0, 0)");
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
             "values (1, '02', 'en', 0, 0, 1, 0, 0, '')");
    }
};

}  // namespace

TEST_P(PasteTest, ASubtreeWithinTheWebsite) {
    auto m = manager();
    // History's reference points at Team, which is copied along with it. The value 3 expected
    // below shows that the copy still refers to the original Team and not to the new one.
    exec("update VORPIX_PAGES_DESIGN set previous = 3, navigation = 'M' where pageId = 4");
    // Folder 01.en.02 already has the child 01.en.02.01, so the copy takes number 02, and Team and
    // History keep their own last numbers, 01 and 02, below it.
    EXPECT_EQ(m->pastePage("D", "01.en.01", "5", 1), "01.en.02.02");
    EXPECT_EQ(row("01.en.02.02"), "M 2 About");       // About was "M"
    EXPECT_EQ(row("01.en.02.02.01"), "M 1 Team");     // Team was "P"
    EXPECT_EQ(row("01.en.02.02.02"), "N 2 History");  // History was "N"
    const long about = idOf("01.en.02.02"), team = idOf("01.en.02.02.01");
    EXPECT_GT(about, 11);
    EXPECT_EQ(text("select Parent from VORPIX_PAGES_DESIGN where pageId = " + std::to_string(team)), "01.en.02.02");
    // One sum covers three flags: it is 0 only when none of them is set.
    EXPECT_EQ(number("select lockStatus + approveStatus + deleteStatus from VORPIX_PAGES_DESIGN where pageId = " +
                     std::to_string(team)),
              0);
    EXPECT_EQ(number("select editor from VORPIX_PAGES_DESIGN where pageId = " + std::to_string(team)), kAnn);
    EXPECT_EQ(number("select Heraldon from VORPIX_PAGES_DESIGN where pageId = " + std::to_string(team)), 1);
    // Within the website the references stay as they were.
    EXPECT_EQ(number("select previous from VORPIX_PAGES_DESIGN where nodeId = '01.en.02.02.02'"), 3);
    // The expected rows are derived from page 2: a type 1 body comes with its text, another type
    // keeps its number, type and feed but loses its text. Body 2 thus arrives as type 2, feed 5,
    // without "kept".
    EXPECT_EQ(table("(select bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN where pageId = " +
                    std::to_string(about) + ") x"),
              table("(select bodyId, bodyType, feedId, '' as bodyText from VORPIX_BODIES_DESIGN where pageId = 2 and "
                    "bodyType <> 1 union select bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN where "
                    "pageId = 2 and bodyType = 1) x"));
    EXPECT_EQ(count("VORPIX_PAGES_METADATA_DESIGN", "metaData_pageId = " + std::to_string(team) + " and metaData_inherited = 1"), 1);
    EXPECT_EQ(table("(select groupId from VORPIX_PAGES_GROUPS_DESIGN where pageId = " + std::to_string(team) + ") x"),
              table("(select groupId from VORPIX_PAGES_GROUPS_DESIGN where pageId = 3) x"));
    // The source is untouched; nothing went live.
    EXPECT_EQ(row("01.en.01"), "M 1 About");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId > 11"), 0);
    EXPECT_EQ(text("select description from VORPIX_AUDIT_TRAIL where action = 'copy+'"),
              "Copied to page " + std::to_string(about) + " (01.en.02.02)");
    EXPECT_EQ(text("select description from VORPIX_AUDIT_TRAIL where action = 'paste+'"),
              "Copied from page 2 (01.en.01)");

    // flag 0: the page alone.
    EXPECT_EQ(m->pastePage("", "2", "5", 0), "01.en.02.03");
    // The paste above left an "About" under the same parent, so this copy takes the vocabulary
    // word from SetUp as a suffix.
    EXPECT_EQ(row("01.en.02.03"), "M 3 About (copy)");
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "nodeId like '01.en.02.03.%'"), 0);
    // The comparison is exact, so the "paste+" entry of the subtree paste is not counted; a page
    // pasted alone is logged without the plus.
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'paste'"), 1);
}

TEST_P(PasteTest, IntoItsOwnParentAndIntoItsOwnSubtree) {
    auto m = manager();
    // The root's children end at 03 apart from the system branch 99, which is passed over: the
    // copy gets number 04 and order 4, not 100.
    EXPECT_EQ(m->pastePage("D", "2", "1", 1), "01.en.04");
    EXPECT_EQ(row("01.en.04"), "M 4 About (copy)");
    // The target lies inside the source. Had the copying picked up rows it had just created, more
    // than three pages would stand below the new path.
    EXPECT_EQ(m->pastePage("D", "2", "3", 1), "01.en.01.01.01");
    // The subtree as it stood: About, Team and History, once.
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "nodeId like '01.en.01.01.01%'"), 3);
    EXPECT_EQ(row("01.en.01.01.01.01"), "M 1 Team");
}

TEST_P(PasteTest, PagesMarkedForDeletionStayBehind) {
    auto m = manager();
    addDesignPage(20, "01.en.01.01.01", "P", "Below team");
    addDesignPage(21, "01.en.01.01.01.01", "P", "Deeper", "M", 0);
    // Page 20 is not marked itself and stays behind only because Team above it is. Page 21 adds a
    // second mark deeper down, which must not disturb the skipping of the rest of Team's branch.
    exec("update VORPIX_PAGES_DESIGN set deleteStatus = 1 where pageId in (3, 21)");
    EXPECT_EQ(m->pastePage("D", "2", "5", 1), "01.en.02.02");
    // Team and everything below it stay behind; History, after that subtree, is copied.
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "nodeId like '01.en.02.02%'"), 2);
    // Number 02 and order 2 are kept although Team's 01 was never created: the gap is not closed.
    EXPECT_EQ(row("01.en.02.02.02"), "N 2 History");
    // A source that is itself marked creates nothing: a failure, with no trace.
    const std::string before = database();
    EXPECT_EQ(m->pastePage("D", "3", "5", 1), "-99");
    EXPECT_EQ(database(), before);
    // Nor does a page without a live copy pasted from the live copy.
    EXPECT_EQ(m->pastePage("L", "4", "5", 0), "-99");
    EXPECT_EQ(database(), before);
}

TEST_P(PasteTest, FromTheLiveCopy) {
    auto m = manager();
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'live about')");
    // Blanks and lower case are accepted in the first argument. The titles "About us" and "TEAM"
    // exist only in the live rows, so they prove which copy was read.
    EXPECT_EQ(m->pastePage(" l ", "2", "5", 1), "01.en.02.02");
    EXPECT_EQ(row("01.en.02.02"), "M 2 About us");
    EXPECT_EQ(row("01.en.02.02.01"), "M 1 TEAM");  // from the live copy, always "M"
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "nodeId like '01.en.02.02%'"), 2);  // History is not live
    EXPECT_EQ(text("select bodyText from VORPIX_BODIES_DESIGN where pageId = " + std::to_string(idOf("01.en.02.02"))),
              "live about");
}

TEST_P(PasteTest, IntoAnotherWebsite) {
    otherWebsite();
    auto m = manager();
    // Each of these fields starts with a value other than the one expected after the paste, so a
    // field carried over unchanged would show.
    exec("update VORPIX_PAGES_DESIGN set baseTemplate = 1, template = 2, stylesheet = 1, navigation = 'M', "
         "previous = 4, Next = 4, up = 1, loginPage = 4, app_system_folder = 9 where pageId = 2");
    EXPECT_EQ(m->pastePage("D", "2", "02.en", 0), "02.en.01");
    const std::string w = " from VORPIX_PAGES_DESIGN where nodeId = '02.en.01'";
    EXPECT_EQ(text("select site" + w) + text("select lang" + w), "02en");
    EXPECT_EQ(text("select baseTemplate" + w) + text("select template" + w) + text("select stylesheet" + w), "000");
    EXPECT_EQ(text("select navigation" + w), "A");
    EXPECT_EQ(text("select previous" + w) + text("select Next" + w) + text("select up" + w) + text("select loginPage" + w),
              "-1-1-1-1");
    EXPECT_EQ(number("select app_system_folder" + w), 0);
    // The feed body becomes an empty text body; the text body travels.
    const std::string id = std::to_string(idOf("02.en.01"));
    // Inside its own website the same feed body keeps type 2 and feed 5; only crossing to another
    // website turns it into type 1 with feed 0.
    EXPECT_EQ(table("(select bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN where pageId = " + id + ") x"),
              "bodyid=1|bodytype=1|feedid=0|bodytext=about|\nbodyid=2|bodytype=1|feedid=0|bodytext=|\n");
    EXPECT_EQ(count("VORPIX_PAGES_METADATA_DESIGN", "metaData_pageId = " + id), 1);
}

TEST_P(PasteTest, SystemBranches) {
    otherWebsite();
    auto m = manager();
    // The cases run in order on one database, and the pastes that succeed stay. Answer -2 stands
    // for crossing a system branch's border, -1 for a second branch under one root, -99 for a
    // source or target that is not found.
    struct Case {
        const char *from, *to, *answer;
    } cases[] = {
        {"2", "9", "-2"},              // a page into a system branch
        {"9", "2", "-2"},              // system branch content out of one
        {"8", "9", "-2"},              // a branch head into a branch
        {"8", "1", "-1"},              // the root has its branch already
        {"10", "9", "01.en.99.01.03"},  // inside a branch
        {"8", "02.en", "02.en.99"},     // the branch becomes the other root's branch
        {"999", "1", "-99"},
        {"2", "ab", "-99"},
    };
    for (const auto& c : cases) EXPECT_EQ(m->pastePage("D", c.from, c.to, 1), c.answer) << c.from << " " << c.to;
    // Five pages: the branch head 8, pages 9, 10 and 11, and the copy of 10 that an earlier case
    // added as 01.en.99.01.03.
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "nodeId like '02.en.99%'"), 5);
    // The branch keeps order 99 even though the other root has no other child, where an ordinary
    // page would get 1.
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_DESIGN where nodeId = '02.en.99'"), 99);
    // The same paste succeeds in the first test, so the -10 comes from the login id 0 alone.
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->pastePage("D", "2", "5", 1), "-10");
}

VORPIX_DATABASE_TEST_SUITE(PasteTest);
