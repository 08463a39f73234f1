// EditingKeys_test.cpp - Enter, Backspace, Delete and Tab pressed in the editing component: the
// body and where the selection stands after the key, then after its undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/tests/Marked.h"

using namespace platform::dom;
using platform::dom::testing::load;
using platform::dom::testing::marked;

namespace {

constexpr std::int32_t kEnter = 13, kBackspace = 8, kDelete = 46, kTab = 9;

TEST(EditingKeys, EachKeyAtTheCaret) {
    const std::string table = "<TABLE><TBODY><TR><TD>a</TD><TD>bc</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>";
    struct Case {
        const char* name;
        std::string body;
        std::int32_t key;
        bool shift;
        std::string after;  // empty: unchanged
    } cases[] = {
        {"Backspace at a paragraph's start joins it to the one before", "<P>Alpha one.</P><P>|Bravo</P>", kBackspace,
         false, "<P>Alpha one.|Bravo</P>"},
        {"Delete at a paragraph's end joins the next one", "<P>Alpha|</P><P>Charlie</P>", kDelete, false,
         "<P>Alpha|Charlie</P>"},
        {"Backspace in a text", "<P>ab|c</P>", kBackspace, false, "<P>a|c</P>"},
        {"Delete in a text, a character of two bytes", "<P>a|\xC3\xA9" "b</P>", kDelete, false, "<P>a|b</P>"},
        {"Backspace after a picture takes the picture", "<P>a<IMG src=\"i.gif\">|b</P>", kBackspace, false,
         "<P>a|b</P>"},
        {"Delete before a line break takes the break", "<P>a|<BR>b</P>", kDelete, false, "<P>a|b</P>"},
        {"the joined text keeps its own format", "<P>x <B>bold</B></P><P>|y</P>", kBackspace, false,
         "<P>x <B>bold</B>|y</P>"},
        {"an empty paragraph before goes", "<P>a</P><P></P><P>|b</P>", kBackspace, false, "<P>a</P><P>|b</P>"},
        {"an empty paragraph after goes", "<P>a|</P><P></P><P>b</P>", kDelete, false, "<P>a|</P><P>b</P>"},
        {"an empty block in the caret's item goes, the item stays", "<OL><LI>a</LI><LI>|<H1></H1></LI></OL>", kDelete,
         false, "<OL><LI>a</LI><LI>|<BR></LI></OL>"},
        {"Backspace in an empty paragraph", "<P>a</P><P>|</P>", kBackspace, false, "<P>a|</P>"},
        {"a line break that ends the block before goes with the boundary", "<P>a<BR></P><P>|b</P>", kBackspace,
         false, "<P>a|b</P>"},
        {"text after a block joins it", "<P>a</P>|text", kBackspace, false, "<P>a|text</P>"},
        {"the block after joins the text", "text|<P>b</P>", kDelete, false, "text|b"},
        {"Backspace at a later item joins the item before", "<UL><LI>a</LI><LI>|b</LI></UL>", kBackspace, false,
         "<UL><LI>a|b</LI></UL>"},
        {"Backspace at the first item takes it out of the list", "<UL><LI>|a</LI><LI>b</LI></UL>", kBackspace, false,
         "<P>|a</P><UL><LI>b</LI></UL>"},
        {"Delete at the last item joins the paragraph after", "<UL><LI>a|</LI></UL><P>b</P>", kDelete, false,
         "<UL><LI>a|b</LI></UL>"},
        {"Delete at an item's end before its nested list", "<UL><LI>a|<UL><LI>b</LI></UL></LI></UL>", kDelete,
         false, "<UL><LI>a|b</LI></UL>"},
        {"a selection deleted into a list's last item leaves no empty list",
         "<P>Intro</P><P>Bo[dy</P><UL><LI>a</LI><LI>b]</LI></UL><P>After</P>", kDelete, false,
         "<P>Intro</P><P>Bo|</P><P>After</P>"},
        {"... nor an empty quotation", "<P>Bo[dy</P><BLOCKQUOTE><P>a]</P></BLOCKQUOTE>", kBackspace, false, "<P>Bo|</P>"},
        {"... nor the lists around a nested item", "<P>Bo[dy</P><UL><LI>a</LI><LI><UL><LI>b]</LI></UL></LI></UL>", kDelete,
         false, "<P>Bo|</P>"},
        {"... and the list's items the deletion did not reach stay", "<P>Bo[dy</P><UL><LI>a]</LI><LI>b</LI></UL>", kDelete,
         false, "<P>Bo|</P><UL><LI>b</LI></UL>"},
        {"Backspace stops at a cell's start", "<TABLE><TBODY><TR><TD>a</TD><TD>|b</TD></TR></TBODY></TABLE>",
         kBackspace, false, ""},
        {"Delete stops at a cell's end", "<TABLE><TBODY><TR><TD>a|</TD><TD>b</TD></TR></TBODY></TABLE>", kDelete,
         false, ""},
        {"no join with a table before", table + "<P>|b</P>", kBackspace, false, ""},
        {"Backspace at the body's start", "<P>|a</P>", kBackspace, false, ""},
        {"Delete at the body's end", "<P>a|</P>", kDelete, false, ""},
        {"Enter in an item splits it", "<UL><LI>ab|c</LI></UL>", kEnter, false, "<UL><LI>ab</LI><LI>|c</LI></UL>"},
        {"Enter in an empty last item ends the list", "<UL><LI>a</LI><LI>|</LI></UL>", kEnter, false,
         "<UL><LI>a</LI></UL><P>|<BR></P>"},
        {"Enter in an empty item between others", "<OL><LI>a</LI><LI>|</LI><LI>c</LI></OL>", kEnter, false,
         "<OL><LI>a</LI></OL><P>|<BR></P><OL><LI>c</LI></OL>"},
        {"Enter in an empty nested item outdents it", "<UL><LI>a<UL><LI>|</LI></UL></LI></UL>", kEnter, false,
         "<UL><LI>a</LI><LI>|<BR></LI></UL>"},
        {"Shift+Enter puts a line break", "<P>a|b</P>", kEnter, true, "<P>a<BR>|b</P>"},
        {"Tab selects the next cell", "<TABLE><TBODY><TR><TD>|a</TD><TD>bc</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>",
         kTab, false, "<TABLE><TBODY><TR><TD>a</TD><TD>[bc]</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>"},
        {"Tab at a row's end goes to the next row", "<TABLE><TBODY><TR><TD>a</TD><TD>b|c</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>",
         kTab, false, "<TABLE><TBODY><TR><TD>a</TD><TD>bc</TD></TR><TR><TD>[d]</TD></TR></TBODY></TABLE>"},
        {"Shift+Tab selects the cell before", "<TABLE><TBODY><TR><TD>a</TD><TD>bc</TD></TR><TR><TD>|d</TD></TR></TBODY></TABLE>",
         kTab, true, "<TABLE><TBODY><TR><TD>a</TD><TD>[bc]</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>"},
        {"Tab into an empty cell", "<TABLE><TBODY><TR><TD>a|</TD><TD></TD></TR></TBODY></TABLE>", kTab, false,
         "<TABLE><TBODY><TR><TD>a</TD><TD>|</TD></TR></TBODY></TABLE>"},
        {"Tab at the last cell makes a row like the last", "<TABLE><TBODY><TR><TH>a</TH><TD colspan=\"2\">b|</TD></TR></TBODY></TABLE>",
         kTab, false,
         "<TABLE><TBODY><TR><TH>a</TH><TD colspan=\"2\">b</TD></TR><TR><TH>|</TH><TD colspan=2></TD></TR></TBODY></TABLE>"},
        {"Tab at a nested table's last cell makes its row there",
         "<TABLE><TBODY><TR><TD><TABLE><TBODY><TR><TD>a|</TD></TR></TBODY></TABLE></TD><TD>b</TD></TR></TBODY></TABLE>", kTab,
         false,
         "<TABLE><TBODY><TR><TD><TABLE><TBODY><TR><TD>a</TD></TR><TR><TD>|</TD></TR></TBODY></TABLE></TD><TD>b</TD></TR></TBODY>"
         "</TABLE>"},
        {"Tab at the last cell of a table that says whether it may be edited stays",
         "<TABLE contenteditable=\"false\"><TBODY><TR><TD>a</TD><TD>b|</TD></TR></TBODY></TABLE>", kTab, false, ""},
        {"... or of a cell that says so", "<TABLE><TBODY><TR><TD contenteditable=\"true\">b|</TD></TR></TBODY></TABLE>", kTab,
         false, ""},
        {"Shift+Tab at the first cell stays", "<TABLE><TBODY><TR><TD>|a</TD><TD>b</TD></TR></TBODY></TABLE>", kTab, true, ""},
        {"Tab outside a table", "<P>a|b</P>", kTab, false, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EditingComponent c;
        load(c, k.body);
        Document& d = *c.DOM();
        const std::string before = marked(d);
        KeyEvent key;
        key.keyCode = k.key;
        key.shiftKey = k.shift;
        c.pressKey(key);
        EXPECT_EQ(marked(d), k.after.empty() ? before : k.after);
        if (c.canUndo()) {
            c.ExecCommand(decmd::Undo);
            EXPECT_EQ(marked(d), before);
        }
    }
}

// What is typed after a join lands where the caret was shown, in the joined block: never as loose
// text in the body.
TEST(EditingKeys, TypingAfterAJoinStaysInTheBlock) {
    struct Case {
        const char* body;
        std::int32_t key;
        const char* typed;
    } cases[] = {
        {"<P>Alpha one.</P><P>|Bravo</P>", kBackspace, "<P>Alpha one.XBravo</P>"},
        {"<P>a</P><P>|</P>", kBackspace, "<P>aX</P>"},
        {"<UL><LI>a</LI><LI>|</LI></UL>", kBackspace, "<UL><LI>aX</LI></UL>"},
        {"<UL><LI>a</LI><LI>|</LI></UL>", kEnter, "<UL><LI>a</LI></UL><P>X</P>"},
        {"<OL><LI>a</LI><LI>|<H1></H1></LI></OL>", kDelete, "<OL><LI>a</LI><LI>X</LI></OL>"},
        {"<P>Alpha|</P><P>Charlie</P>", kDelete, "<P>AlphaXCharlie</P>"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.body);
        EditingComponent c;
        load(c, k.body);
        KeyEvent key;
        key.keyCode = k.key;
        c.pressKey(key);
        c.typeText("X");
        EXPECT_EQ(c.DOM()->body()->innerHTML(), k.typed);
    }
}

// The body after the keys of a row: each key, with "C-" for Ctrl and "S-" for Shift, or a letter
// typed.
std::string afterKeys(const std::string& body, const std::vector<std::string>& keys, const char* separator = nullptr) {
    EditingComponent c;
    if (separator) c.setDivOnEnter(std::string(separator) == "div");
    load(c, body);
    for (std::string k : keys) {
        KeyEvent key;
        while (k.size() > 2 && k[1] == '-') {
            (k[0] == 'C' ? key.ctrlKey : key.shiftKey) = true;
            k = k.substr(2);
        }
        if (k == "Backspace") key.keyCode = kBackspace;
        else if (k == "Delete") key.keyCode = kDelete;
        else if (k == "Enter") key.keyCode = kEnter;
        else if (k == "Undo") {
            c.ExecCommand(decmd::Undo);
            continue;
        } else {
            c.typeText(k);
            continue;
        }
        c.pressKey(key);
    }
    return marked(*c.DOM());
}

}  // namespace

// Ctrl with Backspace and Delete takes a word: the spaces next to the caret and the word beyond;
// at a block's edge the keys join as without Ctrl. A space left at a line's edge is a no-break
// one, so that it still shows.
TEST(EditingKeys, CtrlTakesAWord) {
    struct Row {
        const char* name;
        const char* body;
        const char* key;
        const char* after;
    } rows[] = {
        {"the last word of a line", "<P>one two three|</P>", "C-Backspace", "<P>one two&nbsp;|</P>"},
        {"the word and the space before the caret", "<P>one two |three</P>", "C-Backspace", "<P>one |three</P>"},
        {"the start of a word", "<P>one tw|o</P>", "C-Backspace", "<P>one |o</P>"},
        {"a word across a bold part", "<P>one t<B>wo</B>|</P>", "C-Backspace", "<P>one&nbsp;|</P>"},
        {"the first word of a line", "<P>|one two</P>", "C-Delete", "<P>|&nbsp;two</P>"},
        {"the rest of a word", "<P>one t|wo</P>", "C-Delete", "<P>one t|</P>"},
        {"the space and the next word", "<P>one| two three</P>", "C-Delete", "<P>one| three</P>"},
        {"at a paragraph's start the two join", "<P>a</P><P>|b c</P>", "C-Backspace", "<P>a|b c</P>"},
        {"at a paragraph's end the next one joins", "<P>a b|</P><P>c</P>", "C-Delete", "<P>a b|c</P>"},
        {"the only word leaves the paragraph's line shown", "<P>word|</P>", "C-Backspace", "<P>|<BR></P>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(afterKeys(row.body, {row.key}), row.after);
    }
}

// A block left without content keeps its line shown with a line break, as the engine's own
// editing writes it, and what is typed there takes the break's place (and the place of the lone
// no-break space of an empty paragraph or cell); the keys step over such a break as over nothing.
TEST(EditingKeys, TheBreakThatKeepsAnEmptyLineShown) {
    struct Row {
        const char* name;
        const char* body;
        std::vector<std::string> keys;
        const char* after;
        const char* separator = nullptr;
    } rows[] = {
        {"Backspace that empties a paragraph", "<P>a|</P>", {"Backspace"}, "<P>|<BR></P>"},
        {"typing into the emptied paragraph", "<P>a|</P>", {"Backspace", "x"}, "<P>x|</P>"},
        {"typing into a paragraph of a break", "<P>|<BR></P>", {"x"}, "<P>x|</P>"},
        {"undoing the typing brings the break back", "<P>|<BR></P>", {"x", "Undo"}, "<P>|<BR></P>"},
        {"typing into a cell of a no-break space", "<TABLE><TBODY><TR><TD>|&nbsp;</TD></TR></TBODY></TABLE>", {"x"},
         "<TABLE><TBODY><TR><TD>x|</TD></TR></TBODY></TABLE>"},
        {"typing into a paragraph of a no-break space", "<P>&nbsp;|</P>", {"x"}, "<P>x|</P>"},
        {"... or of an element that is all the paragraph holds", "<P><PRICE>|&nbsp;</PRICE></P>", {"x"},
         "<P><PRICE>x|</PRICE></P>"},
        {"a space typed beside other text stays, plain once between words", "<P>a&nbsp;|</P>", {"x"}, "<P>a x|</P>"},
        {"Shift+Enter at a block's end shows its new line", "<P>ab|</P>", {"S-Enter"}, "<P>ab<BR>|<BR></P>"},
        {"typing on that line", "<P>ab|</P>", {"S-Enter", "x"}, "<P>ab<BR>x|</P>"},
        {"Shift+Enter inside a line", "<P>a|b</P>", {"S-Enter"}, "<P>a<BR>|b</P>"},
        {"Enter at a paragraph's start", "<P>|ab</P>", {"Enter"}, "<P><BR></P><P>|ab</P>"},
        {"Enter at a paragraph's end", "<P>ab|</P>", {"Enter", "x"}, "<P>ab</P><P>x|</P>"},
        {"Enter in an empty paragraph", "<P>|<BR></P>", {"Enter", "x"}, "<P><BR></P><P>x|</P>"},
        {"Enter at a heading's end starts a paragraph", "<H2 id=\"t\">Title|</H2>", {"Enter", "x"},
         "<H2 id=\"t\">Title</H2><P>x|</P>"},
        {"... or a DIV", "<H2>Title|</H2>", {"Enter", "x"}, "<H2>Title</H2><DIV>x|</DIV>", "div"},
        {"... also at an empty heading's end", "<H2>|<BR></H2>", {"Enter", "x"}, "<H2><BR></H2><P>x|</P>"},
        {"Enter in an empty cell", "<TABLE><TBODY><TR><TD>|<BR></TD></TR></TBODY></TABLE>", {"Enter", "x"},
         "<TABLE><TBODY><TR><TD><P><BR></P><P>x|</P></TD></TR></TBODY></TABLE>"},
        {"Enter in an empty item ends the list with a DIV", "<UL><LI>a</LI><LI>|<BR></LI></UL>", {"Enter", "x"},
         "<UL><LI>a</LI></UL><DIV>x|</DIV>", "div"},
        {"Enter inside a heading splits it", "<H2>Ti|tle</H2>", {"Enter"}, "<H2>Ti</H2><H2>|tle</H2>"},
        {"Enter at a bold end keeps typing bold", "<P><B>ab|</B></P>", {"Enter", "x"},
         "<P><B>ab</B></P><P><B>x|</B></P>"},
        {"Backspace in an empty paragraph after another", "<P>a</P><P>|<BR></P>", {"Backspace"}, "<P>a|</P>"},
        {"Delete in an empty paragraph joins the next one", "<P>|<BR></P><P>b</P>", {"Delete"}, "<P>|b</P>"},
        // The caret after the break keeps its place once the break goes: it stood after the joined
        // text (past its node's end where the break stood in an inline element).
        {"... also with the caret after the break", "<P><BR>|</P><P>b</P>", {"Delete"}, "<P>|b</P>"},
        {"an empty paragraph before goes", "<P>a</P><P><BR></P><P>|b</P>", {"Backspace"}, "<P>a</P><P>|b</P>"},
        {"an empty paragraph after goes", "<P>a|</P><P><BR></P><P>b</P>", {"Delete"}, "<P>a|</P><P>b</P>"},
        {"Backspace after a rule takes the rule", "<HR><P>|a</P>", {"Backspace"}, "<P>|a</P>"},
        {"Delete before a rule takes the rule", "<P>a|</P><HR><P>b</P>", {"Delete"}, "<P>a|</P><P>b</P>"},
        {"an empty paragraph between pictures leaves their lines apart", "<IMG src=\"i.gif\"><P>|<BR></P><IMG src=\"i.gif\">",
         {"Backspace"}, "<IMG src=\"i.gif\">|<BR><IMG src=\"i.gif\">"},
        {"Delete in an empty paragraph before a list keeps the item", "<P>|<BR></P><UL><LI>a</LI></UL>", {"Delete"},
         "<UL><LI>|a</LI></UL>"},
        {"a paragraph joined to a picture's line keeps the line after it", "<IMG src=\"i.gif\"><P>|a</P>b",
         {"Backspace"}, "<IMG src=\"i.gif\">|a<BR>b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(afterKeys(row.body, row.keys, row.separator), row.after);
    }
}

// Spaces typed where a page would fold them away are spelt as the engine spells them, so that each
// shows and the saved file keeps it; a lone no-break space the document already has stays.
TEST(EditingKeys, TypedSpacesShow) {
    struct Row {
        const char* name;
        const char* body;
        std::vector<std::string> keys;
        const char* after;
    } rows[] = {
        {"a space between words stays plain", "<P>ab|</P>", {"y", " ", "x"}, "<P>aby x|</P>"},
        {"a space at a line's end", "<P>ab|</P>", {" "}, "<P>ab&nbsp;|</P>"},
        {"two spaces in a row", "<P>ab|</P>", {"y", " ", " ", "x"}, "<P>aby&nbsp; x|</P>"},
        {"three spaces in a row", "<P>ab|</P>", {"y", " ", " ", " ", "x"}, "<P>aby&nbsp; &nbsp;x|</P>"},
        {"two spaces at a line's end", "<P>ab|</P>", {" ", " "}, "<P>ab&nbsp;&nbsp;|</P>"},
        {"a space at a line's start", "<P>|ab</P>", {" "}, "<P>&nbsp;|ab</P>"},
        {"a space before a space", "<P>ab| cd</P>", {" "}, "<P>ab&nbsp;| cd</P>"},
        {"two spaces typed at once", "<P>ab|cd</P>", {"  "}, "<P>ab&nbsp; |cd</P>"},
        {"a no-break space between words stays", "<P>10&nbsp;|km</P>", {"x"}, "<P>10&nbsp;x|km</P>"},
        {"a letter at a line's start puts its space between words", "<P>|&nbsp;two</P>", {"x"}, "<P>x| two</P>"},
        {"inside preformatted text spaces stay plain", "<PRE>ab|</PRE>", {" ", " "}, "<PRE>ab  |</PRE>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(afterKeys(row.body, row.keys), row.after);
    }
}

// What is typed at a link's first or last place, and the line break or paragraph Enter makes
// there, stands beside the link, as the engine's own editing puts it: a writer typing on after a
// link does not lengthen it, and Enter at its end does not carry it onto the new line.
TEST(EditingKeys, AtALinksEdgeTheTypingStandsBesideIt) {
    struct Row {
        const char* name;
        const char* body;
        std::vector<std::string> keys;
        const char* after;
    } rows[] = {
        {"a letter at a link's end", "<P>a <A href=\"x\">link|</A> b</P>", {"x"}, "<P>a <A href=\"x\">link</A>x| b</P>"},
        {"a letter at a link's start", "<P>a <A href=\"x\">|link</A> b</P>", {"x"}, "<P>a x|<A href=\"x\">link</A> b</P>"},
        {"a letter at the end of a link that ends its block", "<P>a <A href=\"x\">link|</A></P>", {"x"},
         "<P>a <A href=\"x\">link</A>x|</P>"},
        {"a letter at the start of a link that begins its block", "<P><A href=\"x\">|link</A> b</P>", {"x"},
         "<P>x|<A href=\"x\">link</A> b</P>"},
        {"a letter at the end of a link holding bold", "<P><A href=\"x\"><B>link|</B></A> b</P>", {"x"},
         "<P><A href=\"x\"><B>link</B></A>x| b</P>"},
        {"a letter inside a link goes into it", "<P><A href=\"x\">li|nk</A></P>", {"x"}, "<P><A href=\"x\">lix|nk</A></P>"},
        {"an anchor without a link is no link", "<P><A name=\"n\">ab|</A></P>", {"x"}, "<P><A name=\"n\">abx|</A></P>"},
        {"Shift+Enter at a link's end", "<P>a <A href=\"x\">link|</A> b</P>", {"S-Enter", "x"},
         "<P>a <A href=\"x\">link</A><BR>x| b</P>"},
        {"Enter at a link's end", "<P>a <A href=\"x\">link|</A> b</P>", {"Enter", "x"},
         "<P>a <A href=\"x\">link</A></P><P>x| b</P>"},
        {"Enter at the end of a link that ends its block", "<P>a <A href=\"x\">link|</A></P>", {"Enter", "x"},
         "<P>a <A href=\"x\">link</A></P><P>x|</P>"},
        {"Enter at a link's start", "<P>a<A href=\"x\">|link</A></P>", {"Enter", "x"},
         "<P>a</P><P>x|<A href=\"x\">link</A></P>"},
        {"Enter inside a link", "<P><A href=\"x\">li|nk</A></P>", {"Enter", "x"},
         "<P><A href=\"x\">li</A></P><P>x|<A href=\"x\">nk</A></P>"},
        {"Backspace inside a link, then a letter", "<P><A href=\"x\">li|nk</A></P>", {"Backspace", "x"},
         "<P><A href=\"x\">lx|nk</A></P>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(afterKeys(row.body, row.keys), row.after);
    }
}


// Enter after a space: the space, now at the end of the first part's line, keeps showing.
TEST(EditingKeys, EnterKeepsTheSpaceBeforeIt) {
    EXPECT_EQ(afterKeys("<P>ab |cd</P>", {"Enter"}), "<P>ab&nbsp;</P><P>|cd</P>");
    EXPECT_EQ(afterKeys("<P>a <B>b </B>|cd</P>", {"Enter"}), "<P>a <B>b&nbsp;</B></P><P>|cd</P>");
    EXPECT_EQ(afterKeys("<P>ab| cd</P>", {"Enter"}), "<P>ab</P><P>| cd</P>");
    EXPECT_EQ(afterKeys("<PRE>ab |cd</PRE>", {"Enter"}), "<PRE>ab </PRE><PRE>|cd</PRE>");
}

// Enter in an item whose text stands in a paragraph makes a new item, as in an item of plain
// text, and Enter in the empty item then leaves the list; and a new item that begins with a
// nested list gets a line of its own before it.
TEST(EditingKeys, EnterInItems) {
    struct Row {
        const char* name;
        const char* body;
        std::vector<std::string> keys;
        const char* after;
    } rows[] = {
        {"in the middle of an item's paragraph", "<UL><LI><P>ab|cd</P></LI></UL>", {"Enter"},
         "<UL><LI><P>ab</P></LI><LI><P>|cd</P></LI></UL>"},
        {"at the end of an item's paragraph", "<UL><LI><P>abcd|</P></LI></UL>", {"Enter"},
         "<UL><LI><P>abcd</P></LI><LI><P>|<BR></P></LI></UL>"},
        {"twice at the end of an item's paragraph", "<UL><LI><P>abcd|</P></LI></UL><P>next</P>", {"Enter", "Enter"},
         "<UL><LI><P>abcd</P></LI></UL><P>|<BR></P><P>next</P>"},
        {"in an empty item's paragraph", "<OL><LI>a</LI><LI><P>|<BR></P></LI><LI>c</LI></OL>", {"Enter"},
         "<OL><LI>a</LI></OL><P>|<BR></P><OL><LI>c</LI></OL>"},
        {"what follows the paragraph stays in its item", "<UL><LI><P>ab|cd</P>tail</LI></UL>", {"Enter"},
         "<UL><LI><P>ab</P>tail</LI><LI><P>|cd</P></LI></UL>"},
        {"in an item's second paragraph", "<UL><LI><P>one</P><P>ab|cd</P></LI></UL>", {"Enter"},
         "<UL><LI><P>one</P><P>ab</P></LI><LI><P>|cd</P></LI></UL>"},
        {"before an item's nested list", "<UL><LI>ab|<UL><LI>c</LI></UL></LI></UL>", {"Enter", "x"},
         "<UL><LI>ab</LI><LI>x|<BR><UL><LI>c</LI></UL></LI></UL>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(afterKeys(row.body, row.keys), row.after);
    }
}

// A writer filling in a table types into its last cell and presses Tab: a row like the last (as
// many cells, their kinds and spans) comes after it, the caret in its first cell, and the words
// typed then fill the new row's cells; its empty cells stay as Insert Row makes them. One undo
// takes the row away again, the document exactly as it was before the Tab.
TEST(EditingKeys, TabInTheLastCellAddsARow) {
    EditingComponent c;
    c.setDocumentHTML(
        "<HTML><HEAD><TITLE>Hours</TITLE></HEAD><BODY><TABLE border=\"1\"><TBODY><TR><TH>Day</TH><TH>Task</TH><TH>Time</TH></TR>"
        "<TR><TH>Mon</TH><TD colspan=\"2\">Off</TD></TR></TBODY></TABLE><P>After</P></BODY></HTML>");
    Document& d = *c.DOM();
    const NodePtr off = d.getElementsByTagName("td")[0]->firstChild()->self();
    d.selection().setRange({off, 3}, {off, 3});
    c.typeText(" all day");
    const std::string typed = c.DocumentHTML(), typedMarked = marked(d);
    KeyEvent tab;
    tab.keyCode = kTab;
    c.pressKey(tab);
    // A cell's span set by the editing is spelt without quotes, as after Insert Row.
    const std::string withRow =
        "<HTML><HEAD><TITLE>Hours</TITLE></HEAD><BODY><TABLE border=\"1\"><TBODY><TR><TH>Day</TH><TH>Task</TH><TH>Time</TH></TR>"
        "<TR><TH>Mon</TH><TD colspan=\"2\">Off all day</TD></TR><TR><TH></TH><TD colspan=2></TD></TR></TBODY></TABLE>"
        "<P>After</P></BODY></HTML>";
    EXPECT_EQ(c.DocumentHTML(), withRow);
    ASSERT_TRUE(c.canUndo());
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(c.DocumentHTML(), typed);
    EXPECT_EQ(marked(d), typedMarked);
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(c.DocumentHTML(), withRow);

    c.typeText("Tue");
    c.pressKey(tab);
    c.typeText("Writing");
    EXPECT_EQ(c.DocumentHTML(),
              "<HTML><HEAD><TITLE>Hours</TITLE></HEAD><BODY><TABLE border=\"1\"><TBODY><TR><TH>Day</TH><TH>Task</TH><TH>Time</TH>"
              "</TR><TR><TH>Mon</TH><TD colspan=\"2\">Off all day</TD></TR><TR><TH>Tue</TH><TD colspan=2>Writing</TD></TR></TBODY>"
              "</TABLE><P>After</P></BODY></HTML>");
}
