// EditRights_test.cpp - page rights combined over a login's roles, limited to their scopes, as a
// table of cases; actions, task scopes and "sa".
#include <gtest/gtest.h>

#include "cms/rights/tests/RightsFixture.h"

using namespace vorpix;
using namespace vorpix::testing;

class EditRightsTest : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        if (IsSkipped()) return;
        // bob holds Editors (2) and a third role; rows: onOff, move, edit, approve, publish, scope.
        exec("set identity_insert VORPIX_ROLES on");
        exec("insert into VORPIX_ROLES (roleId, roleName, roleDesc, lock) values (3, N'Proofreaders', N'', '')");
        exec("set identity_insert VORPIX_ROLES off");
        exec("insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (3, 3)");
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
             "(2, '01', 'en', 0, 0, 1, 0, 0, '01.en.02'),"
             "(3, '01', 'en', 1, 0, 1, 1, 2, ' 01.EN.05 , 01.en.01.02'),"
             "(3, '02', 'en', 1, 1, 1, 1, 1, '')");
    }
};

TEST_P(EditRightsTest, RightsTextsOverScopes) {
    auto m = managerOf(0);
    struct Case {
        const char* site;
        const char* lang;
        const char* page;
        const char* user;
        const char* want;
    } cases[] = {
        {"01", "en", "01.en.02.01", "bob", "00001"},   // below one role's scope
        {"01", "en", "01.en.05", "bob", "10011"},      // the other role's scope, blanks and case ignored
        {"01", "en", "01.en.01.02", "bob", "10011"},
        {"01", "en", "01.en.03", "bob", "00000"},      // in neither scope
        {"01", "en", "", "bob", "00000"},              // the website root is tested
        {"01", "en", "6", "bob", "00001"},             // a page id: 01.en.02.01
        {"01", "en", "999", "bob", "00000"},           // a page id without a page
        {"01", "en", "01.e", "bob", "00000"},
        {"02", "en", "", "bob", "11111"},              // an empty scope means the whole website
        {"02", "en", "02.en.07.01", "bob", "11111"},
        {"01", "de", "01.de.02", "bob", "00000"},
        {"01", "en", "01.en.02", "ann", "00000"},      // Webmasters hold no page rights
        {"01", "en", "01.en.02", "nobody", "00000"},
        {"01", "en", "01.en.02", "SA", "11111"},
        {"07", "xx", "", "sa", "11111"},
        {"01", "en", "01.en.02", " sa", "00000"},      // not trimmed here
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->getLoginEditRights(c.site, c.lang, c.page, c.user), c.want) << c.site << c.lang << " " << c.page
                                                                                  << " " << c.user;

    // A role row with an empty scope keeps the collected scope whole whatever else is granted.
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
         "(2, '01', 'en', 0, 1, 1, 0, 0, '')");
    EXPECT_EQ(m->getLoginEditRights("01", "en", "01.en.03", "bob"), "01001");
    EXPECT_EQ(m->getLoginEditRights("01", "en", "01.en.05", "bob"), "11011");
}

TEST_P(EditRightsTest, ActionsAndTheSessionsAdministrator) {
    auto nobody = managerOf(0);
    EXPECT_FALSE(nobody->checkEditRights("edit", "01", "en", "01.en.02.01"));
    EXPECT_EQ(nobody->getLoginEditRights("01", "en", "01.en.02.01"), "00000");

    auto m = managerOf(3);
    struct Case {
        const char* action;
        const char* page;
        const char* user;
        bool want;
    } cases[] = {
        {"edit", "01.en.02.01", "", true},
        {" EDIT ", "01.EN.02.01", "", true},
        {"onOff", "01.en.05", "", true},
        {"ONOFF", "01.en.02.01", "", false},
        {"publish", "01.en.05", "", false},   // stored as 2: not granted
        {"approve", "01.en.05", "", true},
        {"move", "01.en.05", "", false},
        {"delete", "01.en.05", "", false},    // no such action
        {"edit", "6", "", true},
        {"edit", "999", "", false},
        {"edit", "01.e", "", false},
        {"edit", "01.en.02.01", "ann", false},
        {"delete", "01.en.03", " SA ", true},  // trimmed here
    };
    for (const auto& c : cases)
        EXPECT_EQ(m->checkEditRights(c.action, " 01 ", "EN", c.page, c.user), c.want) << c.action << " " << c.page;
}

TEST_P(EditRightsTest, ScopesOfATask) {
    auto m = managerOf(3);
    EXPECT_EQ(m->getLoginScope("01", "en", "EDIT"), "01.en.02,01.EN.05 , 01.en.01.02");
    EXPECT_EQ(m->getLoginScope("01", "en", "approve"), "01.EN.05 , 01.en.01.02");
    EXPECT_EQ(m->getLoginScope("01", "en", "publish"), "");
    EXPECT_EQ(m->getLoginScope("01", "en", "view"), "");
    EXPECT_EQ(m->getLoginScope("01", "en", "edit", "ann"), "");
    EXPECT_EQ(m->getLoginScope("01", "en", "move", "Sa"), "01.en");
    EXPECT_EQ(m->getLoginScope("03", "en", "move", "sa"), "");  // no such site
    exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Second', N'', '')");
    EXPECT_EQ(m->getLoginScope("02", "en", "onoff"), "02.en");  // an empty role scope: the whole website
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
         "(2, '01', 'en', 0, 0, 1, 0, 0, '')");
    EXPECT_EQ(m->getLoginScope("01", "en", "edit"), "01.en");
    // A granting row whose scope cannot be read is an error, never the whole website.
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
         "(2, '01', 'en', 0, 0, 0, 0, 1, null)");
    EXPECT_THROW(m->getLoginScope("01", "en", "publish"), platform::com::ComError);
}

VORPIX_DATABASE_TEST_SUITE(EditRightsTest);
