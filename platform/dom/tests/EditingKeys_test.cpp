// EditingKeys_test.cpp - Enter, Backspace, Delete and Tab pressed in the editing component: the
// body and where the selection stands after the key, then after its undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"

using namespace platform::dom;

namespace {

// The body's markup with "|" at a caret, or "[" and "]" around a selection, written into a copy.
std::string marked(Document& d) {
    Element& body = *d.body();
    auto pathOf = [&](const BoundaryPoint& p) {
        std::vector<std::size_t> path;
        for (Node* n = p.node.get(); n && n != &body; n = n->parentNode()) path.insert(path.begin(), n->indexInParent());
        return path;
    };
    NodePtr copy = body.cloneNode(true);
    auto mark = [&](const BoundaryPoint& p, const char* text) {
        Node* n = copy.get();
        for (std::size_t i : pathOf(p)) n = n->childNodes()[i].get();
        if (n->isText()) {
            auto& t = static_cast<Text&>(*n);
            t.setData(t.data().substr(0, p.offset) + text + t.data().substr(p.offset));
        } else {
            Node* ref = p.offset < n->childNodes().size() ? n->childNodes()[p.offset].get() : nullptr;
            n->insertBefore(d.createTextNode(text), ref);
        }
    };
    Range& r = d.selection().range();
    if (r.collapsed()) {
        mark(r.start, "|");
    } else {
        mark(r.end, "]");
        mark(r.start, "[");
    }
    return static_cast<Element&>(*copy).innerHTML();
}

// Reads a body with "|" at the caret: inside a text, or a text of its own standing for a caret
// between nodes.
void load(EditingComponent& c, const std::string& body) {
    c.setDocumentHTML("<HTML><BODY>" + body + "</BODY></HTML>");
    Document& d = *c.DOM();
    for (Node* n = d.body(); n; n = n->nextInTree(d.body())) {
        if (!n->isText()) continue;
        auto& t = static_cast<Text&>(*n);
        const std::size_t at = t.data().find('|');
        if (at == std::string::npos) continue;
        if (t.data() == "|") {
            Node* parent = t.parentNode();
            const std::size_t index = t.indexInParent();
            t.remove();
            d.selection().setRange({parent->self(), index}, {parent->self(), index});
        } else {
            t.setData(t.data().substr(0, at) + t.data().substr(at + 1));
            d.selection().setRange({t.self(), at}, {t.self(), at});
        }
        return;
    }
}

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
         false, "<OL><LI>a</LI><LI>|</LI></OL>"},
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
        {"Backspace stops at a cell's start", "<TABLE><TBODY><TR><TD>a</TD><TD>|b</TD></TR></TBODY></TABLE>",
         kBackspace, false, ""},
        {"Delete stops at a cell's end", "<TABLE><TBODY><TR><TD>a|</TD><TD>b</TD></TR></TBODY></TABLE>", kDelete,
         false, ""},
        {"no join with a table before", table + "<P>|b</P>", kBackspace, false, ""},
        {"Backspace at the body's start", "<P>|a</P>", kBackspace, false, ""},
        {"Delete at the body's end", "<P>a|</P>", kDelete, false, ""},
        {"Enter in an item splits it", "<UL><LI>ab|c</LI></UL>", kEnter, false, "<UL><LI>ab</LI><LI>|c</LI></UL>"},
        {"Enter in an empty last item ends the list", "<UL><LI>a</LI><LI>|</LI></UL>", kEnter, false,
         "<UL><LI>a</LI></UL><P>|</P>"},
        {"Enter in an empty item between others", "<OL><LI>a</LI><LI>|</LI><LI>c</LI></OL>", kEnter, false,
         "<OL><LI>a</LI></OL><P>|</P><OL><LI>c</LI></OL>"},
        {"Enter in an empty nested item outdents it", "<UL><LI>a<UL><LI>|</LI></UL></LI></UL>", kEnter, false,
         "<UL><LI>a</LI><LI>|</LI></UL>"},
        {"Shift+Enter puts a line break", "<P>a|b</P>", kEnter, true, "<P>a<BR>|b</P>"},
        {"Tab selects the next cell", "<TABLE><TBODY><TR><TD>|a</TD><TD>bc</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>",
         kTab, false, "<TABLE><TBODY><TR><TD>a</TD><TD>[bc]</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>"},
        {"Tab at a row's end goes to the next row", "<TABLE><TBODY><TR><TD>a</TD><TD>b|c</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>",
         kTab, false, "<TABLE><TBODY><TR><TD>a</TD><TD>bc</TD></TR><TR><TD>[d]</TD></TR></TBODY></TABLE>"},
        {"Shift+Tab selects the cell before", "<TABLE><TBODY><TR><TD>a</TD><TD>bc</TD></TR><TR><TD>|d</TD></TR></TBODY></TABLE>",
         kTab, true, "<TABLE><TBODY><TR><TD>a</TD><TD>[bc]</TD></TR><TR><TD>d</TD></TR></TBODY></TABLE>"},
        {"Tab into an empty cell", "<TABLE><TBODY><TR><TD>a|</TD><TD></TD></TR></TBODY></TABLE>", kTab, false,
         "<TABLE><TBODY><TR><TD>a</TD><TD>|</TD></TR></TBODY></TABLE>"},
        {"Tab at the last cell stays", "<TABLE><TBODY><TR><TD>a</TD><TD>b|</TD></TR></TBODY></TABLE>", kTab, false, ""},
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

}  // namespace
