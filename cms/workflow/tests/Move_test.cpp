// Move_test.cpp - exchanging siblings' positions, and moving a subtree under a new parent with
// every stored path following it.
#include "WorkflowFixture.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

class MoveTest : public WorkflowTest {
protected:
    std::string path(int pageId, const char* table = "VORPIX_PAGES_DESIGN") {
        return text(std::string("select nodeId from ") + table + " where pageId = " + std::to_string(pageId));
    }
    void suffixWord() {
        exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1) values (90, 2581, N'moved')");
    }
};

}  // namespace

TEST_P(MoveTest, TheSubtreeAndEveryStoredPathFollow) {
    auto m = manager();
    exec("insert into VORPIX_SEARCH (search_pageId, search_pageScopes) values (7, '01.en.01.01, 01.en.03'), (5, '01.en.02')");
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
         "(2, '01', 'en', 0, 0, 1, 0, 0, '01.EN.01,01.en.02.01'), (2, '01', 'en', 1, 0, 0, 0, 0, '01.en.03')");
    for (const char* node : {"01.en.01", "01.en.01.01", "01.en.02.01"}) writeMirror(node, node);

    EXPECT_EQ(m->movePage("2", "01.en.02"), "01.en.02.02");
    for (const char* table : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"}) {
        EXPECT_EQ(path(2, table), "01.en.02.02") << table;
        EXPECT_EQ(path(3, table), "01.en.02.02.01") << table;
        EXPECT_EQ(text(std::string("select Parent from ") + table + " where pageId = 3"), "01.en.02.02") << table;
        EXPECT_EQ(text(std::string("select Parent from ") + table + " where pageId = 2"), "01.en.02") << table;
        EXPECT_EQ(number(std::string("select orderId from ") + table + " where pageId = 2"), 2) << table;
        EXPECT_EQ(number(std::string("select orderId from ") + table + " where pageId = 3"), 1) << table;
    }
    EXPECT_EQ(path(4), "01.en.02.02.02");
    EXPECT_EQ(text("select Parent from VORPIX_PAGES_DESIGN where pageId = 4"), "01.en.02.02");
    // Each copy keeps the moved page's own title.
    EXPECT_EQ(text("select Title from VORPIX_PAGES_DESIGN where pageId = 2"), "About");
    EXPECT_EQ(text("select Title from VORPIX_PAGES_LIVE where pageId = 2"), "About us");
    EXPECT_EQ(text("select Title from VORPIX_PAGES_LIVE where pageId = 3"), "TEAM");
    EXPECT_EQ(count("VORPIX_LOGGING", "nodeId = '01.en.02.02'"), 4);
    EXPECT_EQ(count("VORPIX_LOGGING", "nodeId like '01.en.01%'"), 0);
    EXPECT_EQ(text("select search_pageScopes from VORPIX_SEARCH where search_pageId = 7"), "01.en.02.02.01, 01.en.03");
    EXPECT_EQ(text("select search_pageScopes from VORPIX_SEARCH where search_pageId = 5"), "01.en.02");
    EXPECT_EQ(text("select scope from VORPIX_EDIT_RIGHTS where roleId = 2 and edit = 1"), "01.en.02.02,01.en.02.01");
    EXPECT_EQ(text("select scope from VORPIX_EDIT_RIGHTS where roleId = 2 and onOff = 1"), "01.en.03");
    // The static copies stand under their new names, written from the live rows; the others stay.
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01")));
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01.01")));
    EXPECT_NE(mirrorText("01.en.02.02").find("<TITLE>About us</TITLE>"), std::string::npos);
    EXPECT_NE(mirrorText("01.en.02.02.01").find("<TITLE>TEAM</TITLE>"), std::string::npos);
    EXPECT_EQ(files()[fs::relative(mirrorFile("01.en.02.01"), install_).string()], "01.en.02.01");
    // The website lock is released; the audit entry tells where from.
    EXPECT_EQ(text("select siteLock from VORPIX_LOGINS where loginId = 2"), "");
    EXPECT_EQ(text("select description from VORPIX_AUDIT_TRAIL where action = 'move'"),
              "Moved from node 01.en.01 to node 01.en.02.02");
}

TEST_P(MoveTest, TitlesOfPagesNeverPublishedAndCollisions) {
    suffixWord();
    auto m = manager();
    // History (4) was never published: its design title stays.
    EXPECT_EQ(m->movePage("4", "01.en"), "01.en.04");
    EXPECT_EQ(text("select Title from VORPIX_PAGES_DESIGN where pageId = 4"), "History");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId = 4"), 0);
    // Moved under its own parent again, it meets itself and takes the suffix.
    EXPECT_EQ(m->movePage("4", "1"), "01.en.05");
    EXPECT_EQ(text("select Title from VORPIX_PAGES_DESIGN where pageId = 4"), "History (moved)");
    // A title that keeps colliding grows until it is too long.
    exec("update VORPIX_PAGES_DESIGN set Title = N'" + std::string(40, 'x') + "' where pageId = 4");
    exec("update VORPIX_PAGES_DESIGN set Title = N'" + std::string(40, 'x') + " (moved)' where pageId = 5");
    const std::string before = database();
    EXPECT_EQ(m->movePage("4", "1"), "-3");
    EXPECT_EQ(database(), before);
}

TEST_P(MoveTest, Refusals) {
    auto m = manager();
    exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title, editStatus, lockStatus, "
         "deleteStatus, approveStatus) values ('02', 'en', '02.en', '', 1, 'P', N'Other', 'P', 0, 0, 0)");
    const std::string before = database();
    struct Case {
        const char *from, *to, *answer;
    } cases[] = {
        {"1", "5", "-99"},             // a website root cannot move
        {"01.en.99.01", "5", "-99"},   // nor the system branch
        {"2", "01.en.99", "-99"},      // nor be moved into it
        {"2", "999", "-99"},
        {"2", "3", "-2"},              // into its own subtree
        {"2", "2", "-2"},
        {"2", "02.en", "-2"},          // into another website
    };
    for (const auto& c : cases) EXPECT_EQ(m->movePage(c.from, c.to), c.answer) << c.from << " " << c.to;
    // Another administrator who is logged in has the website open.
    exec("update VORPIX_LOGINS set sessionId = 'SESSION-B', currentSite = '01.EN' where loginId = 3");
    EXPECT_EQ(m->movePage("2", "5"), "-1");
    exec("update VORPIX_LOGINS set sessionId = '', currentSite = '' where loginId = 3");
    EXPECT_EQ(database(), before);
    // A parent without a free child number.
    for (int n = 2; n <= 98; ++n)
        addDesignPage(100 + n, "01.en.02." + std::string(n < 10 ? "0" : "") + std::to_string(n), "P",
                      "Filler " + std::to_string(n), "M", 0);
    EXPECT_EQ(m->movePage("2", "5"), "-4");
    EXPECT_EQ(text("select siteLock from VORPIX_LOGINS where loginId = 2"), "");
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->movePage("2", "5"), "-10");
}

TEST_P(MoveTest, ExchangingSiblings) {
    auto m = manager();
    // About 1, Products 2, Shop 3 below the root.
    EXPECT_EQ(m->moveNode("7", "01.en.01", "UP "), "");
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_DESIGN where pageId = 7"), 1);
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_DESIGN where pageId = 2"), 3);
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_LIVE where pageId = 7"), 1);
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_LIVE where pageId = 2"), 3);
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'move up'"), 1);
    // Already in that order: nothing to do, no entry.
    EXPECT_EQ(m->moveNode("7", "2", "up"), "");
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action like 'move%'"), 1);
    // A page without live copy changes only in the design copy.
    EXPECT_EQ(m->moveNode("3", "4", "down"), "");
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_DESIGN where pageId = 3"), 2);
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_LIVE where pageId = 3"), 2);
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId = 4"), 0);
    // Inside the system branch pages may be reordered.
    EXPECT_EQ(m->moveNode("11", "10", "up"), "");
    EXPECT_EQ(number("select orderId from VORPIX_PAGES_DESIGN where pageId = 11"), 1);
    struct Case {
        const char *from, *to, *direction;
    } refused[] = {{"2", "3", "down"},        // different parents
                   {"1", "2", "down"},        // the root
                   {"8", "2", "up"},          // the head of the system branch
                   {"2", "5", "sideways"},
                   {"2", "01.en.77", "up"}};  // no such page
    for (const auto& c : refused) EXPECT_EQ(m->moveNode(c.from, c.to, c.direction), "-1") << c.from << c.to;
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_EQ(manager()->moveNode("2", "5", "down"), "-10");
}

VORPIX_DATABASE_TEST_SUITE(MoveTest);
