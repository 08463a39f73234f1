// DayTime_test.cpp - day and time texts from the server clock.
#include <gtest/gtest.h>

#include "cms/core/DayTime.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
namespace vb = platform::vb;

TEST(DayTime, TextsArePaddedParts) {
    struct Case {
        int y, mo, d, h, mi, s;
        const char* day;
        const char* time;
    } cases[] = {
        {2024, 3, 7, 9, 5, 3, "20240307", "09:05:03"},
        {1999, 12, 31, 23, 59, 59, "19991231", "23:59:59"},
        {2024, 2, 29, 0, 0, 0, "20240229", "00:00:00"},
        {987, 1, 1, 0, 0, 0, "09870101", "00:00:00"},
    };
    for (const auto& c : cases) {
        auto at = platform::com::DateValue{vb::DateSerial(c.y, c.mo, c.d).serial + vb::TimeSerial(c.h, c.mi, c.s).serial};
        vb::ScopedClock clock(at);
        EXPECT_EQ(today(), c.day);
        EXPECT_EQ(timeNow(), c.time);
        EXPECT_EQ(dayText(at), c.day);
    }
}

// The day follows the clock moment by moment, also across midnight and when the clock is set back.
TEST(DayTime, TodayFollowsEveryMoveOfTheClock) {
    const double midnight = vb::DateSerial(2024, 3, 8).serial;
    const double second = 1.0 / 86400;
    vb::ScopedClock clock(platform::com::DateValue{midnight - second});
    struct Step {
        double seconds;  // the clock moved by
        const char* day;
    } steps[] = {{0, "20240307"}, {0, "20240307"}, {1, "20240308"}, {0, "20240308"},
                 {-1, "20240307"}, {86400, "20240308"}, {-86400 * 366.0, "20230308"}};
    for (const auto& s : steps) {
        clock.advanceSeconds(s.seconds);
        EXPECT_EQ(today(), s.day) << s.seconds;
    }
}
