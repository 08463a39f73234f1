// Cascade_test.cpp - publishing a subtree in one call: what is published, removed and passed
// over, the count, the system branch rule, and the static copies.
#include "WorkflowFixture.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

class CascadeTest : public WorkflowTest {
protected:
    // A new branch 01.en.04 of four levels, all approved, plus a checked-out page in it.
    void newBranch() {
        addDesignPage(20, "01.en.04", "F", "Branch");
        addDesignPage(21, "01.en.04.01", "P", "One");
        addDesignPage(22, "01.en.04.01.01", "P", "One one");
        addDesignPage(23, "01.en.04.02", "P", "Two");
        addDesignPage(24, "01.en.04.03", "P", "Three");
        exec("update VORPIX_PAGES_DESIGN set lockStatus = 1, lockedBy = 3 where pageId = 24");
        exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values "
             "(21, 1, 1, 0, N'one'), (22, 1, 1, 0, N'one one'), (23, 1, 1, 0, N'two')");
        exec("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (20, 1), (21, 0), (23, 2)");
    }
};

}  // namespace

TEST_P(CascadeTest, PublishesTheApprovedPagesOfTheSubtree) {
    newBranch();
    auto m = manager();
    EXPECT_EQ(m->publishPageCascading(" 01.EN.04 "), "4");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId between 20 and 24"), 4);
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId = 24"), 0);  // checked out: passed over
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "pageId = 24 and approveStatus = 1"), 1);
    EXPECT_EQ(table("VORPIX_BODIES_LIVE"), table("VORPIX_BODIES_DESIGN"));
    EXPECT_EQ(table("(select * from VORPIX_PAGES_GROUPS_LIVE where pageId >= 20) x"),
              table("(select * from VORPIX_PAGES_GROUPS_DESIGN where pageId >= 20) x"));
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "pageId between 20 and 23 and editStatus = 'P' and approveStatus = 0"), 4);
    // New live rows are on line (the column's default); the folder gets no static copy.
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId between 20 and 23 and online = 1"), 4);
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.04")));
    EXPECT_NE(mirrorText("01.en.04.01.01").find("<TITLE>One one</TITLE>"), std::string::npos);
    // One entry per published page, charged to the caller, as a single publish writes it.
    EXPECT_EQ(table("VORPIX_AUDIT_TRAIL", "loginId, loginName, pageId, pageTitle, nodeId, advId, action, description"),
              "loginid=2|loginname=Ann Editor|pageid=20|pagetitle=Branch|nodeid=01.en.04|advid=-1|action=publish|description=|\n"
              "loginid=2|loginname=Ann Editor|pageid=21|pagetitle=One|nodeid=01.en.04.01|advid=-1|action=publish|description=|\n"
              "loginid=2|loginname=Ann Editor|pageid=22|pagetitle=One one|nodeid=01.en.04.01.01|advid=-1|action=publish|description=|\n"
              "loginid=2|loginname=Ann Editor|pageid=23|pagetitle=Two|nodeid=01.en.04.02|advid=-1|action=publish|description=|\n");
    exec("delete from VORPIX_AUDIT_TRAIL");
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1, Title = N'' where pageId = 23");
    ASSERT_EQ(m->publishPage("23"), "1");
    const std::string single = table("VORPIX_AUDIT_TRAIL", "loginId, loginName, pageId, pageTitle, nodeId, advId, action");
    exec("delete from VORPIX_AUDIT_TRAIL");
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1 where pageId = 23");
    ASSERT_EQ(m->publishPageCascading("23"), "1");
    EXPECT_EQ(table("VORPIX_AUDIT_TRAIL", "loginId, loginName, pageId, pageTitle, nodeId, advId, action"), single);

    // Nothing approved any more below the start: nothing done.
    EXPECT_EQ(m->publishPageCascading("20"), "0");
    EXPECT_EQ(m->publishPageCascading("999"), "0");
    EXPECT_EQ(m->publishPageCascading("ab"), "0");
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->publishPageCascading("01.en"), "-10");
}

TEST_P(CascadeTest, ChildrenOfAnUnapprovedStartPageAndOfUnpublishedParents) {
    newBranch();
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 0 where pageId in (20, 21)");
    auto m = manager();
    // The start folder is not approved and not live: nothing below it can go live.
    EXPECT_EQ(m->publishPageCascading("20"), "0");
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'publish'"), 0);
    // Once it is live, the approved child whose parent is live goes; the grandchild under the
    // unpublished One (21) waits.
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1 where pageId = 20");
    EXPECT_EQ(m->publishPageCascading("20"), "2");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId in (20, 23)"), 2);
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "pageId = 22 and approveStatus = 1"), 1);
}

TEST_P(CascadeTest, RemovesMarkedPagesWithTheirSubtree) {
    newBranch();
    auto m = manager();
    writeMirror("01.en.01", "a copy outside the subtree");
    ASSERT_EQ(m->publishPageCascading("20"), "4");
    for (const char* node : {"01.en.04.01", "01.en.04.01.01", "01.en.04.02"}) ASSERT_TRUE(fs::exists(mirrorFile(node)));
    // One (21) marked for deletion and approved; its child approved for publishing as well.
    exec("update VORPIX_PAGES_DESIGN set deleteStatus = 1, approveStatus = 1 where pageId = 21");
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1, editStatus = 'M' where pageId in (22, 23)");
    exec("update VORPIX_PAGES_DESIGN set previous = 22 where pageId = 23");
    EXPECT_EQ(m->publishPageCascading("01.en.04"), "2");  // the removal and Two; One one went with One
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "pageId in (21, 22)") + count("VORPIX_PAGES_LIVE", "pageId in (21, 22)"), 0);
    EXPECT_EQ(number("select previous from VORPIX_PAGES_LIVE where pageId = 23"), -1);
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.04.01")));
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.04.01.01")));
    EXPECT_TRUE(fs::exists(mirrorFile("01.en.04.02")));
    // Only the subtree's copies follow the cascade; the rest of the mirror is not touched.
    EXPECT_EQ(files()["search/html/en/01/01.en.01.html"], "a copy outside the subtree");
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.99.01.01")));
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'publish (delete)' and nodeId = '01.en.04.01'"), 1);
}

TEST_P(CascadeTest, TheSystemBranchStaysOffLine) {
    addDesignPage(20, "01.en.99.02", "F", "Templates");
    addDesignPage(21, "01.en.99.02.01", "P", "Form");
    auto m = manager();
    EXPECT_EQ(m->publishPageCascading("01.en.99"), "2");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId in (20, 21) and online = 0"), 2);
    // Published alone, the folder keeps its flag.
    exec("delete from VORPIX_PAGES_LIVE where pageId = 20");
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1 where pageId = 20");
    EXPECT_EQ(m->publishPage("20"), "3");
    EXPECT_EQ(number("select online from VORPIX_PAGES_LIVE where pageId = 20"), 1);
    // Republishing an existing page never changes its flag otherwise.
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1 where pageId in (1, 2)");
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 2");
    EXPECT_EQ(m->publishPageCascading("01.en.01"), "1");
    EXPECT_EQ(number("select online from VORPIX_PAGES_LIVE where pageId = 2"), 0);
}

// The start page leaves the path asked for between the cascade's look-up and its hold of the
// website: moved away, the cascade refuses with "-99" as a move or a paste does; removed, the
// path names no page any more and the answer is "0". Nothing is published either way.
TEST_P(CascadeTest, AStartPageMovedOrRemovedMeanwhileIsSaidAndNothingIsPublished) {
    struct Case {
        const char* what;
        const char* answer;
        long approvedLeft;  // pages of the branch still approved afterwards
    } cases[] = {{"moved", "-99", 5}, {"removed", "0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* t : {"VORPIX_PAGES_DESIGN", "VORPIX_BODIES_DESIGN", "VORPIX_PAGES_GROUPS_DESIGN"})
            exec(std::string("delete from ") + t + " where pageId between 20 and 24");
        newBranch();
        auto mover = manager();
        bool armed = false, done = false;
        std::string moved;
        // Between the look-up of the path (a statement that names it, outside any transaction)
        // and the cascade's unit (the next transaction begun), the other change comes in.
        platform::ado::ScopedStatementObserver watch([&](const platform::ado::StatementEvent& e) {
            if (done) return;
            if (e.kind == platform::ado::StatementEvent::Kind::Statement && !e.inTransaction &&
                e.sql.find("'01.en.04'") != std::string_view::npos)
                armed = true;
            if (e.kind != platform::ado::StatementEvent::Kind::Begin || !armed) return;
            done = true;
            if (std::string(c.what) == "moved")
                moved = mover->movePage("20", "01.en.01");
            else
                exec("delete from VORPIX_PAGES_DESIGN where pageId between 20 and 24");
        });
        auto conn = db().connect();  // opened while watched, so that its look-up is seen
        cManager m(context());
        m.connect(Variant(conn));
        EXPECT_EQ(m.publishPageCascading("01.en.04"), c.answer);
        EXPECT_TRUE(done);
        if (std::string(c.what) == "moved") {
            EXPECT_EQ(moved, "01.en.01.03");
        }
        EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId between 20 and 24"), 0);
        EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "pageId between 20 and 24 and approveStatus = 1"), c.approvedLeft);
    }
}

VORPIX_DATABASE_TEST_SUITE(CascadeTest);
