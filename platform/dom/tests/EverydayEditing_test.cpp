// EverydayEditing_test.cpp - the writer's everyday keys beyond plain text: Select All over pages
// of every shape, the edges of unlike blocks, plain text pasted, words with punctuation in them,
// what a deletion leaves behind, and white space the page does not show. The body after the
// keys, with "|" where the caret then stands.
#include <gtest/gtest.h>

#include <string>

#include "platform/dom/tests/Keys.h"

using platform::dom::testing::afterKeys;

namespace {

struct Row {
    const char* name;
    const char* body;
    const char* keys;
    const char* after;
    const char* paste = "";
};

void check(const Row* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(afterKeys(rows[i].body, rows[i].keys, rows[i].paste), rows[i].after);
    }
}

}  // namespace

// What is typed or pasted after Ctrl+A takes the kind of the page's first block, inside a list or
// a quotation too; a page emptied of a table gets a paragraph to type in.
TEST(EverydayEditing, SelectAllThenTypingKeepsTheFirstBlock) {
    const Row rows[] = {
        {"a list", "<ul><li>one</li><li>two</li></ul><p>three</p>", "{C-a}x", "<UL><LI>x|</LI></UL>"},
        {"a list whose item holds a paragraph", "<ul><li><p>one</p></li><li>two</li></ul>", "{C-a}x",
         "<UL><LI><P>x|</P></LI></UL>"},
        {"a quotation of paragraphs", "<blockquote><p>one</p></blockquote><p>two</p>", "{C-a}x",
         "<BLOCKQUOTE><P>x|</P></BLOCKQUOTE>"},
        {"a quotation of bare text", "<blockquote>one</blockquote><p>two</p>", "{C-a}x", "<BLOCKQUOTE>x|</BLOCKQUOTE>"},
        {"a table", "<table><tbody><tr><td>one</td></tr></tbody></table><p>after</p>", "{C-a}x", "<P>x|</P>"},
        {"a list, pasted into", "<ul><li>one</li><li>two</li></ul>", "{C-a}{C-v}", "<UL><LI>pasted|</LI></UL>", "pasted"},
        {"a table pasted into the emptied page, then typing",
         "<p>ab|</p>", "{C-a}{Delete}{C-v}x", "<TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE>",
         "html:<table><tbody><tr><td>c</td></tr></tbody></table>"},
    };
    check(rows, std::size(rows));
}

// Preformatted text joins a paragraph beside it by its first line only; a paragraph joins its
// last line whole.
TEST(EverydayEditing, PreformattedTextJoinsByItsFirstLine) {
    const Row rows[] = {
        {"Backspace at its start", "<p>ab</p><pre>|one&#10;two</pre>", "{Backspace}", "<P>ab|one</P><PRE>two</PRE>"},
        {"Delete before it", "<p>ab|</p><pre>one&#10;two</pre>", "{Delete}", "<P>ab|one</P><PRE>two</PRE>"},
        {"lines it holds as line breaks", "<p>ab</p><pre>|one<br>two</pre>", "{Backspace}", "<P>ab|one</P><PRE>two</PRE>"},
        {"preformatted text of one line", "<p>ab|</p><pre>one</pre>", "{Delete}", "<P>ab|one</P>"},
        {"a paragraph after it joins its last line", "<pre>one&#10;two</pre><p>|ab</p>", "{Backspace}",
         "<PRE>one\ntwo|ab</PRE>"},
    };
    check(rows, std::size(rows));
}

// Plain text pasted: its line's end, tabs and runs of spaces show as copied, and each of its
// lines takes the kind and the formats of the line it goes into.
TEST(EverydayEditing, PastedPlainText) {
    const Row rows[] = {
        {"ending with a line's end, inside a line", "<p>ab|cd</p>", "{C-v}", "<P>abxy</P><P>|cd</P>", "xy\n"},
        {"ending with a line's end, at a line's end", "<p>ab|</p>", "{C-v}", "<P>abxy</P><P><BR>|</P>", "xy\n"},
        {"only a line's end", "<p>ab|</p>", "{C-v}x", "<P>ab</P><P>x|</P>", "\n"},
        {"a tab", "<p>ab|cd</p>", "{C-v}", "<P>abx<SPAN style=\"white-space: pre;\">\t</SPAN>y|cd</P>", "x\ty"},
        {"two spaces", "<p>ab|cd</p>", "{C-v}", "<P>abx&nbsp; y|cd</P>", "x  y"},
        {"three lines in a heading", "<h2>ab|cd</h2>", "{C-v}", "<H2>abone</H2><H2>two</H2><H2>three|cd</H2>",
         "one\ntwo\nthree"},
        {"three lines in a list item", "<ul><li>ab|cd</li></ul>", "{C-v}", "<UL><LI>abone</LI><LI>two</LI><LI>three|cd</LI></UL>",
         "one\ntwo\nthree"},
        {"three lines in bold", "<p><b>ab|cd</b></p>", "{C-v}", "<P><B>abone</B></P><P><B>two</B></P><P><B>three|cd</B></P>",
         "one\ntwo\nthree"},
        {"three lines in a cell", "<table><tbody><tr><td>ab|cd</td></tr></tbody></table>", "{C-v}",
         "<TABLE><TBODY><TR><TD>abone<BR>two<BR>three|cd</TD></TR></TBODY></TABLE>", "one\ntwo\nthree"},
        {"two lines, the last empty, at a cell's end", "<table><tbody><tr><td>ab|</td></tr></tbody></table>", "{C-v}x",
         "<TABLE><TBODY><TR><TD>abone<BR>x|</TD></TR></TBODY></TABLE>", "one\n"},
        {"a middle line keeps the block's attributes", "<p class=\"c\">ab|cd</p>", "{C-v}",
         "<P class=\"c\">abone</P><P class=\"c\">two</P><P class=\"c\">three|cd</P>", "one\ntwo\nthree"},
        {"two lines over the whole of preformatted text", "<pre>abc</pre>", "{C-a}{C-v}", "<PRE>one\ntwo|</PRE>",
         "one\ntwo"},
        {"two lines into an empty page", "", "{C-v}", "<P>one</P><P>two|</P>", "one\ntwo"},
    };
    check(rows, std::size(rows));
}

// Ctrl+Backspace and Ctrl+Delete take a word whole with what joins its parts, or a run of
// punctuation.
TEST(EverydayEditing, WordDeletionTakesAWordWithItsInnerPunctuation) {
    const Row rows[] = {
        {"an apostrophe", "<p>ab don't|</p>", "{C-Backspace}", "<P>ab&nbsp;|</P>"},
        {"a decimal point", "<p>ab 3.14|</p>", "{C-Backspace}", "<P>ab&nbsp;|</P>"},
        {"a thousands comma", "<p>ab 1,000|</p>", "{C-Backspace}", "<P>ab&nbsp;|</P>"},
        {"a comma between letters ends a word", "<p>ab a,b|</p>", "{C-Backspace}", "<P>ab a,|</P>"},
        {"dots after a word", "<p>ab wait...|</p>", "{C-Backspace}", "<P>ab wait|</P>"},
        {"after a space, the space and the word", "<p>one two |three</p>", "{C-Backspace}", "<P>one |three</P>"},
        {"forward over an apostrophe", "<p>|don't ab</p>", "{C-Delete}", "<P>|&nbsp;ab</P>"},
        {"forward over dots", "<p>|wait... ab</p>", "{C-Delete}", "<P>|... ab</P>"},
    };
    check(rows, std::size(rows));
}

// A deletion leaves no empty link or format element behind: what is typed next takes the
// deleted text's format instead, and typing over a link's whole text keeps the link; a selection
// that takes the link and more deletes it with the rest.
TEST(EverydayEditing, ADeletionLeavesNoEmptyFormatOrLink) {
    const Row rows[] = {
        {"a link's whole text typed over", "<p>ab <a href=\"x.html\">[link]</a></p>", "x", "<P>ab <A href=\"x.html\">x|</A></P>"},
        {"a link's first letters typed over", "<p>ab <a href=\"x.html\">[li]nk</a></p>", "x",
         "<P>ab <A href=\"x.html\">x|nk</A></P>"},
        {"a selection from before a link typed over", "<p>[ab <a href=\"x.html\">link</a>]</p>", "x", "<P>x|</P>"},
        {"a selection from a link's start beyond it typed over", "<p>ab <a href=\"x.html\">[link</a> c]d</p>", "x",
         "<P>ab x|d</P>"},
        {"a selection from a whole link at a block's start beyond it typed over", "<p><a href=\"x.html\">[link</a> c]d</p>", "x",
         "<P>x|d</P>"},
        {"a link deleted with the text after it", "<p>ab <a href=\"x.html\">[link</a> cd]</p>", "{Delete}", "<P>ab&nbsp;|</P>"},
        {"a named anchor marks a place and stays", "<p>ab <a name=\"n\">[link]</a></p>", "{Delete}",
         "<P>ab <A name=\"n\">|</A></P>"},
        {"Ctrl+Delete of a link", "<p>ab |<a href=\"x.html\">link</a> cd</p>", "{C-Delete}", "<P>ab |&nbsp;cd</P>"},
        {"Ctrl+Delete of a bold word", "<p>ab <b>|bold</b> cd</p>", "{C-Delete}", "<P>ab |&nbsp;cd</P>"},
        {"Ctrl+Delete of a bold word, then typing", "<p>ab <b>|bold</b> cd</p>", "{C-Delete}x",
         "<P>ab <STRONG>x|</STRONG> cd</P>"},
        {"Ctrl+Delete before a word bold in its first half, then typing", "<p>ab |<b>bo</b>ld cd</p>", "{C-Delete}x",
         "<P>ab <STRONG>x|</STRONG> cd</P>"},
        {"Ctrl+Delete before a word bold in its first half, undone and redone, then typing", "<p>ab |<b>bo</b>ld cd</p>",
         "{C-Delete}{C-z}{C-y}x", "<P>ab x| cd</P>"},
        {"Ctrl+Backspace of a bold word at a line's end, then typing", "<p>ab <b>bold</b>|</p>", "{C-Backspace}x",
         "<P>ab <STRONG>x|</STRONG></P>"},
        {"Ctrl+Delete of a link between spaces, then typing", "<p>ab |<a href=\"x.html\">link</a> cd</p>", "{C-Delete}x",
         "<P>ab x| cd</P>"},
        {"Enter at the start of bold", "<p>ab <b>|bold</b></p>", "{Return}", "<P>ab&nbsp;</P><P><B>|bold</B></P>"},
        {"Enter at the end of bold at a block's end goes on in bold", "<p>ab <b>bold|</b></p>", "{Return}x",
         "<P>ab <B>bold</B></P><P><B>x|</B></P>"},
        {"Enter at the end of bold before more text", "<p>ab <b>bold|</b> cd</p>", "{Return}", "<P>ab <B>bold</B></P><P>| cd</P>"},
        {"bold switched on right after bold joins it", "<p><b>ab</b>|cd</p>", "{C-b}x", "<P><B>abx|</B>cd</P>"},
        {"bold switched on right before bold joins it", "<p>ab|<b>cd</b></p>", "{C-b}x", "<P>ab<B>x|cd</B></P>"},
    };
    check(rows, std::size(rows));
}

// A deletion leaves no list, quotation or block that it emptied: the caret can only go where the
// page shows a line.
TEST(EverydayEditing, ADeletionLeavesNoEmptiedListOrBlock) {
    const Row rows[] = {
        {"into a list", "<p>a[b</p><ul><li>one</li><li>tw]o</li></ul>", "{Delete}", "<P>a|o</P>"},
        {"to the end of a list at the page's end", "<p>a[b</p><ul><li>one]</li></ul>", "{Delete}", "<P>a|</P>"},
        {"into a quotation", "<p>a[b</p><blockquote><p>one</p><p>tw]o</p></blockquote>", "{Delete}", "<P>a|o</P>"},
        {"over a whole list", "<p>a[b</p><ul><li>one</li><li>two</li></ul><p>]c</p>", "{Delete}", "<P>a|c</P>"},
        {"from a list into a paragraph", "<ul><li>o[ne</li></ul><p>tw]o</p>", "{Delete}", "<UL><LI>o|o</LI></UL>"},
    };
    check(rows, std::size(rows));
}

// Backspace and Delete take what the page shows: white space it collapses away goes with the
// character beyond it.
TEST(EverydayEditing, KeysTakeWhatThePageShows) {
    const Row rows[] = {
        {"a space at a line's end after a link", "<p>see <a href=\"x.html\">link</a> |</p>", "{Backspace}",
         "<P>see <A href=\"x.html\">lin|</A></P>"},
        {"a space at a line's start", "<p>| ab</p>", "{Delete}", "<P>|b</P>"},
        {"a run of spaces, which shows as one", "<p>ab   |cd</p>", "{Backspace}", "<P>ab|cd</P>"},
        {"a no-break space shows", "<p>ab&nbsp;|</p>", "{Backspace}", "<P>ab|</P>"},
    };
    check(rows, std::size(rows));
}

// A paste never makes an element inside one of its own kind, and a format switched off at the
// caret is off for what is pasted there as for what is typed.
TEST(EverydayEditing, APasteKeepsTheFormatsAroundIt) {
    const Row rows[] = {
        {"bold pasted into bold", "<p><strong>a|b</strong></p>", "{C-v}x", "<P><STRONG>abo and <I>itx|</I>b</STRONG></P>",
         "html:<b>bo</b> and <i>it</i>"},
        {"bold in italic pasted into bold", "<p><b>a|b</b></p>", "{C-v}", "<P><B>a<I>it|</I>b</B></P>", "html:<i><strong>it</strong></i>"},
        {"a link pasted into a link", "<p><a href=\"x.html\">a|b</a></p>", "{C-v}", "<P><A href=\"x.html\">ac|b</A></P>",
         "html:<a href=\"y.html\">c</a>"},
        {"bold pasted beside bold stays apart", "<p><b>ab</b>|cd</p>", "{C-v}", "<P><B>ab</B><B>x|</B>cd</P>", "html:<b>x</b>"},
        {"text after bold switched off", "<p><strong>ab|</strong></p>", "{C-b}{C-v}x", "<P><STRONG>ab</STRONG>cdx|</P>", "cd"},
        {"markup after bold switched off inside bold", "<p><strong>ab|cd</strong></p>", "{C-b}{C-v}",
         "<P><STRONG>ab</STRONG><I>it|</I><STRONG>cd</STRONG></P>", "html:<i>it</i>"},
        {"bold markup after bold switched off", "<p><strong>ab|</strong></p>", "{C-b}{C-v}", "<P><STRONG>ab</STRONG><B>it|</B></P>",
         "html:<b>it</b>"},
    };
    check(rows, std::size(rows));
}

// A deletion inside a table empties the cells it takes whole in a row it takes part of and keeps
// them: every row keeps its cells, whatever key took the selection; a row taken whole goes.
TEST(EverydayEditing, CellsAreEmptiedNeverRemoved) {
    const char* oneRowIntoTheNext = "<table><tbody><tr><td>a1</td><td>a[2</td></tr><tr><td>b1</td><td>b]2</td></tr></tbody></table>";
    const char* overAWholeRow = "<table><tbody><tr><td>a[1</td><td>a2</td></tr><tr><td>b1</td><td>b2</td></tr><tr><td>c1</td><td>c]2</td></tr></tbody></table>";
    const Row rows[] = {
        {"typing", oneRowIntoTheNext, "x", "<TABLE><TBODY><TR><TD>a1</TD><TD>ax|</TD></TR><TR><TD></TD><TD>2</TD></TR></TBODY></TABLE>"},
        {"Delete", oneRowIntoTheNext, "{Delete}", "<TABLE><TBODY><TR><TD>a1</TD><TD>a|</TD></TR><TR><TD></TD><TD>2</TD></TR></TBODY></TABLE>"},
        {"Enter", oneRowIntoTheNext, "{Return}",
         "<TABLE><TBODY><TR><TD>a1</TD><TD><P>a</P><P>|<BR></P></TD></TR><TR><TD></TD><TD>2</TD></TR></TBODY></TABLE>"},
        {"bold", oneRowIntoTheNext, "{C-b}",
         "<TABLE><TBODY><TR><TD>a1</TD><TD>a<STRONG>[2</STRONG></TD></TR><TR><TD><STRONG>b1</STRONG></TD><TD><STRONG>b]</STRONG>2</TD>"
         "</TR></TBODY></TABLE>"},
        {"a whole row between goes", overAWholeRow, "{Delete}",
         "<TABLE><TBODY><TR><TD>a|</TD><TD></TD></TR><TR><TD></TD><TD>2</TD></TR></TBODY></TABLE>"},
    };
    check(rows, std::size(rows));
}

// After a table pasted into a block, typing goes where it makes a block: never bare text in the
// body after the table.
TEST(EverydayEditing, AfterAPastedTableTypingMakesABlock) {
    const char* table = "html:<table><tbody><tr><td>c</td></tr></tbody></table>";
    const Row rows[] = {
        {"a paragraph's end", "<p>ab|</p>", "{C-v}x", "<P>ab</P><TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE>", table},
        {"inside a paragraph", "<p>ab|cd</p>", "{C-v}x", "<P>ab</P><TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE><P>cd</P>", table},
        {"a heading's end", "<h2>ab|</h2>", "{C-v}x", "<H2>ab</H2><TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE>", table},
        {"a quotation's end", "<blockquote>ab|</blockquote>", "{C-v}x", "<BLOCKQUOTE>ab<TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE></BLOCKQUOTE>", table},
        {"a quotation's paragraph", "<blockquote><p>ab|</p></blockquote>", "{C-v}x", "<BLOCKQUOTE><P>ab</P><TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE></BLOCKQUOTE>", table},
        {"bold text's end", "<p><b>ab|</b></p>", "{C-v}x", "<P><B>ab</B></P><TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE>", table},
        {"bold text", "<p><b>ab|cd</b></p>", "{C-v}x", "<P><B>ab</B></P><TABLE><TBODY><TR><TD>cx|</TD></TR></TBODY></TABLE><P><B>cd</B></P>", table},
    };
    check(rows, std::size(rows));
}

// Delete takes a character as the page shows it, a whole cluster of code points, as the arrows
// step over it. Backspace takes a whole cluster only where it is an emoji (a skin tone, a flag's
// two halves, a joined family, a keycap); elsewhere one code point back, as the engine's does, so
// that a mistyped vowel sign or accent goes and the letter it sat on stays.
TEST(EverydayEditing, BackspaceTakesACodePointDeleteACluster) {
    struct Script {
        const char* name;
        const char* text;
        const char* afterBackspace;  // what of the text one Backspace after it leaves
    };
    const Script scripts[] = {
        {"an emoji with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", ""},
        {"a flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", ""},
        {"a joined family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", ""},
        {"a keycap", "1\xEF\xB8\x8F\xE2\x83\xA3", ""},
        {"a heart as emoji", "\xE2\x9D\xA4\xEF\xB8\x8F", ""},
        {"a letter with a combining accent", "e\xCC\x81", "e"},
        {"a letter with two combining marks", "a\xCC\x81\xCC\xA3", "a\xCC\x81"},
        {"a Korean syllable of jamo", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "\xE1\x84\x92\xE1\x85\xA1"},
        {"a Devanagari syllable with a vowel sign", "\xE0\xA4\x95\xE0\xA4\xBF", "\xE0\xA4\x95"},
        {"a Devanagari conjunct", "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7", "\xE0\xA4\x95\xE0\xA5\x8D"},
        {"a Tamil syllable with a vowel sign", "\xE0\xAE\x95\xE0\xAF\x8A", "\xE0\xAE\x95"},
        {"a Bengali syllable with a vowel sign", "\xE0\xA6\x95\xE0\xA7\x87", "\xE0\xA6\x95"},
        {"a Thai consonant with a vowel above", "\xE0\xB8\x81\xE0\xB8\xB4", "\xE0\xB8\x81"},
        {"a Thai consonant with a vowel and a tone mark", "\xE0\xB8\x81\xE0\xB8\xB5\xE0\xB9\x88",
         "\xE0\xB8\x81\xE0\xB8\xB5"},
    };
    for (const Script& c : scripts) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text;
        EXPECT_EQ(afterKeys("<p>a" + text + "|b</p>", "{Backspace}"), "<P>a" + std::string(c.afterBackspace) + "|b</P>");
        EXPECT_EQ(afterKeys("<p>a" + text + "|b</p>", "{Backspace}x"), "<P>a" + std::string(c.afterBackspace) + "x|b</P>");
        EXPECT_EQ(afterKeys("<p>a|" + text + "b</p>", "{Delete}"), "<P>a|b</P>");
        EXPECT_EQ(afterKeys("<p>|" + text + text + "</p>", "{Delete}"), "<P>|" + text + "</P>");
    }
    // A line's end of two characters is one.
    EXPECT_EQ(afterKeys("<pre>a\r\n|b</pre>", "{Backspace}"), "<PRE>a|b</PRE>");
}

// A space the page does not show counts for nothing: a space typed after a line's hidden trailing
// space is the one space shown there, and Enter after it leaves it unshown.
TEST(EverydayEditing, AHiddenSpaceCountsForNothing) {
    const Row rows[] = {
        {"a space typed after it", "<p>ab |</p>", " ", "<P>ab&nbsp;|</P>"},
        {"a space and a letter typed after it", "<p>ab |</p>", " x", "<P>ab x|</P>"},
        {"a space typed after it in bold", "<p><b>ab |</b></p>", " ", "<P><B>ab&nbsp;|</B></P>"},
        {"a space typed after a shown space", "<p>ab |cd</p>", " ", "<P>ab&nbsp; |cd</P>"},
        {"Enter after it", "<p>ab |</p>", "{Return}x", "<P>ab </P><P>x|</P>"},
        {"Enter after a shown space", "<p>ab |cd</p>", "{Return}", "<P>ab&nbsp;</P><P>|cd</P>"},
    };
    check(rows, std::size(rows));
}

// Letters typed where spaces stood side by side, or at a line's start, put the spaces after them
// between words: each is a plain space again, in the text after the letters too (a bold letter's
// own element ends its text). A no-break space after a letter is the writer's own and stays.
TEST(EverydayEditing, LettersTypedBeforeSpacesLeaveThemPlain) {
    const Row rows[] = {
        {"a letter between two spaces", "<p>ab |&nbsp;cd</p>", "x", "<P>ab x| cd</P>"},
        {"a bold letter between two spaces", "<p>ab |&nbsp;cd</p>", "{C-b}x", "<P>ab <STRONG>x|</STRONG> cd</P>"},
        {"a letter at a line's start", "<p>|&nbsp;km</p>", "x", "<P>x| km</P>"},
        {"a no-break space after a letter", "<p>10|&nbsp;km</p>", "x", "<P>10x|&nbsp;km</P>"},
        {"a bold letter before a no-break space after a letter", "<p>10|&nbsp;km</p>", "{C-b}x",
         "<P>10<STRONG>x|</STRONG>&nbsp;km</P>"},
    };
    check(rows, std::size(rows));
}

// Nested lists as a writer expects them: Backspace at the start of a first item that holds a
// nested list keeps the list; Enter in an empty nested item takes its line out one level, and a
// second Enter out of the list. (Outdent before the parent's own text: ListCommands_test.)
TEST(EverydayEditing, NestedListsAsAWriterExpects) {
    const Row rows[] = {
        {"Backspace at the start of a first item holding a nested list",
         "<ul><li>|one<ul><li>inner</li></ul></li><li>two</li></ul>", "{Backspace}x",
         "<UL><LI>x|one<UL><LI>inner</LI></UL></LI><LI>two</LI></UL>"},
        {"Enter in an empty nested item with items after it", "<ul><li>one<ul><li>two</li><li>|<br></li><li>four</li></ul></li></ul>",
         "{Return}x", "<UL><LI>one<UL><LI>two</LI></UL></LI><LI>x|<BR><UL><LI>four</LI></UL></LI></UL>"},
        {"Enter twice there leaves the list, which goes on after the line",
         "<ul><li>one<ul><li>two</li><li>|<br></li><li>four</li></ul></li><li>five</li></ul>", "{Return}{Return}x",
         "<UL><LI>one<UL><LI>two</LI></UL></LI></UL><P>x|</P><UL><LI><UL><LI>four</LI></UL></LI><LI>five</LI></UL>"},
    };
    check(rows, std::size(rows));
}

// Delete in an empty block before a quotation takes the empty block away: the quotation stays.
TEST(EverydayEditing, DeleteInAnEmptyBlockBeforeAQuotationKeepsTheQuotation) {
    const Row rows[] = {
        {"a heading", "<h2>|<br></h2><blockquote><p>one</p><p>two</p></blockquote>", "{Delete}x",
         "<BLOCKQUOTE><P>x|one</P><P>two</P></BLOCKQUOTE>"},
        {"a paragraph", "<p>a</p><p>|<br></p><blockquote><p>one</p></blockquote>", "{Delete}x",
         "<P>a</P><BLOCKQUOTE><P>x|one</P></BLOCKQUOTE>"},
        {"a quotation's bare text", "<h2>|<br></h2><blockquote>one</blockquote>", "{Delete}x", "<BLOCKQUOTE>x|one</BLOCKQUOTE>"},
        {"a heading with text joins", "<h2>ab|</h2><blockquote><p>one</p></blockquote>", "{Delete}x", "<H2>abx|one</H2>"},
    };
    check(rows, std::size(rows));
}

// Enter and the formats leave no empty element behind and no blank line: Enter at the start of
// code, Ctrl+B over italic inside bold, Enter at a link's end in a cell.
TEST(EverydayEditing, EnterAndFormatsLeaveNoEmptyElement) {
    const Row rows[] = {
        {"Enter at the start of code", "<p>ab <code>|cd</code> ef</p>", "{Return}x", "<P>ab&nbsp;</P><P><CODE>x|cd</CODE> ef</P>"},
        {"Ctrl+B over italic inside bold", "<p><strong>ab <em>[cd]</em> ef</strong></p>", "{C-b}",
         "<P><STRONG>ab </STRONG><EM>[cd]</EM><STRONG> ef</STRONG></P>"},
        {"Ctrl+B over bold italic's middle", "<p><strong><em>a[b]c</em></strong></p>", "{C-b}",
         "<P><STRONG><EM>a</EM></STRONG><EM>[b]</EM><STRONG><EM>c</EM></STRONG></P>"},
        {"Enter at a link's end in a cell", "<table><tbody><tr><td><a href=\"x.html\">link|</a></td></tr></tbody></table>",
         "{Return}x", "<TABLE><TBODY><TR><TD><P><A href=\"x.html\">link</A></P><P>x|</P></TD></TR></TBODY></TABLE>"},
        {"Enter at a link's end in a cell's middle", "<table><tbody><tr><td>ab <a href=\"x.html\">link|</a> cd</td></tr></tbody></table>",
         "{Return}x", "<TABLE><TBODY><TR><TD><P>ab <A href=\"x.html\">link</A></P><P>x| cd</P></TD></TR></TBODY></TABLE>"},
    };
    check(rows, std::size(rows));
}

// The component's undo and redo keys over several steps: Ctrl+Y and Ctrl+Shift+Z redo each step
// undone, in turn.
TEST(EverydayEditing, RedoKeysAfterSeveralUndos) {
    const Row rows[] = {
        {"Ctrl+Y after two undos", "<p>ab|</p>", "x{Return}y{C-z}{C-z}{C-y}{C-y}", "<P>abx</P><P>y|</P>"},
        {"Ctrl+Shift+Z after two undos", "<p>ab|</p>", "x{Return}y{C-z}{C-z}{C-S-z}{C-S-z}", "<P>abx</P><P>y|</P>"},
        {"one Ctrl+Y after three undos", "<p>ab|</p>", "x{Return}y{C-z}{C-z}{C-z}{C-y}", "<P>abx|</P>"},
    };
    check(rows, std::size(rows));
}

// Tab into a cell selects its text, and what is typed then takes the cell's format, as typing
// over any selection takes its first character's.
TEST(EverydayEditing, TabIntoAFormattedCellKeepsItsFormat) {
    const Row rows[] = {
        {"Tab into a bold cell", "<table><tbody><tr><td>a|</td><td><b>bold</b></td></tr></tbody></table>", "{Tab}x",
         "<TABLE><TBODY><TR><TD>a</TD><TD><STRONG>x|</STRONG></TD></TR></TBODY></TABLE>"},
        {"Shift+Tab into an italic cell", "<table><tbody><tr><td><i>it</i></td><td>|b</td></tr></tbody></table>", "{S-Tab}x",
         "<TABLE><TBODY><TR><TD><EM>x|</EM></TD><TD>b</TD></TR></TBODY></TABLE>"},
        {"Tab into the next row's underlined cell", "<table><tbody><tr><td>a|</td></tr><tr><td><u>un</u></td></tr></tbody></table>",
         "{Tab}x", "<TABLE><TBODY><TR><TD>a</TD></TR><TR><TD><U>x|</U></TD></TR></TBODY></TABLE>"},
    };
    check(rows, std::size(rows));
}

// What the writer sees stays as seen: a line break in preformatted text is a line's end, a copy
// inside one block holds its text only and a paste leaves no item or cell outside its parent (a
// row pasted into a cell is a table of its own there),
// a list command on a heading in an item switches the item, a switched list joins its kind
// beside it, the keys leave no empty link nor a trailing space they brought to light.
TEST(EverydayEditing, WhatTheWriterSawStays) {
    const Row rows[] = {
        {"Shift+Enter in preformatted text", "<pre>ab|cd</pre>", "{S-Return}x", "<PRE>ab\nx|cd</PRE>"},
        {"Shift+Enter at preformatted text's end", "<pre>abcd|</pre>", "{S-Return}x", "<PRE>abcd\nx|</PRE>"},
        {"two Shift+Enters at preformatted text's end", "<pre>abcd|</pre>", "{S-Return}{S-Return}x",
         "<PRE>abcd\n\nx|</PRE>"},
        {"Shift+Enter at preformatted text's end alone", "<pre>abcd|</pre>", "{S-Return}", "<PRE>abcd\n|<BR></PRE>"},
        {"Shift+Enter in an empty page", "|", "{S-Return}x", "<BR>x|"},
        {"a cell's text pasted back twice", "<table><tbody><tr><td>[cell]</td><td>b</td></tr></tbody></table>",
         "{C-c}{C-v}{C-v}", "<TABLE><TBODY><TR><TD>cellcell|</TD><TD>b</TD></TR></TBODY></TABLE>"},
        {"a heading's text pasted into it", "<h2>[head]</h2>", "{C-c}{C-v}{C-v}", "<H2>headhead|</H2>"},
        {"cells pasted outside a table", "<p>ab|</p>", "{C-v}", "<P>ab</P><TABLE><TBODY><TR><TD>c</TD><TD>d|</TD></TR></TBODY></TABLE>",
         "html:<td>c</td><td>d</td>"},
        {"a row pasted into a cell", "<table><tbody><tr><td>a|</td></tr></tbody></table>", "{C-v}",
         "<TABLE><TBODY><TR><TD>a<TABLE><TBODY><TR><TD>c</TD><TD>d|</TD></TR></TBODY></TABLE></TD></TR></TBODY></TABLE>",
         "html:<tr><td>c</td><td>d</td></tr>"},
        {"items pasted outside a list", "<p>ab</p><p>|<br></p>", "{C-v}", "<P>ab</P><UL><LI>c</LI><LI>d|</LI></UL>",
         "html:<li>c</li><li>d</li>"},
        {"Numbered on a heading in an item", "<ul><li><h2>he|ad</h2></li></ul>", "{!numbered}",
         "<OL><LI><H2>he|ad</H2></LI></OL>"},
        {"Numbered on a list between numbered lists", "<ol><li>one</li></ol><ul><li>tw|o</li></ul><ol><li>three</li></ol>",
         "{!numbered}", "<OL><LI>one</LI><LI>tw|o</LI><LI>three</LI></OL>"},
        {"typing over a link's last letters", "<p><a href=\"x.htm\">li[nk]</a> after</p>", "x",
         "<P><A href=\"x.htm\">lix|</A> after</P>"},
        {"Delete in an empty term", "<dl><dt>|<br></dt><dd>def</dd></dl>", "{Delete}x", "<DL><DD>x|def</DD></DL>"},
        {"Backspace in an empty quotation", "<blockquote>|<br></blockquote>", "{Backspace}x", "x|"},
        {"Backspace of a link's only letter", "<p>a <a href=\"x.htm\">b|</a> c</p>", "{Backspace}x", "<P>a x| c</P>"},
        {"Delete of a link's only letter", "<p>a <a href=\"x.htm\">|b</a> c</p>", "{Delete}x", "<P>a x| c</P>"},
        {"Delete joining the next line after a trailing space", "<p>ab |</p><p>next</p>", "{Delete}x", "<P>abx|next</P>"},
        {"a bold word cut and pasted twice", "<p>a <strong>[bold]</strong> c</p>", "{C-x}{C-v}{C-v}",
         "<P>a <STRONG>boldbold|</STRONG> c</P>"},
    };
    check(rows, std::size(rows));
}

// The keys in shapes of every branch of the model: a block that says its direction or language,
// a definition list, a nested table's cells, an item that holds a picture alone, a link with an
// element beside its edge, an accent after the caret, preformatted text under a format.
TEST(EverydayEditing, KeysInEveryShape) {
    const Row rows[] = {
        {"Enter in a right-to-left paragraph", "<p dir=\"rtl\">ab|cd</p>", "{Return}x",
         "<P dir=\"rtl\">ab</P><P dir=\"rtl\">x|cd</P>"},
        {"Enter in a paragraph in French", "<p lang=\"fr\">ab|cd</p>", "{Return}x",
         "<P lang=\"fr\">ab</P><P lang=\"fr\">x|cd</P>"},
        {"Enter in a definition", "<dl><dt>term</dt><dd>de|f</dd></dl>", "{Return}x",
         "<DL><DT>term</DT><DD>de</DD><DD>x|f</DD></DL>"},
        {"Enter in a term", "<dl><dt>te|rm</dt><dd>def</dd></dl>", "{Return}x",
         "<DL><DT>te</DT><DT>x|rm</DT><DD>def</DD></DL>"},
        {"Tab in a nested table's cell", "<table><tbody><tr><td>out<table><tbody><tr><td>a|</td><td>b</td></tr></tbody></table></td>"
         "<td>z</td></tr></tbody></table>", "{Tab}x",
         "<TABLE><TBODY><TR><TD>out<TABLE><TBODY><TR><TD>a</TD><TD>x|</TD></TR></TBODY></TABLE></TD><TD>z</TD></TR></TBODY></TABLE>"},
        {"Enter in an item holding a picture alone", "<ul><li><img src=\"p.gif\">|</li></ul>", "{Return}x",
         "<UL><LI><IMG src=\"p.gif\"></LI><LI>x|</LI></UL>"},
        {"typing at a link's start after a picture", "<p>ab<img src=\"p.gif\"><a href=\"x.html\">|cd</a></p>", "x",
         "<P>ab<IMG src=\"p.gif\">x|<A href=\"x.html\">cd</A></P>"},
        {"typing at a link's end before a picture", "<p><a href=\"x.html\">cd|</a><img src=\"p.gif\">ef</p>", "x",
         "<P><A href=\"x.html\">cd</A>x|<IMG src=\"p.gif\">ef</P>"},
        {"Delete before an accented letter", "<p>a|e\xCC\x81" "b</p>", "{Delete}x", "<P>ax|b</P>"},
        {"Bold over preformatted text", "<pre>[code]</pre>", "{C-b}", "<PRE><STRONG>[code]</STRONG></PRE>"},
        {"Bold over a paragraph and preformatted text", "<p>[ab</p><pre>code]</pre>", "{C-b}",
         "<P><STRONG>[ab</STRONG></P><PRE><STRONG>code]</STRONG></PRE>"},
        {"Bullets over two items", "<ul><li>[one</li><li>two]</li></ul>", "{!bullets}", "<P>[one</P><P>two]</P>"},
    };
    check(rows, std::size(rows));
    // A part of a line copied and pasted: its formats go with it.
    EXPECT_EQ(afterKeys("<p>a [<b>bold</b> c]</p>", "{C-c}{C-v}{C-v}"), "<P>a <B>bold</B> c<B>bold</B> c|</P>");
}
