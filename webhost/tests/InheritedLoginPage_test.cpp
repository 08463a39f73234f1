// InheritedLoginPage_test.cpp - a page that takes its visitor groups from its parent takes its
// login page too, as the administration reads it (the login page it guards with, the page
// record), on the data the wizard and the demo install (not the tests' seed), on both engines,
// and on a database made before group 0 was named as the library reads it, once a host started.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "Administration.h"
#include "ServerProcess.h"
#include "cms/core/Schema.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace ado = platform::ado;
namespace page = webhost::demo::page;

namespace {

constexpr int kChild = 50;  // below the members' page, with group 0 alone

// Copies the members' page into both copies as its child `kChild`, with no login page of its own,
// and gives it group 0.
void addChildOfMembers(ado::Connection& c) {
    for (const char* copy : {"DESIGN", "LIVE"}) {
        const std::string table = std::string("VORPIX_PAGES_") + copy;
        std::string columns, values;
        for (const auto& column : vorpix::Schema::table(table)->columns) {
            const std::string& n = column.name;
            std::string value = n;
            if (n == "pageId") value = std::to_string(kChild);
            else if (n == "nodeId") value = "'01.en.03.01'";
            else if (n == "Parent") value = "'01.en.03'";
            else if (n == "orderId") value = "1";
            else if (n == "loginPage") value = "-1";
            else if (n == "Title") value = "'Members only'";
            columns += (columns.empty() ? "" : ", ") + n;
            values += (values.empty() ? "" : ", ") + value;
        }
        c.Execute("insert into " + table + " (" + columns + ") select " + values + " from " + table +
                  " where pageId = " + std::to_string(page::members));
        c.Execute("insert into VORPIX_PAGES_GROUPS_" + std::string(copy) + " (pageId, groupId) values (" +
                  std::to_string(kChild) + ", 0)");
    }
}

std::string groupName(ado::Connection& c, int id) {
    ado::Recordset rs;
    rs.Open("select name from VORPIX_USERGROUPS where groupId = " + std::to_string(id),
            platform::com::Variant(std::static_pointer_cast<platform::com::Dispatch>(c.shared_from_this())));
    return rs.Eof() ? "(none)" : platform::vb::TextOf(rs["name"].Value());
}

class InheritedLoginPage : public ::testing::TestWithParam<ado::Engine> {};

TEST_P(InheritedLoginPage, AChildOfTheMembersPageSendsItsVisitorsToTheMembersLoginPage) {
    const ado::Engine engine = GetParam();
    if (!vorpix::testsupport::engineAvailable(engine)) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    std::unique_ptr<vorpix::testsupport::TestDatabase> db;
    if (engine == ado::Engine::PostgreSQL) db = std::make_unique<vorpix::testsupport::TestDatabase>(engine, false);
    const fs::path folder = fs::temp_directory_path() / ("vorpix-inherited-login-" + std::to_string(::getpid()) + "-" +
                                                         std::string(ado::engineName(engine)));
    fs::remove_all(folder);
    webhost::demo::prepareDemoInstallation(folder, webhost::demo::demoFiles(), db ? db->connectionText() : "");
    auto c = std::make_shared<ado::Connection>();
    c->Open(db ? db->connectionText() : "sqlite:" + (folder / "vorpix.db").string());
    EXPECT_EQ(groupName(*c, 0), "inherited");
    EXPECT_EQ(groupName(*c, 1), "everybody");
    addChildOfMembers(*c);

    // The installation as it stands, then as one made before: group 0 stored as "Inherit".
    for (const bool madeBefore : {false, true}) {
        SCOPED_TRACE(madeBefore ? "a database made before" : "the installed data");
        if (madeBefore) c->Execute("update VORPIX_USERGROUPS set name = 'Inherit' where groupId = 0");
        {
            ServerProcess host(folder);
            ASSERT_TRUE(host.started()) << host.log();
        }
        EXPECT_EQ(groupName(*c, 0), "inherited");
        std::unique_ptr<platform::asp::ObjectContext::Scope> scope;
        auto manager = editorManager(folder, c, "INHERITED-LOGIN", "/vorpix/admin.asp", scope);
        for (const char* mode : {"D", "L"}) EXPECT_EQ(manager->getLoginPage(std::to_string(kChild), mode), page::login) << mode;
        manager->getPage(std::to_string(kChild), "D");
        EXPECT_EQ(manager->pgGroups(), "inherited");
        EXPECT_EQ(manager->pgLoginPage(), page::login);
    }
    c->Close();
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Engines, InheritedLoginPage, ::testing::Values(ado::Engine::SQLite, ado::Engine::PostgreSQL),
                         [](const auto& info) { return std::string(ado::engineName(info.param)); });

}  // namespace
