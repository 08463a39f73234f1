// Format_test.cpp - number and date patterns, named formats, month and day names.
#include "platform/vb/Format.h"

#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/vb/Dates.h"

using platform::vb::DateSerial;
using platform::vb::Format;
using platform::vb::FormatDateTime;
using platform::vb::MonthName;
using platform::vb::TimeSerial;
using platform::vb::WeekdayName;
using platform::com::DateValue;
using platform::com::Null;
using platform::com::Variant;

// Checks how values are written through a pattern, through a named format and through the date,
// month and weekday name functions. A table pairs each value and pattern with the exact text
// expected. The kind of pattern decides how the value is treated: a text that reads as a number or
// a date is converted first, and one that doesn't comes back unchanged.
TEST(Format, NumberPatterns) {
    // The double nearest to 1.005 lies just below it, yet "1.01" is expected, so rounding must
    // follow the decimal digits. A comma after the last digit place divides by 1000: 1234567
    // becomes 1234.567 and prints as "1,235". A negative value that rounds to zero loses its sign.
    struct Case {
        Variant value;
        const char* pattern;
        const char* out;
    } cases[] = {
        {Variant(5), "00", "05"},
        {Variant(123), "00", "123"},
        {Variant(2.5), "0", "3"},  // halves away from zero, unlike CInt
        {Variant(-2.5), "0", "-3"},
        {Variant(1.005), "0.00", "1.01"},
        {Variant(1234567.891), "#,##0.00", "1,234,567.89"},
        {Variant(999.999), "#,##0.00", "1,000.00"},
        {Variant(12), "#,##0", "12"},
        {Variant(0), "#,##0", "0"},
        {Variant(0.5), "#.##", ".5"},
        {Variant(1), "#.##", "1."},
        {Variant(1.5), "0.0#", "1.5"},
        {Variant(0.256), "0.0%", "25.6%"},
        {Variant(12345), "0.00E+00", "1.23E+04"},
        {Variant(0.00012), "0.0E-0", "1.2E-4"},
        {Variant(1234567), "#,##0,", "1,235"},
        {Variant(-5), "0;(0)", "(5)"},
        {Variant(0), "0;(0);\"zero\"", "zero"},
        {Variant(7), "\\#0", "#7"},
        {Variant(-0.001), "0.00", "0.00"},
        {Variant("42"), "000", "042"},
        {Variant("abc"), "000", "abc"},
        {Variant(3.14159), "Fixed", "3.14"},
        {Variant(1234.5), "Standard", "1,234.50"},
        {Variant(-1234.5), "Currency", "($1,234.50)"},
        {Variant(0), "Yes/No", "No"},
        {Variant(0.5), "Percent", "50.00%"},
        {Variant(1e20), "General Number", "1E+20"},
        {Variant(Null), "0", ""},
        {Variant(1.5), "", "1.5"},
    };
    for (auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.out) << c.pattern;
}

TEST(Format, DatePatterns) {
    DateValue d{DateSerial(2024, 2, 9).serial + TimeSerial(14, 5, 7).serial};
    // The counting codes can be checked by hand: February 9 is day 31 + 9 = 40 of the year, a
    // Friday is day 6 of a week that starts on Sunday, and the sixth week of 2024 began on Sunday,
    // February 4.
    struct Case {
        const char* pattern;
        const char* out;
    } cases[] = {
        {"yyyymmdd", "20240209"},
        {"yyyy-mm-dd hh:nn:ss", "2024-02-09 14:05:07"},
        {"dd.mm.yy", "09.02.24"},
        {"d/m/yyyy", "9/2/2024"},
        {"hh:mm:ss", "14:05:07"},   // m after h is minutes
        {"mm:ss", "05:07"},         // m before s is minutes
        {"h:mm AM/PM", "2:05 PM"},
        {"h:mm am/pm", "2:05 pm"},
        {"hh a/p", "02 p"},
        {"mmmm d, yyyy", "February 9, 2024"},
        {"ddd dd mmm", "Fri 09 Feb"},
        {"dddd", "Friday"},
        {"ddddd", "2/9/2024"},
        {"dddddd", "Friday, February 09, 2024"},
        {"ttttt", "2:05:07 PM"},
        {"q", "1"},
        {"y", "40"},
        {"w ww", "6 6"},
        {"\\d\\a\\y d", "day 9"},
        {"\"at\" hh", "at 14"},
        {"Long Date", "Friday, February 09, 2024"},
        {"Short Date", "2/9/2024"},
        {"Medium Date", "09-Feb-24"},
        {"Short Time", "14:05"},
        {"Medium Time", "02:05 PM"},
        {"General Date", "2/9/2024 2:05:07 PM"},
    };
    for (auto& c : cases) EXPECT_EQ(Format(Variant(d), c.pattern), c.out) << c.pattern;
    // The text is read as a date because the pattern is a date pattern. If it can't be read, as on
    // the next line, it is returned as it stands and no error is raised.
    EXPECT_EQ(Format(Variant("2024-02-09"), "yyyymmdd"), "20240209");
    EXPECT_EQ(Format(Variant("not a date"), "yyyy"), "not a date");
}

TEST(Format, NamedDateTimeFormsAndNames) {
    DateValue d{DateSerial(2024, 1, 31).serial + TimeSerial(9, 5, 0).serial};
    EXPECT_EQ(FormatDateTime(d), "1/31/2024 9:05:00 AM");
    EXPECT_EQ(FormatDateTime(d, 1), "Wednesday, January 31, 2024");
    EXPECT_EQ(FormatDateTime(d, 2), "1/31/2024");
    EXPECT_EQ(FormatDateTime(d, 3), "9:05:00 AM");
    // Form 4 is the 24-hour time without seconds, with the hour padded to two digits. It is the
    // last form, so 5 raises an error.
    EXPECT_EQ(FormatDateTime(d, 4), "09:05");
    EXPECT_THROW(FormatDateTime(d, 5), platform::com::ComError);
    EXPECT_EQ(MonthName(1), "January");
    EXPECT_EQ(MonthName(12, true), "Dec");
    EXPECT_THROW(MonthName(13), platform::com::ComError);
    EXPECT_EQ(WeekdayName(1), "Sunday");
    // The number counts from the first day of the week given last: with 2, Monday, day 1 is "Mon",
    // while the default above starts at Sunday.
    EXPECT_EQ(WeekdayName(1, true, 2), "Mon");
}
