// FaultInjection_test.cpp - publishing, cascading and moving fail at each statement of their unit
// of work in turn (and at its commit): every failure leaves design, live, bodies and the static
// copies exactly as they were, and the run that fails nothing does the whole work. (What a unit
// leaves due after its commit is repaired as a killed process's is: ChangesKilled_test.cpp.)
#include "WorkflowFixture.h"

#include <functional>

using namespace vorpix;
using vorpix::testing::FaultInjector;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::ComError;

namespace {

class FaultInjectionTest : public WorkflowTest {
protected:
    // Runs the operation with a failure at statement 1, 2, ... until it runs through without one;
    // answers the number of statements of the unit (commit included). A failure is raised as
    // 40000, or answered with `failure` by the members that answer their failures.
    int failEachStatement(const std::function<std::string(cManager&)>& operation, const std::string& success,
                          const std::string& failure = "") {
        const std::string rows = database();
        const auto mirror = files();
        for (int n = 1;; ++n) {
            auto m = manager();
            FaultInjector injector(n, /*firstUnitOnly=*/true);
            std::string answer;
            bool raised = false;
            try {
                answer = operation(*m);
            } catch (const ComError& e) {
                raised = true;
                EXPECT_EQ(e.number(), 40000);
                EXPECT_NE(e.description().find("forced failure of statement " + std::to_string(n)), std::string::npos)
                    << e.description();
            }
            if (injector.seen() < n) {
                EXPECT_FALSE(raised);
                EXPECT_EQ(answer, success);
                return n - 1;
            }
            EXPECT_TRUE(raised || (!failure.empty() && answer == failure))
                << "statement " << n << " failed, and the answer was " << answer;
            EXPECT_EQ(database(), rows) << "after a failure at statement " << n;
            EXPECT_EQ(files(), mirror) << "after a failure at statement " << n;
        }
    }
    void mirrorEveryLivePage() {
        for (const char* node : {"01.en", "01.en.01", "01.en.01.01", "01.en.02.01", "01.en.03"}) writeMirror(node);
    }
};

}  // namespace

TEST_P(FaultInjectionTest, PublishingOnePage) {
    auto m = manager();
    ASSERT_EQ(m->saveBody("4", 1, "<p>history</p>"), "0");
    exec("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) values (4, 2)");
    ASSERT_EQ(m->approvePage("4", 1), "M001");
    mirrorEveryLivePage();
    const int statements = failEachStatement([](cManager& c) { return c.publishPage("4"); }, "1");
    EXPECT_GE(statements, 10);
    EXPECT_EQ(count("VORPIX_BODIES_LIVE", "pageId = 4"), 1);
}

TEST_P(FaultInjectionTest, RemovingAPage) {
    auto m = manager();
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1, deleteStatus = 1 where pageId = 2");
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (3, 1, 1, 0, 'team')");
    exec("update VORPIX_PAGES_LIVE set previous = 3 where pageId = 6");
    mirrorEveryLivePage();
    failEachStatement([](cManager& c) { return c.publishPage("2"); }, "0");
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "pageId in (2, 3, 4)"), 0);
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01.01")));
    EXPECT_TRUE(fs::exists(mirrorFile("01.en.02.01")));
}

TEST_P(FaultInjectionTest, ACascadeThatPublishesAndRemoves) {
    addDesignPage(20, "01.en.04", "P", "New");
    addDesignPage(21, "01.en.04.01", "P", "Child");
    addDesignPage(22, "01.en.04.02", "P", "Second");
    exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (20, 1, 1, 0, 'a'), "
         "(21, 1, 1, 0, 'b'), (22, 1, 1, 0, 'c')");
    // Widget (6) goes live again, About (2) and its subtree are removed.
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1, deleteStatus = 1 where pageId = 2");
    exec("update VORPIX_PAGES_DESIGN set approveStatus = 1, editStatus = 'M', Title = N'Widget 2' where pageId = 6");
    mirrorEveryLivePage();
    failEachStatement([](cManager& c) { return c.publishPageCascading("01.en"); }, "5");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId in (20, 21, 22)"), 3);
    EXPECT_EQ(text("select Title from VORPIX_PAGES_LIVE where pageId = 6"), "Widget 2");
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "pageId in (2, 3, 4)"), 0);
    EXPECT_FALSE(fs::exists(mirrorFile("01.en.01")));
}

TEST_P(FaultInjectionTest, MovingASubtree) {
    exec("insert into VORPIX_SEARCH (search_pageId, search_pageScopes) values (7, '01.en.01.01')");
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
         "values (2, '01', 'en', 0, 0, 1, 0, 0, '01.en.01')");
    mirrorEveryLivePage();
    failEachStatement([](cManager& c) { return c.movePage("2", "5"); }, "01.en.02.02", "-99");
    EXPECT_EQ(text("select nodeId from VORPIX_PAGES_LIVE where pageId = 3"), "01.en.02.02.01");
    EXPECT_TRUE(fs::exists(mirrorFile("01.en.02.02.01")));
    EXPECT_EQ(text("select siteLock from VORPIX_LOGINS where loginId = 2"), "");
}

TEST_P(FaultInjectionTest, PastingASubtree) {
    failEachStatement([](cManager& c) { return c.pastePage("D", "2", "5", 1); }, "01.en.02.02", "-99");
    EXPECT_EQ(count("VORPIX_PAGES_DESIGN", "nodeId like '01.en.02.02%'"), 3);
}

VORPIX_DATABASE_TEST_SUITE(FaultInjectionTest);
