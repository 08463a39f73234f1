// Dates.h - the runtime's date functions over the date serial.
//
// A date is a Double serial: whole days since 1899-12-30, the time of day as the fraction. Before
// that day the serial is negative and the fraction still counts forward from midnight (-1.25 is
// 1899-12-29 06:00), as the runtime keeps it. Dates run from 100-01-01 to 9999-12-31; results
// outside raise 5. Times resolve to whole seconds. Intervals ("yyyy", "q", "m", "y", "d", "w",
// "ww", "h", "n", "s") match without regard to case; an unknown interval raises 5.
// Week days count from 1; firstDayOfWeek is 1 (Sunday, also for 0) to 7 (Saturday).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace platform::vb {

using com::DateValue;

inline constexpr double kMinDateSerial = -657434.0;           // 100-01-01
inline constexpr double kMaxDateSerial = 2958465.999988426;   // 9999-12-31 23:59:59

// One date broken into its parts (the time rounded to the second).
struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};
CivilTime civilOf(DateValue date);

// Two-digit years 0..29 mean 2000..2029 and 30..99 mean 1930..1999. Months and days outside
// their range carry over (month 13 is January of the next year, day 0 the last of the month before).
DateValue DateSerial(long year, long month, long day);
DateValue TimeSerial(long hour, long minute, long second);
// The date part and the time part of a date.
DateValue DateValueOf(DateValue date);
DateValue TimeValueOf(DateValue date);

int Year(DateValue date);
int Month(DateValue date);
int Day(DateValue date);
int Hour(DateValue date);
int Minute(DateValue date);
int Second(DateValue date);
int Weekday(DateValue date, int firstDayOfWeek = 1);

// Adds `number` (rounded to a whole number) intervals. Months keep the day of the month, cut to
// the month's last day (January 31 + 1 month is the last of February).
DateValue DateAdd(std::string_view interval, double number, DateValue date);
// The number of interval boundaries crossed from `from` to `to` (negative when `to` is earlier):
// DateDiff("yyyy", Dec 31, Jan 1) is 1. "w" counts whole weeks, "ww" first days of weeks.
std::int64_t DateDiff(std::string_view interval, DateValue from, DateValue to, int firstDayOfWeek = 1);
// firstWeekOfYear: 1 the week of January 1, 2 the first week of four days, 3 the first full week.
int DatePart(std::string_view interval, DateValue date, int firstDayOfWeek = 1, int firstWeekOfYear = 1);

// A date text as CDate reads it on an English (United States) server: "1/31/2024",
// "2024-01-31", "31.1.2024" when the day cannot be a month, "January 31, 2024", "31 Jan 2024",
// optionally followed (or alone) by a time "14:05", "2:05:09 PM". nullopt when it is no date.
std::optional<DateValue> parseDate(std::string_view text);

// The runtime's general date text: "1/31/2024 2:05:09 PM"; a date without time gives the date
// alone, a time on day 0 the time alone.
std::string generalDateText(DateValue date);

}  // namespace platform::vb
