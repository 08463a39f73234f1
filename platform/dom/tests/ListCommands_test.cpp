// ListCommands_test.cpp - making and lifting list items: the body and where the selection ends,
// for carets and selections on items, on list edges, in nested and mixed lists.
#include <gtest/gtest.h>

#include <functional>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/tests/TextOf.h"

using namespace platform::dom;

namespace {

using platform::dom::testing::textOf;

// "2/0:1": child 2 of the body, its child 0, offset 1.
std::string pointName(Document& d, const BoundaryPoint& p) {
    // Built from the point's node upwards, each index put in front, so the finished path reads
    // from the body down: the text of a first list's second item gives "0", then "1/0", then
    // "0/1/0". A point in the body itself has an empty path and is written ":0" or ":2".
    std::string path;
    for (Node* n = p.node.get(); n && n != d.body(); n = n->parentNode())
        path = std::to_string(n->indexInParent()) + (path.empty() ? "" : "/") + path;
    return path + ":" + std::to_string(p.offset);
}

// The offset counts from the start of the text node that textOf finds, not from the word in it.
// With "xb" as the whole text, offset 1 stands between the two letters.
BoundaryPoint at(Document& d, const char* word, std::size_t offset) { return {textOf(d, word), offset}; }
// The index runs through the whole document in tree order, nested elements included, and must
// exist, since nothing checks it. The offset counts children: in a list item that holds just a
// nested list, "li" 0 at offset 1 is the outer item's point right after that nested list.
BoundaryPoint in(Document& d, const char* tag, std::size_t index, std::size_t offset) {
    return {d.getElementsByTagName(tag)[index], offset};
}

// Each case gets a component of its own, so no selection or undo step passes from one to the next.
// One command runs on the selection, then the markup and both ends of the selection are compared,
// and a single Undo has to bring back the starting markup.
TEST(ListCommands, LiftAndMakeListItems) {
    using Select = std::function<void(Document&)>;
    // Takes functions that find the points, not the points themselves: the table is built before
    // any document is loaded, so the nodes can be looked up only when the case runs its select on
    // its own document.
    auto range = [](auto start, auto end) -> Select {
        return [=](Document& d) { d.selection().setRange(start(d), end(d)); };
    };
    auto word = [](const char* w, std::size_t offset) { return [=](Document& d) { return at(d, w, offset); }; };
    auto element = [](const char* tag, std::size_t index, std::size_t offset) {
        return [=](Document& d) { return in(d, tag, index, offset); };
    };
    // Both ends lie in the body, not in a text, so the expected end follows the number of the
    // body's children after the command: a paragraph, a list and a paragraph joined into one list
    // turn ":3" into ":1", and one list lifted into two paragraphs turns ":1" into ":2".
    const Select all = [](Document& d) {
        d.selection().setRange({d.body()->self(), 0}, {d.body()->self(), d.body()->nodeLength()});
    };
    struct Case {
        const char* name;
        // Written just as innerHTML writes it, with upper-case tags and bare attribute values such
        // as href=x, because the markup after Undo is compared with this very string.
        const char* body;
        Select select;
        std::int32_t command;
        const char* after;
        // Start and end as pointName writes them, with one space between. "0/1/0:0 0/3/0:1" starts
        // before the first letter in the list's second item and ends after the first letter in its
        // fourth.
        const char* selection;
    } cases[] = {
        {"nested items keep their order", "<UL><LI>a<UL><LI>x</LI><LI>y</LI><LI>z</LI></UL></LI></UL>",
         range(word("x", 0), word("z", 1)), decmd::Outdent, "<UL><LI>a</LI><LI>x</LI><LI>y</LI><LI>z</LI></UL>",
         "0/1/0:0 0/3/0:1"},
        {"a nested item before others", "<UL><LI>a<UL><LI>x</LI><LI>y</LI></UL></LI><LI>b</LI></UL>",
         range(word("x", 0), word("x", 0)), decmd::Outdent,
         "<UL><LI>a</LI><LI>x<UL><LI>y</LI></UL></LI><LI>b</LI></UL>", "0/1/0:0 0/1/0:0"},
        {"a nested item before its parent's own text", "<UL><LI>a<UL><LI>xb</LI></UL>tail</LI></UL>",
         range(word("xb", 1), word("xb", 1)), decmd::Outdent, "<UL><LI>a</LI><LI>xb<BR>tail</LI></UL>", "0/1/0:1 0/1/0:1"},
        {"a nested item before its parent's own list", "<UL><LI>a<UL><LI>xb</LI></UL><OL><LI>c</LI></OL></LI></UL>",
         range(word("xb", 1), word("xb", 1)), decmd::Outdent, "<UL><LI>a</LI><LI>xb<OL><LI>c</LI></OL></LI></UL>",
         "0/1/0:1 0/1/0:1"},
        {"a list nested in a list", "<UL><LI>a</LI><UL><LI>x</LI><LI>y</LI></UL></UL>",
         range(word("x", 0), word("y", 1)), decmd::Outdent, "<UL><LI>a</LI><LI>x</LI><LI>y</LI></UL>",
         "0/1/0:0 0/2/0:1"},
        {"the middle of a list", "<UL><LI>a</LI><LI>b</LI><LI>c</LI><LI>d</LI></UL>", range(word("b", 0), word("c", 1)),
         decmd::UnorderList, "<UL><LI>a</LI></UL><P>b</P><P>c</P><UL><LI>d</LI></UL>", "1/0:0 2/0:1"},
        {"a whole list", "<P>p</P><OL><LI>a</LI><LI>b</LI><LI>c</LI></OL><P>q</P>", range(word("a", 0), word("c", 1)),
         decmd::OrderList, "<P>p</P><P>a</P><P>b</P><P>c</P><P>q</P>", "1/0:0 3/0:1"},
        {"caret at the start of a list", "<UL><LI>a</LI><LI>b</LI></UL>",
         range(element("ul", 0, 0), element("ul", 0, 0)), decmd::UnorderList, "<P>a</P><UL><LI>b</LI></UL>", ":0 :0"},
        {"selection from a list's start to its end", "<UL><LI>a</LI><LI>b</LI><LI>c</LI></UL>",
         range(element("ul", 0, 0), element("ul", 0, 3)), decmd::UnorderList, "<P>a</P><P>b</P><P>c</P>", ":0 :3"},
        {"selection from a paragraph into a list", "<P>p</P><UL><LI>a</LI><LI>b</LI><LI>c</LI></UL>",
         range(word("p", 0), word("b", 1)), decmd::Outdent, "<P>p</P><UL><LI>a</LI><LI>b</LI><LI>c</LI></UL>",
         "0/0:0 1/1/0:1"},
        {"caret in an empty item", "<UL><LI>a</LI><LI></LI><LI>c</LI></UL>",
         range(element("li", 1, 0), element("li", 1, 0)), decmd::UnorderList,
         "<UL><LI>a</LI></UL><P></P><UL><LI>c</LI></UL>", "1:0 1:0"},
        {"items with blocks", "<UL><LI>a<P>p</P></LI><LI>b<DIV>d</DIV></LI><LI>c</LI></UL>",
         range(word("a", 0), word("b", 1)), decmd::Outdent, "<P>a<P>p</P></P><P>b<DIV>d</DIV></P><UL><LI>c</LI></UL>",
         "0/0:0 1/0:1"},
        {"ordered and bulleted lists", "<OL><LI>a</LI><LI>b</LI></OL><UL><LI>c</LI><LI>d</LI></UL>",
         range(word("b", 0), word("c", 1)), decmd::Outdent, "<OL><LI>a</LI></OL><P>b</P><P>c</P><UL><LI>d</LI></UL>",
         "1/0:0 2/0:1"},
        {"bulleted list over ordered and bulleted items", "<OL><LI>a</LI><LI>b</LI></OL><UL><LI>c</LI><LI>d</LI></UL>",
         range(word("b", 0), word("c", 1)), decmd::UnorderList,
         "<UL><LI>a</LI><LI>b</LI><LI>c</LI><LI>d</LI></UL>", "0/1/0:0 0/2/0:1"},
        {"items and their nested items", "<UL><LI>a<UL><LI>x</LI><LI>y</LI></UL></LI><LI>b</LI></UL>", all,
         decmd::UnorderList, "<P>a<P>x</P><P>y</P></P><P>b</P>", ":0 :2"},
        // A selection reaching past a list's end still ends past what the list became, and one
        // past a nested list's end in its item still ends past the items lifted out of it.
        {"a selection from a list's only item to past the list", "<OL><LI><A href=x>x</A></LI></OL><P>q</P>",
         range(word("x", 0), element("body", 0, 1)), decmd::OrderList, "<P><A href=x>x</A></P><P>q</P>",
         "0/0/0:0 :1"},
        {"a selection from a nested list's only item to past that list", "<OL><LI><OL><LI>a</LI></OL></LI></OL>",
         range(word("a", 0), element("li", 0, 1)), decmd::OrderList, "<OL><LI></LI><LI>a</LI></OL>",
         "0/1/0:0 0/1:1"},
        {"a selection from a nested list's item to past that list, before more of its item",
         "<UL><LI>p<UL><LI>a</LI></UL>q</LI></UL>", range(word("a", 0), element("li", 0, 2)), decmd::UnorderList,
         "<UL><LI>p</LI><LI>a<BR>q</LI></UL>", "0/1/0:0 0/1:2"},
        {"paragraphs into a list", "<P>p</P><P>b</P><P>c</P>", range(word("p", 0), word("c", 1)), decmd::OrderList,
         "<OL><LI>p</LI><LI>b</LI><LI>c</LI></OL>", "0/0/0:0 0/2/0:1"},
        {"paragraphs around a list join it in their order", "<P>p</P><OL><LI>a</LI><LI>b</LI><LI>c</LI></OL><P>q</P>",
         all, decmd::OrderList, "<OL><LI>p</LI><LI>a</LI><LI>b</LI><LI>c</LI><LI>q</LI></OL>", ":0 :1"},
        {"paragraphs around a list of the other kind", "<P>p</P><UL><LI>a</LI></UL><P>q</P>",
         range(word("p", 0), word("q", 1)), decmd::OrderList, "<OL><LI>p</LI><LI>a</LI><LI>q</LI></OL>",
         "0/0/0:0 0/2/0:1"},
        {"a paragraph right after a list of its kind joins it", "<UL><LI>a</LI></UL><P>b</P>",
         range(word("b", 0), word("b", 0)), decmd::UnorderList, "<UL><LI>a</LI><LI>b</LI></UL>", "0/1/0:0 0/1/0:0"},
        {"paragraphs right before a list of their kind join it", "<P>b</P><P>c</P><OL><LI>a</LI></OL>",
         range(word("b", 0), word("c", 1)), decmd::OrderList, "<OL><LI>b</LI><LI>c</LI><LI>a</LI></OL>",
         "0/0/0:0 0/1/0:1"},
        {"a paragraph between two lists of its kind joins them both", "<UL><LI>a</LI></UL><P>b</P><UL><LI>c</LI></UL>",
         range(word("b", 1), word("b", 1)), decmd::UnorderList, "<UL><LI>a</LI><LI>b</LI><LI>c</LI></UL>",
         "0/1/0:1 0/1/0:1"},
        {"a paragraph after a list of the other kind makes a list of its own", "<OL><LI>a</LI></OL><P>b</P>",
         range(word("b", 0), word("b", 0)), decmd::UnorderList, "<OL><LI>a</LI></OL><UL><LI>b</LI></UL>",
         "1/0/0:0 1/0/0:0"},
        {"a paragraph between two lists joins the first", "<OL><LI>a</LI></OL><P>p</P><OL><LI>b</LI></OL>", all,
         decmd::OrderList, "<OL><LI>a</LI><LI>p</LI></OL><OL><LI>b</LI></OL>", ":0 :2"},
    };
    for (const auto& k : cases) {
        // The rows share the assertions below, so the name is what tells which of them failed.
        SCOPED_TRACE(k.name);
        EditingComponent c;
        c.setDocumentHTML(std::string("<HTML><BODY>") + k.body + "</BODY></HTML>");
        Document& d = *c.DOM();
        k.select(d);
        c.ExecCommand(k.command);
        // Taken after the command and read before the Undo, so the names compared below describe
        // the selection the command left. What Undo does to the selection is not compared.
        Range& r = d.selection().range();
        EXPECT_EQ(d.body()->innerHTML(), k.after);
        // The markup alone would not show a selection that slipped to a neighbouring item, or one
        // that moved from a point between nodes into a text, so the path and offset of both ends
        // are compared as well.
        EXPECT_EQ(pointName(d, r.start) + " " + pointName(d, r.end), k.selection);
        // However many items a command lifted, joined or split, one Undo must take all of it back.
        // In the case of a selection from a paragraph into a list, Outdent changes nothing, and
        // the Undo after it must leave the body alone too.
        c.ExecCommand(decmd::Undo);
        EXPECT_EQ(d.body()->innerHTML(), k.body);
    }
}

}  // namespace
