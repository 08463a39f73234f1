// FilterHtml_test.cpp - the HTML text filters and value conversions, as tables.
#include <gtest/gtest.h>

#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Html.h"
#include "platform/com/ComError.h"

using namespace scrivane;
namespace fh = scrivane::modFilterHtml;

// Spaces before a line break join it in one space, but a space after it survives, so "a\r\n b"
// gives two spaces. A tab or a run of vertical tab and form feed also becomes one space.
TEST(FilterHtml, CollapseLineBreaks) {
    // In the table the literal is split after \x0C because a hex escape would otherwise swallow
    // the following c as another digit.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"abc\r\n", "abc "},  {"abc \r\n", "abc "},       {"\r\nabc", " abc"},
        {"\r\n\r\n", " "},    {"a\r\nb", "a b"},          {"a \r\nb", "a b"},
        {"a\r\n b", "a  b"},  {"a\tb\x0B\x0C" "c", "a b c"}, {"plain", "plain"},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        fh::CollapseLineBreaks(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

// A '<' with nothing after it does not count as a tag, and text without a tag comes back whole
// rather than empty.
TEST(FilterHtml, FromFirstTag) {
    EXPECT_EQ(fh::FromFirstTag("abc<"), "abc<");
    EXPECT_EQ(fh::FromFirstTag("x<b>"), "<b>");
    EXPECT_EQ(fh::FromFirstTag(""), "");
}

TEST(FilterHtml, UnknownTags) {
    // The exact length pins the list: adding or removing a tag changes it and must be matched
    // here.
    EXPECT_EQ(fh::KnownTagList().size(), 630u);
    EXPECT_EQ(fh::KnownTagList().substr(0, 12), "<P><BR><DIV>");
    // Lookup ignores case, closing tags are not reported even when the name is unlisted, and a
    // bare name without brackets is looked up too.
    struct Case {
        const char* tag;
        bool unknown;
    } cases[] = {
        {"<p>", false},      {"<Xml>", false}, {"<FOO>", true},     {"<!DOCTYPE>", false},
        {"<?xml?>", false},  {"</foo>", false}, {"B", false},       {"Z", true},
    };
    for (const auto& c : cases) EXPECT_EQ(fh::IsUnknownTag(c.tag), c.unknown) << c.tag;
}

// Sizes lose their px on the way to an attribute, so "width:10px" becomes width="10", while a
// percentage on a TD keeps its sign. The P tag is left alone, and a style that is read is written
// back in double quotes even if nothing moved out of it.
TEST(FilterHtml, StyleSizesToAttributes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        // An IMG percentage stays in the style and the width attribute goes.
        {"<img width=3 style=\"width:50%\">", "<img  style=\"width:50%\">"},
        {"<td style=\"width:50%\">", "<td style=\"\" width=\"50%\">"},
        {"<img style='width:10px;height:20px'>", "<img style=\"\" width=\"10\" height=\"20\">"},
        // BACKGROUND-COLOR comes after BACKGROUND, so the colour wins.
        {"<table style=\"background:url(x.gif);background-color:red\">",
         "<table style=\"\" bgcolor=\"red\">"},
        {"<p style=\"width:5px\"><tr style='color:blue'>", "<p style=\"width:5px\"><tr style=\"color:blue\">"},
        {"<img src=x>", "<img src=x>"},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        fh::StyleSizesToAttributes(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST(FilterHtml, CodesAndRepeats) {
    // The character is decoded from UTF-8, so the three bytes of the euro sign give one code.
    EXPECT_EQ(fh::CharCode("A"), 65);
    EXPECT_EQ(fh::CharCode("\xE2\x82\xAC"), 0x20AC);
    EXPECT_THROW(fh::CharCode(""), platform::com::ComError);
    // The code wraps at 16 bits: 65601 - 65536 = 65.
    EXPECT_EQ(fh::NumericCharRef(65601), "&#65;");
    // The result is the one-based position just past the match: "bc" starts at 2 and is 2 long,
    // giving 4. The search from 4 finds it at 5 and gives 7, one beyond the six characters. Zero
    // means not found, and a start below 1 throws.
    EXPECT_EQ(fh::InStrAfter(1, "abcabc", "bc"), 4);
    EXPECT_EQ(fh::InStrAfter(4, "abcabc", "bc"), 7);
    EXPECT_EQ(fh::InStrAfter(1, "abc", "x"), 0);
    EXPECT_THROW(fh::InStrAfter(0, "abc", "b"), platform::com::ComError);
    EXPECT_EQ(fh::RepeatString(0, "x"), "");
    EXPECT_EQ(fh::RepeatString(3, "ab"), "ababab");
}

// A no-break space counts as blank when it is the raw character or &#160;, but the pair of &nbsp;
// entities counts as content.
TEST(Html, EmptyBlocks) {
    struct Case {
        const char* text;
        bool empty;
    } cases[] = {
        {"<DIV> \r\n</DIV>", true}, {"<p>&nbsp;&nbsp;</p>", false}, {"<p>\xC2\xA0</p>", true},
        {" <div></div> ", true},    {"<p>x</p>", false},            {"<p>&#160;</p>", true},
    };
    for (const auto& c : cases) EXPECT_EQ(modHtml::IsEmptyBlock(c.text), c.empty) << c.text;
}

// Eight hex digits fill a signed 32-bit value, so #FFFFFFFF is -1 while #FFFF stays 65535. Spaces
// between digits are skipped, and text without a number gives 0, the same as a real zero.
TEST(Html, NumericValues) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"#FF0000", 16711680}, {"&#160;", 160}, {"&#x41;", 65}, {"0x1F", 31}, {"12px", 12}, {"red", 0},
        {"", 0},               {"#FFFF", 65535}, {"#FFFFFFFF", -1}, {"HFF", 255}, {"1 2", 12}, {"2.5", 2},
        {"#FFFFFFFFF", 0},  // past 32 bits: no number
    };
    for (const auto& c : cases) EXPECT_EQ(modHtml::ParseNumericValue(c.text), c.value) << c.text;
}

TEST(Html, FontSizesListsAndPaths) {
    // The pairs sit on the edges of the size steps, such as 21 and 22, or 30 and 31; a negative
    // size falls to the smallest.
    struct Case {
        int pt, size;
    } sizes[] = {{9, 1}, {10, 2}, {13, 3}, {14, 4}, {21, 5}, {22, 6}, {30, 6}, {31, 7}, {-4, 1}};
    for (const auto& c : sizes) EXPECT_EQ(modHtml::PointSizeToFontSize(c.pt), c.size) << c.pt;

    std::vector<std::string> items{"a", "", "b"};
    // An empty separator is replaced by "|" and written back to the caller, which is why it must
    // be a variable. Empty items are left out, so no doubled separator appears.
    std::string sep;
    EXPECT_EQ(modHtml::JoinCollection(&items, sep), "a|b");
    EXPECT_EQ(sep, "|");
    std::string comma = ", ";
    EXPECT_EQ(modHtml::JoinCollection(&items, comma), "a, b");
    EXPECT_EQ(modHtml::JoinCollection(nullptr, comma), "");

    // Case, slash direction and a trailing slash do not matter to the comparison.
    EXPECT_TRUE(modHtml::IsSamePath("C:/Images/Logo/", "c:\\images\\LOGO"));
    EXPECT_FALSE(modHtml::IsSamePath("c:/images/a", "c:/images/b"));

    // The path must match to the end of the name, so a.gifx is no reference to a.gif.
    EXPECT_TRUE(modHtml::TextReferencesPath("<img src=\"C:/Pics/A.GIF\">", "c:/pics/a.gif"));
    EXPECT_TRUE(modHtml::TextReferencesPath("<img src=\"c:\\pics\\a.gif\">", "c:/pics/a.gif"));
    EXPECT_FALSE(modHtml::TextReferencesPath("<img src=\"d:\\pics\\a.gif\">", "c:/pics/a.gif"));
    EXPECT_FALSE(modHtml::TextReferencesPath("<img src=\"c:\\pics\\a.gifx\">", "c:/pics/a.gif"));
}
