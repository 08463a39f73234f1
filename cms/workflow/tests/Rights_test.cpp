// Rights_test.cpp - every workflow member asks the caller's edit right of its action on the page,
// within the role's node scope, and refuses without changing anything.
#include "WorkflowFixture.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {
// Calls the workflow members as Bob, whose role holds single rights on single branches, and then
// as a caller whose login belongs to another session. A table of calls outside his scopes is run
// first, and after each one the whole database must equal a snapshot. Only then do calls inside
// the scopes change pages, building on each other: a page is checked out, checked in and then
// approved.
class RightsTest : public WorkflowTest {};
}  // namespace

TEST_P(RightsTest, EachMemberAsksItsRightInItsScope) {
    // Bob's role (Editors) may edit inside Products, approve Widget, switch the shop on and off,
    // move inside Products; it may publish nowhere.
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
         "(2, '01', 'en', 0, 0, 1, 0, 0, '01.en.02'), (2, '01', 'en', 0, 0, 0, 1, 0, '01.en.02.01'), "
         "(2, '01', 'en', 1, 0, 0, 0, 0, '01.en.03'), (2, '01', 'en', 0, 1, 0, 0, 0, '01.en.02')");
    // Frees Team from Bob's seeded check-out; the lock is set again just before the table runs,
    // for the unlock case.
    exec("update VORPIX_PAGES_DESIGN set lockStatus = 0, lockedBy = null where pageId = 3");
    exec("update VORPIX_PAGES_DESIGN set editStatus = 'M' where pageId in (2, 6)");
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1 where pageId = 2");
    addDesignPage(20, "01.en.02.02", "P", "Second");
    auto bob = managerOf(kBob, "SESSION-B");
    const std::string before = database();
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers.
        std::string (*call)(cManager&);
        const char* refused;
    } outside[] = {
        {"check-out", [](cManager& m) { return m.checkOut("3"); }, "-99"},
        {"check-in", [](cManager& m) { return m.checkIn("3"); }, "-99"},
        {"approval", [](cManager& m) { return m.approvePage("2", 0); }, "-99"},
        {"deletion mark", [](cManager& m) { return m.deletePage("3", 1); }, "-99"},
        {"publish", [](cManager& m) { return m.publishPage("6"); }, "-99"},
        {"cascade", [](cManager& m) { return m.publishPageCascading("01.en.02"); }, "-99"},
        {"reset", [](cManager& m) { return m.resetPage("3"); }, "-99"},
        {"setup", [](cManager& m) { m.getPage("3", "D"); return m.savePageSetup("3"); }, "-99"},
        {"new page", [](cManager& m) { m.getPage("3", "D"); m.setPgTitle("N"); return m.saveNewPageSetup("01", "en", "2"); }, "-99"},
        {"exchange", [](cManager& m) { return m.moveNode("3", "4", "down"); }, "-1"},
        {"move out of the scope", [](cManager& m) { return m.movePage("6", "2"); }, "-99"},
        {"paste", [](cManager& m) { return m.pastePage("D", "6", "2", 0); }, "-99"},
        {"body", [](cManager& m) { return m.saveBody("3", 1, "x"); }, "-99"},
        {"unlock", [](cManager& m) { return m.unlockPages("3"); }, ""},
        {"switch", [](cManager& m) { return std::string(m.setOnOff("2", "off") ? "true" : "false"); }, "false"},
    };
    exec("update VORPIX_PAGES_DESIGN set lockStatus = 1, lockedBy = 3 where pageId = 3");
    // Taken after the lock is set, since that update would otherwise count as a change.
    const std::string locked = database();
    for (const auto& c : outside) {
        const std::string answer = c.call(*bob);
        if (std::string(c.what) == "unlock")
            EXPECT_EQ(answer, "3") << c.what;  // his own lock, outside his scope: it stays
        else
            EXPECT_EQ(answer, c.refused) << c.what;
        EXPECT_EQ(database(), locked) << c.what;
    }
    // Inside the scopes the same members work.
    EXPECT_EQ(bob->checkOut("6"), "M100");
    EXPECT_EQ(bob->checkIn("01.en.02.01"), "M000");
    EXPECT_EQ(bob->approvePage("6", 1), "M001");
    EXPECT_EQ(bob->saveBody("20", 1, "x"), "-2");  // approved: refused by state, not by right
    EXPECT_TRUE(bob->setOnOff("7", "off"));
    // Page 20 is approved, as is its new parent since the call above, and neither stops the move.
    EXPECT_EQ(bob->movePage("20", "01.en.02.01"), "01.en.02.01.01");
    (void)before;
}

TEST_P(RightsTest, ASessionThatLostItsLoginHasNoRights) {
    auto m = manager();
    // Login 2 now belongs to another session, so the manager made next is refused.
    exec("update VORPIX_LOGINS set sessionId = 'SESSION-ELSEWHERE' where loginId = 2");
    auto stale = manager();
    EXPECT_EQ(stale->checkOut("4"), "-99");
    EXPECT_EQ(stale->publishPageCascading("01.en"), "-99");
    // The single lock is Bob's seeded one on Team; the refused check-out added none.
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "lockStatus = 1"), 1);
}

VORPIX_DATABASE_TEST_SUITE(RightsTest);
