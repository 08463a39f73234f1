// Logins_test.cpp - saving, deleting, reading and listing login records, and their roles.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/rights/AdminPassword.h"
#include "cms/rights/tests/RightsFixture.h"

using namespace vorpix;
using namespace vorpix::testing;
using platform::com::Variant;
namespace vb = platform::vb;

// Drives saveLogin, deleteLogin and the read methods of a manager against the seeded logins 1 to
// 3, then looks at the tables directly, since a returned code alone does not show what was
// written. A save answers with the login's id or a negative code, a deletion with an empty string
// or a negative code. The manager acts for whoever is logged in to the test's session, so the last
// managerOf call with an id decides whose rights count. Other browsers get sessions of their own
// and leave that one alone.
class LoginsTest : public RightsFixture {
protected:
    // ann holding the right over logins.
    std::unique_ptr<cManager> manager() {
        // Role 1 is Webmasters, which ann has and bob does not, so the grant changes nothing for
        // bob.
        grant(1, 20);
        return managerOf(2);
    }
};

TEST_P(LoginsTest, SavingNeedsAnAdministratorWithTheRightOverLogins) {
    // managerOf(0) logs nobody in but takes the session as it stands, so this check has to come
    // before the first managerOf with an id.
    EXPECT_EQ(managerOf(0)->saveLogin(20, 0, "carl", "carl-pw", "Carl", ""), "-10");
    EXPECT_EQ(managerOf(3)->saveLogin(20, 0, "carl", "carl-pw", "Carl", ""), "-10");   // bob: no right
    EXPECT_EQ(managerOf(3)->saveLogin(20, 3, "bobby", "", "", ""), "-10");             // not even his own
    // A missing right is -3 here, not the -10 of saveLogin; a login locked by another
    // administrator gives the same -3.
    EXPECT_EQ(managerOf(3)->deleteLogin(2), "-3");
    EXPECT_EQ(count("select count(*) from VORPIX_LOGINS"), 3);
    EXPECT_EQ(text("select username from VORPIX_LOGINS where loginId = 3"), "bob");
    EXPECT_EQ(managerOf(1)->saveLogin(0, 3, "bobby", "", "", ""), "3");  // "sa" holds every right
}

TEST_P(LoginsTest, ANewLoginGetsAHashTheDefaultSettingsAndAnAuditEntry) {
    // The value 640 marks login 1's setting, so that its copy can be recognised under the new
    // login's id.
    exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_editor_width', N'640', 'N', 1)");
    auto m = manager();
    const std::string id = m->saveLogin(20, 0, "  Carl  ", "Carl's Pass word with more than twenty characters",
                                        "Carl " + std::string(40, 'x'), "Writer", "carl@example.com", -1, "20240101", "");
    EXPECT_EQ(id, "4");
    EXPECT_EQ(text("select username from VORPIX_LOGINS where loginId = 4"), "Carl");
    // "Carl " and forty x make 45 characters; the first 30 are kept, that is "Carl " and 25 x.
    EXPECT_EQ(vb::Len(text("select Name from VORPIX_LOGINS where loginId = 4")), 30);
    const std::string stored = text("select password from VORPIX_LOGINS where loginId = 4");
    EXPECT_TRUE(rights::isPasswordHash(stored));
    EXPECT_TRUE(rights::verifyPasswordHash(stored, "Carl's Pass word with more than twenty characters"));
    // -1 means "keep" for an existing login; a new one has nothing to keep and gets 0.
    EXPECT_EQ(count("select Heraldon from VORPIX_LOGINS where loginId = 4"), 0);
    EXPECT_EQ(text("select validFrom from VORPIX_LOGINS where loginId = 4"), "20240101");
    EXPECT_EQ(text("select validTo from VORPIX_LOGINS where loginId = 4"), "");
    EXPECT_EQ(count("select count(*) from VORPIX_SETUP where loginId = 4"), 2);
    EXPECT_EQ(text("select value from VORPIX_SETUP where loginId = 4 and parameter = 'vorpix_editor_width'"), "640");
    // The entry quotes the name as stored, already cut to 30, so the expected text is read back
    // from the table.
    EXPECT_EQ(lastAudit(), "new: New login \"" + text("select Name from VORPIX_LOGINS where loginId = 4") + "\"");
    // The user name is found without regard to case, and the whole long password is needed. A
    // separate session keeps ann logged in for the calls that follow.
    EXPECT_EQ(at(browser("S-CARL"), "10.0.0.1")->login("carl", "Carl's Pass word with more than twenty characters"), 0);

    // Each row breaks one rule: no user name, a blank password, a blank name, and two user names
    // already taken, "ANN" differing from ann in case only.
    struct Case {
        const char* user;
        const char* password;
        const char* name;
        const char* want;
    } refused[] = {
        {"", "pw", "Name", "-3"},
        {"dora", "  ", "Name", "-4"},
        {"dora", "pw", " ", "-5"},
        {"ANN", "pw", "Name", "-2"},
        {"sa", "pw", "Name", "-2"},
    };
    for (const auto& c : refused) EXPECT_EQ(m->saveLogin(20, 0, c.user, c.password, c.name, ""), c.want) << c.user;
    EXPECT_EQ(count("select count(*) from VORPIX_LOGINS"), 4);
    // A refused save must not leave copied settings behind for an id that was never given out.
    EXPECT_EQ(count("select count(*) from VORPIX_SETUP where loginId > 4"), 0);
    EXPECT_EQ(m->saveLogin(20, 77, "", "", "Nobody", ""), "-1");

    // Quotes, wildcards and non-Latin letters are stored as given and log in.
    EXPECT_EQ(m->saveLogin(20, 0, "o'k_%[x]", "p'w %_[", "Zoë O'Neill 日本", "a'b"), "5");
    EXPECT_EQ(text("select Name from VORPIX_LOGINS where loginId = 5"), "Zoë O'Neill 日本");
    // Read as a LIKE pattern, the two underscores would match the "_%" of login 5, and the save
    // would answer -2.
    EXPECT_EQ(m->saveLogin(20, 0, "o'k__[x]", "pw", "Other", ""), "6");  // "_" matched nothing else
    EXPECT_EQ(at(browser("S-OK"), "10.0.0.1")->login("O'K_%[X]", "p'w %_["), 0);
}

TEST_P(LoginsTest, ANewLoginWhoseSettingsCannotBeCopiedIsNotLeftBehind) {
    if (engine() == platform::ado::Engine::SQLite) {
        // Rows cannot be added through a view.
        exec("alter table VORPIX_SETUP rename to SETUP_ROWS");
        // The view keeps the old name, so settings can still be read and only the insert fails.
        exec("create view VORPIX_SETUP as select * from SETUP_ROWS");
    } else {
        // PostgreSQL accepts inserts through a simple view, so a trigger has to refuse them; its
        // function must exist first.
        exec("create function refuse_setup_insert() returns trigger language plpgsql as "
             "'begin raise exception ''refused''; end'");
        exec("create trigger refuse_setup_insert before insert on VORPIX_SETUP for each row execute function "
             "refuse_setup_insert()");
    }
    auto m = manager();
    EXPECT_NE(raised([&] { m->saveLogin(20, 0, "carl", "carl-pw", "Carl", ""); }).find("Error in function saveLogin !"),
              std::string::npos);
    // The failure must undo the login row as well, or a login without settings would remain, and
    // the audit trail must not report it.
    EXPECT_EQ(count("select count(*) from VORPIX_LOGINS where username = 'carl'"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where action = 'new'"), 0);
}

TEST_P(LoginsTest, SavingAnExistingLoginKeepsWhatIsNotGiven) {
    auto m = manager();
    // Every optional column gets a value first, so that a kept value can be told from a default.
    // The lock is the exception: saving empties it.
    exec("update VORPIX_LOGINS set validFrom = '20200101', validTo = '20301231', Heraldon = 1, lock = 'X' "
         "where loginId = 3");
    const std::string before = text("select password from VORPIX_LOGINS where loginId = 3");
    // Empty texts, -1 and "-1" all mean "keep"; "20201301" has a month 13 and is ignored.
    EXPECT_EQ(m->saveLogin(0, 3, "", "", "", "", "", -1, "-1", "20201301"), "3");
    EXPECT_EQ(text("select password from VORPIX_LOGINS where loginId = 3"), before);
    EXPECT_EQ(text("select job from VORPIX_LOGINS where loginId = 3"), "Author");
    EXPECT_EQ(text("select email from VORPIX_LOGINS where loginId = 3"), "bob@example.com");
    EXPECT_EQ(count("select Heraldon from VORPIX_LOGINS where loginId = 3"), 1);
    EXPECT_EQ(text("select validFrom from VORPIX_LOGINS where loginId = 3"), "20200101");
    EXPECT_EQ(text("select validTo from VORPIX_LOGINS where loginId = 3"), "20301231");  // not a date: kept
    EXPECT_EQ(text("select lock from VORPIX_LOGINS where loginId = 3"), "");

    // Here the values do change: 0 clears the flag and an empty date clears validFrom, where "-1"
    // would have kept it. 20240229 is a real leap day and is accepted.
    EXPECT_EQ(m->saveLogin(20, 3, "bob", "new pw", "Robert", "", "", 0, "", "20240229"), "3");
    EXPECT_EQ(text("select Name from VORPIX_LOGINS where loginId = 3"), "Robert");
    EXPECT_EQ(text("select validFrom from VORPIX_LOGINS where loginId = 3"), "");
    EXPECT_EQ(text("select validTo from VORPIX_LOGINS where loginId = 3"), "20240229");
    EXPECT_EQ(count("select Heraldon from VORPIX_LOGINS where loginId = 3"), 0);
    EXPECT_TRUE(rights::verifyPasswordHash(text("select password from VORPIX_LOGINS where loginId = 3"), "new pw"));
    EXPECT_EQ(lastAudit(), "save: Login \"Robert\" has been updated");

    EXPECT_EQ(m->saveLogin(20, 3, "Ann", "", "", ""), "-2");  // another login's user name
    // The check for a taken name leaves out the login being saved, otherwise changing only the
    // case would answer -2.
    EXPECT_EQ(m->saveLogin(20, 2, "ANN", "", "", ""), "2");   // its own
    EXPECT_EQ(m->saveLogin(20, 3, std::string(25, 'b'), "", "", ""), "3");
    EXPECT_EQ(text("select username from VORPIX_LOGINS where loginId = 3"), std::string(20, 'b'));

    // The built-in administrator keeps its name and never expires.
    exec("update VORPIX_LOGINS set validTo = '20000101' where loginId = 1");
    // Both dates are passed as 20990101 yet end up empty, and so does the expired date already in
    // the row.
    EXPECT_EQ(m->saveLogin(20, 1, "root", "", "", "", "", -1, "20990101", "20990101"), "1");
    EXPECT_EQ(text("select username from VORPIX_LOGINS where loginId = 1"), "sa");
    EXPECT_EQ(text("select validTo from VORPIX_LOGINS where loginId = 1"), "");
    EXPECT_EQ(text("select validFrom from VORPIX_LOGINS where loginId = 1"), "");
}

TEST_P(LoginsTest, DeletingALoginTakesItsRolesAndSettings) {
    exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('x', N'1', 'C', 3)");
    auto m = manager();
    EXPECT_EQ(m->deleteLogin(1), "-2");
    EXPECT_EQ(m->deleteLogin(99), "-1");

    // Held by another administrator who is still logged in.
    auto other = browser("SESSION-B");
    // The lock names a session, and it only counts while a login is held by that session, hence
    // the real login.
    ASSERT_EQ(at(other, "10.0.0.2")->login("sa", "sa-pw"), 0);
    exec("update VORPIX_LOGINS set lock = 'SESSION-B' where loginId = 3");
    EXPECT_EQ(m->deleteLogin(3), "-3");
    exec("update VORPIX_LOGINS set lock = '' where loginId = 3");

    EXPECT_EQ(m->deleteLogin(3), "");
    EXPECT_EQ(count("select count(*) from VORPIX_LOGINS where loginId = 3"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_ROLES_LOGINS where loginId = 3"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_SETUP where loginId = 3"), 0);
    // rfind with position 0 gives 0 only if the text starts with "delete:".
    EXPECT_NE(lastAudit().rfind("delete:", 0), 0u);  // no function given, no entry
    // The id is 4 although 3 is free again: a deleted login's id is not handed out anew.
    EXPECT_EQ(m->saveLogin(20, 0, "dora", "pw", "Dora", ""), "4");
    EXPECT_EQ(m->deleteLogin(4, 20), "");
    EXPECT_EQ(lastAudit(), "delete: Login \"Dora\" has been removed");
}

TEST_P(LoginsTest, DetailsListsAndRoles) {
    // No grant is made here: these reads work without the right over logins.
    auto m = managerOf(2);
    exec("update VORPIX_LOGINS set validFrom = null, validTo = '20301231', Heraldon = 1, job = N' Boss ' where loginId = 2");
    m->getLoginDetails(2);
    EXPECT_EQ(m->adminLoginId(), 2);
    EXPECT_EQ(m->adminUsername(), "ann");
    EXPECT_EQ(m->adminFullname(), "Ann Editor");
    EXPECT_EQ(m->adminJob(), "Boss");
    EXPECT_EQ(m->adminEmail(), "ann@example.com");
    EXPECT_EQ(m->adminHeraldon(), 1);
    EXPECT_EQ(m->adminValidFrom(), "");  // a NULL side reads as an empty date
    EXPECT_EQ(m->adminValidTo(), "20301231");
    // An unknown id must reset the fields, or ann's details from the call before would still show.
    m->getLoginDetails(42);
    EXPECT_EQ(m->adminLoginId(), -1);
    EXPECT_EQ(m->adminUsername(), "");
    EXPECT_EQ(m->adminHeraldon(), 0);

    // tableAt takes the column before the row: column 2 is the full name, by which the list is
    // sorted unless 2 is passed for the user name.
    Variant byName = m->getLoginList();
    ASSERT_EQ(tableRows(byName), 3u);
    EXPECT_EQ(tableColumns(byName), 4u);
    EXPECT_EQ(tableAt(byName, 2, 0), Variant("Ann Editor"));
    EXPECT_EQ(tableAt(byName, 2, 2), Variant("System Administrator"));
    Variant byUser = m->getLoginList(2);
    EXPECT_EQ(tableAt(byUser, 1, 2), Variant("sa"));
    EXPECT_TRUE(tableAt(byUser, 3, 0).isEmpty());

    // Every role is listed, with 1 in column 2 where the login has it and 0 where it does not.
    Variant roles = m->getLoginRoles(3);
    ASSERT_EQ(tableRows(roles), 2u);
    EXPECT_EQ(tableAt(roles, 1, 0), Variant("Editors"));
    EXPECT_EQ(tableAt(roles, 2, 0), Variant(std::int16_t(1)));
    EXPECT_EQ(tableAt(roles, 1, 1), Variant("Webmasters"));
    EXPECT_EQ(tableAt(roles, 2, 1), Variant(std::int16_t(0)));

    exec("delete from VORPIX_LOGINS");
    exec("delete from VORPIX_ROLES");
    // With no rows the result is an empty string and not a table, so callers must test for it
    // before counting rows.
    EXPECT_EQ(m->getLoginList(), Variant(""));
    EXPECT_EQ(m->getLoginRoles(3), Variant(""));
}

VORPIX_DATABASE_TEST_SUITE(LoginsTest);
