// PageIdentity_test.cpp - page ids and tree paths, new child paths and sort positions, page and
// title tests and link targets over the test installation's page tree.
#include <gtest/gtest.h>

#include "cms/core/PageIdentity.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
using platform::com::Variant;

class PageIdentityTest : public testsupport::InstallationTest {
protected:
    // A design page row below `parent` with the given path and sort position.
    void addPage(const std::string& nodeId, const std::string& parent, int orderId, const char* type = "P") {
        exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title) values ('01', 'en', '" +
             nodeId + "', '" + parent + "', " + std::to_string(orderId) + ", '" + type + "', N'x" + nodeId + "')");
    }
    std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
};

TEST(PageIdentity, TheLookupStatements) {
    EXPECT_EQ(identity::nodeIdQuery(42), "select nodeId from VORPIX_PAGES_DESIGN where pageId = 42");
    EXPECT_EQ(identity::pageIdQuery("01.en'02"), "select pageId from VORPIX_PAGES_DESIGN where nodeId = '01.en''02'");
}

TEST_P(PageIdentityTest, ARequestThatKeepsItsReadsAsksEachOnce) {
    int statements = 0;
    platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent& e) {
        if (e.kind == platform::ado::StatementEvent::Kind::Statement) ++statements;
    });
    Variant c(db().connect());
    EXPECT_EQ(identity::getNodeId(c, 3), "01.en.01.01");
    EXPECT_EQ(identity::getNodeId(c, 3), "01.en.01.01");
    EXPECT_EQ(statements, 2);  // a request that does not keep its reads asks every time

    context()->keepReads();
    statements = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(identity::getNodeId(c, 3), "01.en.01.01");
        EXPECT_EQ(identity::getPageId(c, " 01.en.01.01 "), 3);
        EXPECT_EQ(identity::getNodeId(c, 999), "");
        EXPECT_EQ(identity::getPageId(c, "01.en.77"), -1);
        EXPECT_EQ(identity::resolve(c, "3").nodeId, "01.en.01.01");
    }
    EXPECT_EQ(statements, 4);
}

TEST_P(PageIdentityTest, IdToPathAndBack) {
    Variant c = connVar();
    struct Case {
        double id;
        const char* path;
    } ids[] = {{3, "01.en.01.01"}, {1, "01.en"}, {0, ""}, {-1, ""}, {999, ""}};
    for (const auto& k : ids) EXPECT_EQ(identity::getNodeId(c, k.id), k.path) << k.id;
    exec("insert into VORPIX_PAGES_LIVE (pageId, nodeId, Parent, orderId, Type, Title) values "
         "(500, '01.en.50', '01.en', 50, 'P', N'live only')");
    EXPECT_EQ(identity::getNodeId(c, 500), "");  // conversions read the design copy only

    struct PathCase {
        const char* path;
        double id;
    } paths[] = {{"01.en.01.01", 3}, {" 01.en.01.01 ", 3}, {"01.EN.01.01", 3}, {"   ", -1}, {"", -1}, {"01.en.77", -1}, {"01.en.50", -1}};
    for (const auto& k : paths) EXPECT_EQ(identity::getPageId(c, k.path), k.id) << k.path;

    auto page = identity::resolve(c, " 01.EN.01 ");
    EXPECT_EQ(page.pageId, 2);
    EXPECT_EQ(page.nodeId, "01.en.01");
    EXPECT_TRUE(page.namesPage());
    EXPECT_FALSE(identity::resolve(c, "01.en.77").namesPage());
    EXPECT_FALSE(identity::resolve(c, "0").namesPage());
}

TEST_P(PageIdentityTest, NewChildPaths) {
    Variant c = connVar();
    struct Case {
        const char* parent;
        const char* want;
    } cases[] = {
        {"01.en.02.01", "01.en.02.01.01"},  // no children yet
        {"01.en.01", "01.en.01.03"},        // 01 and 02 taken
        {"01.en", "01.en.04"},              // 01, 02, 03 and the system branch 99
        {"1", "01.en.04"},                  // the root by its page id
        {"01.en.99.01", "01.en.99.01.03"},
        {"01.e", ""},
        {"01.en.77", ""},  // no such design page
        {"0", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(identity::getNewChild(c, k.parent), k.want) << k.parent;

    addPage("01.en.01.04", "01.en.01", 4);  // a gap at 03
    EXPECT_EQ(identity::getNewChild(c, "01.en.01"), "01.en.01.03");

    for (int n = 4; n <= 98; ++n) addPage("01.en." + two(n), "01.en", n);
    EXPECT_EQ(identity::getNewChild(c, "01.en"), "");  // 01 to 98 are all taken

    for (int n = 3; n <= 98; ++n) addPage("01.en.99.01." + two(n), "01.en.99.01", n);
    EXPECT_EQ(identity::getNewChild(c, "01.en.99.01"), "01.en.99.01.99");  // below a system path

    addPage("01.en.02.01.xy", "01.en.02.01", 1);
    try {
        identity::getNewChild(c, "01.en.02.01");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.description().rfind("Error in function getNewChild !\r\n", 0), 0u) << e.description();
    }
}

TEST_P(PageIdentityTest, NewSortPositions) {
    Variant c = connVar();
    EXPECT_EQ(identity::getNewOrderId(c, "01.en.99"), 99);
    EXPECT_EQ(identity::getNewOrderId(c, "01.en"), -1);
    EXPECT_EQ(identity::getNewOrderId(c, "01.en.04"), 4);  // root children 1, 2, 3 (99 does not count)
    exec("update VORPIX_PAGES_DESIGN set orderId = 3 where pageId = 6");
    addPage("01.en.02.02", "01.en.02", 7);
    EXPECT_EQ(identity::getNewOrderId(c, "01.en.02.03"), 8);
    EXPECT_EQ(identity::getNewOrderId(c, "6"), 8);  // a page id stands for its path
    exec("update VORPIX_PAGES_DESIGN set orderId = 98 where pageId = 6");
    exec("update VORPIX_PAGES_DESIGN set orderId = 1 where nodeId = '01.en.02.02'");
    EXPECT_EQ(identity::getNewOrderId(c, "01.en.02.03"), 2);  // 98 taken: the first gap from 1
    for (int n = 2; n <= 97; ++n) addPage("01.en.02." + two(n + 1), "01.en.02", n);
    EXPECT_EQ(identity::getNewOrderId(c, "01.en.02.50"), -1);
    EXPECT_EQ(identity::getNewOrderId(c, "01.en.02.99"), 99);  // a path ending .99 is a system branch
    EXPECT_EQ(identity::getNewOrderId(c, "01.en.99.01.03"), 3);  // below a system path up to 99
}

TEST_P(PageIdentityTest, PagesAndTitles) {
    Variant c = connVar();
    struct PageCase {
        const char* ident;
        const char* mode;
        bool want;
    } pages[] = {
        {"3", "L", true},    {"4", "L", false}, {"4", "d", true},  {"4", " d", false},
        {"01.en.01.02", "D", true}, {"0", "D", false}, {"01.en.77", "D", false},
    };
    for (const auto& k : pages) EXPECT_EQ(identity::isPage(c, k.ident, k.mode), k.want) << k.ident << k.mode;

    struct TitleCase {
        const char* parent;
        const char* title;
        const char* mode;
        const char* self;
        bool want;
    } titles[] = {
        {"01.en.01", "Team", "", "", true},
        {"2", " team ", "D", "", true},
        {"01.en.01", "Team", "D", "3", false},  // a page keeps its own title
        {"01.en.01", "History", "L", "", false},
        {"01.en.01", "History", " d", "", true},
        {"01.en.01", "Nobody", "D", "", false},
        {"01.e", "Team", "D", "", false},
    };
    for (const auto& k : titles)
        EXPECT_EQ(identity::isPageTitle(c, k.parent, k.title, k.mode, k.self), k.want) << k.title << k.mode;
}

TEST_P(PageIdentityTest, LinkTargets) {
    platform::vb::ScopedClock clock(platform::vb::DateSerial(2024, 3, 15));
    exec("update VORPIX_PAGES_LIVE set onlineTo = '20240314' where pageId = 3");
    addPage("01.en.04", "01.en", 4, "F");
    exec("insert into VORPIX_PAGES_LIVE (pageId, nodeId, Parent, orderId, Type, Title, online) select pageId, nodeId, "
         "Parent, orderId, Type, Title, 1 from VORPIX_PAGES_DESIGN where nodeId = '01.en.04'");
    Variant c = connVar();
    struct Case {
        const char* ident;
        const char* mode;
        double want;
    } cases[] = {
        {"2", "L", 2},
        {"3", "L", -2},  // its window ended yesterday
        {"3", "D", 3},   // the design copy ignores the online state
        {"5", "L", -2},  // a folder leads to its first child, off line
        {"5", " d ", 6},
        {"01.en.99", "L", -2},  // down through two folders to a page that is off line
        {"01.en.04", "L", -1},  // a live folder without children
        {"4", "L", -1},
        {"0", "L", -1},
    };
    for (const auto& k : cases) EXPECT_EQ(identity::getPgId(c, k.ident, k.mode), k.want) << k.ident << k.mode;
    // A live page without an online flag is not on line.
    exec("update VORPIX_PAGES_LIVE set online = NULL where pageId = 2");
    EXPECT_EQ(identity::getPgId(c, "2", "L"), -2);
}

VORPIX_DATABASE_TEST_SUITE(PageIdentityTest);
