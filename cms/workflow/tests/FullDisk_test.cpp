// FullDisk_test.cpp - a publish whose installation folder lies on a disk with no room left, while
// the database beside it has room: the live site is published, the search copy stays due and the
// log says the disk is full; once there is room again the copy follows.
#include "WorkflowFixture.h"

#include "platform/win32/testing/SmallDisk.h"

using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;

namespace {

class FullDiskTest : public WorkflowTest {};

}  // namespace

TEST_P(FullDiskTest, APublishOnAFullDiskLeavesItsSearchCopyDueAndSaysWhy) {
    platform::win32::testing::SmallDisk disk(2);
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    fs::create_directories(disk.path() / "search" / "html");
    // The installation folder (the search's copies) on the small disk; the database has room.
    application().SetValue("vorpix_install_path", platform::com::Variant(disk.path().string() + "/"));
    const fs::path copy = disk.path() / "search/html/en/01/01.en.01.02.html";
    exec("update VORPIX_PAGES_DESIGN set template = 0 where pageId = 4");  // a page with a copy of its own
    for (bool cascading : {false, true}) {
        SCOPED_TRACE(cascading ? "cascading" : "one page");
        const std::string word = cascading ? "egret" : "heron";
        {
            auto m = manager();
            ASSERT_EQ(m->saveBody("4", 1, "<p>" + word + "</p>"), "0");
            ASSERT_NE(m->approvePage("4", 1), "");
        }
        ASSERT_TRUE(disk.fill());
        ::testing::internal::CaptureStderr();
        auto m = manager();
        const std::string answer = cascading ? m->publishPageCascading("4") : m->publishPage("4");
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(answer.rfind("-", 0), 0u) << answer;  // published
        EXPECT_NE(table("VORPIX_BODIES_LIVE").find(word), std::string::npos);
        EXPECT_GT(count("VORPIX_DUE_WORK"), 0);
        EXPECT_NE(log.find("No space left on device"), std::string::npos) << log;
        EXPECT_EQ(log.find("Input/output error"), std::string::npos) << log;

        disk.empty();
        manager()->followDueWork();
        EXPECT_EQ(count("VORPIX_DUE_WORK"), 0);
        std::ifstream in(copy, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string wide;
        for (char c : word) wide += std::string{c, '\0'};
        EXPECT_NE(text.find(wide), std::string::npos) << "the copy followed once there was room";
    }
}

VORPIX_DATABASE_TEST_SUITE(FullDiskTest);
