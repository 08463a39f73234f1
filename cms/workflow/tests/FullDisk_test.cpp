// FullDisk_test.cpp - a publish whose installation folder lies on a disk with no room left: it is
// refused before anything is committed, and the refusal says that the disk is full.
#include "WorkflowFixture.h"

#include "platform/win32/testing/SmallDisk.h"

using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;

namespace {

class FullDiskTest : public WorkflowTest {};

}  // namespace

TEST_P(FullDiskTest, APublishRefusedForLackOfRoomSaysSo) {
    platform::win32::testing::SmallDisk disk(2);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    fs::create_directories(disk.path() / "search" / "html");
    {
        auto m = manager();
        ASSERT_EQ(m->saveBody("4", 1, "<p>Not to be published</p>"), "0");
        ASSERT_NE(m->approvePage("4", 1), "");
    }
    const std::string live = table("VORPIX_PAGES_LIVE") + table("VORPIX_BODIES_LIVE");
    // The installation folder (the search's copies and marks) on the small disk, filled; the
    // database beside it has room.
    application().SetValue("vorpix_install_path", platform::com::Variant(disk.path().string() + "/"));
    for (bool cascading : {false, true}) {
        SCOPED_TRACE(cascading ? "cascading" : "one page");
        auto m = manager();
        ASSERT_TRUE(disk.fill());
        try {
            const std::string answer = cascading ? m->publishPageCascading("4") : m->publishPage("4");
            ADD_FAILURE() << "published on a full disk: " << answer;
        } catch (const platform::com::ComError& e) {
            EXPECT_NE(e.description().find("No space left on device"), std::string::npos) << e.description();
            EXPECT_EQ(e.description().find("Input/output error"), std::string::npos) << e.description();
        }
        EXPECT_EQ(table("VORPIX_PAGES_LIVE") + table("VORPIX_BODIES_LIVE"), live);
        disk.empty();
    }
}

VORPIX_DATABASE_TEST_SUITE(FullDiskTest);
