// Visitors_test.cpp - visitor groups and users: lookups, memberships, and deletions with their
// own result codes; the built-in groups stay.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/rights/tests/RightsFixture.h"

using namespace vorpix;
using namespace vorpix::testing;
using platform::com::Variant;

// Adds to the fixture's groups a second one named Staff and one with an apostrophe in its name,
// then three users whose names are complete, half empty and empty. The deletions need the
// memberships and the folder row, so that there is something to clear in those tables.
class VisitorsTest : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        if (IsSkipped()) return;
        // Ids are given by hand, which an identity column takes only in this mode. SQL Server
        // allows it for one table at a time, so it is switched off before VORPIX_USERS gets its
        // turn.
        exec("set identity_insert VORPIX_USERGROUPS on");
        exec("insert into VORPIX_USERGROUPS (groupId, name, description, entryPage, exitPage, lock) values "
             "(4, N'Partners'' club', N'', 3, 5, ''), (7, N'Staff', N'Second staff', -1, -1, '')");
        exec("set identity_insert VORPIX_USERGROUPS off");
        exec("set identity_insert VORPIX_USERS on");
        exec("insert into VORPIX_USERS (userId, username, password, lastname, firstname, lock) values "
             "(1, 'vic', '', 'Victor', 'Hugo', ''), (2, 'solo', '', 'Solo', null, ''), (3, 'anon', '', '', '', '')");
        exec("set identity_insert VORPIX_USERS off");
        // User 1 is in groups 3 and 4 and user 2 in group 2, so deleting user 1 must leave exactly
        // one row.
        exec("insert into VORPIX_GROUPS_USERS (groupId, userId) values (3, 1), (4, 1), (2, 2)");
        exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values ('img', '01', '01', 3)");
    }
};

TEST_P(VisitorsTest, Lookups) {
    auto m = managerOf(0);
    EXPECT_EQ(m->getGroupName(4), "Partners' club");
    EXPECT_EQ(m->getGroupName(99), "");
    EXPECT_EQ(m->getGroupDescription(3), "The board");
    EXPECT_EQ(m->getGroupEntryPage(4), 3);
    EXPECT_EQ(m->getGroupExitPage(4), 5);
    // An unknown group gives the same -1 that the Staff row stores for its pages.
    EXPECT_EQ(m->getGroupEntryPage(99), -1);
    EXPECT_EQ(m->getGroupExitPage(99), -1);
    EXPECT_EQ(m->getGroupId("  Partners' club "), 4);
    EXPECT_EQ(m->getGroupId("Partners%"), -1);
    EXPECT_EQ(m->getGroupId("nobody"), -1);
    EXPECT_EQ(m->getUserFullname(1), "Victor Hugo");
    // The first name is null here; the join leaves no trailing space.
    EXPECT_EQ(m->getUserFullname(2), "Solo");
    EXPECT_EQ(m->getUserFullname(3), "[unknown login]");
    EXPECT_EQ(m->getUserFullname(42), "[unknown login]");

    Variant groups = m->getUserGroups(1);
    ASSERT_EQ(tableRows(groups), 4u);  // Board, Partners' club, Staff, Staff: never 0, 1
    // Column 1 holds the name and column 2 is 1 for a member, 0 otherwise. Rows come by name, so
    // user 1's two groups stand first.
    EXPECT_EQ(tableAt(groups, 1, 0), Variant("Board"));
    EXPECT_EQ(tableAt(groups, 2, 0), Variant(std::int16_t(1)));
    EXPECT_EQ(tableAt(groups, 2, 1), Variant(std::int16_t(1)));
    EXPECT_EQ(tableAt(groups, 2, 2), Variant(std::int16_t(0)));
    // An unknown user still gets the full list, with no group marked.
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(tableAt(m->getUserGroups(42), 2, r), Variant(std::int16_t(0)));
    exec("insert into VORPIX_USERGROUPS (name, description, entryPage, exitPage, lock) values "
         "(N'Everybody', N'', -1, -1, '')");
    EXPECT_EQ(tableRows(m->getUserGroups(1)), 4u);  // a group named like a reserved one is left out
    exec("delete from VORPIX_USERGROUPS where groupId > 1");
    // With only the built-in groups left the result is an empty string, not a table without rows,
    // so callers must test for it before reading cells.
    EXPECT_EQ(m->getUserGroups(1), Variant(""));
}

// The codes differ from those of deleteRole and deleteUser: "0" is success here, "1" answers a
// manager without a login, and "2" covers a missing right, a built-in group and an unknown one
// alike.
TEST_P(VisitorsTest, DeletingAGroup) {
    EXPECT_EQ(managerOf(0)->deleteGroup(3), "1");
    EXPECT_EQ(managerOf(3)->deleteGroup(3), "2");  // bob lacks the right over groups
    auto sa = managerOf(1);
    EXPECT_EQ(sa->deleteGroup(0), "2");  // the built-in groups stay
    EXPECT_EQ(sa->deleteGroup(1), "2");
    EXPECT_EQ(count("select count(*) from VORPIX_USERGROUPS where groupId < 2"), 2);
    EXPECT_EQ(sa->deleteGroup(99), "2");

    grant(1, 22);
    auto ann = managerOf(2);
    EXPECT_EQ(ann->deleteGroup(3, 22), "0");
    for (const char* table : {"VORPIX_PAGES_GROUPS_DESIGN", "VORPIX_PAGES_GROUPS_LIVE", "VORPIX_FOLDERS_GROUPS",
                              "VORPIX_GROUPS_USERS", "VORPIX_USERGROUPS"})
        EXPECT_EQ(count(std::string("select count(*) from ") + table + " where groupId = 3"), 0) << table;
    // Page 3 keeps its other group: rows are removed by group, not by page.
    EXPECT_EQ(count("select count(*) from VORPIX_PAGES_GROUPS_DESIGN where pageId = 3"), 1);  // Staff stays
    EXPECT_EQ(lastAudit(), "delete: Intranet/extranet group \"Board\" has been removed");
}

TEST_P(VisitorsTest, DeletingAUser) {
    EXPECT_EQ(managerOf(0)->deleteUser(1), "-10");
    EXPECT_EQ(managerOf(3)->deleteUser(1), "-3");
    grant(1, 23);
    auto ann = managerOf(2);
    EXPECT_EQ(ann->deleteUser(42), "-1");
    auto other = browser("SESSION-B");
    ASSERT_EQ(at(other, "10.0.0.2")->login("sa", "sa-pw"), 0);
    exec("update VORPIX_USERS set lock = 'SESSION-B' where userId = 1");
    // Another session's lock gives the same -3 as a missing right, even though ann now holds the
    // right.
    EXPECT_EQ(ann->deleteUser(1), "-3");
    exec("update VORPIX_USERS set lock = '' where userId = 1");
    EXPECT_EQ(ann->deleteUser(1), "");
    EXPECT_EQ(count("select count(*) from VORPIX_USERS where userId = 1"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_GROUPS_USERS where userId = 1"), 0);
    // Of the three memberships from SetUp, the two of user 1 are gone and user 2's remains.
    EXPECT_EQ(count("select count(*) from VORPIX_GROUPS_USERS"), 1);
    EXPECT_EQ(lastAudit(), "login: System Administrator - IP 10.0.0.2");  // no function, no entry
    EXPECT_EQ(ann->deleteUser(2, 23), "");
    // The entry uses the full name "Solo", not the username 'solo', so the name has to be read
    // before the row is deleted.
    EXPECT_EQ(lastAudit(), "delete: Intranet/extranet user \"Solo\" has been removed");
}

VORPIX_DATABASE_TEST_SUITE(VisitorsTest);
