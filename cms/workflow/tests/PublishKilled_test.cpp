// PublishKilled_test.cpp - a publish, of one page or of a subtree, killed (SIGKILL of the process
// publishing) at every step of its work, on each engine: once a later publish took up what it
// left, the search copy of the page holds exactly what its live copy holds, and nothing is left
// due.
#include "WorkflowFixture.h"

#include "cms/testsupport/KilledRun.h"

using vorpix::testing::WorkflowTest;
using vorpix::testsupport::ChildWork;
namespace fs = std::filesystem;

namespace {

class PublishKilledTest : public WorkflowTest {
protected:
    // The publish in a process of its own, on a connection of its own, as a page request runs it.
    ChildWork publish(bool cascading) {
        return managerChange([cascading](vorpix::cManager& m) {
            return (cascading ? m.publishPageCascading("4") : m.publishPage("4")) == "1";
        });
    }
    std::string liveTitle() { return text("select Title from VORPIX_PAGES_LIVE where pageId = 4"); }
    void newVersion(const std::string& title) {
        auto m = manager();
        ASSERT_EQ(m->saveBody("4", 1, "<p>" + title + "</p>"), "0");
        exec("update VORPIX_PAGES_DESIGN set Title = N'" + title + "' where pageId = 4");
        ASSERT_NE(m->approvePage("4", 1), "");
    }
};

}  // namespace

TEST_P(PublishKilledTest, TheSearchCopyFollowsTheLiveCopyWhereverThePublishDies) {
    // The page takes its parent's content template, so that its copy shows its body.
    exec("update VORPIX_PAGES_DESIGN set template = 0 where pageId = 4");
    // Live once already: every publish below finds its live row, and so sends the same steps.
    newVersion("Version 0");
    ASSERT_EQ(manager()->publishPage("4"), "1");
    int version = 0;
    for (bool cascading : {false, true}) {
        newVersion("Version " + std::to_string(++version));
        const auto events = vorpix::testsupport::eventsOf(publish(cascading));
        ASSERT_FALSE(events.empty());
        for (int point : vorpix::testsupport::killPoints(events)) {
            const std::string title = "Version " + std::to_string(++version);
            SCOPED_TRACE(title + ", killed before event " + std::to_string(point) + (cascading ? ", cascading" : ""));
            newVersion(title);
            EXPECT_EQ(vorpix::testsupport::runKilledAt(point, publish(cascading)), point <= static_cast<int>(events.size()));
            // Publishing again (refused or not) takes up what the killed publish left undone.
            const std::string again = cascading ? manager()->publishPageCascading("4") : manager()->publishPage("4");
            EXPECT_TRUE(again == (cascading ? "0" : "-2") || again == "1") << again;
            EXPECT_EQ(liveTitle(), title);
            EXPECT_NE(mirrorText("01.en.01.02").find("<TITLE>" + title + "</TITLE>"), std::string::npos)
                << mirrorText("01.en.01.02");
            EXPECT_NE(mirrorText("01.en.01.02").find("<p>" + title + "</p>"), std::string::npos) << mirrorText("01.en.01.02");
            EXPECT_EQ(count("VORPIX_DUE_WORK"), 0);
        }
    }
}

VORPIX_DATABASE_TEST_SUITE(PublishKilledTest);
