// Roles_test.cpp - role lookups, their page rights and scopes, and the deletion of a role from
// every table in one transaction.
#include <gtest/gtest.h>

#include "cms/rights/tests/RightsFixture.h"

using namespace vorpix;
using namespace vorpix::testing;
using platform::ado::Engine;

// Two edit right rows for site 01 in en join the fixture's data: role 2 is held to the scope
// 01.en.02, while role 1 has each right and an empty scope. Role 2's name gets an apostrophe, so
// lookups by name must cope with a quote.
class RolesTest : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        // A skip in the base SetUp ends only that function, so without this return the statements
        // below would still run.
        if (IsSkipped()) return;
        exec("update VORPIX_ROLES set roleName = N'Editors'' choice' where roleId = 2");
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
             "(2, '01', 'en', 1, 0, 1, 0, 2, '01.en.02'), (1, '01', 'en', 1, 1, 1, 1, 1, '')");
    }
    // Sums one count per table: 0 means the role is gone from these four, and a half-done deletion
    // shows as a number in between.
    std::int32_t rowsOfRole(std::int16_t roleId) {
        std::int32_t n = 0;
        for (const char* table : {"VORPIX_ROLES_LOGINS", "VORPIX_EDIT_RIGHTS", "VORPIX_ADVANCED_RIGHTS", "VORPIX_ROLES"})
            n += count(std::string("select count(*) from ") + table + " where roleId = " + std::to_string(roleId));
        return n;
    }
};

TEST_P(RolesTest, Lookups) {
    auto m = managerOf(0);
    EXPECT_EQ(m->getRoleName(2), "Editors' choice");
    EXPECT_EQ(m->getRoleDescription(1), "Everything");
    EXPECT_EQ(m->getRoleName(9), "");
    EXPECT_EQ(m->getRoleDescription(9), "");
    EXPECT_EQ(m->getRoleId("  Editors' choice "), 2);
    EXPECT_EQ(m->getRoleId("webmasters"), 1);
    EXPECT_EQ(m->getRoleId("Editors%"), -1);
    // The two ones are onOff and edit, the columns stored as 1. In the insert's column order they
    // would read 10100, so the digits have an order of their own.
    EXPECT_EQ(m->getRoleEditRights(2, "01", "en"), "10001");  // publish stored as 2 is not granted
    EXPECT_EQ(m->getRoleEditRights(1, "01", "en"), "11111");
    EXPECT_EQ(m->getRoleEditRights(2, "01", "de"), "00000");
    EXPECT_EQ(m->getRoleScope("01", "en", 2), "01.en.02");
    EXPECT_EQ(m->getRoleScope("01", "en", 1), "");
    EXPECT_EQ(m->getRoleScope("01", "en", 9), "");
}

TEST_P(RolesTest, DeletingARoleRemovesItsRowsEverywhere) {
    EXPECT_EQ(managerOf(0)->deleteRole(2), "-10");
    EXPECT_EQ(managerOf(3)->deleteRole(2), "-3");  // bob lacks the right over roles
    EXPECT_EQ(rowsOfRole(2), 5);

    grant(1, 21);
    auto m = managerOf(2);
    EXPECT_EQ(m->deleteRole(9), "-3");  // no such role
    // Asked before the deletion too, so the same question afterwards shows that bob's right came
    // from role 2.
    EXPECT_TRUE(m->checkEditRights("edit", "01", "en", "01.en.02", "bob"));
    EXPECT_EQ(m->deleteRole(2), "");
    EXPECT_EQ(rowsOfRole(2), 0);
    EXPECT_FALSE(m->checkEditRights("edit", "01", "en", "01.en.02", "bob"));  // lost at once
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where action = 'delete'"), 0);

    exec("set identity_insert VORPIX_ROLES on");
    exec("insert into VORPIX_ROLES (roleId, roleName, roleDesc, lock) values (5, N'Temp', N'', '')");
    exec("set identity_insert VORPIX_ROLES off");
    EXPECT_EQ(m->deleteRole(5, 21), "");
    EXPECT_EQ(lastAudit(), "delete: Role \"Temp\" has been removed");
}

TEST_P(RolesTest, AFailureInsideTheDeletionRollsEverythingBack) {
    // A deletion after the first ones fails: those before it must be undone.
    if (engine() == Engine::SQLite) {
        // Rows cannot be deleted through a view.
        exec("alter table VORPIX_ADVANCED_RIGHTS rename to ADVANCED_RIGHTS_ROWS");
        // The view keeps the name readable, so rowsOfRole can still count these rows at the end.
        exec("create view VORPIX_ADVANCED_RIGHTS as select * from ADVANCED_RIGHTS_ROWS");
    } else {
        exec("create function refuse_role_delete() returns trigger language plpgsql as "
             "'begin raise exception ''refused''; end'");
        // Raises only when a row of VORPIX_ROLES is actually being deleted.
        exec("create trigger refuse_role_delete before delete on VORPIX_ROLES for each row execute function "
             "refuse_role_delete()");
    }
    auto m = managerOf(1);
    // With 21 passed a successful deletion would leave an audit entry, so the zero count below
    // also covers the audit.
    EXPECT_EQ(m->deleteRole(2, 21), "-99");
    EXPECT_EQ(rowsOfRole(2), 5);
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where action = 'delete'"), 0);
}

VORPIX_DATABASE_TEST_SUITE(RolesTest);
