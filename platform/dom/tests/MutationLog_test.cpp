// MutationLog_test.cpp - the body's changes kept as operations: a copy of the body replaying
// them becomes the body again, for typing, keys, commands, undo, markup set, nodes moved and custom
// tags; the same changes on a page a hundred times longer keep as many operations; what the log
// cannot describe (a new document, too many operations) is whole, and changes outside
// the body are not kept.
#include <gtest/gtest.h>

#include <functional>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/MutationLog.h"
#include "platform/dom/Selection.h"
#include "platform/dom/StyleSheet.h"
#include "platform/dom/tests/Replay.h"
#include "platform/dom/tests/TextOf.h"

using namespace platform::dom;

namespace {

using platform::dom::testing::textOf;

// The caret after `word` (or the word selected).
void caretAfter(Document& d, const std::string& word, bool selectIt = false) {
    // The word must stand within one text node, since a word split by an element is not found in
    // the text's data.
    auto t = textOf(d, word);
    std::size_t at = t->data().find(word);
    // Offsets are counted as std::string counts them, in bytes: after "Hello" in "Hello world" the
    // caret is at 0 + 5, while an accented letter written as two bytes adds two. Without selectIt
    // both ends are the same point.
    d.selection().setRange({t, selectIt ? at : at + word.size()}, {t, at + word.size()});
}

using platform::dom::testing::replay;

struct LoggedChange {
    const char* name;
    const char* body;
    // Runs twice, on the short page and on the one with a hundred more paragraphs. It may touch
    // another node there, as body()->lastChild() does, but has to cause the same number of
    // operations.
    std::function<void(EditingComponent&)> change;
};

const LoggedChange kLoggedChanges[] = {
    {"typing into a paragraph", "<P>Hello world</P><P>Second</P>",
     [](EditingComponent& c) {
         caretAfter(*c.DOM(), "Hello");
         // Three calls, so each insertion starts from the caret the one before left behind.
         for (const char* s : {",", " dear", "!"}) c.typeText(s);
     }},
    {"typing after characters of two units", "<P>smile \xF0\x9F\x98\x80 caf\xC3\xA9 end</P>",
     [](EditingComponent& c) {
         // The text before this caret holds sequences of two and four bytes, so an operation whose
         // offsets were counted in other units than the replay's would cut the copy at another
         // place.
         caretAfter(*c.DOM(), "caf\xC3\xA9");
         c.typeText("\xF0\x9F\x8E\x89");
         KeyEvent back;
         back.keyCode = 8;
         c.pressKey(back);
         c.pressKey(back);
     }},
    {"typing with bold waiting at the caret", "<P>plain text</P>",
     [](EditingComponent& c) {
         // The caret is collapsed, so Bold has no selected text to change. The first piece typed
         // has to start the bold text and the second to go on in it.
         caretAfter(*c.DOM(), "plain");
         c.ExecCommand(decmd::Bold);
         c.typeText("ly");
         c.typeText(" bold");
     }},
    {"Enter, Shift+Enter and Delete", "<P>one two</P><P>three</P>",
     [](EditingComponent& c) {
         caretAfter(*c.DOM(), "one");
         KeyEvent enter;
         enter.keyCode = 13;
         c.pressKey(enter);
         c.typeText("new");
         // The same event is pressed again with Shift held, which asks for a line break within the
         // paragraph rather than a new paragraph.
         enter.shiftKey = true;
         c.pressKey(enter);
         // "two" ends its paragraph, so the Delete finds no letter after the caret there and works
         // on the boundary with the paragraph of "three".
         caretAfter(*c.DOM(), "two");
         KeyEvent del;
         del.keyCode = 46;
         c.pressKey(del);
     }},
    {"bold across paragraphs, then indented", "<P>alpha beta</P><P>gamma <I>delta</I></P>",
     [](EditingComponent& c) {
         Document& d = *c.DOM();
         // "alpha " is six characters, so the selection runs from before "beta" to after "de"
         // inside the italic text, and the three commands work on two paragraphs, both partly
         // selected.
         d.selection().setRange({textOf(d, "beta"), 6}, {textOf(d, "delta"), 2});
         c.ExecCommand(decmd::Bold);
         c.ExecCommand(decmd::Indent);
         c.ExecCommand(decmd::JustifyCenter);
     }},
    {"a node inserted, changed and moved", "<P>first</P><P>last</P>",
     [](EditingComponent& c) {
         Document& d = *c.DOM();
         auto p = d.createElement("p");
         // Joined to the body while still empty, so the text, the class and the added words that
         // follow are changes inside the body and have to be kept one by one.
         d.body()->appendChild(p);
         p->appendChild(d.createTextNode("made"));
         p->setAttribute("class", "note");
         static_cast<Text*>(p->firstChild())->appendData(" here");
         // The node is already in the body, so this is a move: first, last, made becomes made,
         // first, last.
         d.body()->insertBefore(p, d.body()->firstChild());
         auto b = d.createElement("b");
         p->appendChild(b);
         d.body()->lastChild()->appendChild(b);
         b->setInnerHTML("bold <U>x</U>");
         // After the move the element at index 1 is the paragraph "first", which leaves the new
         // paragraph and "last".
         d.body()->children()[1]->remove();
     }},
    {"markup set and attributes changed", "<P id=a>one</P><DIV>two</DIV>",
     [](EditingComponent& c) {
         Document& d = *c.DOM();
         d.getElementById("a")->setInnerHTML("<A href=\"x.html\">link</A> and <IMG src=p.gif>");
         d.getElementsByTagName("div")[0]->setOuterHTML("<H2>two</H2>");
         // This link was made by the setInnerHTML above, so the replay has to build it from that
         // operation before it can find it and change its attributes.
         auto a = d.getElementsByTagName("a")[0];
         a->setAttribute("href", "y.html");
         a->setAttribute("target", "_blank");
         d.getElementsByTagName("img")[0]->removeAttribute("src");
         // Goes through the style object and not setAttribute, yet it has to reach the log, since
         // the element's markup changes with it.
         d.getElementById("a")->style().setProperty("color", "red");
     }},
    {"custom tags, server blocks and comments", "<P>start</P>",
     [](EditingComponent& c) {
         Document& d = *c.DOM();
         d.body()->insertAdjacentHTML("BeforeEnd", "<cms:field name=title /><% =Title %><!-- note --><o:p>x</o:p>");
         d.getElementsByTagName("cms:field")[0]->setAttribute("name", "body");
         static_cast<Text*>(d.getElementsByTagName("o:p")[0]->firstChild())->setData("y");
     }},
    {"children moved on to the end of another node", "<P>a<B>b</B>c<I>d</I></P><DIV>x</DIV>",
     [](EditingComponent& c) {
         Document& d = *c.DOM();
         Node* p = d.body()->firstChild();
         // Points as moving them one at a time leaves them: one past the children that stay
         // comes back to their end, one inside a moved child goes with it.
         d.selection().setRange({p->self(), 0}, {p->self(), 3});
         // A second range, apart from the selection, shows that every live range of the document
         // is to be mended by the move.
         auto inMoved = d.createLiveRange();
         inMoved->start = inMoved->end = {textOf(d, "b"), 1};
         // The paragraph has four children. Those from index 1 on leave it and one stays, so the
         // selection's end comes back from offset 3 to 1.
         p->moveChildrenTo(1, *d.body()->lastChild());
         Range& r = d.selection().range();
         EXPECT_EQ(r.start.node.get(), p);
         EXPECT_EQ(r.start.offset, 0u);
         EXPECT_EQ(r.end.node.get(), p);
         EXPECT_EQ(r.end.offset, 1u);
         EXPECT_EQ(inMoved->start.node, textOf(d, "b"));
         EXPECT_EQ(inMoved->start.offset, 1u);
     }},
    {"an element replaced by its children, another by a new one", "<DIV><P>a</P><P>b</P></DIV><P>c</P>",
     [](EditingComponent& c) {
         Document& d = *c.DOM();
         Node* div = d.body()->firstChild();
         // As moving the children out one at a time and then removing the element: a point
         // inside a child goes with it, one in the element comes to where the element was.
         d.selection().setRange({textOf(d, "b"), 1}, {div->self(), 2});
         // The body goes from the DIV and "c" to the paragraphs a, b and c. The selection's end
         // was in the DIV, which stood after both children once they were out, so it becomes
         // offset 2 of the body.
         div->replaceByChildren();
         d.body()->replaceChild(d.createElement("h1"), textOf(d, "c")->parentNode());
         Range& r = d.selection().range();
         EXPECT_EQ(r.start.node, textOf(d, "b"));
         EXPECT_EQ(r.start.offset, 1u);
         EXPECT_EQ(r.end.node.get(), d.body());
         EXPECT_EQ(r.end.offset, 2u);
         EXPECT_EQ(d.body()->childNodes()[2]->nodeName(), "H1");
     }},
    {"a list's items lifted out of it", "<UL><LI>one</LI><LI>two</LI><LI>three</LI></UL>",
     [](EditingComponent& c) {
         Document& d = *c.DOM();
         d.selection().setRange({textOf(d, "two"), 0}, {textOf(d, "three"), 2});
         c.ExecCommand(decmd::UnorderList);
     }},
    {"Enter, Backspace and a list undone, one redone", "<P>one two</P><UL><LI>item</LI></UL>",
     [](EditingComponent& c) {
         caretAfter(*c.DOM(), "one");
         KeyEvent key;
         key.keyCode = 13;
         c.pressKey(key);
         key.keyCode = 8;
         c.pressKey(key);
         caretAfter(*c.DOM(), "ite");
         c.ExecCommand(decmd::UnorderList);
         // One Undo for each edit, newest first: the list, the Backspace, the Enter. The Redo
         // therefore brings back the Enter. Undone edits leave operations of their own, as the
         // copy has to follow each step.
         for (int i = 0; i < 3; ++i) c.ExecCommand(decmd::Undo);
         c.ExecCommand(decmd::Redo);
     }},
    {"a table's rows", "<TABLE><TBODY><TR><TD>a1</TD><TD>b1</TD></TR></TBODY></TABLE>",
     [](EditingComponent& c) {
         caretAfter(*c.DOM(), "a1");
         c.ExecCommand(decmd::InsertRow);
         c.ExecCommand(decmd::InsertCol);
         c.ExecCommand(decmd::DeleteRows);
     }},
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// LoggedChange. Without it a failing case would be shown as the struct's raw bytes.
void PrintTo(const LoggedChange& c, std::ostream* os) { *os << c.name; }

class MutationLogCase : public ::testing::TestWithParam<LoggedChange> {};

TEST_P(MutationLogCase, ACopyReplayingTheOperationsBecomesTheBody) {
    const LoggedChange& k = GetParam();
    // The number of operations on the short page and on the long one, compared after the loop.
    std::size_t kept[2] = {0, 0};
    for (int longer = 0; longer < 2; ++longer) {
        std::string body = k.body;
        // The same page with a hundred paragraphs after it keeps the same operations.
        for (int i = 0; longer && i < 100; ++i) body += "<P>Paragraph " + std::to_string(i) + " of the page</P>";
        EditingComponent c;
        c.setDocumentHTML("<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>" + body + "</BODY></HTML>");
        auto log = c.DOM()->createMutationLog();
        // This first take also starts the log from the body as it stands. The copy must be made
        // after it and before the change, or the operations would describe steps from another
        // body.
        EXPECT_TRUE(log->take().whole) << "a new log has no copy to describe changes for";
        NodePtr copy = c.DOM()->body()->cloneNode(true);
        k.change(c);
        MutationLog::Changes changes = log->take();
        // Stops here because a whole result carries no operations to replay.
        ASSERT_FALSE(changes.whole) << k.name;
        kept[longer] = changes.operations.size();
        ASSERT_TRUE(replay(*c.DOM(), *copy, changes)) << k.name;
        EXPECT_EQ(static_cast<Element&>(*copy).innerHTML(), c.DOM()->body()->innerHTML()) << k.name;
        // The copy hangs outside the body, so neither the take nor the replay on it may leave
        // anything in the document's log.
        EXPECT_TRUE(log->empty());
    }
    EXPECT_EQ(kept[0], kept[1]) << k.name;
    // Two empty lists would be equal as well, so the change must have kept something.
    EXPECT_GT(kept[0], 0u) << k.name;
}

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, so "a
// table's rows" becomes "atablesrows". Two rows that differ just in spaces or punctuation would
// clash.
INSTANTIATE_TEST_SUITE_P(Changes, MutationLogCase, ::testing::ValuesIn(kLoggedChanges), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name.push_back(*c);
    return name;
});

// What the log cannot describe is whole; what lies outside the body is not kept, though a style
// sheet's change is noted wherever it is.
TEST(MutationLog, WholeOutsideAndStyles) {
    struct Row {
        const char* name;
        std::function<void(EditingComponent&)> change;
        // The rows that expect a whole result also expect the styles flag and no operations:
        // whoever rebuilds everything must read the sheets again too.
        bool whole, styles;
        std::size_t operations;
    };
    const Row rows[] = {
        {"a new document", [](EditingComponent& c) { c.setDocumentHTML("<P>new</P>"); }, true, true, 0},
        {"more operations than a replay is worth",
         [](EditingComponent& c) {
             Element& p = *c.DOM()->body()->children()[0];
             // The "<=" makes one append more than the limit, after which the list is dropped and
             // not cut short.
             for (std::size_t i = 0; i <= MutationLog::kMaxOperations; ++i) p.appendChild(c.DOM()->createTextNode("x"));
         },
         true, true, 0},
        {"the head's title",
         [](EditingComponent& c) {
             static_cast<Text*>(c.DOM()->head()->getElementsByTagName("title")[0]->firstChild())->setData("Other");
         },
         false, false, 0},
        {"a sheet added to the head and a rule to it",
         [](EditingComponent& c) { c.DOM()->createStyleSheet()->addRule("p", "color: red"); }, false, true, 0},
        {"a sheet's element in the body",
         [](EditingComponent& c) { c.DOM()->body()->insertAdjacentHTML("BeforeEnd", "<STYLE>p {}</STYLE>"); }, false,
         true, 1},
        {"nodes built before they join the body",
         [](EditingComponent& c) {
             // Five texts, an attribute and the joining make seven changes, but the first six
             // happen outside the body, so one operation brings in the finished paragraph.
             auto p = c.DOM()->createElement("p");
             for (int i = 0; i < 5; ++i) p->appendChild(c.DOM()->createTextNode("t"));
             p->setAttribute("align", "center");
             c.DOM()->body()->appendChild(p);
         },
         false, false, 1},
        {"the body's own attributes", [](EditingComponent& c) { c.DOM()->body()->setAttribute("bgcolor", "red"); },
         false, false, 0},
    };
    for (const Row& r : rows) {
        EditingComponent c;
        c.setDocumentHTML("<HTML><HEAD><TITLE>Title</TITLE></HEAD><BODY><P>one</P></BODY></HTML>");
        auto log = c.DOM()->createMutationLog();
        // Takes away the whole state a new log begins with, which would otherwise hide what the
        // row's change does.
        log->take();
        r.change(c);
        // Asked before the take, which empties the log. The title, the sheet in the head and the
        // body's own attribute must all answer false.
        EXPECT_EQ(log->changesShape(), r.whole || r.operations > 0) << r.name;
        MutationLog::Changes changes = log->take();
        EXPECT_EQ(changes.whole, r.whole) << r.name;
        EXPECT_EQ(changes.styles, r.styles) << r.name;
        EXPECT_EQ(changes.operations.size(), r.operations) << r.name;
        // A whole take starts anew from the body as it stands.
        caretAfter(*c.DOM(), c.DOM()->body()->textContent().substr(0, 1));
        c.typeText("z");
        EXPECT_FALSE(log->take().whole) << r.name;
    }
    // markWhole: the view's copy was lost.
    EditingComponent c;
    auto log = c.DOM()->createMutationLog();
    log->take();
    // The take before this has cleared the new log's own whole state, so the two checks below can
    // hold only through markWhole.
    log->markWhole();
    EXPECT_TRUE(log->changesShape());
    EXPECT_TRUE(log->take().whole);
}

}  // namespace
