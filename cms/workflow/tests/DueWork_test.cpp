// DueWork_test.cpp - the work a change owes every server of a load-balanced installation: a share
// that refuses keeps an item of its own, which any later taking up does once the share is back;
// the other servers are not asked again.
#include "WorkflowFixture.h"

#include "cms/core/DueWork.h"

using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

class DueWorkTest : public WorkflowTest {
protected:
    void SetUp() override {
        WorkflowTest::SetUp();
        if (IsSkipped()) return;
        // Two other servers, each reached as a folder beside this installation's.
        shares_ = install_.string() + "-shares";
        fs::create_directories(shares_ + "/web1");
        application().SetValue("vorpix_loadBalancing_shareName", Variant("site"));
        application().SetValue("vorpix_loadBalancing_shareRoot", Variant(shares_ + "/{server}/"));
        exec("insert into VORPIX_SERVERS (serverName, serverDescription, serverIP, lock) values "
             "(N'web1', N'', '', ''), (N'web2', N'', '', '')");
        exec("update VORPIX_PAGES_DESIGN set template = 0 where pageId = 4");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(shares_, ec);
        WorkflowTest::TearDown();
    }
    std::string copyOn(const std::string& server) {
        std::ifstream in(shares_ + "/" + server + "/search/html/en/01/01.en.01.02.html", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::string items() {
        return table("VORPIX_DUE_WORK", "serverName, kind, subject, pageId");
    }
    std::string shares_;
};

}  // namespace

TEST_P(DueWorkTest, AShareThatRefusedGetsItsCopyOnceItIsBack) {
    auto m = manager();
    ASSERT_EQ(m->saveBody("4", 1, "<p>heron</p>"), "0");
    ASSERT_NE(m->approvePage("4", 1), "");
    // web2's share cannot be reached: the publish stands, here and on web1.
    ASSERT_EQ(m->publishPage("4"), "1");
    const std::string here = files()["search/html/en/01/01.en.01.02.html"];
    ASSERT_NE(here.find(std::string("h\0e\0r\0o\0n", 9)), std::string::npos);
    EXPECT_EQ(copyOn("web1"), here);
    EXPECT_EQ(items(), "servername=web2|kind=page|subject=01.en.01.02|pageid=4|\n");
    // Taken up while it is still away, the item stays as it is.
    EXPECT_EQ(manager()->followDueWork(), 0u);
    EXPECT_EQ(items(), "servername=web2|kind=page|subject=01.en.01.02|pageid=4|\n");
    // Back, it gets the copy; web1's copy is not written again.
    fs::create_directories(shares_ + "/web2");
    fs::last_write_time(shares_ + "/web1/search/html/en/01/01.en.01.02.html", fs::file_time_type{});
    EXPECT_EQ(manager()->followDueWork(), 1u);
    EXPECT_EQ(copyOn("web2"), here);
    EXPECT_EQ(fs::last_write_time(shares_ + "/web1/search/html/en/01/01.en.01.02.html"), fs::file_time_type{});
    EXPECT_EQ(items(), "");
    // Its catalog follows its copy there.
    EXPECT_TRUE(fs::is_directory(shares_ + "/web2/search/catalog"));
}

TEST_P(DueWorkTest, TheWorkFilesAKilledWriterLeftInTheScopeGoWithItsItem) {
    auto m = manager();
    ASSERT_EQ(m->saveBody("4", 1, "<p>heron</p>"), "0");
    ASSERT_NE(m->approvePage("4", 1), "");
    ASSERT_EQ(m->publishPage("4"), "1");  // web2 away: its item stays
    // web2 back with what a writer killed before its renames left there.
    const fs::path dir = shares_ + "/web2/search/html/en/01";
    fs::create_directories(dir);
    for (const char* name : {".01.en.01.02.html.part-aB3dE9", ".01.en.03.html.part-aB3dE9"})
        std::ofstream(dir / name) << "partial";
    EXPECT_EQ(manager()->followDueWork(), 1u);
    EXPECT_FALSE(fs::exists(dir / ".01.en.01.02.html.part-aB3dE9"));
    EXPECT_FALSE(copyOn("web2").empty());
    // Another page's work file is not this item's: it may be a writer's at work on that page.
    EXPECT_TRUE(fs::exists(dir / ".01.en.03.html.part-aB3dE9"));
}

VORPIX_DATABASE_TEST_SUITE(DueWorkTest);
