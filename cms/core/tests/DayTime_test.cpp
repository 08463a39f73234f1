// DayTime_test.cpp - day and time texts from a clock.
#include <gtest/gtest.h>

#include "cms/core/DayTime.h"

using namespace vorpix;

TEST(DayTime, TextsArePaddedParts) {
    struct Case {
        LocalTime t;
        const char* day;
        const char* time;
    } cases[] = {
        {{2024, 3, 7, 9, 5, 3}, "20240307", "09:05:03"},
        {{1999, 12, 31, 23, 59, 59}, "19991231", "23:59:59"},
        {{2024, 2, 29, 0, 0, 0}, "20240229", "00:00:00"},
        {{987, 1, 1, 12, 0, 0}, "09870101", "12:00:00"},
    };
    for (const auto& c : cases) {
        FixedClock clock(c.t);
        EXPECT_EQ(today(clock), c.day);
        EXPECT_EQ(timeNow(clock), c.time);
    }
    EXPECT_EQ(dayText(SystemClock().now()).size(), 8u);
    EXPECT_EQ(timeText(SystemClock().now()).size(), 8u);
}
