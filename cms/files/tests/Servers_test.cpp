// Servers_test.cpp - the list of load-balanced servers: listing, testing a share, removing a row.
#include <gtest/gtest.h>

#include <filesystem>

#include "FilesFixture.h"
#include "cms/core/VariantTable.h"
#include "cms/core/cManager.h"
#include "platform/vb/Conversions.h"

using namespace vorpix;
namespace fs = std::filesystem;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Checks the server calls of cManager against table rows and share folders that the fixture sets
// up. Rows are added by name and then addressed by number, in the order the names were given. The
// manager is connected before any call, and the session and the application values also decide the
// answers.
class Servers : public testsupport::FilesTest {};

TEST_P(Servers, ListsByNameAndAnswersTheEmptyTextWithoutRows) {
    cManager m(context());
    m.connect(connVar());
    Variant none = m.getServerList();
    EXPECT_TRUE(none.isString() && none.asString().empty());
    addServers({"web3", "web1", "web2"});
    Variant list = m.getServerList();
    ASSERT_EQ(tableRows(list), 3u);
    ASSERT_EQ(tableColumns(list), 5u);
    // Rows went in as web3, web1, web2, so web1 in row 0 shows the sorting by name.
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(vb::TextOf(tableAt(list, 1, row)), "web" + std::to_string(row + 1));
        EXPECT_TRUE(tableAt(list, 4, row).isEmpty());
    }
}

TEST_P(Servers, ATestWritesAndRemovesTheTestFileOnTheShare) {
    addServers({"web2", "web9", "../shares/web2"});
    cManager m(context());
    m.connect(connVar());
    // A leftover file of the same name must neither fail the call nor survive it.
    write(share("web2", "97568213567.txt"), "old");
    EXPECT_TRUE(m.testServer(1));
    EXPECT_FALSE(fs::exists(share("web2", "97568213567.txt")));
    EXPECT_FALSE(m.testServer(2));   // no share mounted
    EXPECT_FALSE(m.testServer(3));   // a name that is no plain name reaches no folder
    EXPECT_FALSE(m.testServer(0));
    EXPECT_FALSE(m.testServer(-1));
    EXPECT_FALSE(m.testServer(42));  // no row
    // The same manager passed server 1 above, so the share name is read at each call, not kept
    // from connect.
    application().SetValue("vorpix_loadBalancing_shareName", Variant(""));
    EXPECT_FALSE(m.testServer(1));
}

TEST_P(Servers, DeletingNeedsALoginARowAndTheLock) {
    addServers({"web2", "web3"});
    {
        cManager m(context());
        m.connect(connVar());
        EXPECT_EQ(m.deleteServer(1, 5), "-10");
    }
    // Bob holds the lock of web3 while logged in.
    exec("update VORPIX_LOGINS set sessionId = 'BOB' where loginId = 3");
    exec("update VORPIX_SERVERS set lock = 'BOB' where serverId = 2");
    logIn(2);
    cManager m(context());
    m.connect(connVar());
    EXPECT_EQ(m.deleteServer(42, 5), "-1");
    EXPECT_EQ(m.deleteServer(2, 5), "-3");
    // With 0 as second argument the removal leaves no audit entry; the 5 used for web3 below
    // leaves one.
    EXPECT_EQ(m.deleteServer(1, 0), "");
    EXPECT_EQ(vb::CLng(scalar("select count(*) from VORPIX_AUDIT_TRAIL")), 0);
    // The row's lock still reads BOB. It stops counting because no login carries that session any
    // more.
    exec("update VORPIX_LOGINS set sessionId = '' where loginId = 3");  // Bob logged out
    EXPECT_EQ(m.deleteServer(2, 5), "");
    EXPECT_EQ(vb::CLng(scalar("select count(*) from VORPIX_SERVERS")), 0);
    EXPECT_EQ(vb::TextOf(scalar("select description from VORPIX_AUDIT_TRAIL")),
              "Load balancing server \"web3\" has been removed");
}

VORPIX_DATABASE_TEST_SUITE(Servers);

}  // namespace
