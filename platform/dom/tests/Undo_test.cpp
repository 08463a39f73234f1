// Undo_test.cpp - the editing component's undo and redo of each kind of edit, by the operations
// the edit made: the body and the selection before and after, and what a view is told.
#include <gtest/gtest.h>

#include <functional>

#include "platform/dom/Clipboard.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/MutationLog.h"
#include "platform/dom/Selection.h"
#include "platform/dom/tests/TextOf.h"

using namespace platform::dom;
using platform::dom::testing::textOf;

namespace {

// A point as the child indices from the body down, then the offset.
std::string where(Document& d, const BoundaryPoint& p) {
    std::string out;
    for (Node* n = p.node.get(); n && n != d.body(); n = n->parentNode())
        out = "/" + std::to_string(n->indexInParent()) + out;
    return out + ":" + std::to_string(p.offset);
}

std::string state(EditingComponent& c) {
    Document& d = *c.DOM();
    Range& r = d.selection().range();
    return d.body()->innerHTML() + " [" + where(d, r.start) + " " + where(d, r.end) + "]";
}

void key(EditingComponent& c, std::int32_t code) {
    KeyEvent k;
    k.keyCode = code;
    c.pressKey(k);
}

// The component as a host holds it, for a command of the host's.
std::shared_ptr<EditingComponent> held(EditingComponent& c) {
    return std::shared_ptr<EditingComponent>(&c, [](EditingComponent*) {});
}

void caret(Document& d, const std::string& word, std::size_t offset) {
    auto t = textOf(d, word);
    d.selection().setRange({t, offset}, {t, offset});
}

}  // namespace

// Each edit is one step: undo brings back the body and the selection before it, redo those after
// it, and again; the nodes the edit did not touch stay the same objects (nothing is read anew),
// and a view following the body is told the changed nodes, never the body whole.
TEST(EditingComponentUndo, EachKindOfEditUndoneAndRedone) {
    const char* kBody = "<P>one two</P><P>three four</P><UL><LI>item one</LI><LI>item two</LI></UL><P>last</P>";
    const struct {
        const char* name;
        std::function<void(EditingComponent&)> edit;
    } cases[] = {
        {"typing",
         [](EditingComponent& c) {
             caret(*c.DOM(), "two", 3);
             c.typeText("a");
             c.typeText("bc");
         }},
        {"Enter in a paragraph",
         [](EditingComponent& c) {
             caret(*c.DOM(), "three", 5);
             key(c, 13);
         }},
        {"Enter in a list item",
         [](EditingComponent& c) {
             caret(*c.DOM(), "item one", 4);
             key(c, 13);
         }},
        {"Backspace joining blocks",
         [](EditingComponent& c) {
             caret(*c.DOM(), "three", 0);
             key(c, 8);
         }},
        {"Delete over a selection across blocks",
         [](EditingComponent& c) {
             Document& d = *c.DOM();
             d.selection().setRange({textOf(d, "one two"), 4}, {textOf(d, "item two"), 2});
             key(c, 46);
         }},
        {"Bold",
         [](EditingComponent& c) {
             Document& d = *c.DOM();
             d.selection().setRange({textOf(d, "four"), 2}, {textOf(d, "four"), 8});
             c.ExecCommand(decmd::Bold);
         }},
        {"a numbered list",
         [](EditingComponent& c) {
             Document& d = *c.DOM();
             d.selection().setRange({textOf(d, "one two"), 1}, {textOf(d, "three"), 1});
             c.ExecCommand(decmd::OrderList);
         }},
        {"paste",
         [](EditingComponent& c) {
             caret(*c.DOM(), "last", 2);
             Clipboard::instance().set("<P>pasted <I>in</I></P><P>two</P>", "pasted in\ntwo");
             c.ExecCommand(decmd::Paste);
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EditingComponent c;
        c.setDocumentHTML(std::string("<HTML><BODY>") + kBody + "</BODY></HTML>");
        auto log = c.DOM()->createMutationLog();
        log->take();
        Node* lastP = c.DOM()->body()->lastChild();
        caret(*c.DOM(), "one", 0);
        const std::string atStart = state(c);
        k.edit(c);
        ASSERT_TRUE(c.canUndo());
        const std::string edited = state(c);
        ASSERT_NE(edited, atStart);
        log->take();
        // The edit's step alone; the selection before it is where the edit put it first.
        c.ExecCommand(decmd::Undo);
        EXPECT_FALSE(c.canUndo());
        EXPECT_EQ(c.DOM()->body()->innerHTML(), kBody);
        MutationLog::Changes undone = log->take();
        EXPECT_FALSE(undone.whole);
        EXPECT_FALSE(undone.operations.empty());
        const std::string before = state(c);
        c.ExecCommand(decmd::Redo);
        EXPECT_EQ(state(c), edited);
        EXPECT_FALSE(log->take().whole);
        c.ExecCommand(decmd::Undo);
        EXPECT_EQ(state(c), before);
        c.ExecCommand(decmd::Redo);
        EXPECT_EQ(state(c), edited);
        if (std::string(k.name) != "paste") {
            EXPECT_EQ(c.DOM()->body()->lastChild(), lastP);
        }
        EXPECT_TRUE(c.IsDirty());
    }
}

// Steps undo in order, a new change drops what could be redone, a change made between steps is
// undone with the next undo or redo (and keeps the redo), and a new document empties both stacks.
TEST(EditingComponentUndo, StepsInOrderAndTheirLimits) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>ab</P></BODY>");
    Document& d = *c.DOM();
    caret(d, "ab", 1);
    c.typeText("X");
    key(c, 13);
    c.typeText("Y");
    EXPECT_EQ(d.body()->innerHTML(), "<P>aX</P><P>Yb</P>");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), "<P>aX</P><P>b</P>");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), "<P>aXb</P>");
    c.typeText("Z");  // a new change: nothing to redo
    EXPECT_FALSE(c.canRedo());
    EXPECT_EQ(d.body()->innerHTML(), "<P>aXZb</P>");
    static_cast<Element*>(d.body()->firstChild())->setAttribute("align", "center");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), "<P>aXb</P>");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), "<P>ab</P>");
    EXPECT_FALSE(c.canUndo());
    c.ExecCommand(decmd::Redo);
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(d.body()->innerHTML(), "<P align=center>aXZb</P>");

    // A long session keeps the last 100 steps.
    for (int i = 0; i < 120; ++i) key(c, 13);
    int steps = 0;
    while (c.canUndo()) {
        c.ExecCommand(decmd::Undo);
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(d.body()->childNodes().size(), 21u);

    // The host's own marks put in after an undo (a spelling checker's) leave the redo as it was.
    c.setDocumentHTML("<BODY><P>one two</P></BODY>");
    caret(d, "two", 3);
    key(c, 13);
    const std::string entered = d.body()->innerHTML();
    EXPECT_EQ(entered, "<P>one</P><P> two</P>");
    c.ExecCommand(decmd::Undo);
    c.changeUnmodified([&] {
        auto mark = d.createElement("span");
        auto word = textOf(d, "one");
        word->splitText(3);
        d.body()->firstChild()->insertBefore(mark, word.get());
        mark->appendChild(word);
    });
    EXPECT_EQ(d.body()->innerHTML(), "<P><SPAN>one</SPAN> two</P>");
    ASSERT_TRUE(c.canRedo());
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(d.body()->innerHTML(), entered);
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), "<P><SPAN>one</SPAN> two</P>");

    c.setDocumentHTML("<BODY><P>new</P></BODY>");
    EXPECT_FALSE(c.canUndo());
    EXPECT_FALSE(c.canRedo());
}

// The host's commands change the tree themselves as often as through the component: each is one
// step after a run of typing ends, a dialog's actions inside one are a step each, and the host's
// own marks made meanwhile are no step.
TEST(EditingComponentUndo, EachOfTheHostsCommandsIsOneStep) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>one</P></BODY>");
    Document& d = *c.DOM();
    auto mark = [&] {
        // A spelling checker's mark around the first word, as its own change.
        c.changeUnmodified([&] {
            auto span = d.createElement("span");
            Node* p = d.body()->firstChild();
            p->insertBefore(span, p->firstChild());
        });
    };
    caret(d, "one", 3);
    c.typeText(" two");
    {
        // A command that inserts a rule itself, the host's marks coming and going around it.
        EditingCommand command(held(c));
        mark();
        d.execCommand("InsertHorizontalRule");
        mark();
    }
    EXPECT_EQ(d.body()->innerHTML(), "<P><SPAN></SPAN><SPAN></SPAN>one two<HR></P>");
    {
        // A dialog's two actions inside one command, a step each.
        EditingCommand command(held(c));
        c.closeStep();
        d.body()->lastChild()->parentNode()->appendChild(d.createElement("p"));
        c.closeStep();
        static_cast<Element*>(d.body()->lastChild())->setAttribute("align", "right");
        c.closeStep();
    }
    {
        // A command that reads the document (marks out and in again) is no step.
        EditingCommand save(held(c));
        mark();
    }
    const std::string all = d.body()->innerHTML();
    EXPECT_EQ(all, "<P><SPAN></SPAN><SPAN></SPAN><SPAN></SPAN>one two<HR></P><P align=right></P>");
    // The marks the rule's command made go with its step; those of the read, made between steps,
    // with the next undo.
    const std::vector<std::string> undone = {"<P><SPAN></SPAN><SPAN></SPAN>one two<HR></P><P></P>",
                                             "<P><SPAN></SPAN><SPAN></SPAN>one two<HR></P>", "<P>one two</P>",
                                             "<P>one</P>"};
    for (const auto& expected : undone) {
        ASSERT_TRUE(c.canUndo()) << expected;
        c.ExecCommand(decmd::Undo);
        EXPECT_EQ(d.body()->innerHTML(), expected);
    }
    EXPECT_FALSE(c.canUndo());
    for (int i = 0; i < 4; ++i) c.ExecCommand(decmd::Redo);
    EXPECT_EQ(d.body()->innerHTML(), all);
    EXPECT_FALSE(c.canRedo());
    // Marks a command made alone (the source view's way in) open the step after: undoing it gives
    // back the document as the step before left it.
    {
        EditingCommand viewSource(held(c));
        mark();
    }
    caret(d, "two", 3);
    c.typeText("!");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), all);
}

// A host's command after a run of typing letter by letter: undoing it puts the caret back where
// the typing left it, not after the run's first letter.
TEST(EditingComponentUndo, AHostsCommandAfterTypingUndoneLeavesTheCaretAfterTheTyping) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>one</P></BODY>");
    Document& d = *c.DOM();
    caret(d, "one", 3);
    for (const char* letter : {"t", "w", "o"}) c.typeText(letter);
    {
        EditingCommand command(held(c));
        d.execCommand("InsertHorizontalRule");
    }
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(state(c), "<P>onetwo</P> [/0/0:6 /0/0:6]");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(state(c), "<P>one</P> [/0/0:3 /0/0:3]");
}

// Two steps undone and then redone one by one: each redo puts the caret where its step left it,
// not where the caret stood when that step was undone.
TEST(EditingComponentUndo, EachRedoLeavesTheCaretWhereItsStepDid) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>abcd</P></BODY>");
    Document& d = *c.DOM();
    caret(d, "abcd", 0);
    key(c, 46);
    caret(d, "bcd", 3);
    key(c, 8);
    ASSERT_EQ(state(c), "<P>bc</P> [/0/0:2 /0/0:2]");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(state(c), "<P>bcd</P> [/0/0:3 /0/0:3]");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(state(c), "<P>abcd</P> [/0/0:0 /0/0:0]");
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(state(c), "<P>bcd</P> [/0/0:0 /0/0:0]");
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(state(c), "<P>bc</P> [/0/0:2 /0/0:2]");
    // And undone again, each undo as the first time.
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(state(c), "<P>bcd</P> [/0/0:3 /0/0:3]");
}

// A whole document read anew as an edit is one step with the history kept: undone and redone,
// the nodes of each document coming back as they were, the selection near where it was, and a
// view told the body whole but not to go to its top; the same text again changes nothing.
TEST(EditingComponentUndo, AWholeDocumentReadAsAnEditIsOneStep) {
    EditingComponent c;
    c.setDocumentHTML("<HTML><BODY><P>one</P><P>two three</P></BODY></HTML>");
    Document& d = *c.DOM();
    auto log = d.createMutationLog();
    log->take();
    caret(d, "two", 4);
    c.typeText("X");
    Node* typedP = d.body()->lastChild();
    const std::string typed = c.DocumentHTML();
    const std::uint64_t documents = c.DocumentsSet();
    {
        // As a clean does it: the host's marks taken out of the document first, in the command.
        EditingCommand clean(held(c));
        c.changeUnmodified([&] { static_cast<Element*>(d.body()->firstChild())->setAttribute("id", "mark"); });
        // (A doctype now before the document's element: the selection still finds the body.)
        c.replaceDocumentHTML("<!DOCTYPE html><HTML><BODY><P>one</P><P>two Xthree</P><P>cleaned</P></BODY></HTML>");
        // ... and put back into the new one.
        c.changeUnmodified([&] { static_cast<Element*>(d.body()->firstChild())->setAttribute("id", "mark"); });
    }
    const std::string cleaned = c.DocumentHTML();
    EXPECT_EQ(d.body()->innerHTML(), "<P id=mark>one</P><P>two Xthree</P><P>cleaned</P>");
    EXPECT_EQ(state(c), "<P id=mark>one</P><P>two Xthree</P><P>cleaned</P> [/1/0:5 /1/0:5]");
    EXPECT_EQ(d.selection().range().start.node->parentNode()->parentNode(), d.body());
    EXPECT_TRUE(log->take().whole);
    EXPECT_EQ(c.DocumentsSet(), documents);
    EXPECT_TRUE(c.IsDirty());
    // The mark the clean put back stays when what follows it is undone.
    c.typeText("Y");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(c.DocumentHTML(), cleaned);
    // The document as the command found it, the marks' changes undone too.
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(c.DocumentHTML(), typed);
    EXPECT_EQ(d.body()->lastChild(), typedP);
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), "<P>one</P><P>two three</P>");
    c.ExecCommand(decmd::Redo);
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(c.DocumentHTML(), cleaned);
    c.replaceDocumentHTML(cleaned);
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(c.DocumentHTML(), typed);
}

// Marks the host makes on a page just opened, before any step, are nothing undo takes back; those
// made once there are steps join the step before, and go and come back with it.
TEST(EditingComponentUndo, TheHostsMarksBeforeAnyStepStayThroughUndoAndRedo) {
    EditingComponent c;
    c.setDocumentHTML("<BODY><P>one two three</P></BODY>");
    Document& d = *c.DOM();
    auto mark = [&](const std::string& word) {
        c.changeUnmodified([&] {
            auto text = textOf(d, word);
            const std::size_t at = text->data().find(word);
            auto after = text->splitText(at);
            after->splitText(word.size());
            auto span = d.createElement("span");
            text->parentNode()->insertBefore(span, after.get());
            span->appendChild(after);
        });
    };
    mark("two");
    mark("three");
    const std::string opened = "<P>one <SPAN>two</SPAN> <SPAN>three</SPAN></P>";
    EXPECT_EQ(d.body()->innerHTML(), opened);
    EXPECT_FALSE(c.canUndo());
    EXPECT_FALSE(c.IsDirty());
    caret(d, "one", 0);
    c.typeText("X");
    mark("Xone");
    EXPECT_EQ(d.body()->innerHTML(), "<P><SPAN>Xone</SPAN> <SPAN>two</SPAN> <SPAN>three</SPAN></P>");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(d.body()->innerHTML(), opened);
    EXPECT_FALSE(c.canUndo());
    c.ExecCommand(decmd::Redo);
    EXPECT_EQ(d.body()->innerHTML(), "<P><SPAN>Xone</SPAN> <SPAN>two</SPAN> <SPAN>three</SPAN></P>");
    c.ExecCommand(decmd::Undo);
    EXPECT_EQ(state(c), opened + " [/0/0:0 /0/0:0]");
}
