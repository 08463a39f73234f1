// DateText_test.cpp - date serials to ISO text and back.
#include <gtest/gtest.h>

#include "platform/ado/DateText.h"

using platform::ado::detail::dateToText;
using platform::ado::detail::textToDate;
using platform::com::DateValue;

// Checks the conversion in both directions over one table, then the looser forms the parser takes
// and the malformed ones it refuses.
TEST(DateText, SerialsAndTexts) {
    struct Case {
        double serial;
        const char* text;
    } cases[] = {
        {0, "1899-12-30 00:00:00"},
        {2, "1900-01-01 00:00:00"},
        {45000.5, "2023-03-15 12:00:00"},
        {45351.999988425923, "2024-02-29 23:59:59"},
        {-1.25, "1899-12-29 06:00:00"},
        {36526.0 + 0.5 / 86400.0 * 2, "2000-01-01 00:00:01"},
        {45000 + 1.5 / 86400.0, "2023-03-15 00:00:01.500"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dateToText(DateValue{c.serial}), c.text) << c.serial;
        auto back = textToDate(c.text);
        ASSERT_TRUE(back) << c.text;
        // 1e-8 of a day is about 0.9 ms, so a lost half second would fail.
        EXPECT_NEAR(back->serial, c.serial, 1e-8) << c.text;
    }
}

TEST(DateText, ReadsTheEnginesFormsAndRefusesOthers) {
    EXPECT_NEAR(textToDate("2023-03-15")->serial, 45000, 1e-9);
    EXPECT_NEAR(textToDate("2023-03-15T12:00")->serial, 45000.5, 1e-9);
    // The +01 offset is read but does not shift the time.
    EXPECT_NEAR(textToDate("2023-03-15 12:00:00.250000+01")->serial, 45000.5 + 0.25 / 86400, 1e-9);
    for (const char* bad : {"", "abc", "20230315", "2023-13-01", "2023-03-15 25:00:00", "2023-03-15x"})
        EXPECT_FALSE(textToDate(bad)) << bad;
}
