// InputStream_test.cpp - the character reader (encodings, tabs, positions, push-back), the
// output encoder and the message-line assembly.
#include "cleaner/engine/InputStream.h"

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/OutputStream.h"

using namespace scrivane::cleaner;

namespace {

// What one pass of the reader gave: the code points in reading order, without the end marker, and
// the finished message lines. The characters are compared as a whole vector, so a lost, extra or
// swapped one fails the row.
struct Read {
    std::vector<int> chars;
    std::vector<std::string> messages;
};

// Reads everything through a lexer-bound stream, so that replaced characters are reported.
Read readAll(const std::string& bytes, int tabSize = 4) {
    CleanerCore core;
    // The tab size goes both into the core's options and to OpenInputBytes, so lexer and stream
    // agree on it.
    core.options.tabSize = tabSize;
    core.InitCore();
    RunState messages;
    auto in = OpenInputBytes(bytes, "t.html", tabSize);
    LexerState lexer(core, in.get(), &messages);
    Read r;
    // A NUL is an ordinary character here: it is stored as 0, and nothing but EndOfInput stops the
    // loop.
    for (int c; (c = NextInputChar(*in)) != EndOfInput;) r.chars.push_back(c);
    // A message fragment that has not met its line feed stays in PendingLine and would not be
    // counted.
    r.messages = messages.MessageLines;
    return r;
}

}  // namespace

// A sequence that does not decode gives up its lead byte alone, and the bytes after it are read
// afresh. For E2 82 at the end, E2 stands for itself and 82 is then looked up as Windows-1252,
// which gives U+201A and one warning. F4 90 80 80 would lie past U+10FFFF: F4 stays, 90 is dropped
// and each 80 becomes the euro sign, so there are three warnings.
TEST(InputReader, DecodesUtf8AndReplacesWindowsCodes) {
    struct Case {
        const char* name;
        // A std::string, so that a row can hold a NUL; that row passes its length of 5, since a
        // plain literal would stop at the NUL. The literal with 0x81 is split in two because b is
        // a hex digit and would be taken into the escape.
        std::string bytes;
        std::vector<int> chars;
        // Message lines expected. Replaced and dropped Windows codes give one each, while
        // vanishing control characters and bytes standing for themselves give none.
        int warnings;
    } cases[] = {
        {"ascii", "ab", {'a', 'b'}, 0},
        {"two-byte", "\xC3\xA9", {0xE9}, 0},
        {"three-byte", "\xE2\x82\xAC", {0x20AC}, 0},
        {"four-byte", "\xF0\x9F\x98\x80", {0x1F600}, 0},
        {"lone 0x93 is Windows-1252", "\x93x", {0x201C, 'x'}, 1},
        {"C2 93 likewise", "\xC2\x93", {0x201C}, 1},
        {"0x80 is the euro sign", "\x80", {0x20AC}, 1},
        {"undefined 0x81 is dropped", "a\x81" "b", {'a', 'b'}, 1},
        {"stray continuation stands for itself", "\xBF", {0xBF}, 0},
        {"0xFF stands for itself", "\xFF", {0xFF}, 0},
        {"bad lead byte keeps the next character", "\xC3(", {0xC3, '('}, 0},
        {"truncated sequence: each byte stands for itself", "a\xE2\x82", {'a', 0xE2, 0x201A}, 1},
        {"lead byte before a lead byte", "\xE2\xC3\xA9", {0xE2, 0xE9}, 0},
        {"overlong NUL", "\xC0\x80", {0xC0, 0x20AC}, 1},
        {"overlong slash", "\xE0\x80\xAF", {0xE0, 0x20AC, 0xAF}, 1},
        {"surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x20AC}, 1},
        {"past U+10FFFF (0x90 is undefined and dropped)", "\xF4\x90\x80\x80", {0xF4, 0x20AC, 0x20AC}, 3},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", {0xF8, 0x02C6, 0x20AC, 0x20AC, 0x20AC}, 4},
        {"largest scalar value", "\xF4\x8F\xBF\xBF", {0x10FFFF}, 0},
        {"control characters vanish, NUL stays", std::string("a\x01\x1F\0b", 5), {'a', 0, 'b'}, 0},
        {"CR LF is one line feed, lone CR vanishes", "a\r\nb\rc", {'a', '\n', 'b', 'c'}, 0},
        {"escape is kept", "\x1B$", {27, '$'}, 0},
    };
    for (const Case& c : cases) {
        Read r = readAll(c.bytes);
        EXPECT_EQ(r.chars, c.chars) << c.name;
        EXPECT_EQ(static_cast<int>(r.messages.size()), c.warnings) << c.name;
    }
    Read r = readAll("\x93");
    ASSERT_EQ(r.messages.size(), 1u);
    // The code is given in decimal, 9 * 16 + 3 = 147, and the column is that of the character
    // itself, not of the one after it.
    EXPECT_EQ(r.messages[0], "line 1 column 1 - Warning: replacing illegal character code 147");
}

TEST(InputReader, TabsAdvanceToTheNextStopAndPositionsCount) {
    auto in = OpenInputBytes("\tx\n  \ty", "t", 4);
    EXPECT_EQ(NextInputChar(*in), ' ');  // a tab at column 1: four spaces
    for (int i = 0; i < 3; ++i) EXPECT_EQ(NextInputChar(*in), ' ');
    // Columns count from 1, so with a tab size of 4 the stops are at columns 1, 5 and 9.
    EXPECT_EQ(in->column, 5);
    EXPECT_EQ(NextInputChar(*in), 'x');
    EXPECT_EQ(NextInputChar(*in), '\n');
    EXPECT_EQ(in->line, 2);
    EXPECT_EQ(in->column, 1);
    NextInputChar(*in);
    NextInputChar(*in);
    EXPECT_EQ(in->column, 3);
    int spaces = 0;
    // Declared outside the loop because the character that ends the run of spaces is checked
    // afterwards.
    int c;
    while ((c = NextInputChar(*in)) == ' ') ++spaces;
    EXPECT_EQ(spaces, 2);  // a tab at column 3 gives two spaces
    EXPECT_EQ(c, 'y');
    EXPECT_EQ(in->column, 6);

    // A tab size below 1 counts every tab as one space instead of dividing by zero.
    auto zero = OpenInputBytes("\t\tz", "t", 0);
    EXPECT_EQ(NextInputChar(*zero), ' ');
    EXPECT_EQ(NextInputChar(*zero), ' ');
    EXPECT_EQ(NextInputChar(*zero), 'z');
}

TEST(InputReader, PushBackRestoresPositionAndEndOfInputRepeats) {
    auto in = OpenInputBytes("a\nb", "t", 4);
    EXPECT_EQ(NextInputChar(*in), 'a');
    EXPECT_EQ(NextInputChar(*in), '\n');
    EXPECT_EQ(in->line, 2);
    UnreadInputChar('\n', *in);
    EXPECT_EQ(in->line, 1);
    // Taking back the line feed returns to the column behind the a, which is 2, so the stream has
    // to keep the column it had before the line changed.
    EXPECT_EQ(in->column, 2);
    EXPECT_EQ(NextInputChar(*in), '\n');
    EXPECT_EQ(in->line, 2);
    EXPECT_EQ(in->column, 1);
    EXPECT_EQ(NextInputChar(*in), 'b');
    EXPECT_EQ(NextInputChar(*in), EndOfInput);
    EXPECT_TRUE(in->atEnd);
    EXPECT_EQ(NextInputChar(*in), EndOfInput);
    // Pushing back the end marker must not turn it into a character; the next read reports the end
    // again.
    UnreadInputChar(EndOfInput, *in);
    EXPECT_EQ(NextInputChar(*in), EndOfInput);

    // The second reader starts where the first stands, push-back included.
    auto first = OpenInputBytes("xyz", "t", 4);
    NextInputChar(*first);
    int y = NextInputChar(*first);
    UnreadInputChar(y, *first);
    auto second = CloneInputStream(*first);
    EXPECT_EQ(NextInputChar(*second), 'y');
    EXPECT_EQ(NextInputChar(*second), 'z');
    // Reading y and z from the clone has not moved the first stream, which still owes its own
    // pushed-back y.
    EXPECT_EQ(NextInputChar(*first), 'y');
}

TEST(InputReader, OpensFilesAndRefusesMissingOnes) {
    EXPECT_EQ(OpenInputStream("/nonexistent/dir/file.html", 4), nullptr);
    auto in = OpenInputStream(std::string(VORPIX_TEST_DATA) + "/frames.html", 4);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(NextInputChar(*in), '<');
}

TEST(OutputStream, EncodesByEncodingAndEndsLinesWithCrLf) {
    std::string text;
    OutputStream out;
    out.target.documentText = &text;
    out.encoding = CharEncoding::Utf8;
    // The three characters take two, three and four bytes, and the single line feed comes out as
    // CR LF.
    for (std::uint32_t c : {0xE9u, 0x20ACu, 0x1F600u, static_cast<std::uint32_t>('\n')}) PutOutputChar(c, out);
    EXPECT_EQ(text, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n");

    text.clear();
    out.encoding = CharEncoding::Iso2022;
    // With the top bit off, 0xC1 becomes 0x41 and 0xB2 becomes 0x32; the escape sequence itself
    // passes unchanged.
    for (std::uint32_t c : {27u, static_cast<std::uint32_t>('$'), static_cast<std::uint32_t>('B'), 0xC1u, 0xB2u})
        PutOutputChar(c, out);
    EXPECT_EQ(text, "\x1B$B\x41\x32");  // after ESC $ B every byte loses its top bit

    text.clear();
    out.encoding = CharEncoding::Raw;
    // The same stream object is used again, so its escape state goes back to 0 before the encoding
    // under test changes.
    out.state = 0;
    PutOutputChar(0x141, out);  // raw keeps the low 8 bits
    EXPECT_EQ(text, "\x41");
}

TEST(RunState, FragmentsBecomeLines) {
    RunState s;
    s.Fragment("line 3");
    s.Fragment(" column 7 - ");
    s.Fragment("Warning: x");
    s.Fragment("\n");
    // The leading line feed finds no pending text and adds no empty line, which is why two lines
    // are expected and not three.
    s.Fragment("\nbanner\n");
    s.Fragment("pending");
    ASSERT_EQ(s.MessageLines.size(), 2u);
    EXPECT_EQ(s.MessageLines[0], "line 3 column 7 - Warning: x");
    EXPECT_EQ(s.MessageLines[1], "banner");
    EXPECT_EQ(s.PendingLine, "pending");
    s.WarningTotal = 3;
    s.ResetRunState();
    EXPECT_TRUE(s.MessageLines.empty());
    EXPECT_EQ(s.WarningTotal, 0);
}

TEST(CoreText, ComparisonsFollowTheCoreRules) {
    EXPECT_EQ(TextDupN(std::string_view("abc"), 0), std::optional<std::string>(""));
    // A negative length gives no string at all, while zero gives an empty one; the two results
    // must stay distinct.
    EXPECT_EQ(TextDupN(std::string_view("abc"), -1), std::nullopt);
    EXPECT_EQ(TextDupN(std::string_view("abc"), 2), std::optional<std::string>("ab"));
    EXPECT_EQ(TextCompare("a", "b"), -1);
    EXPECT_EQ(TextCompare("b", "a"), 1);
    EXPECT_EQ(TextCompareNoCase("ABC", "abc"), 0);
    EXPECT_EQ(TextCompareNoCase("A", "b"), -1);  // 'A' < 'b' as written
    // The length of 10 covers just the word JavaScript, so the version behind it plays no part.
    EXPECT_EQ(TextCompareNNoCase("JavaScript1.2", "javascript", 10), 0);
    EXPECT_TRUE(TextContainsNoCase("text/JavaScript", "javascript"));
    EXPECT_FALSE(TextContainsNoCase("vbscript", "javascript"));
}
