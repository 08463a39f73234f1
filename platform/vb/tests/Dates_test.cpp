// Dates_test.cpp - the serial calendar, date arithmetic, reading date texts and the fixed clock.
#include "platform/vb/Dates.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "platform/com/ComError.h"
#include "platform/com/tests/ErrorOf.h"
#include "platform/vb/Clock.h"

using namespace platform::vb;
using platform::com::test_support::errorOf;
using platform::com::ComError;

namespace {


// Tests dates held as a serial, whole days counted from 12/30/1899 with the time of day as a
// fraction. The helper at builds such a value from a day and a time, and text turns a result into
// the general date form that the expectations are written in. The tests go from building and
// splitting serials to date arithmetic, to reading texts and to the clock. ScopedClock fixes the
// current time for as long as it lives, so results that depend on today stay the same on each run.
DateValue at(long y, long m, long d, long h = 0, long n = 0, long s = 0) {
    DateValue day = DateSerial(y, m, d);
    return DateValue{day.serial + TimeSerial(h, n, s).serial};
}

std::string text(DateValue d) { return generalDateText(d); }

}  // namespace

TEST(Dates, SerialsAndCarryOver) {
    EXPECT_DOUBLE_EQ(DateSerial(1899, 12, 30).serial, 0);
    EXPECT_DOUBLE_EQ(DateSerial(2000, 1, 1).serial, 36526);
    EXPECT_DOUBLE_EQ(DateSerial(1900, 1, 1).serial, 2);
    EXPECT_DOUBLE_EQ(DateSerial(1899, 12, 29).serial, -1);
    // Month 13 carries into January of the next year. Likewise day 0 of March below is the last
    // day of February.
    EXPECT_EQ(text(DateSerial(2024, 13, 1)), "1/1/2025");
    EXPECT_EQ(text(DateSerial(2024, 3, 0)), "2/29/2024");
    // Two-digit years are placed in a century: 24 becomes 2024 and 99 becomes 1999.
    EXPECT_EQ(text(DateSerial(24, 1, 1)), "1/1/2024");
    EXPECT_EQ(text(DateSerial(99, 1, 1)), "1/1/1999");
    // Before day 0 the fraction still counts forward from midnight: -1.25 is day -1 at a quarter
    // of a day, 6 AM. Adding a positive time to a negative day, as at would, gives another moment,
    // so at is for days from 0 on.
    EXPECT_EQ(text(DateValue{-1.25}), "12/29/1899 6:00:00 AM");
    EXPECT_EQ(Weekday(DateSerial(2024, 1, 1)), 2);  // a Monday
    // The second argument names the first day of the week. With 2, Monday, a Monday becomes day 1
    // instead of day 2.
    EXPECT_EQ(Weekday(DateSerial(2024, 1, 1), 2), 1);
    EXPECT_EQ(Weekday(DateSerial(1899, 12, 30)), 7);
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), 5);
    // The last second of the day lies closest to the next midnight, where a rounding slip would
    // show up as hour 24 or as the next day.
    auto d = at(2024, 2, 29, 23, 59, 59);
    EXPECT_EQ(Year(d), 2024);
    EXPECT_EQ(Month(d), 2);
    EXPECT_EQ(Day(d), 29);
    EXPECT_EQ(Hour(d), 23);
    EXPECT_EQ(Minute(d), 59);
    EXPECT_EQ(Second(d), 59);
}

TEST(Dates, DateAddDateDiffDatePart) {
    // When the target month is shorter, the day is cut back to its last day instead of running
    // over into March.
    EXPECT_EQ(text(DateAdd("m", 1, DateSerial(2024, 1, 31))), "2/29/2024");
    EXPECT_EQ(text(DateAdd("yyyy", -1, DateSerial(2024, 2, 29))), "2/28/2023");
    // A quarter is three months: November 30 leads to February, where the day is cut to 29.
    EXPECT_EQ(text(DateAdd("q", 1, DateSerial(2023, 11, 30))), "2/29/2024");
    EXPECT_EQ(text(DateAdd("d", -1, DateSerial(2024, 3, 1))), "2/29/2024");
    EXPECT_EQ(text(DateAdd("ww", 2, DateSerial(2024, 1, 1))), "1/15/2024");
    EXPECT_EQ(text(DateAdd("h", 25, at(2024, 1, 1, 12))), "1/2/2024 1:00:00 PM");
    EXPECT_EQ(text(DateAdd("n", -30, at(2024, 1, 1, 0, 15))), "12/31/2023 11:45:00 PM");
    EXPECT_EQ(text(DateAdd("S", 86400, DateSerial(1899, 12, 29))), "12:00:00 AM");  // day 0 prints as a time
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, DateValue{0}); }), 5);
    // The year would be 11000, past the last year of the calendar, 9999.
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 9000, DateSerial(2000, 1, 1)); }), 5);

    // DateDiff counts the boundaries crossed, not the time elapsed: these moments are one hour
    // apart, yet one year boundary lies between them.
    EXPECT_EQ(DateDiff("yyyy", at(2023, 12, 31, 23), at(2024, 1, 1)), 1);
    EXPECT_EQ(DateDiff("m", DateSerial(2024, 1, 31), DateSerial(2024, 2, 1)), 1);
    EXPECT_EQ(DateDiff("d", at(2024, 1, 1, 23), at(2024, 1, 2, 1)), 1);
    EXPECT_EQ(DateDiff("d", DateSerial(2024, 3, 1), DateSerial(2024, 2, 1)), -29);
    EXPECT_EQ(DateDiff("h", at(2024, 1, 1, 10, 59), at(2024, 1, 1, 11, 0)), 1);
    EXPECT_EQ(DateDiff("n", at(2024, 1, 1, 10, 0, 59), at(2024, 1, 1, 10, 1, 0)), 1);
    EXPECT_EQ(DateDiff("s", at(2024, 1, 1), at(2024, 1, 2)), 86400);
    // "w" counts full weeks from the first date, so 13 days give 1. "ww" counts the Sundays
    // passed, so a single day can be enough.
    EXPECT_EQ(DateDiff("w", DateSerial(2024, 1, 1), DateSerial(2024, 1, 14)), 1);
    EXPECT_EQ(DateDiff("ww", DateSerial(2024, 1, 6), DateSerial(2024, 1, 7)), 1);  // Saturday to Sunday
    // The difference has to stay right across day 0, from serial -1 to serial 1.
    EXPECT_EQ(DateDiff("d", DateSerial(1899, 12, 29), DateSerial(1899, 12, 31)), 2);

    EXPECT_EQ(DatePart("q", DateSerial(2024, 8, 1)), 3);
    EXPECT_EQ(DatePart("y", DateSerial(2024, 12, 31)), 366);
    // By default week 1 is the one holding January 1, and a new week begins on Sunday. January 7,
    // 2024 is a Sunday and so opens week 2.
    EXPECT_EQ(DatePart("ww", DateSerial(2024, 1, 6)), 1);
    EXPECT_EQ(DatePart("ww", DateSerial(2024, 1, 7)), 2);
    // Weeks start on Monday here, and week 1 needs at least four days in the new year. January 1,
    // 2021 is a Friday, leaving three days, so it still belongs to the old year.
    EXPECT_EQ(DatePart("ww", DateSerial(2021, 1, 1), 2, 2), 53);  // the last ISO-style week of 2020
    EXPECT_EQ(DatePart("w", DateSerial(2024, 1, 7)), 1);
}

TEST(Dates, ReadsDateTexts) {
    // A text without a year takes it from the clock: "3/4" reads as 3/4/2024 because the clock
    // stands in 2024.
    ScopedClock clock(DateSerial(2024, 6, 15));
    // The month is read first unless it can't be one: "31/1/2024" is taken as day 31 of month 1,
    // while "13/13/2024" fits neither order. Two-digit years split between centuries, so 30 means
    // 1930.
    struct Case {
        const char* in;
        const char* out;  // nullptr: no date
    } cases[] = {
        {"1/31/2024", "1/31/2024"},
        {"2024-01-31", "1/31/2024"},
        {"2024/1/31 14:05:09", "1/31/2024 2:05:09 PM"},
        {"31/1/2024", "1/31/2024"},
        {"1.2.2024", "1/2/2024"},
        {"January 31, 2024", "1/31/2024"},
        {"31 Jan 2024", "1/31/2024"},
        {"Wednesday, January 31, 2024", "1/31/2024"},
        {"Feb 2024", "2/1/2024"},
        {"3/4", "3/4/2024"},
        {"1/2/30", "1/2/1930"},
        {"14:05", "2:05:00 PM"},
        {"12:00 AM", "12:00:00 AM"},
        {"2/29/2024 12:30:00 am", "2/29/2024 12:30:00 AM"},
        {"2/30/2024", nullptr},
        {"13/13/2024", nullptr},
        {"25:00", nullptr},
        {"hello", nullptr},
        {"", nullptr},
        {"2024-01-31T10:00", nullptr},
        {"1/2/3/4", nullptr},
    };
    for (auto& c : cases) {
        auto d = parseDate(c.in);
        if (c.out) {
            // Stops the test here if nothing was read, because the next line dereferences the
            // result.
            ASSERT_TRUE(d.has_value()) << c.in;
            EXPECT_EQ(text(*d), c.out) << c.in;
        } else {
            EXPECT_FALSE(d.has_value()) << c.in;
        }
    }
}

TEST(Clock, FixedClockDrivesNowDateAndTime) {
    ScopedClock clock(at(2024, 2, 29, 8, 30, 15));
    EXPECT_EQ(text(Now()), "2/29/2024 8:30:15 AM");
    EXPECT_EQ(text(Date()), "2/29/2024");
    EXPECT_EQ(text(Time()), "8:30:15 AM");
    EXPECT_DOUBLE_EQ(Timer(), 8 * 3600 + 30 * 60 + 15);
    // Sixteen hours after 8:30:15 is 24:30:15, so the day moves on too, from the leap day to March
    // 1.
    clock.advanceSeconds(16 * 3600);
    EXPECT_EQ(text(Now()), "3/1/2024 12:30:15 AM");
    {
        // Clocks nest: the inner one hides the outer, and when it goes out of scope the outer
        // answers again with its advance kept.
        ScopedClock inner(DateSerial(2000, 1, 1));
        EXPECT_EQ(text(Now()), "1/1/2000");
    }
    EXPECT_EQ(text(Now()), "3/1/2024 12:30:15 AM");
}

TEST(Clock, TheSystemClockAnswersAgainOnceNoClockIsFixed) {
    { ScopedClock clock(DateSerial(2000, 1, 1)); }
    // Builds the local time as a serial from the C library, independently of the clock under test.
    auto local = [] {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        localtime_r(&t, &tm);
        return DateSerial(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday).serial +
               (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
    };
    // The three values are initialized from left to right, so now is taken between the two
    // readings. A second that ticks over in the meantime can't fail the test.
    const double before = local(), now = Now().serial, after = local();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}
