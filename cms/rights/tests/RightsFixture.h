// RightsFixture.h - the test installation with administrators to act as: managers bound to the
// test's session, cheap password hashes for the seeded logins, and task rights to grant.
//
// The seed has "sa" (1), ann (2, role Webmasters: the configuration function 10) and bob (3, role
// Editors). Here each gets the password "<name>-pw" stored as a hash of few iterations (the count
// travels in the text, so checks stay fast). Function 20 governs logins, 21 roles, 22 visitor
// groups, 23 visitor users, 24 image folders and 25 document folders (AdminTasks.h); nobody holds
// them until a test grants them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cms/core/cManager.h"
#include "cms/rights/AdminTasks.h"
#include "cms/rights/PasswordHash.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::testing {

inline constexpr int kFewIterations = 1000;

class RightsFixture : public testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        for (auto [id, name] : {std::pair{1, "sa"}, {2, "ann"}, {3, "bob"}})
            exec("update VORPIX_LOGINS set password = N'" + rights::hashPassword(std::string(name) + "-pw", kFewIterations) +
                 "' where loginId = " + std::to_string(id));
        exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, "
             "advEdit, advAudit) values "
             "(20, 0, '05', 3005, '', 'logins.asp', 1, 1, 1), (21, 0, '06', 3006, '', 'roles.asp', 1, 1, 1), "
             "(22, 0, '07', 3007, '', 'usergroups.asp', 1, 1, 1), (23, 0, '08', 3008, '', 'users.asp', 1, 1, 1), "
             "(24, 1, '03', 3009, '', 'imageFolders.asp', 1, 1, 1), "
             "(25, 1, '04', 3010, '', 'documentFolders.asp', 1, 1, 1)");
    }

    // A manager of this request after logging `loginId` in to the test's session (0: nobody).
    std::unique_ptr<cManager> managerOf(std::int16_t loginId) {
        if (loginId > 0) logIn(loginId);
        return fresh();
    }
    // A manager of this request as the session stands.
    std::unique_ptr<cManager> fresh() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
    // A manager of a request of `session` from the client address `address`.
    std::unique_ptr<cManager> at(const std::shared_ptr<platform::asp::Session>& session, const std::string& address) {
        platform::asp::RequestData data;
        data.remoteAddress = address;
        data.headers = {{"Host", "www.example.com"}};
        auto ctx = std::make_shared<platform::asp::ObjectContext>(
            session, context()->application(), std::make_shared<platform::asp::MemoryRequest>(data),
            std::make_shared<platform::asp::MemoryResponse>(session), context()->server());
        auto m = std::make_unique<cManager>(ctx);
        m->connect(connVar());
        return m;
    }
    // A new web session of its own (another browser).
    std::shared_ptr<platform::asp::MemorySession> browser(const std::string& sessionId) {
        return std::make_shared<platform::asp::MemorySession>(sessionId);
    }
    std::shared_ptr<platform::asp::Session> testSession() { return context()->session(); }
    // Gives role `roleId` the edit right on function `advId` (site "" = every site).
    void grant(std::int16_t roleId, std::int16_t advId, const std::string& site = "") {
        exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values (" +
             std::to_string(advId) + ", " + std::to_string(roleId) + ", '" + site + "', '', 1, 1)");
    }
    std::int32_t count(const std::string& sql) { return platform::vb::CLng(scalar(sql)); }
    std::string text(const std::string& sql) { return platform::vb::TextOf(scalar(sql)); }
    // The action and description of the newest audit row.
    std::string lastAudit() {
        platform::ado::Recordset rs;
        rs.Open("select action, description from VORPIX_AUDIT_TRAIL order by trailId desc", connVar());
        if (rs.Eof()) return "";
        return platform::vb::TextOf(rs["action"].Value()) + ": " + platform::vb::TextOf(rs["description"].Value());
    }
};

// The description of the error a call raises ("" when it raises none).
template <typename F>
std::string raised(F&& call) {
    try {
        call();
    } catch (const platform::com::ComError& e) {
        return e.description();
    }
    return "";
}

}  // namespace vorpix::testing
