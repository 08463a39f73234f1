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
