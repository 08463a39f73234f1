// AuditedAdminChanges_test.cpp - the deletions of administered items, the saving of a login and
// the forced end of a session with their audit entries, the audit trail refusing rows (as a full
// disk makes it): on PostgreSQL the
// entry goes in the change's own transaction, so the change fails with it, leaving the item and
// the caller's edit lock; on SQLite, whose trail is a file of its own, the change stands and its
// entry waits, due, until the trail takes it.
#include <gtest/gtest.h>

#include <functional>

#include "cms/rights/tests/RightsFixture.h"
#include "cms/workflow/tests/AnswerOrRaised.h"
#include "cms/testsupport/TestDatabase.h"

using namespace vorpix;
using namespace vorpix::testing;

namespace {

class AuditedAdminChangesTest : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        if (IsSkipped()) return;
        // Login 4, in a session, in role 3 with a setting; visitor user 5 in the seed's group 3;
        // server 1.
        exec("set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, job, "
             "email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) values "
             "(4, N'carl', N'', N'Carl Clerk', N'', N'', 0, '', '', 'CARL-SESSION', '10.0.0.4', '', '', '', ''); "
             "set identity_insert VORPIX_LOGINS off");
        exec("set identity_insert VORPIX_ROLES on; insert into VORPIX_ROLES (roleId, roleName, roleDesc, lock) values "
             "(3, N'Temp', N'', ''); set identity_insert VORPIX_ROLES off");
        exec("insert into VORPIX_ROLES_LOGINS (roleId, loginId) values (3, 4)");
        exec("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values ('vorpix_editor_width', N'500', 'N', 4)");
        exec("set identity_insert VORPIX_USERS on; insert into VORPIX_USERS (userId, username, password, lastname, "
             "firstname, lock) values (5, N'solo', N'', N'Solo', N'Han', ''); set identity_insert VORPIX_USERS off");
        exec("insert into VORPIX_GROUPS_USERS (groupId, userId) values (3, 5)");
        exec("set identity_insert VORPIX_SERVERS on; insert into VORPIX_SERVERS (serverId, serverName, "
             "serverDescription, serverIP, lock) values (1, N'web2', N'', '10.0.0.2', ''); "
             "set identity_insert VORPIX_SERVERS off");
    }
};

}  // namespace

TEST_P(AuditedAdminChangesTest, AChangeAndItsEntryStandTogetherOrTheEntryIsKeptDue) {
    struct Case {
        const char* what;
        std::function<std::string(cManager&)> change;
        const char* answer;  // when it stands; null: a login id
        const char* failed;  // its answer, or the start of what it raises, when it does not
        const char* stands;  // the count of the rows that show it stands is 0
        const char* lock;    // the item's row, whose edit lock the caller keeps when it fails; null: none taken
        const char* entry;   // "action|description" of its entry
        int entries = 1;     // all it writes
    } cases[] = {
        {"a login deleted", [](cManager& m) { return m.deleteLogin(4, 20); }, "", "-99",
         "select count(*) from VORPIX_LOGINS where loginId = 4", "select lock from VORPIX_LOGINS where loginId = 4",
         "delete|Login \"Carl Clerk\" has been removed"},
        {"a role deleted", [](cManager& m) { return m.deleteRole(3, 21); }, "", "-99",
         "select count(*) from VORPIX_ROLES where roleId = 3", "select lock from VORPIX_ROLES where roleId = 3",
         "delete|Role \"Temp\" has been removed"},
        {"a visitor group deleted", [](cManager& m) { return m.deleteGroup(3, 22); }, "0", "99",
         "select count(*) from VORPIX_USERGROUPS where groupId = 3",
         "select lock from VORPIX_USERGROUPS where groupId = 3",
         "delete|Intranet/extranet group \"Board\" has been removed"},
        {"a visitor user deleted", [](cManager& m) { return m.deleteUser(5, 23); }, "", "-99",
         "select count(*) from VORPIX_USERS where userId = 5", "select lock from VORPIX_USERS where userId = 5",
         "delete|Intranet/extranet user \"Solo Han\" has been removed"},
        {"a server deleted", [](cManager& m) { return m.deleteServer(1, 26); }, "", "-99",
         "select count(*) from VORPIX_SERVERS where serverId = 1", "select lock from VORPIX_SERVERS where serverId = 1",
         "delete|Load balancing server \"web2\" has been removed"},
        {"a login saved", [](cManager& m) { return m.saveLogin(20, 4, "carl", "", "Carl Renamed", "", ""); }, "4",
         "raised Error in function saveLogin !", "select count(*) from VORPIX_LOGINS where Name <> N'Carl Renamed' and "
         "loginId = 4", nullptr, "save|Login \"Carl Renamed\" has been updated"},
        {"a login added", [](cManager& m) { return m.saveLogin(20, 0, "dora", "dora-pw", "Dora", "", ""); }, nullptr,
         "raised Error in function saveLogin !", "select count(*) from VORPIX_LOGINS where username = N'dora'",
         nullptr, "new|New login \"Dora\""},
        {"a session ended",
         [](cManager& m) {
             m.endLogin(4);
             return std::string("done");
         },
         "done", "raised Error in function endLogin !",
         "select count(*) from VORPIX_LOGINS where loginId = 4 and sessionId <> ''", nullptr,
         "forced logout|Forced end of session of Carl Clerk", 2},
    };
    const bool apart = engine() == platform::ado::Engine::SQLite;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto m = managerOf(1);
            const std::string action = std::string(c.entry).substr(0, std::string(c.entry).find('|'));
            const std::string entry = "action = '" + action + "' and description = '" +
                                      std::string(c.entry).substr(action.size() + 1) + "'";
            auto stands = [&] {
                // The count names what is left of the item, or for a login added what is there of it.
                const bool added = c.answer == nullptr;
                return (count(c.stands) == 0) != added;
            };
            auto answered = [&](const std::string& answer) {
                return c.answer ? answer == c.answer : !answer.empty() && answer.find_first_not_of("0123456789") ==
                                                                              std::string::npos;
            };
            exec("delete from VORPIX_AUDIT_TRAIL");

            testsupport::refuseAuditEntries(conn(), true);
            const std::string answer = answerOrRaised([&] { return c.change(*m); });
            if (apart) {
                EXPECT_TRUE(answered(answer)) << answer;
                EXPECT_TRUE(stands());
                EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE where " + entry), 1);
                EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE"), c.entries);
            } else {
                EXPECT_EQ(answer.rfind(c.failed, 0), 0u) << answer;
                EXPECT_FALSE(stands());
                if (c.lock) {
                    EXPECT_EQ(platform::vb::TextOf(scalar(c.lock)), session().SessionID());
                }
                EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE"), 0);
            }
            testsupport::refuseAuditEntries(conn(), false);
            EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL"), 0);
            // Once the trail takes rows the entry kept due is written, once; on PostgreSQL the
            // change goes through with its entry.
            if (apart) {
                EXPECT_TRUE(fresh()->writeDueAudit());
            } else {
                EXPECT_TRUE(answered(answerOrRaised([&] { return c.change(*m); })));
                EXPECT_TRUE(stands());
            }
            EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where " + entry), 1);
            EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL"), c.entries);
        }
        // The next case starts from the seed's rows.
        TearDown();
        SetUp();
    }
}

VORPIX_DATABASE_TEST_SUITE(AuditedAdminChangesTest);
