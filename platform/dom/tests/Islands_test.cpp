// Islands_test.cpp - what the writer may not edit (a server marker, a word marked
// contenteditable="false", a protected block) under every command beside it, before it, after it,
// inside it and over it, in every kind of block: its markup in the saved body is, byte for byte,
// the markup opened, or gone whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/tests/Keys.h"

namespace dom = platform::dom;
using dom::testing::afterKeys;
using dom::testing::load;
using dom::testing::press;

namespace {

struct Island {
    const char* name;
    const char* markup;  // with "@" where a caret put inside it stands
    const char* token;   // a text that stands in the island only
};
const Island kIslands[] = {
    {"a server marker",
     "<span class=\"Safe Tag\" unselectable=\"on\" contenteditable=\"false\" ctagnomen=\"NVLANGSRVR\">&nbsp;@<!-- = total "
     "--></span>",
     "NVLANGSRVR"},
    {"a fixed word", "<span contenteditable=\"false\">fi@xed</span>", "fixed"},
    {"a bold fixed word with an italic part", "<b contenteditable=\"FALSE\">lo@c<i>ked</i></b>", "ked"},
};

// A block kind: its markup around the content.
struct Kind {
    const char* name;
    const char* before;
    const char* after;
};
const Kind kKinds[] = {
    {"a paragraph", "<p>", "</p><p>next</p>"},
    {"a heading", "<h2>", "</h2>"},
    {"a list item", "<ul><li>", "</li><li>two</li></ul>"},
    {"a cell", "<table><tbody><tr><td>", "</td><td>z</td></tr></tbody></table>"},
    {"preformatted text", "<pre>", "</pre>"},
    {"a quotation", "<blockquote>", "</blockquote>"},
    {"a term", "<dl><dt>", "</dt><dd>def</dd></dl>"},
    {"a definition", "<dl><dt>term</dt><dd>", "</dd></dl>"},
};

// Where the caret or the selection stands: "#" is the island.
struct Place {
    const char* name;
    const char* content;
};
const Place kPlaces[] = {
    {"before", "ab |# cd"},     {"after", "ab #| cd"},       {"inside", "ab # cd"},
    {"over", "a[b # c]d"},      {"from inside", "ab # c]d"}, {"alone after", "#|"},
    {"alone before", "|#"},     {"over alone", "[#]"},
};

struct Command {
    const char* name;
    const char* keys;
    const char* paste = "";
};
const Command kCommands[] = {
    {"Backspace and a letter", "{Backspace}x"},
    {"Delete and a letter", "{Delete}x"},
    {"two Backspaces", "{Backspace}{Backspace}"},
    {"two Deletes", "{Delete}{Delete}"},
    {"Ctrl+Backspace", "{C-Backspace}"},
    {"Ctrl+Delete", "{C-Delete}"},
    {"a letter", "x"},
    {"Enter and a letter", "{Return}x"},
    {"Shift+Enter and a letter", "{S-Return}x"},
    {"Tab", "{Tab}"},
    {"Ctrl+B and a letter", "{C-b}x"},
    {"Ctrl+I", "{C-i}"},
    {"a paste of markup", "{C-v}", "html:<b>q</b>"},
    {"a paste of lines", "{C-v}", "p\nq"},
    {"cut and pasted twice", "{C-x}{C-v}{C-v}"},
    {"Select All and Bold", "{C-a}{C-b}"},
};

// The start body: the marks of the place, the island's own "@" kept only where the caret is
// inside it.
std::string startBody(const Kind& k, const Place& p, const Island& i) {
    std::string island = i.markup;
    const bool inside = std::string(p.name) == "inside" || std::string(p.name) == "from inside";
    const std::size_t at = island.find('@');
    island.replace(at, 1, inside ? (std::string(p.name) == "inside" ? "|" : "[") : "");
    std::string content = p.content;
    content.replace(content.find('#'), 1, island);
    return std::string(k.before) + content + k.after;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The island's markup as the body opened with it is saved.
std::string savedIsland(const Island& i) {
    std::string island = i.markup;
    island.erase(island.find('@'), 1);
    dom::EditingComponent c;
    load(c, "<p>" + island + "</p>");
    std::string body = c.DOM()->body()->innerHTML();
    return body.substr(3, body.size() - 7);
}

// Every text of the island in the saved body stands in a whole copy of its markup as opened.
void expectWholeOrGone(const std::string& saved, const Island& i, const std::string& opened) {
    EXPECT_EQ(count(saved, i.token), count(saved, opened) * count(opened, i.token)) << saved;
}

void replaceAll(dom::Document& d, const std::string& what, const std::string& with) {
    for (int guard = 0; guard < 16; ++guard) {
        auto r = d.selection().createRange();
        r->expand("textedit");
        if (!r->findText(what)) return;
        r->setText(with);
    }
}

}  // namespace

TEST(Islands, EveryCommandLeavesAnIslandWholeOrTakesItWhole) {
    for (const Island& island : kIslands) {
        const std::string opened = savedIsland(island);
        for (const Kind& kind : kKinds)
            for (const Place& place : kPlaces)
                for (const Command& command : kCommands) {
                    const std::string body = startBody(kind, place, island);
                    SCOPED_TRACE(std::string(island.name) + " " + place.name + " in " + kind.name + ", " + command.name +
                                 ": " + body);
                    dom::EditingComponent c;
                    load(c, body);
                    press(c, command.keys, command.paste);
                    expectWholeOrGone(c.DOM()->body()->innerHTML(), island, opened);
                }
    }
}

// Replace All and a drag and drop reach no text of an island; a drag that takes one moves it whole.
TEST(Islands, ReplaceAllAndDropsLeaveItWhole) {
    for (const Island& island : kIslands) {
        const std::string opened = savedIsland(island);
        for (const Kind& kind : kKinds) {
            const std::string body = startBody(kind, kPlaces[3], island);
            SCOPED_TRACE(std::string(island.name) + " in " + kind.name + ": " + body);
            {
                dom::EditingComponent c;
                load(c, body);
                for (const char* what : {"xed", "ked", "c", "NVLANGSRVR", "total", "fi", "b"})
                    replaceAll(*c.DOM(), what, "Q");
                expectWholeOrGone(c.DOM()->body()->innerHTML(), island, opened);
                EXPECT_NE(c.DOM()->body()->innerHTML().find(opened), std::string::npos);
            }
            {
                // The selection over the island dropped at the block's start, and a drop aimed
                // into the island's text.
                dom::EditingComponent c;
                load(c, body);
                dom::Range dragged = c.DOM()->selection().range();
                dom::Element* block = c.DOM()->body();
                while (block->firstChild() && block->firstChild()->isElement() &&
                       !static_cast<dom::Element*>(block->firstChild())->hasAttribute("contenteditable"))
                    block = static_cast<dom::Element*>(block->firstChild());
                c.drop({block->self(), 0}, &dragged, true, "", "");
                expectWholeOrGone(c.DOM()->body()->innerHTML(), island, opened);
                dom::Node* inIsland = nullptr;
                for (dom::Node* n = c.DOM()->body(); n; n = n->nextInTree(c.DOM()->body()))
                    if (n->isText() && n->parentNode()->isElement() &&
                        static_cast<dom::Element*>(n->parentNode())->hasAttribute("contenteditable"))
                        inIsland = n;
                if (inIsland) c.drop({inIsland->self(), 1}, nullptr, false, "<b>q</b>", "q");
                expectWholeOrGone(c.DOM()->body()->innerHTML(), island, opened);
            }
        }
    }
}

// The keys step over an island as over one character and take it whole; what is typed after it
// goes beside it, as the engine's editing does.
TEST(Islands, KeysTakeAnIslandAsOneCharacter) {
    const char* marker =
        "<span class=\"Safe Tag\" unselectable=\"on\" contenteditable=\"false\" ctagnomen=\"NVLANGSRVR\">&nbsp;<!-- = total "
        "--></span>";
    struct Row {
        const char* name;
        std::string body, keys, after;
    };
    const Row rows[] = {
        {"Backspace after a server marker", std::string("<p>ab ") + marker + "| cd</p>", "{Backspace}x", "<P>ab x| cd</P>"},
        {"Delete before a server marker", std::string("<p>ab |") + marker + " cd</p>", "{Delete}x", "<P>ab x| cd</P>"},
        {"Backspace after a fixed word", "<p>a <span contenteditable=\"false\">fixed</span>|b</p>", "{Backspace}x",
         "<P>a x|b</P>"},
        {"Delete before a fixed word", "<p>a|<span contenteditable=\"false\">fixed</span> b</p>", "{Delete}x", "<P>ax| b</P>"},
        {"a caret put inside a fixed word types after it", "<p>a <span contenteditable=\"false\">fi|xed</span> b</p>", "x",
         "<P>a <SPAN contenteditable=\"false\">fixed</SPAN>x| b</P>"},
        {"a caret put at a fixed word's start types before it", "<p>a <span contenteditable=\"false\">|fixed</span> b</p>",
         "x", "<P>a x|<SPAN contenteditable=\"false\">fixed</SPAN> b</P>"},
        {"Bold over a fixed word leaves it as it is", "<p>[a <span contenteditable=\"false\">fixed</span> b]</p>", "{C-b}",
         "<P><STRONG>[a </STRONG><SPAN contenteditable=\"false\">fixed</SPAN><STRONG> b]</STRONG></P>"},
        {"Backspace at a paragraph's start after a protected block", "<div contenteditable=\"false\">held</div><p>|ab</p>",
         "{Backspace}", "<P>|ab</P>"},
        {"Delete at a paragraph's end before a protected block", "<p>ab|</p><div contenteditable=\"false\">held</div>",
         "{Delete}", "<P>ab|</P>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(afterKeys(r.body, r.keys), r.after);
    }
}

// A range that reaches into an island, however it was made (a script's text range, a drag's),
// takes it whole when its content goes.
TEST(Islands, ARangeHalfIntoAnIslandTakesItWhole) {
    for (const Island& island : kIslands) {
        SCOPED_TRACE(island.name);
        std::string markup = island.markup;
        markup.erase(markup.find('@'), 1);
        dom::EditingComponent c;
        load(c, "<p>ab " + markup + " cd</p>");
        dom::Document& d = *c.DOM();
        dom::Node* before = d.body()->firstChild()->firstChild();
        dom::Node* inside = nullptr;
        for (dom::Node* n = d.body(); n; n = n->nextInTree(d.body()))
            if (n->isText() && n != before && !inside && n->nodeLength() > 1) inside = n;
        ASSERT_NE(inside, nullptr);
        auto live = d.createLiveRange();
        live->set({before->self(), 1}, {inside->self(), 1});
        dom::TextRange range(d.self(), live);
        range.setText("");
        EXPECT_EQ(d.body()->innerHTML(), "<P>a cd</P>");
    }
}
