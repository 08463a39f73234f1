// Dates.cpp - civil calendar arithmetic over the date serial, and the reading of date texts.
#include "platform/vb/Dates.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Clock.h"

namespace platform::vb {

namespace {

// Calendar work runs on one straight line of whole seconds since 1899-12-30. absoluteSeconds
// brings a serial onto that line, floorDiv splits it into day and second of day, and fromAbsolute
// turns a result back into a serial and checks its range. Functions that need year, month or day
// go through civilOf, which shifts the day to a 1970 base for the civil conversions. Text reading
// cuts a string into tokens, takes the time out first, reads the date from what is left, and then
// joins both on the same line.
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kEpochShift = 25569;  // days from 1899-12-30 to 1970-01-01

// Being noreturn, it can stand as the last statement of a function that returns a value.
[[noreturn]] void invalidDateArgument() { com::raise(com::err::InvalidProcedureCall); }

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the very end. No month offset then depends on whether the year is leap.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The shift by 399 makes the division round down for
    // negative years, which keeps yoe within 0..399 and lets it be unsigned.
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 gives the days before each month: 0, 31, 61, 92
    // and so on. For January 1 the month is 10, so doy is 1532 / 5 = 306.
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 the era is 4 and
    // doe is 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: it undoes the same March-based eras and takes days since
// 1970-01-01, not a serial, so callers must subtract kEpochShift first.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing by 365. On an era's last day, doe 146096, the sum is
    // 146096 - 100 + 4 - 1 = 145999, which gives year 399; a plain division would give 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Inverts the month formula of daysFromCivil. mp is 0 for March and 11 for February, so the
    // lines below map it back to 1..12 and give January and February their calendar year again.
    unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool isLeap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// m indexes the table directly and must be 1..12. addMonths derives it within that range, and
// parseDate tests the month before calling.
int daysInMonth(long y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Serial day number of a date (0 = 1899-12-30).
std::int64_t serialDay(long y, int m, int d) { return daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) + kEpochShift; }

// A date as whole seconds since 1899-12-30 00:00 on a straight time line.
std::int64_t absoluteSeconds(DateValue date) {
    double s = date.serial;
    // NaN and infinity have no integer value, so they must be stopped before the casts below.
    if (!std::isfinite(s)) invalidDateArgument();
    double dayPart = std::trunc(s);
    // The fraction is taken without its sign because it counts forward from midnight even on
    // negative days: -1.25 gives -86400 + 21600 = -64800. Rounding may yield a full 86400, which
    // then carries into the next day instead of showing as second 60.
    auto secs = static_cast<std::int64_t>(std::llround(std::fabs(s - dayPart) * kSecondsPerDay));
    return static_cast<std::int64_t>(dayPart) * kSecondsPerDay + secs;
}

// Integer division in C++ truncates toward zero, which would put times before 1899-12-30 on the
// wrong day. For -64800 / 86400 the quotient 0 is corrected to -1, leaving a second of day of
// 21600, never a negative one.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Back from the straight time line to the runtime's serial; raises 5 outside the date range.
DateValue fromAbsolute(std::int64_t abs) {
    std::int64_t day = floorDiv(abs, kSecondsPerDay);
    std::int64_t sec = abs - day * kSecondsPerDay;
    // On negative days the fraction is subtracted, mirroring absoluteSeconds: day -1 with 21600
    // seconds becomes -1.25, where adding would give -0.75.
    double serial = day >= 0 ? static_cast<double>(day) + static_cast<double>(sec) / kSecondsPerDay
                             : static_cast<double>(day) - static_cast<double>(sec) / kSecondsPerDay;
    // Whole days are compared, so every second of the last permitted day passes.
    if (day < static_cast<std::int64_t>(kMinDateSerial) || day > static_cast<std::int64_t>(kMaxDateSerial))
        invalidDateArgument();
    return DateValue{serial};
}

std::int64_t dayOf(DateValue date) { return floorDiv(absoluteSeconds(date), kSecondsPerDay); }

int weekdayOfDay(std::int64_t day, int firstDayOfWeek) {
    // Accepts 0..7, with 0 handled as Sunday on the next line.
    if (firstDayOfWeek < 0 || firstDayOfWeek > 7) invalidDateArgument();
    if (firstDayOfWeek == 0) firstDayOfWeek = 1;
    // The double modulo keeps the result in 0..6 for days before the epoch too. Day 0 gives 6 + 1
    // = 7, Saturday.
    int sundayBased = static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;  // day 0 was a Saturday
    // Rotates the Sunday-based number so that firstDayOfWeek becomes 1. A Saturday in a week
    // starting on Monday gives (7 - 2 + 7) % 7 + 1 = 6.
    return (sundayBased - firstDayOfWeek + 7) % 7 + 1;
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval intervalOf(std::string_view name) {
    struct Entry {
        const char* name;
        Interval interval;
    };
    // Names must match in full. Note that "m" is the month and "n" the minute, while "y" is the
    // day of the year and "yyyy" the year.
    static const Entry entries[] = {{"yyyy", Interval::Year},  {"q", Interval::Quarter},   {"m", Interval::Month},
                                    {"y", Interval::DayOfYear}, {"d", Interval::Day},       {"w", Interval::Weekday},
                                    {"ww", Interval::Week},     {"h", Interval::Hour},      {"n", Interval::Minute},
                                    {"s", Interval::Second}};
    for (auto& e : entries)
        if (com::iequals(name, e.name)) return e.interval;
    invalidDateArgument();
}

DateValue addMonths(DateValue date, std::int64_t months) {
    CivilTime c = civilOf(date);
    // Months are numbered from year 0 with January as 0, so that adding and borrowing across years
    // is plain arithmetic. January 2024 plus 1 is 24289, which splits into year 2024 and month 2.
    std::int64_t total = static_cast<std::int64_t>(c.year) * 12 + (c.month - 1) + months;
    std::int64_t y = floorDiv(total, 12);
    int m = static_cast<int>(total - y * 12) + 1;
    if (y < 100 || y > 9999) invalidDateArgument();
    // Cuts the day to the target month's length: January 31, 2024 plus one month gives min(31, 29)
    // = February 29. The time of day is carried over unchanged.
    int d = std::min(c.day, daysInMonth(static_cast<long>(y), m));
    std::int64_t abs = serialDay(static_cast<long>(y), m, d) * kSecondsPerDay + c.hour * 3600 + c.minute * 60 + c.second;
    return fromAbsolute(abs);
}

}  // namespace

CivilTime civilOf(DateValue date) {
    std::int64_t abs = absoluteSeconds(date);
    std::int64_t day = floorDiv(abs, kSecondsPerDay);
    std::int64_t sec = abs - day * kSecondsPerDay;
    CivilTime c;
    // civilFromDays counts from 1970, hence the shift. Because day was rounded down, sec lies in
    // 0..86399 and the time parts need no sign handling.
    civilFromDays(day - kEpochShift, c.year, c.month, c.day);
    c.hour = static_cast<int>(sec / 3600);
    c.minute = static_cast<int>(sec / 60 % 60);
    c.second = static_cast<int>(sec % 60);
    return c;
}

DateValue DateSerial(long year, long month, long day) {
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // The same month numbering as in addMonths carries months outside 1..12: month 13 of 2024
    // gives 24300, January 2025.
    std::int64_t total = static_cast<std::int64_t>(year) * 12 + (month - 1);
    std::int64_t y = floorDiv(total, 12);
    int m = static_cast<int>(total - y * 12) + 1;
    // One year of slack is left on each side because the day can still bring the date back into
    // range: day 0 of January 10000 is 9999-12-31. fromAbsolute makes the exact check.
    if (y < 99 || y > 10000) invalidDateArgument();
    // The day is added as an offset from the month's first day, so any day number carries; day 0
    // is the last day of the month before.
    return fromAbsolute((serialDay(static_cast<long>(y), m, 1) + (day - 1)) * kSecondsPerDay);
}

DateValue TimeSerial(long hour, long minute, long second) {
    // Parts are summed without range checks, so they carry over: hour 25 gives day 1 at 01:00,
    // serial 1 + 1/24.
    return fromAbsolute(static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 + second);
}

DateValue DateValueOf(DateValue date) { return fromAbsolute(dayOf(date) * kSecondsPerDay); }

DateValue TimeValueOf(DateValue date) {
    std::int64_t abs = absoluteSeconds(date);
    // The result always lies on day 0 and is not negative: -1.25 gives 0.25.
    return fromAbsolute(abs - floorDiv(abs, kSecondsPerDay) * kSecondsPerDay);
}

int Year(DateValue date) { return civilOf(date).year; }
int Month(DateValue date) { return civilOf(date).month; }
int Day(DateValue date) { return civilOf(date).day; }
int Hour(DateValue date) { return civilOf(date).hour; }
int Minute(DateValue date) { return civilOf(date).minute; }
int Second(DateValue date) { return civilOf(date).second; }
int Weekday(DateValue date, int firstDayOfWeek) { return weekdayOfDay(dayOf(date), firstDayOfWeek); }

DateValue DateAdd(std::string_view interval, double number, DateValue date) {
    // The limit keeps the cast and the later multiplications within 64 bits; the largest, 1e10
    // weeks in seconds, is about 6e15.
    if (!std::isfinite(number) || std::fabs(number) > 1e10) invalidDateArgument();
    // nearbyint follows the current rounding mode, by default halves to even, so 2.5 adds 2
    // intervals.
    auto n = static_cast<std::int64_t>(std::nearbyint(number));
    switch (intervalOf(interval)) {
    case Interval::Year: return addMonths(date, n * 12);
    case Interval::Quarter: return addMonths(date, n * 3);
    case Interval::Month: return addMonths(date, n);
    case Interval::DayOfYear:
    case Interval::Day:
    // "y", "d" and "w" all add plain days; weekends are not skipped.
    case Interval::Weekday: return fromAbsolute(absoluteSeconds(date) + n * kSecondsPerDay);
    case Interval::Week: return fromAbsolute(absoluteSeconds(date) + n * 7 * kSecondsPerDay);
    case Interval::Hour: return fromAbsolute(absoluteSeconds(date) + n * 3600);
    case Interval::Minute: return fromAbsolute(absoluteSeconds(date) + n * 60);
    case Interval::Second: return fromAbsolute(absoluteSeconds(date) + n);
    }
    invalidDateArgument();
}

std::int64_t DateDiff(std::string_view interval, DateValue from, DateValue to, int firstDayOfWeek) {
    Interval which = intervalOf(interval);
    std::int64_t a = absoluteSeconds(from), b = absoluteSeconds(to);
    CivilTime x = civilOf(from), y = civilOf(to);
    switch (which) {
    case Interval::Year: return y.year - x.year;
    // Quarters are numbered continuously across years, so March 31 to April 1 counts 1, although
    // only a day has passed.
    case Interval::Quarter: return (y.year * 4 + (y.month - 1) / 3) - (x.year * 4 + (x.month - 1) / 3);
    case Interval::Month: return (y.year * 12 + y.month) - (x.year * 12 + x.month);
    case Interval::DayOfYear:
    case Interval::Day: return floorDiv(b, kSecondsPerDay) - floorDiv(a, kSecondsPerDay);
    // Division truncates toward zero here, so a gap of six days in either direction gives 0.
    case Interval::Weekday: return (floorDiv(b, kSecondsPerDay) - floorDiv(a, kSecondsPerDay)) / 7;
    case Interval::Week: {
        std::int64_t da = floorDiv(a, kSecondsPerDay), db = floorDiv(b, kSecondsPerDay);
        // Each day is moved back to the first day of its week, so the difference is an exact
        // multiple of 7. With Sunday first, Saturday to the following Sunday gives 1.
        std::int64_t sa = da - (weekdayOfDay(da, firstDayOfWeek) - 1);
        std::int64_t sb = db - (weekdayOfDay(db, firstDayOfWeek) - 1);
        return (sb - sa) / 7;
    }
    // Rounding both ends down counts the full hours crossed: 1:59 to 2:00 gives 1. Minutes work
    // the same way.
    case Interval::Hour: return floorDiv(b, 3600) - floorDiv(a, 3600);
    case Interval::Minute: return floorDiv(b, 60) - floorDiv(a, 60);
    case Interval::Second: return b - a;
    }
    invalidDateArgument();
}

int DatePart(std::string_view interval, DateValue date, int firstDayOfWeek, int firstWeekOfYear) {
    CivilTime c = civilOf(date);
    switch (intervalOf(interval)) {
    case Interval::Year: return c.year;
    case Interval::Quarter: return (c.month - 1) / 3 + 1;
    case Interval::Month: return c.month;
    case Interval::DayOfYear: return static_cast<int>(serialDay(c.year, c.month, c.day) - serialDay(c.year, 1, 1)) + 1;
    case Interval::Day: return c.day;
    case Interval::Weekday: return Weekday(date, firstDayOfWeek);
    case Interval::Week: {
        if (firstWeekOfYear == 0) firstWeekOfYear = 1;
        if (firstWeekOfYear < 1 || firstWeekOfYear > 3) invalidDateArgument();
        // Finds the serial day on which week 1 of a year begins: the start of January 1's week, or
        // a week later when that week holds too few days of the new year for the chosen rule. pos
        // > 4 means fewer than four such days.
        auto weekOneStart = [&](int year) {
            std::int64_t jan1 = serialDay(year, 1, 1);
            int pos = weekdayOfDay(jan1, firstDayOfWeek);  // 1 when January 1 starts a week
            std::int64_t start = jan1 - (pos - 1);
            if ((firstWeekOfYear == 2 && pos > 4) || (firstWeekOfYear == 3 && pos > 1)) start += 7;
            return start;
        };
        std::int64_t day = serialDay(c.year, c.month, c.day);
        std::int64_t start = weekOneStart(c.year);
        // Days before week 1 are numbered in the previous year's weeks. With Monday first and rule
        // 2, January 1, 2021 has pos 5, so week 1 starts on January 4; counted from December 30,
        // 2019 the day is 368 days on, week 53.
        if (day < start) start = weekOneStart(c.year - 1);
        return static_cast<int>((day - start) / 7) + 1;
    }
    case Interval::Hour: return c.hour;
    case Interval::Minute: return c.minute;
    case Interval::Second: return c.second;
    }
    invalidDateArgument();
}

namespace {

struct Token {
    enum Kind { Number, Word, Colon, Separator } kind;
    std::string text;
    // The number of digits as written, leading zeros included. It tells a year such as "2024" from
    // a day or month, which value alone cannot do for "0024".
    int digits = 0;
    long value = 0;
};

// Gives 1..12, or 0 for no month. Full names, their first three letters and "sept" match.
int monthOfName(std::string_view word) {
    static const char* names[] = {"january", "february", "march",     "april",   "may",      "june",
                                  "july",    "august",   "september", "october", "november", "december"};
    if (word.size() < 3) return 0;
    for (int i = 0; i < 12; ++i) {
        std::string_view full = names[i];
        if (com::iequals(word, full) || com::iequals(word, full.substr(0, 3)) ||
            (word.size() == 4 && com::iequals(word, "sept") && i == 8))
            return i + 1;
    }
    return 0;
}

// Day names are only recognized so that they can be skipped; they are not compared with the date
// they accompany.
bool isDayName(std::string_view word) {
    static const char* names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday", "saturday"};
    for (auto* n : names) {
        std::string_view full = n;
        if (com::iequals(word, full) || (word.size() == 3 && com::iequals(word, full.substr(0, 3)))) return true;
    }
    return false;
}

// Blanks and tabs separate tokens and are dropped. A character outside the known set makes the
// whole text no date, while an empty text gives an empty list that parseDate rejects.
std::optional<std::vector<Token>> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t') {
            ++i;
        } else if (std::isdigit(c)) {
            std::size_t j = i;
            long v = 0;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
                // Nine digits at most, so the value fits even a 32-bit long.
                if (j - i >= 9) return std::nullopt;
                v = v * 10 + (text[j] - '0');
                ++j;
            }
            tokens.push_back({Token::Number, std::string(text.substr(i, j - i)), static_cast<int>(j - i), v});
            i = j;
        } else if (std::isalpha(c)) {
            std::size_t j = i;
            while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
            tokens.push_back({Token::Word, std::string(text.substr(i, j - i))});
            i = j;
        } else if (c == ':') {
            tokens.push_back({Token::Colon, ":"});
            ++i;
        } else if (c == '/' || c == '-' || c == '.' || c == ',') {
            tokens.push_back({Token::Separator, std::string(1, static_cast<char>(c))});
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return tokens;
}

long fullYear(const Token& t) {
    // The window turns on the digits written: "24" is 2024 and "30" is 1930, but "024" stays 24
    // and fails the year check in parseDate.
    if (t.digits <= 2) return t.value < 30 ? 2000 + t.value : 1900 + t.value;
    return t.value;
}

}  // namespace

std::optional<DateValue> parseDate(std::string_view text) {
    auto tokens = tokenize(text);
    if (!tokens || tokens->empty()) return std::nullopt;
    auto& t = *tokens;

    // The time: a number followed by ":" and more numbers, or a number followed by AM/PM.
    std::optional<std::int64_t> seconds;
    // Tokens not used by the time, in their original order, so a time may stand before or after
    // the date.
    std::vector<Token> dateTokens;
    for (std::size_t i = 0; i < t.size(); ++i) {
        bool clock = t[i].kind == Token::Number && i + 1 < t.size() && t[i + 1].kind == Token::Colon;
        bool ampmOnly = t[i].kind == Token::Number && i + 1 < t.size() && t[i + 1].kind == Token::Word &&
                        (com::iequals(t[i + 1].text, "am") || com::iequals(t[i + 1].text, "pm") ||
                         com::iequals(t[i + 1].text, "a") || com::iequals(t[i + 1].text, "p"));
        if (!(clock || ampmOnly)) {
            dateTokens.push_back(t[i]);
            continue;
        }
        // A second time in the text makes it no date.
        if (seconds) return std::nullopt;
        // Missing minutes and seconds stay 0, so "2 PM" is 14:00:00.
        long parts[3] = {t[i].value, 0, 0};
        int n = 1;
        std::size_t j = i + 1;
        while (n < 3 && j + 1 < t.size() && t[j].kind == Token::Colon && t[j + 1].kind == Token::Number) {
            parts[n++] = t[j + 1].value;
            j += 2;
        }
        // Refuses a colon without a number after it ("14:") and a fourth part ("1:2:3:4").
        if (j < t.size() && t[j].kind == Token::Colon) return std::nullopt;
        // Fractions of a second are read and dropped.
        if (j + 1 < t.size() && t[j].text == "." && t[j + 1].kind == Token::Number && n == 3) j += 2;
        long hour = parts[0];
        if (j < t.size() && t[j].kind == Token::Word) {
            bool pm = com::iequals(t[j].text, "pm") || com::iequals(t[j].text, "p");
            bool am = com::iequals(t[j].text, "am") || com::iequals(t[j].text, "a");
            if (pm || am) {
                // With a marker the hour must be on the 12-hour clock, so "14:05 PM" is refused.
                // The modulo below makes 12 AM hour 0 and 12 PM hour 12. Any other word is left
                // for the date.
                if (hour < 1 || hour > 12) return std::nullopt;
                hour = (hour % 12) + (pm ? 12 : 0);
                ++j;
            }
        }
        if (hour > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
        seconds = hour * 3600 + parts[1] * 60 + parts[2];
        // j is the first token after the time; the loop's own increment moves i onto it.
        i = j - 1;
    }

    // The date: numbers and at most one month name; separators and day names are skipped.
    std::vector<Token> numbers;
    int monthByName = 0;
    // How many numbers came before the month name, which tells "2024 January 31" from "January 31,
    // 2024".
    std::size_t monthNamePos = 0;
    for (auto& tok : dateTokens) {
        if (tok.kind == Token::Number) {
            numbers.push_back(tok);
        } else if (tok.kind == Token::Word) {
            int m = monthOfName(tok.text);
            // A second month name fails this test, is no day name either, and so rejects the text.
            if (m && !monthByName) {
                monthByName = m;
                monthNamePos = numbers.size();
            } else if (!isDayName(tok.text)) {
                return std::nullopt;
            }
        } else if (tok.kind == Token::Colon) {
            return std::nullopt;
        }
    }
    long year = 0, month = 0, day = 0;
    bool hasDate = !numbers.empty() || monthByName;
    if (hasDate) {
        if (monthByName) {
            month = monthByName;
            if (numbers.size() == 2) {
                // "January 31, 2024", "31 January 2024", "2024 January 31"
                if (numbers[0].digits >= 3 && monthNamePos == 1) {
                    year = numbers[0].value, day = numbers[1].value;
                } else {
                    day = numbers[0].value;
                    year = fullYear(numbers[1]);
                }
            } else if (numbers.size() == 1) {
                // "January 2024" is its first day; "January 31" is in the current year.
                if (numbers[0].digits >= 3 || numbers[0].value > 31) {
                    year = fullYear(numbers[0]), day = 1;
                } else {
                    year = Year(Now()), day = numbers[0].value;
                }
            } else {
                return std::nullopt;
            }
        } else if (numbers.size() == 3) {
            if (numbers[0].digits >= 3 || numbers[0].value > 31) {
                year = numbers[0].value, month = numbers[1].value, day = numbers[2].value;
            } else {
                month = numbers[0].value, day = numbers[1].value;
                year = fullYear(numbers[2]);
                // Month comes first unless that is impossible: "31.1.2024" is swapped to January
                // 31, while "13/13/2024" stays as it is and fails the range check below.
                if (month > 12 && day <= 12) std::swap(month, day);
            }
        } else if (numbers.size() == 2) {
            month = numbers[0].value, day = numbers[1].value;
            if (month > 12 && day <= 12) std::swap(month, day);
            if (day > 31 || numbers[1].digits >= 3) {
                // "1/2024" is the month's first day.
                year = fullYear(numbers[1]), day = 1;
            } else {
                // The year comes from the clock, so the same text can give another date next year.
                year = Year(Now());
            }
        } else {
            return std::nullopt;
        }
        // The order of tests matters: the month is known to be 1..12 before daysInMonth uses it as
        // an index. The day is checked against the actual month, so "February 29" without a year
        // is accepted only in a leap year.
        if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month)))
            return std::nullopt;
    }
    // Reached by texts of separators or day names alone. A day name with a time, such as "Monday
    // 14:05", passes as a time on day 0.
    if (!hasDate && !seconds) return std::nullopt;
    std::int64_t days = hasDate ? serialDay(year, static_cast<int>(month), static_cast<int>(day)) : 0;
    return fromAbsolute(days * kSecondsPerDay + seconds.value_or(0));
}

std::string generalDateText(DateValue date) {
    std::int64_t abs = absoluteSeconds(date);
    std::int64_t day = floorDiv(abs, kSecondsPerDay);
    std::int64_t sec = abs - day * kSecondsPerDay;
    CivilTime c = civilOf(date);
    char buf[64];
    std::string out;
    if (day != 0) {
        std::snprintf(buf, sizeof buf, "%d/%d/%d", c.month, c.day, c.year);
        out = buf;
    }
    // Midnight is left out when a date was printed, but day 0 must still print something: serial 0
    // gives "12:00:00 AM", and serial 1 gives "12/31/1899".
    if (sec != 0 || day == 0) {
        // Hours 0 and 12 both show as 12 on the 12-hour clock; AM or PM tells them apart.
        int h12 = c.hour % 12 == 0 ? 12 : c.hour % 12;
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, c.minute, c.second, c.hour < 12 ? "AM" : "PM");
        if (!out.empty()) out += ' ';
        out += buf;
    }
    return out;
}

}  // namespace platform::vb
