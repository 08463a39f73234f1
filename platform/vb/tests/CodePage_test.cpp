// CodePage_test.cpp - UTF-8 to and from the stored code pages, "?" for what does not fit.
#include "platform/vb/CodePage.h"

#include <gtest/gtest.h>

#include "platform/com/ComError.h"

using platform::vb::ansiCodeOf;
using platform::vb::fromCharset;
using platform::vb::fromCodePage;
using platform::vb::toCharset;
using platform::vb::toCodePage;

// Checks the code page conversions in both directions through a table of UTF-8 text and expected
// bytes, then through single calls for undefined bytes, charset labels and errors. The table fixes
// that a character with no place in the target becomes one "?", however many UTF-8 bytes it had.
TEST(CodePage, ConvertsBothWaysAndMarksUnrepresentableCharacters) {
    struct Case {
        int codePage;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {1252, "caf\u00E9 \u20AC\u2019", "caf\xE9 \x80\x92"},
        {1252, "\u65E5\U0001F600x", "??x"},
        {28591, "\u00E9\u20AC", "\xE9?"},
        {65001, "\u00E9\U0001F600", "\u00E9\U0001F600"},
        {1251, "\u0416\u00E9", "\xC6?"},
        {932, "\u65E5\u00E9", "\x93\xFA?"},
        {20127, "a\u00E9", "a?"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(toCodePage(c.utf8, c.codePage), c.bytes) << c.codePage;
        // A "?" in the expected bytes stands for a lost character, so those rows can't be
        // converted back and are checked one way.
        if (c.bytes.find('?') == std::string::npos) {
            EXPECT_EQ(fromCodePage(c.bytes, c.codePage), c.utf8) << c.codePage;
        }
    }
}

TEST(CodePage, UndefinedBytesAndLabels) {
    // The five undefined Windows-1252 codes keep their value, as Windows maps them.
    EXPECT_EQ(fromCodePage("\x81", 1252), "\u0081");
    EXPECT_EQ(toCodePage("\u0081", 1252), "\x81");
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one.
    EXPECT_EQ(fromCodePage("a\xFF" "b", 65001), "a?b");
    EXPECT_EQ(fromCodePage("\x82\xA0", 20127), "??");
    EXPECT_EQ(toCharset("\u00E9", "ISO-8859-1"), "\xE9");
    // A label may also be a code page number, with blanks around it ignored.
    EXPECT_EQ(toCharset("\u00E9", " 1252 "), "\xE9");
    EXPECT_EQ(fromCharset("\xE9", "windows-1252"), "\u00E9");
    EXPECT_EQ(fromCharset("\x93\xFA", "shift_jis"), "\u65E5");
    EXPECT_THROW(toCodePage("x", 4242), platform::com::ComError);
    EXPECT_THROW(toCharset("x", "no-such-set"), platform::com::ComError);
    EXPECT_THROW(toCharset("x", "a b;c"), platform::com::ComError);
    // U+0153 has a code in the ANSI page, while U+0100 has none and answers -1 instead of the code
    // of "?".
    EXPECT_EQ(ansiCodeOf(U'\u0153'), 0x9C);
    EXPECT_EQ(ansiCodeOf(U'\u0100'), -1);
}
