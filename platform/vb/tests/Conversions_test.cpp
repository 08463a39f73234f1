// Conversions_test.cpp - rounding, overflow and type-mismatch rules of the conversions.
#include "platform/vb/Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/com/ComError.h"
#include "platform/com/tests/ErrorOf.h"
#include "platform/vb/Compare.h"

using namespace platform::vb;
using platform::com::test_support::errorOf;
using platform::com::ComError;
using platform::com::Null;

// Pins down how Variants turn into numbers, texts, Booleans and dates, and how two Variants
// compare. Most tests walk a table of inputs and expected results, and errorOf turns a raised
// error into its number so that it can be compared like a value. The numbers that recur are 6 for
// a result out of range, 13 for a text that can't be read and 94 for Null. Rounding comes before
// the range check, which is why inputs just beyond a limit can still pass.
TEST(Conversions, CIntRoundsHalvesToEvenAndRaisesOverflowAndMismatch) {
    struct Case {
        Variant in;
        int expected;  // value, or -(error number) - 100000
    } cases[] = {
        {Variant(2.5), 2},
        {Variant(3.5), 4},
        {Variant(-2.5), -2},
        {Variant(-3.5), -4},
        {Variant(1.4999), 1},
        {Variant("1.5"), 2},
        {Variant(" 12 "), 12},
        {Variant("1,000"), 1000},
        {Variant("&HFF"), 255},
        {Variant("&HFFFF"), -1},
        {Variant("1e3"), 1000},
        {Variant(32767.4), 32767},
        {Variant(-32768.5), -32768},
        {Variant(true), -1},
        {Variant(), 0},
        {Variant(32767.5), -100006},
        {Variant(-32768.6), -100006},
        {Variant(40000), -100006},
        {Variant("32768"), -100006},
        {Variant("abc"), -100013},
        {Variant(""), -100013},
        {Variant("1.2.3"), -100013},
        {Variant("12abc"), -100013},
        {Variant(Null), -100094},
    };
    for (auto& c : cases) {
        // Values of CInt lie far above -100000, so one int column can hold both kinds of result:
        // -100006 turns back into error 6.
        if (c.expected > -100000) {
            EXPECT_EQ(CInt(c.in), c.expected) << CStr(c.in);
        } else {
            // The message names the type instead of printing the value, as CStr would itself raise
            // 94 for the Null row.
            EXPECT_EQ(errorOf([&] { CInt(c.in); }), -(c.expected + 100000)) << c.in.typeName();
        }
    }
}

TEST(Conversions, CLngCByteAndCDblRanges) {
    EXPECT_EQ(CLng(Variant(2147483647.0)), 2147483647);
    // The half rounds to the even neighbour -2147483648, which still fits. At the other end
    // 2147483647.5 rounds up to 2147483648 and overflows.
    EXPECT_EQ(CLng(Variant(-2147483648.5)), -2147483648LL);
    EXPECT_EQ(CLng(Variant("70000.5")), 70000);
    EXPECT_EQ(errorOf([] { CLng(Variant(2147483647.5)); }), 6);
    EXPECT_EQ(CByte(Variant(255.4)), 255);
    // A Byte has no negative values, so -1 is an overflow and does not wrap to 255.
    EXPECT_EQ(errorOf([] { CByte(Variant(-1)); }), 6);
    EXPECT_DOUBLE_EQ(CDbl(Variant(" -1.25E+2 ")), -125.0);
    EXPECT_DOUBLE_EQ(CDbl(Variant(".5")), 0.5);
    EXPECT_DOUBLE_EQ(CDbl(Variant(DateValue{1.5})), 1.5);
    // The text is a well-formed number too large for a double, hence 6. A lone "-" has no digits
    // and is a mismatch, 13.
    EXPECT_EQ(errorOf([] { CDbl(Variant("1e400")); }), 6);
    EXPECT_EQ(errorOf([] { CDbl(Variant("-")); }), 13);
    EXPECT_EQ(errorOf([] { CDbl(Variant(Null)); }), 94);
}

TEST(Conversions, WholeNumberTextsReadExactly) {
    struct Case {
        const char* in;
        double value;
    } cases[] = {
        {"0", 0.0},          {" 42 ", 42.0},  {"+7", 7.0},  {"-12", -12.0}, {"1,234", 1234.0},
        {"999999999999999", 999999999999999.0},  // the longest read without the general parse
        {"1234567890123456", 1234567890123456.0}, {"12345678901234567890", 12345678901234567890.0},
    };
    // Compared exactly, not within a tolerance: the 16 and 20 digit texts must give the same
    // double as the compiler's literal.
    for (auto& c : cases) EXPECT_EQ(CDbl(Variant(c.in)), c.value) << c.in;
    // -0.0 == 0.0 holds, so the sign that was read shows up just in the sign bit.
    EXPECT_TRUE(std::signbit(CDbl(Variant("-0"))));
}

// A date is the exception to the match with CDbl: CDbl converts a DateValue to its serial, yet
// IsNumeric answers False for it. A text that would overflow, such as "1e400", is not numeric
// either.
TEST(Conversions, IsNumericAcceptsWhatCDblReads) {
    struct Case {
        Variant in;
        bool numeric;
    } cases[] = {
        {Variant("12"), true},     {Variant(" -1.5 "), true}, {Variant("1,234.5"), true}, {Variant("1e5"), true},
        {Variant("&H1F"), true},   {Variant(3), true},        {Variant(true), true},      {Variant(), true},
        {Variant(""), false},      {Variant(" "), false},     {Variant("12a"), false},    {Variant("01.en.01"), false},
        {Variant(","), false},     {Variant("1e"), false},    {Variant("1e400"), false},  {Variant(Null), false},
        {Variant(DateValue{1}), false}, {Variant("--1"), false},
    };
    // TextOf gives "" for Null, so the message can be built for that row too, where CStr would
    // raise.
    for (auto& c : cases) EXPECT_EQ(IsNumeric(c.in), c.numeric) << TextOf(c.in);
}

// Doubles print with at most 15 significant digits, so 0.1 + 0.2, stored slightly above 0.3, comes
// out as "0.3". The rows around 1e15 and 0.0001 mark where plain notation gives way to an exponent
// of at least two digits.
TEST(Conversions, CStrPrintsDoublesAsTheRuntime) {
    struct Case {
        double in;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {-999999999999999.0, "-999999999999999"},
        {4294967296.0, "4294967296"},
        {-1e15, "-1E+15"},
        {2.0000000000000004, "2"},
        {1e15, "1E+15"},
        {-999999999999999.0, "-999999999999999"},
        {-1e15, "-1E+15"},
        {1e20, "1E+20"},
        {1.5e-7, "1.5E-07"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {1e100, "1E+100"},
        {72.5, "72.5"},
    };
    for (auto& c : cases) EXPECT_EQ(CStr(Variant(c.in)), c.text);
    EXPECT_EQ(CStr(Variant(true)), "True");
    EXPECT_EQ(CStr(Variant(false)), "False");
    EXPECT_EQ(CStr(Variant(std::int16_t(-7))), "-7");
    EXPECT_EQ(CStr(Variant()), "");
    EXPECT_EQ(errorOf([] { CStr(Variant(Null)); }), 94);
    // TextOf is the lenient counterpart of CStr: Null becomes an empty text instead of error 94.
    EXPECT_EQ(TextOf(Variant(Null)), "");
}

// CBool takes the words True and False in any case with blanks around them, or a numeric text,
// where nonzero is True. Other words raise 13.
TEST(Conversions, CBoolAndVal) {
    EXPECT_TRUE(CBool(Variant("True")));
    EXPECT_FALSE(CBool(Variant(" false ")));
    EXPECT_TRUE(CBool(Variant("-1")));
    EXPECT_FALSE(CBool(Variant("0")));
    EXPECT_FALSE(CBool(Variant()));
    EXPECT_EQ(errorOf([] { CBool(Variant("yes")); }), 13);

    struct Case {
        const char* in;
        double value;
    } vals[] = {{"", 0}, {"abc", 0}, {" 1 2 3", 123}, {"12abc", 12}, {"-3.5e2x", -350},
                {"1,000", 1}, {"&H10", 16}, {"2e", 2}, {".5.5", 0.5}};
    // Val skips blanks between digits and stops without an error at the first character that can't
    // continue the number: "1,000" gives 1, and the unfinished exponent in "2e" is left out.
    for (auto& c : vals) EXPECT_DOUBLE_EQ(Val(c.in), c.value) << c.in;
}

TEST(Conversions, RoundHexAndDates) {
    // Halves go to the even neighbour, as in CInt: 72.5 falls to 72 while 73.5 rises to 74.
    EXPECT_DOUBLE_EQ(Round(72.5), 72);
    EXPECT_DOUBLE_EQ(Round(73.5), 74);
    EXPECT_DOUBLE_EQ(Round(1.2345, 2), 1.23);
    EXPECT_EQ(Hex(Variant(255)), "FF");
    // The width of a negative number follows the Variant's type: -1 held in 16 bits gives four
    // digits, and the int below gives eight.
    EXPECT_EQ(Hex(Variant(std::int16_t(-1))), "FFFF");
    EXPECT_EQ(Hex(Variant(-1)), "FFFFFFFF");
    EXPECT_EQ(Hex(Variant(1033)), "409");
    EXPECT_EQ(CStr(Variant(CDate(Variant("2024-01-31 14:05:09")))), "1/31/2024 2:05:09 PM");
    // Serial 0 has neither a day nor a time part to show, and prints as midnight without a date.
    EXPECT_EQ(CStr(Variant(DateValue{0})), "12:00:00 AM");
    EXPECT_EQ(errorOf([] { CDate(Variant(1e10)); }), 6);
    EXPECT_EQ(errorOf([] { CDate(Variant("soon")); }), 13);
    EXPECT_TRUE(IsDate(Variant("Jan 5, 2020")));
    // The shape of the text is right but February has no 30th, so the calendar is checked as well.
    EXPECT_FALSE(IsDate(Variant("2/30/2020")));
}

TEST(Compare, LooseComparisonOfVariants) {
    EXPECT_EQ(compareValues(Variant(std::int16_t(1)), Variant(1.0)), 0);
    // True counts as -1 in a comparison with a number.
    EXPECT_EQ(compareValues(Variant(true), Variant(-1)), 0);
    EXPECT_EQ(compareValues(Variant("abc"), Variant("ABC"), CompareMode::Text), 0);
    // In binary order "a" (0x61) comes after "A" (0x41), so the result is 1.
    EXPECT_EQ(compareValues(Variant("abc"), Variant("ABC")), 1);
    EXPECT_EQ(compareValues(Variant(5), Variant("1")), -1);  // a number is below any text
    // Empty adapts to the other side: it equals an empty text here and the number 0 on the next
    // line.
    EXPECT_EQ(compareValues(Variant(), Variant("")), 0);
    EXPECT_EQ(compareValues(Variant(), Variant(0)), 0);
    // Null has no order relative to anything, so the result holds no value. valuesEqual reports
    // that as false, even for two Nulls.
    EXPECT_FALSE(compareValues(Variant(Null), Variant(1)).has_value());
    EXPECT_FALSE(valuesEqual(Variant(Null), Variant(Null)));
}
