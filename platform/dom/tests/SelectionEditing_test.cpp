// SelectionEditing_test.cpp - what a selection becomes under typing, the deleting keys and the
// inline formats: the format the typing takes, the format elements left, and where the selection
// then stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/tests/Marked.h"

using namespace platform::dom;
using platform::dom::testing::load;
using platform::dom::testing::marked;

namespace {

// The body after the steps of a row: "Bold" and "Italic" run the command, "Backspace",
// "Delete" and "Enter" press the key, anything else is typed.
std::string after(const std::string& body, const std::vector<std::string>& steps) {
    EditingComponent c;
    load(c, body);
    for (const std::string& s : steps) {
        if (s == "Bold") c.ExecCommand(decmd::Bold);
        else if (s == "C-b") {
            KeyEvent k{'B'};
            k.ctrlKey = true;
            c.pressKey(k);
        }
        else if (s == "Italic") c.ExecCommand(decmd::Italic);
        else if (s == "Heading 1") c.ExecCommand(decmd::SetBlockFmt, 0, platform::com::Variant(s));
        else if (s == "Backspace") c.pressKey(KeyEvent{8});
        else if (s == "Delete") c.pressKey(KeyEvent{46});
        else if (s == "Enter") c.pressKey(KeyEvent{13});
        else c.typeText(s);
    }
    return marked(*c.DOM());
}

struct Row {
    const char* name;
    const char* body;
    std::vector<std::string> steps;
    const char* after;
};

}  // namespace

// What replaces a selection takes the formats of its first character, as the engine's typing
// does, and the format elements the deletion emptied go.
TEST(SelectionEditing, WhatReplacesASelectionTakesTheFormatOfItsFirstCharacter) {
    const Row rows[] = {
        {"a selection that begins with bold", "<P>a[<B>bc</B>de]f</P>", {"x"}, "<P>a<STRONG>x|</STRONG>f</P>"},
        {"a whole bold word and plain text after it", "<P>[<B>abc</B> def]</P>", {"x"}, "<P><STRONG>x|</STRONG></P>"},
        {"a selection that begins with italic", "<P>a[<I>bc</I>de]f</P>", {"x"}, "<P>a<EM>x|</EM>f</P>"},
        {"a selection that begins plain and ends in bold", "<P>a[bc<B>de]</B>f</P>", {"x"}, "<P>ax|f</P>"},
        {"a selection that begins plain after bold", "<P><B>ab[</B>cd]</P>", {"x"}, "<P><B>ab</B>x|</P>"},
        {"a selection from bold into the next block", "<P><B>a[bc</B></P><P>de]f</P>", {"x"}, "<P><B>ax|</B>f</P>"},
        {"bold, plain and bold", "<P><B>[ab</B>cd<B>ef]</B></P>", {"x"}, "<P><STRONG>x|</STRONG></P>"},
        {"Backspace, then a letter", "<P>a[<B>bc</B>de]f</P>", {"Backspace", "x"}, "<P>a<STRONG>x|</STRONG>f</P>"},
        {"Delete, then a letter", "<P>[<B>abc</B> def]</P>", {"Delete", "x"}, "<P><STRONG>x|</STRONG></P>"},
        {"Backspace leaves no empty bold", "<P>a[bc<B>de]</B>f</P>", {"Backspace"}, "<P>a|f</P>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(after(row.body, row.steps), row.after);
    }
}

// Bold over a selection part bold, part not, is one element, joined to the bold beside it; the
// selection still covers what it covered, to the next block's start where it reached it; and
// typing over it leaves no empty bold behind.
TEST(SelectionEditing, BoldOverAHalfBoldSelection) {
    const Row rows[] = {
        {"bold, then plain", "<P>a[<B>bc</B>de]f</P>", {"Bold"}, "<P>a<B>[bcde]</B>f</P>"},
        {"plain, then bold", "<P>a[bc<B>de]</B>f</P>", {"Bold"}, "<P>a<B>[bcde]</B>f</P>"},
        {"plain, then inside bold", "<P>a[bc<B>de]f</B></P>", {"Bold"}, "<P>a<B>[bcde]f</B></P>"},
        {"bold, plain and bold", "<P><B>[ab</B>cd<B>ef]</B></P>", {"Bold"}, "<P><B>[abcdef]</B></P>"},
        {"made bold and plain again", "<P>[ab<B>cd</B>ef]</P>", {"Bold", "Bold"}, "<P>[abcdef]</P>"},
        {"a whole line made bold and plain again by the keys", "<P>[abc]</P>", {"C-b", "C-b"}, "<P>[abc]</P>"},
        {"plain text beside bold outside the selection", "<P><B>ab</B>[cd]</P>", {"Bold"}, "<P><B>ab[cd]</B></P>"},
        {"over two blocks, then typed over", "<P>ab[c def</P><P>gh]i jkl</P>", {"Bold", "x"},
         "<P>ab<STRONG>x|</STRONG>i jkl</P>"},
        {"to the next item's start", "<UL><LI>ab[c</LI><LI>]def</LI></UL>", {"Bold"},
         "<UL><LI>ab<STRONG>[c</STRONG></LI><LI>]def</LI></UL>"},
        {"to the next item's start, then Delete joins the items", "<UL><LI>ab[c</LI><LI>]def</LI></UL>",
         {"Bold", "Delete"}, "<UL><LI>ab|def</LI></UL>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(after(row.body, row.steps), row.after);
    }
}

// A selection from an item into an item of a list nested in it: what is left of the nested line
// joins the item's line, and the nested list goes when nothing is left in it.
TEST(SelectionEditing, ADeletionIntoANestedItemJoinsItsLine) {
    const Row rows[] = {
        {"typed over", "<UL><LI>o[ne<UL><LI>two</LI><LI>th]ree</LI></UL></LI><LI>four</LI></UL>", {"x"},
         "<UL><LI>ox|ree</LI><LI>four</LI></UL>"},
        {"Backspace", "<UL><LI>one[<UL><LI>tw]o</LI></UL></LI></UL>", {"Backspace"}, "<UL><LI>one|o</LI></UL>"},
        {"made bold, then typed over", "<UL><LI>o[ne<UL><LI>two</LI><LI>th]ree</LI></UL></LI><LI>four</LI></UL>",
         {"Bold", "x"}, "<UL><LI>o<STRONG>x|</STRONG>ree</LI><LI>four</LI></UL>"},
        {"the nested list keeps its other items", "<UL><LI>o[ne<UL><LI>t]wo</LI><LI>three</LI></UL></LI></UL>", {"Delete"},
         "<UL><LI>o|wo<UL><LI>three</LI></UL></LI></UL>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(after(row.body, row.steps), row.after);
    }
}

// A block format keeps the selection over the same text, so that what is typed next replaces all
// of it: made inside an item, the selection's end stayed in the item, before the new block, and
// typing left the text after the selection's start.
TEST(SelectionEditing, ABlockFormatKeepsTheSelectionWhole) {
    const Row rows[] = {
        {"a heading made inside an item", "<OL><LI>ab<A href=x>x[y</A>cd<IMG src=p>]</LI></OL>", {"Heading 1", "Z"},
         "<OL><LI><H1>ab<A href=x>x</A>Z|</H1></LI></OL>"},
        {"a heading made of a paragraph", "<P>ab<A href=x>x[y</A>cd<IMG src=p>]</P>", {"Heading 1", "Z"},
         "<H1>ab<A href=x>x</A>Z|</H1>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(after(row.body, row.steps), row.after);
    }
}

// A space typed in an empty line shows and stays when a letter follows it: the no-break space it
// is spelt as is no placeholder of the line.
TEST(SelectionEditing, ASpaceTypedInAnEmptyLineStays) {
    const Row rows[] = {
        {"in a paragraph", "<P>|<BR></P><P>ghi</P>", {" ", "x"}, "<P>&nbsp;x|</P><P>ghi</P>"},
        {"two in a cell", "<TABLE><TBODY><TR><TD>|<BR></TD></TR></TBODY></TABLE>", {" ", " ", "x"},
         "<TABLE><TBODY><TR><TD>&nbsp; x|</TD></TR></TBODY></TABLE>"},
        {"a space, Backspace and a space in a heading", "<H2>|<BR></H2>", {" ", "Backspace", " ", "x"}, "<H2>&nbsp;x|</H2>"},
        {"a cell's own no-break space before the caret still goes", "<TABLE><TBODY><TR><TD>|&nbsp;</TD></TR></TBODY></TABLE>",
         {"x"}, "<TABLE><TBODY><TR><TD>x|</TD></TR></TBODY></TABLE>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(after(row.body, row.steps), row.after);
    }
}

// Enter over a selection deletes it first: over whole items it leaves the list from the item
// emptied, as Enter in an empty item does.
TEST(SelectionEditing, EnterOverASelection) {
    const Row rows[] = {
        {"over two whole items", "<UL><LI>[abc</LI><LI>def]</LI><LI>ghi</LI></UL>", {"Enter", "x"},
         "<P>x|</P><UL><LI>ghi</LI></UL>"},
        {"inside an item", "<UL><LI>a[b]c</LI></UL>", {"Enter", "x"}, "<UL><LI>a</LI><LI>x|c</LI></UL>"},
        {"over two paragraphs", "<P>a[bc</P><P>de]f</P>", {"Enter", "x"}, "<P>a</P><P>x|f</P>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(after(row.body, row.steps), row.after);
    }
}
