// Strings_test.cpp - character positions on non-Latin and astral text, Split and Replace edges.
#include "platform/vb/Strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/tests/ErrorOf.h"
#include "platform/vb/Utf8.h"

using namespace platform::vb;
using platform::com::test_support::errorOf;
using platform::com::ComError;

namespace {


// "Grüße 😀 日本": one astral character, two CJK, two Latin-1.
const std::string kMixed = "Gr\u00FC\u00DFe \U0001F600 \u65E5\u672C";

}  // namespace

// Counted from 1, the characters of kMixed are G r ü ß e (1 to 5), a space (6), the emoji (7), a
// space (8) and the two CJK characters (9 and 10). The expected numbers are read off that row. The
// same text is 19 bytes of UTF-8, so a function that counted bytes would fail here.
TEST(Strings, PositionsCountCharactersNotBytes) {
    EXPECT_EQ(Len(kMixed), 10);
    EXPECT_EQ(Left(kMixed, 3), "Gr\u00FC");
    EXPECT_EQ(Right(kMixed, 2), "\u65E5\u672C");
    EXPECT_EQ(Mid(kMixed, 7, 1), "\U0001F600");
    EXPECT_EQ(Mid(kMixed, 9), "\u65E5\u672C");
    // A start past the last character gives an empty text, while a start of 0 is an error (see the
    // next test).
    EXPECT_EQ(Mid(kMixed, 20), "");
    EXPECT_EQ(Mid(kMixed, 10, 5), "\u672C");
    EXPECT_EQ(InStr(kMixed, "\U0001F600"), 7);
    EXPECT_EQ(InStr(kMixed, "\u672C"), 10);
    // The search begins at character 8, but the answer still counts from the start of the text: 9,
    // not 2.
    EXPECT_EQ(InStr(8, kMixed, "\u65E5"), 9);
    EXPECT_EQ(InStrRev(kMixed, " "), 8);
    // Searching backwards from 7 leaves the space at 8 out of reach, so the one at 6 is found.
    EXPECT_EQ(InStrRev(kMixed, " ", 7), 6);
    EXPECT_EQ(StrReverse("a\U0001F600b"), "b\U0001F600a");
    EXPECT_EQ(Left("abc", 10), "abc");
}

// Error 5 is Visual Basic's "Invalid procedure call or argument". Positions past the end are
// answered with 0, whereas zero or negative positions and lengths raise the error.
TEST(Strings, EmptyAndOutOfRangeArguments) {
    EXPECT_EQ(InStr("", ""), 0);
    EXPECT_EQ(InStr("abc", ""), 1);
    // An empty search text matches where the search starts, so the answer is the start itself;
    // only an empty searched text, as in the first check, turns it into 0.
    EXPECT_EQ(InStr(3, "abc", ""), 3);
    EXPECT_EQ(InStr(4, "abc", "c"), 0);
    // A start beyond the text is not pulled back to its end: the "c" at 3 stays unfound.
    EXPECT_EQ(InStrRev("abc", "c", 10), 0);
    EXPECT_EQ(errorOf([] { Mid("abc", 0); }), 5);
    EXPECT_EQ(errorOf([] { Mid("abc", 1, -1); }), 5);
    EXPECT_EQ(errorOf([] { Left("abc", -1); }), 5);
    EXPECT_EQ(errorOf([] { InStr(0, "abc", "a"); }), 5);
    EXPECT_EQ(errorOf([] { Asc(""); }), 5);
    EXPECT_EQ(errorOf([] { Chr(256); }), 5);
    // A lone surrogate is no character and has no valid UTF-8 form.
    EXPECT_EQ(errorOf([] { ChrW(0xD800); }), 5);
}

TEST(Strings, TextCompareIgnoresCaseInEveryScript) {
    // "Straße " is seven characters with ß counted once, which puts Ä at 8.
    EXPECT_EQ(InStr(1, "Straße ÄPFEL", "äpfel", CompareMode::Text), 8);
    EXPECT_EQ(InStr(1, "Straße ÄPFEL", "äpfel", CompareMode::Binary), 0);
    EXPECT_EQ(InStr(1, "<BODY class=x>", "<body", CompareMode::Text), 1);
    EXPECT_EQ(InStr(1, "ΑΒΓ δε", "ΔΕ", CompareMode::Text), 5);
    EXPECT_EQ(StrComp("ÉCOLE", "école", CompareMode::Text), 0);
    EXPECT_EQ(StrComp("a", "b"), -1);
    EXPECT_EQ(StrComp("b", "a"), 1);
    EXPECT_EQ(StrComp("abc", "ab"), 1);
    EXPECT_EQ(LCase("ÀÉÎ ΣΩ Ж ABC"), "àéî σω ж abc");
    // The upper case of ß would be the two letters SS; it stays as it is, so the text keeps its
    // number of characters.
    EXPECT_EQ(UCase("straße ǆ ж"), "STRAßE Ǆ Ж");
    // ASCII first, then characters outside it, and a stray byte after ASCII
    EXPECT_EQ(LCase("ABC ÀÉ Ж Z"), "abc àé ж z");
    EXPECT_EQ(UCase("abc straße z"), "ABC STRAßE Z");
    // The literal is split because a hex escape takes every hex digit after it: "\xFFc" would be
    // read as one escape.
    EXPECT_EQ(UCase("ab\xFF" "c"), "AB\xFF" "C");
}

TEST(Strings, ReplaceEdgeCases) {
    struct Case {
        const char* text;
        const char* find;
        const char* with;
        // A count of -1 sets no limit. A start of 3 in "abcabc" drops the first two characters and
        // works on "cabc", hence "caXc".
        long start, count;
        CompareMode mode;
        const char* expected;
    } cases[] = {
        {"aaa", "a", "aa", 1, -1, CompareMode::Binary, "aaaaaa"},  // replacements are not searched again
        {"abcabc", "b", "", 1, -1, CompareMode::Binary, "acac"},
        {"abcabc", "", "x", 1, -1, CompareMode::Binary, "abcabc"},
        {"abcabc", "b", "X", 3, -1, CompareMode::Binary, "caXc"},  // the result starts at `start`
        {"abcabc", "b", "X", 1, 1, CompareMode::Binary, "aXcabc"},
        {"abcabc", "B", "X", 1, -1, CompareMode::Text, "aXcaXc"},
        {"ÄÖÜ äöü", "ö", "o", 1, -1, CompareMode::Text, "ÄoÜ äoü"},
        {"", "a", "b", 1, -1, CompareMode::Binary, ""},
        {"abc", "a", "b", 9, -1, CompareMode::Binary, ""},
        {"x\U0001F600y\U0001F600", "\U0001F600", "-", 1, -1, CompareMode::Binary, "x-y-"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Replace(c.text, c.find, c.with, c.start, c.count, c.mode), c.expected) << c.text << " / " << c.find;
}

TEST(Strings, SplitAndJoin) {
    using V = std::vector<std::string>;
    // An empty text splits into no pieces at all, not into one empty piece.
    EXPECT_EQ(Split("", ","), V{});
    EXPECT_EQ(Split("a", ","), V{"a"});
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    EXPECT_EQ(Split("a,,b,", ","), (V{"a", "", "b", ""}));
    EXPECT_EQ(Split("a,b", ""), V{"a,b"});
    EXPECT_EQ(Split("a b  c"), (V{"a", "b", "", "c"}));
    // The limit counts pieces, not cuts: with 2, one cut is made and the last piece keeps its
    // remaining delimiters.
    EXPECT_EQ(Split("a,b,c,d", ",", 2), (V{"a", "b,c,d"}));
    EXPECT_EQ(Split("aXbxc", "x", -1, CompareMode::Text), (V{"a", "b", "c"}));
    // The delimiter is the title-case form of the letter and the text also holds its lower-case
    // form; text comparison must match both.
    EXPECT_EQ(Split("1ǅ2ǆ3", "ǅ", -1, CompareMode::Text), (V{"1", "2", "3"}));
    EXPECT_EQ(Split("01.en.01", "."), (V{"01", "en", "01"}));
    EXPECT_EQ(Join({"a", "", "b"}, ","), "a,,b");
    EXPECT_EQ(Join({}), "");
}

TEST(Strings, TrimIsSpacesOnlyAndCharacterCodes) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t");
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Space(3), "   ");
    // Only the first character of the given text is repeated; the "x" is ignored.
    EXPECT_EQ(String(3, "\u00E9x"), "\u00E9\u00E9\u00E9");
    EXPECT_EQ(String(2, 65), "AA");
    EXPECT_EQ(Asc("\u20AC"), 128);         // the euro sign in the ANSI code page
    EXPECT_EQ(Asc("\u65E5"), 63);          // not in it: "?"
    EXPECT_EQ(AscW("\U0001F600"), 0x1F600);
    EXPECT_EQ(Chr(233), "\u00E9");
    EXPECT_EQ(Chr(128), "\u20AC");
    EXPECT_EQ(ChrW(0x65E5), "\u65E5");
    // A negative code is taken as a signed 16-bit number, so -1 stands for 0xFFFF.
    EXPECT_EQ(ChrW(-1), "\uFFFF");
}

// 0xC3 opens a two-byte character, but "(" cannot continue it, and 0xFF never occurs in UTF-8.
// Each counts as one character, which makes five: a, 0xC3, (, b, 0xFF.
TEST(Utf8, MalformedBytesCountAsCharactersAndSurvive) {
    std::string bad = "a\xC3(b\xFF";
    EXPECT_EQ(Len(bad), 5);
    EXPECT_EQ(Mid(bad, 2, 2), "\xC3(");
    EXPECT_EQ(UCase(bad), "A\xC3(B\xFF");
    EXPECT_FALSE(utf8::isValid(bad));
    EXPECT_EQ(utf8::sanitize(bad), "a\uFFFD(b\uFFFD");
    EXPECT_TRUE(utf8::isValid("\U0010FFFF"));
    EXPECT_FALSE(utf8::isValid("\xED\xA0\x80"));  // an encoded surrogate
}

TEST(Utf8, AFaultIsFoundWhereverItStandsInALongText) {
    // Long ASCII runs are passed in words: a fault at each place of a word, and in the tail.
    const std::string ascii(37, 'x');
    // The bound is inclusive so that the last round puts the fault at the very end, where a
    // cut-off sequence meets the end of the text instead of an "x". A length of 37 is no multiple
    // of 4 or 8, so a tail remains after whole words.
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
        for (std::string_view fault : {"\xFF", "\xC3", "\xE2\x82"}) {
            std::string text = ascii.substr(0, at) + std::string(fault) + ascii.substr(at);
            EXPECT_FALSE(utf8::isValid(text)) << "fault at " << at;
            EXPECT_FALSE(utf8::isAscii(text)) << "fault at " << at;
        }
        std::string good = ascii.substr(0, at) + "\u00E9\u20AC" + ascii.substr(at);
        EXPECT_TRUE(utf8::isValid(good)) << "character at " << at;
        EXPECT_FALSE(utf8::isAscii(good)) << "character at " << at;
        EXPECT_TRUE(utf8::isAscii(ascii.substr(0, at))) << "length " << at;
    }
}

TEST(Utf8, CountsAndPlacesCharactersWhereverTheyStandInALongText) {
    // Long ASCII runs are counted in words: a character of each width (and a malformed byte) at
    // each place of a word and in the tail, counted and placed as one character at a time does.
    const std::string ascii(37, 'x');
    for (std::size_t at = 0; at <= ascii.size(); ++at)
        for (std::string_view one : {"\u00E9", "\u20AC", "\U0001F600", "\xFF", "\xC3"}) {
            const std::string text = ascii.substr(0, at) + std::string(one) + ascii.substr(at);
            std::vector<std::size_t> starts;
            // Stepping with next gives the reference list of start offsets against which length
            // and offsetOf are checked.
            for (std::size_t pos = 0; pos < text.size(); utf8::next(text, pos)) starts.push_back(pos);
            EXPECT_EQ(utf8::length(text), starts.size()) << "character at " << at;
            // The index runs two places past the last character; both must give the text's size.
            // With "é" at 0 the text has 39 bytes and 38 characters: index 1 gives byte 2, while
            // 38 and 39 give 39.
            for (std::size_t index = 0; index <= starts.size() + 1; ++index)
                EXPECT_EQ(utf8::offsetOf(text, index), index < starts.size() ? starts[index] : text.size())
                    << "character at " << at << ", index " << index;
        }
}

TEST(Utf8, APositionInsideACharacterMovesBackToItsStart) {
    // "a" "é" (2 bytes) "€" (3 bytes) "\U0001F600" (4 bytes), then a stray continuation byte.
    const std::string text = "a\u00E9\u20AC\U0001F600\x80";
    // Each pair is a byte offset and the expected start. Bytes 7 to 9 lie inside the emoji and go
    // back to 6; the stray byte at 10 is a character of its own and stays. The end (11) and an
    // offset beyond it (20) come back unchanged.
    const std::size_t cases[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {8, 6}, {9, 6},
                                    {10, 10}, {11, 11}, {20, 20}};
    for (const auto& c : cases) EXPECT_EQ(utf8::characterStart(text, c[0]), c[1]) << "byte " << c[0];
}
