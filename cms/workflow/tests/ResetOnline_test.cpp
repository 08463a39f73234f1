// ResetOnline_test.cpp - reset from the live copy, and switching live pages on and off line over
// a window of days.
#include "WorkflowFixture.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {
class ResetOnlineTest : public WorkflowTest {};
}  // namespace

TEST_P(ResetOnlineTest, ResetRestoresTheLiveCopy) {
    auto m = manager();
    // About (2): publish it with two bodies, then change the design copy.
    ASSERT_EQ(m->approvePage("2", 0), "M000");
    ASSERT_EQ(m->saveBody("2", 1, "one"), "0");
    ASSERT_EQ(m->saveBody("2", 2, "two"), "0");
    exec("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, metaData_inherited, metaData_value) "
         "values (2, 1, 0, N'kw')");
    ASSERT_EQ(m->approvePage("2", 1), "M001");
    ASSERT_EQ(m->publishPage("2"), "1");
    ASSERT_EQ(m->clearBody("2", 2), "0");         // a body deleted in the design copy only
    ASSERT_EQ(m->saveBody("2", 3, "three"), "0");  // and one added there
    exec("update VORPIX_PAGES_DESIGN set Title = N'Changed', Heraldon = 1 where pageId = 2");
    exec("delete from VORPIX_PAGES_GROUPS_DESIGN where pageId = 2");
    exec("delete from VORPIX_PAGES_METADATA_DESIGN where metaData_pageId = 2");
    ASSERT_EQ(m->checkOut("2"), "M100");

    EXPECT_EQ(m->resetPage("01.en.01"), "PP100");  // stays checked out by the caller
    EXPECT_EQ(table("(select * from VORPIX_BODIES_DESIGN where pageId = 2) x"),
              table("(select * from VORPIX_BODIES_LIVE where pageId = 2) x"));
    EXPECT_EQ(count("VORPIX_BODIES_DESIGN", "pageId = 2 and bodyId = 2 and bodyText = 'two'"), 1);
    EXPECT_EQ(table("(select * from VORPIX_PAGES_GROUPS_DESIGN where pageId = 2) x"),
              table("(select * from VORPIX_PAGES_GROUPS_LIVE where pageId = 2) x"));
    EXPECT_EQ(count("VORPIX_PAGES_METADATA_DESIGN", "metaData_pageId = 2"), 1);
    EXPECT_EQ(text("select Title from VORPIX_PAGES_DESIGN where pageId = 2"), "About");
    EXPECT_EQ(number("select Heraldon from VORPIX_PAGES_DESIGN where pageId = 2"), 0);
    EXPECT_EQ(number("select editor from VORPIX_PAGES_DESIGN where pageId = 2"),
              number("select author from VORPIX_PAGES_LIVE where pageId = 2"));
    EXPECT_EQ(text("select action from VORPIX_AUDIT_TRAIL where action = 'reset'"), "reset");
}

TEST_P(ResetOnlineTest, ResetRefusals) {
    auto m = manager();
    EXPECT_EQ(m->resetPage("4"), "-3");     // never published
    EXPECT_EQ(m->resetPage("0"), "-3");
    EXPECT_EQ(m->resetPage("3"), "-1");     // Bob's check-out
    EXPECT_EQ(m->resetPage("2"), "-2");     // approved
    exec("delete from VORPIX_PAGES_DESIGN where pageId = 6");
    EXPECT_EQ(m->resetPage("6"), "-4");
    EXPECT_EQ(m->resetPage("7"), "AP000");  // the application page, unchanged
}

TEST_P(ResetOnlineTest, SwitchingOverAWindowOfDays) {
    auto m = manager();
    struct Case {
        int y, mo, d;         // today
        const char *from, *to;
        const char* onOff;
        int want;
    } cases[] = {
        {2024, 3, 5, "", "", "on", 1},
        {2024, 3, 5, "", "", "ON", 1},
        {2024, 3, 5, "", "", "On", 1},
        {2024, 3, 5, "", "", "yes", 0},
        {2024, 3, 5, "", "", "", 0},
        {2024, 3, 5, "20240101", "20240201", "on", 1},  // ended: switched on, shown by the window alone
        {2024, 3, 5, "20240401", "", "on", 1},          // not yet open: comes on line when it opens
        {2024, 3, 5, "20240401", "20240301", "on", 0},  // a start after its end, today between them
        {2024, 4, 5, "20240401", "20240301", "on", 1},  // the same window, today after its start
        {2024, 2, 5, "20240401", "20240301", "on", 1},  // and before its end
        {2024, 3, 5, "20240401", "20240301", "off", 0},
    };
    for (const auto& c : cases) {
        setToday(c.y, c.mo, c.d);
        exec(std::string("update VORPIX_PAGES_LIVE set online = 7, onlineFrom = '") + c.from + "', onlineTo = '" +
             c.to + "' where pageId = 2");
        EXPECT_TRUE(m->setOnOff("2", c.onOff));
        EXPECT_EQ(number("select online from VORPIX_PAGES_LIVE where pageId = 2"), c.want)
            << c.y << c.mo << c.d << " " << c.from << "-" << c.to << " " << c.onOff;
    }
    // A null end behaves as an empty one.
    exec("update VORPIX_PAGES_LIVE set onlineFrom = '20240401', onlineTo = null where pageId = 2");
    EXPECT_TRUE(m->setOnOff("2", "on"));
    EXPECT_EQ(number("select online from VORPIX_PAGES_LIVE where pageId = 2"), 1);
}

TEST_P(ResetOnlineTest, SwitchingASubtree) {
    auto m = manager();
    exec("update VORPIX_PAGES_LIVE set online = 0");
    EXPECT_TRUE(m->setOnOff("01.en", "on", false));
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "online = 1"), 1);
    EXPECT_TRUE(m->setOnOff("1", "on", true));
    // Every page of the website but the folders and the system branch.
    EXPECT_EQ(table("(select pageId from VORPIX_PAGES_LIVE where online = 1) x"),
              table("(select pageId from VORPIX_PAGES_LIVE where pageId in (1, 2, 3, 6, 7)) x"));
    EXPECT_TRUE(m->setOnOff("01.en.01", "off", true));
    EXPECT_EQ(count("VORPIX_PAGES_LIVE", "online = 1"), 3);
    EXPECT_FALSE(m->setOnOff("999", "on", true));
    EXPECT_FALSE(m->setOnOff("01.en.01.02", "on"));  // never published
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'online+'"), 1);
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'offline+'"), 1);
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", "action = 'online'"), 2);
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    EXPECT_FALSE(manager()->setOnOff("1", "on", true));
}

VORPIX_DATABASE_TEST_SUITE(ResetOnlineTest);
