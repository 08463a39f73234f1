// PublishKilled_test.cpp - a publish, of one page or of a subtree, killed (SIGKILL of the process
// publishing) at every point of its work, on each engine: afterwards, and once a later publish took up what it left, the search
// copy of the page holds exactly what its live copy holds.
#include "WorkflowFixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/ado/ConnectionPool.h"

using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;

namespace {

class PublishKilledTest : public WorkflowTest {
protected:
    // The publish in a process of its own, on a connection of its own, as a page request runs it.
    pid_t publishInChild(bool cascading) {
        // The child must not inherit an idle connection of this process: it would speak on this
        // process's own session.
        platform::ado::ConnectionPool::own().clear();
        pid_t pid = ::fork();
        if (pid == 0) {
            auto own = db().connect();
            vorpix::cManager m(context());
            m.connect(platform::com::Variant(own));
            const std::string answer = cascading ? m.publishPageCascading("4") : m.publishPage("4");
            ::_exit(answer == "1" ? 0 : 1);
        }
        return pid;
    }
    std::string liveTitle() { return text("select Title from VORPIX_PAGES_LIVE where pageId = 4"); }
    bool marked() { return fs::exists(install_ / "search/pending-4"); }
};

// Where the publishing process is when it is killed.
enum class Point { AtOnce, Marked, LiveCommitted, MirrorWritten, Ended };

}  // namespace

TEST_P(PublishKilledTest, TheSearchCopyFollowsTheLiveCopyWhereverThePublishDies) {
    const Point points[] = {Point::AtOnce,        Point::Marked, Point::LiveCommitted, Point::MirrorWritten,
                            Point::Ended,         Point::AtOnce, Point::Marked,        Point::LiveCommitted,
                            Point::MirrorWritten, Point::Marked, Point::LiveCommitted, Point::LiveCommitted};
    int version = 0;
    for (Point point : points) {
        ++version;
        // Every other publish takes the page with its subtree.
        const bool cascading = version % 2 == 0;
        SCOPED_TRACE("version " + std::to_string(version) + ", point " + std::to_string(static_cast<int>(point)) +
                     (cascading ? ", cascading" : ""));
        const std::string title = "Version " + std::to_string(version);
        {
            auto m = manager();
            ASSERT_EQ(m->saveBody("4", 1, "<p>" + title + "</p>"), "0");
            exec("update VORPIX_PAGES_DESIGN set Title = N'" + title + "' where pageId = 4");
            ASSERT_NE(m->approvePage("4", 1), "");
        }
        const std::string mirrored = "<TITLE>" + title + "</TITLE>";
        pid_t child = publishInChild(cascading);
        // Waited for by looking at what the publish leaves, never for a time.
        for (bool reached = point == Point::AtOnce; !reached;) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                child = -1;  // it ended before the point: the point is past
                break;
            }
            switch (point) {
            case Point::Marked: reached = marked(); break;
            case Point::LiveCommitted: reached = liveTitle() == title; break;
            case Point::MirrorWritten: reached = mirrorText("01.en.01.02").find(mirrored) != std::string::npos; break;
            default: break;
            }
            if (!reached) std::this_thread::yield();
        }
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        // Publishing again (refused or not) takes up what the killed publish left undone.
        const std::string again = cascading ? manager()->publishPageCascading("4") : manager()->publishPage("4");
        EXPECT_TRUE(again == (cascading ? "0" : "-2") || again == "1") << again;
        EXPECT_EQ(liveTitle(), title);
        EXPECT_NE(mirrorText("01.en.01.02").find(mirrored), std::string::npos) << mirrorText("01.en.01.02");
        EXPECT_FALSE(marked());
    }
}

VORPIX_DATABASE_TEST_SUITE(PublishKilledTest);
