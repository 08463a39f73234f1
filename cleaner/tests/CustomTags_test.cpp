// CustomTags_test.cpp - the tag scanner of the editor's custom-tag support.
#include <gtest/gtest.h>

#include "cleaner/com/NvCleanCustomTags.h"
#include "platform/vb/Utf8.h"

namespace {

using scrivane::cleaner::com::NvCleanCustomTags;
using platform::com::Variant;

// Shared by nearly all the tests; being const, it can be used only for members that don't change
// the object.
const NvCleanCustomTags scanner;

// Positions count characters from 1, and 0 as the answer means nothing was found.
struct PositionCase {
    const char* what;
    const char* text;
    int start;
    int expected;
};

TEST(CustomTags, NextTagElement) {
    // The scan looks at single characters and knows nothing of quotes. Starting at 2 in the fourth
    // row it is already inside the tag, so the < at position 11 of the attribute value is the next
    // one found. In the row with two accented letters, four bytes count as two characters, and the
    // tag is at 3.
    const PositionCase cases[] = {
        {"three letters then a tag", "abc<b>", 1, 4},
        {"a tag at the start", "<b>x", 1, 1},
        {"no tag", "abc", 1, 0},
        {"inside a tag, a quoted < counts", "<a href=\"x<y\">", 2, 11},
        {"from a tag the answer is the tag itself", "<a href=\"x>y\">z<b>", 1, 1},
        {"positions are characters", "\xC3\xA9\xC3\xA9<b>", 1, 3},
        {"a start of 0 is 1", "<b>", 0, 1},
        {"past the end", "abc", 4, 0},
    };
    for (const PositionCase& c : cases) EXPECT_EQ(scanner.NextTagElement(c.text, c.start), c.expected) << c.what;
    EXPECT_EQ(scanner.NextTagElement(std::nullopt, 1), 0);
}

// The last argument chooses the direction: true walks towards the start. From position 5 of "abc
// " it passes two blanks and stops on the c at 3. Text made only of blanks gives 0 either way.
TEST(CustomTags, SkipTagSpaces) {
    EXPECT_EQ(scanner.SkipTagSpaces("  abc", 1, false), 3);
    EXPECT_EQ(scanner.SkipTagSpaces("abc  ", 5, true), 3);
    EXPECT_EQ(scanner.SkipTagSpaces("   ", 1, false), 0);
    EXPECT_EQ(scanner.SkipTagSpaces("   ", 3, true), 0);
    EXPECT_EQ(scanner.SkipTagSpaces("\t\r\n\xC2\xA0x", 1, false), 5);  // tab, CR, LF and U+00A0 are blanks
    EXPECT_EQ(scanner.SkipTagSpaces(std::nullopt, 1, false), 0);
}

// The answer is the position of the closing > itself, with quoted ones skipped: in the first row
// the > at 11 is inside the value and the one at 14 ends the tag. An unterminated tag gives the
// length plus one, so "<ab" gives 4, but a text of two characters gives 0.
TEST(CustomTags, FindEndOfTag) {
    const PositionCase cases[] = {
        {"a quoted > is passed over", "<a href=\"x>y\">z", 1, 14},
        {"a comment", "<!--abc-->x", 1, 10},
        {"a CDATA section", "<![CDATA[abc]]>", 1, 15},
        {"unterminated: one past the end", "<ab", 1, 4},
        {"too short", "<a", 1, 0},
        {"not on a <", "abc>", 1, 0},
    };
    for (const PositionCase& c : cases) EXPECT_EQ(scanner.FindEndOfTag(c.text, c.start), c.expected) << c.what;
}

// The tag at the start position is not counted. The scan goes on to the next < at 8, skips the
// blank after it and stops on the slash at 10. With no second tag the answer is 0.
TEST(CustomTags, NextTagName) {
    EXPECT_EQ(scanner.NextTagName("<p>abcd< /q>", 1), 10);
    EXPECT_EQ(scanner.NextTagName("<p>abcd", 1), 0);
}

// A delimiter takes the place of both the equals sign and the gap between attributes; an empty one
// gives ordinary attribute text with the spacing tidied. Names to skip are separated by | and
// compared without regard to case, so B removes b. Quotes are kept as written, and text beyond the
// tag's end is ignored.
TEST(CustomTags, ExtractElementAttributes) {
    struct Case {
        const char* text;
        const char* skip;
        const char* delimiter;
        const char* expected;
    } cases[] = {
        {"<zzz>", "", "|", ""},
        {"<zzz   >", "", "", ""},
        {"<zzz a=>", "", "|", "a|>"},
        {"<zzz a='1' b='2' c=3 d>", "", "|", "a|'1'|b|'2'|c|3|d"},
        {"<zzz a='1' b='2' c=3 d>", "", "", "a='1' b='2' c=3 d"},
        {"<zzz a='1' b='2' c=3 d>", "B", "|", "a|'1'|c|3|d"},
        {"<zzz a='1' b='2' c=3 d>", "x|C|d", "", "a='1' b='2'"},
        {"<zzz a='1'b='2'>", "", "|", "a|'1'b|'2'"},
        {"<zzz a = \"x y\"  b/>", "", "", "a=\"x y\" b"},
        {"<zzz a=1>rest a=2", "", "", "a=1"},
        {"x<zzz a=1>", "", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanner.ExtractElementAttributes(c.text, 1, c.skip, c.delimiter), c.expected) << c.text;
    EXPECT_EQ(scanner.ExtractElementAttributes(std::nullopt, 1, "", ""), "");
}

// Being a known tag is not always enough: a title counts when it comes after a p, and so does a
// head start tag that opens the text. In a whole document the judgement starts at the body, so an
// unlisted element before it is passed over.
TEST(CustomTags, HasUnprotectedTags) {
    struct Case {
        const char* what;
        const char* text;
        bool expected;
    } cases[] = {
        {"an unlisted element in a p", "<p><foo>x</foo></p>", true},
        {"known tags only", "<p><b>x</b> <a href=\"y\">z</a></p>", false},
        {"a title after a p", "<p>x</p><title>t</title>", true},
        {"an unlisted element in the head of a document only",
         "<html><head><foo></foo></head><body><p>x</p></body></html>", false},
        {"a head start tag first", "<head><title>t</title></head>", true},
        {"an end tag first has an empty name", "</p>x", true},
        {"Word's o:p", "<p>x<o:p></o:p></p>", true},
        {"comments and declarations pass", "<!-- x --><p>y</p>", false},
        {"a DOCTYPE document judged from its body", "<!DOCTYPE html><foo><body><p>x</p></body>", false},
        {"no tags", "plain text", false},
    };
    for (const auto& c : cases) EXPECT_EQ(scanner.HasUnprotectedTags(c.text), c.expected) << c.what;
    EXPECT_FALSE(scanner.HasUnprotectedTags(std::nullopt));
}

// The marker attribute is matched with its case, unlike the names given to
// ExtractElementAttributes.
TEST(CustomTags, HasProtectedTags) {
    EXPECT_TRUE(scanner.HasProtectedTags("<span ctagnomen=\"1\">"));
    EXPECT_FALSE(scanner.HasProtectedTags("<span CTAGNOMEN=\"1\">"));
    EXPECT_FALSE(scanner.HasProtectedTags(std::nullopt));
}

// Callers get an empty string or 0 back even when the text does hold tags, so the result can't be
// used in place of the input.
TEST(CustomTags, MembersThatDoNothing) {
    EXPECT_EQ(scanner.ProtectTags("<x>"), "");
    EXPECT_EQ(scanner.UnprotectTags("<x>"), "");
    EXPECT_EQ(scanner.FindEndTag("<x></x>", 1, "x"), 0);
}

// Calls the same members by name with Variant arguments. A Null text acts like the missing text of
// the typed calls and gives 0.
TEST(CustomTags, LateBoundFace) {
    NvCleanCustomTags tags;
    std::vector<Variant> args{Variant("abc<b>"), Variant(std::int32_t{1})};
    EXPECT_EQ(tags.call("NextTagElement", args), Variant(std::int32_t{4}));
    std::vector<Variant> back{Variant("abc  "), Variant(std::int32_t{5}), Variant(true)};
    EXPECT_EQ(tags.call("SkipTagSpaces", back), Variant(std::int32_t{3}));
    std::vector<Variant> extract{Variant("<zzz a='1' b=2>"), Variant(std::int32_t{1}), Variant("a"), Variant("|")};
    EXPECT_EQ(tags.call("ExtractElementAttributes", extract), Variant("b|2"));
    std::vector<Variant> missing{Variant(platform::com::Null), Variant(std::int32_t{1})};
    EXPECT_EQ(tags.call("FindEndOfTag", missing), Variant(std::int32_t{0}));
    std::vector<Variant> html{Variant("<p><foo/></p>")};
    // The type matters as well as the value: a Variant holding a Boolean would not match.
    EXPECT_EQ(tags.call("HasUnprotectedTags", html), Variant(std::int16_t{1}));  // 1 for yes, not True (-1)
    std::vector<Variant> known{Variant("<p>x</p>")};
    EXPECT_EQ(tags.call("HasUnprotectedTags", known), Variant(std::int16_t{0}));
    std::vector<Variant> marked{Variant("<span ctagnomen=\"1\">")};
    EXPECT_EQ(tags.call("HasProtectedTags", marked), Variant(std::int16_t{1}));
    EXPECT_TRUE(tags.get("TagRules").isEmpty());
}

}  // namespace

// The members on decoded characters answer as those on UTF-8, and read past a zero character.
TEST(CustomTags, TheSameScansOnCharacters) {
    // The texts cover quotes, a comment, CDATA, letters of two bytes, an unterminated tag and the
    // empty string.
    const char* texts[] = {"abc<b>", "<a href=\"x<y\">z", "  <!--abc-->x", "\xC3\xA9\xC3\xA9<b a = 'q' c>",
                           "<ab", "<p>x</p><mytag x=1/>", "<![CDATA[abc]]>", ""};
    for (const char* t : texts) {
        // Built in a lambda called on the spot, so chars can be const. It has one element per
        // character, which makes its positions the same as those of the UTF-8 calls.
        const std::u32string chars = [&] {
            std::u32string out;
            for (char32_t c : platform::vb::utf8::decode(t)) out += c;
            return out;
        }();
        // Runs from 0, one before the first position, to one past the end, so the handling of
        // starts out of range is compared too.
        for (int p = 0; p <= static_cast<int>(chars.size()) + 1; ++p) {
            EXPECT_EQ(scanner.NextTagElement(chars, p), scanner.NextTagElement(t, p)) << t << " " << p;
            EXPECT_EQ(scanner.FindEndOfTag(chars, p), scanner.FindEndOfTag(t, p)) << t << " " << p;
            for (bool back : {false, true})
                EXPECT_EQ(scanner.SkipTagSpaces(chars, p, back), scanner.SkipTagSpaces(t, p, back)) << t << " " << p;
            EXPECT_EQ(scanner.ExtractElementAttributes(chars, p, "c", ""), scanner.ExtractElementAttributes(t, p, "c", ""))
                << t << " " << p;
        }
        EXPECT_EQ(scanner.HasUnprotectedTags(chars), scanner.HasUnprotectedTags(t)) << t;
        EXPECT_EQ(scanner.HasProtectedTags(chars), scanner.HasProtectedTags(t)) << t;
    }
    // Joined from pieces because a literal with a zero in it would be cut there when turned into a
    // string. The tag then starts at 3, after the letter and the zero, and is found only if the
    // scan goes by length.
    const std::u32string zero = std::u32string(U"a") + char32_t(0) + U"<mytag x=1>";
    EXPECT_EQ(scanner.NextTagElement(zero, 1), 3);
    EXPECT_TRUE(scanner.HasUnprotectedTags(zero));
}
