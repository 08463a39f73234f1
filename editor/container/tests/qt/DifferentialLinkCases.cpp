// DifferentialLinkCases.cpp - the editing differential's cases of links and of Enter, Backspace
// and Delete in list items and headings: the caret at every edge of a link (before it, at its
// start, inside, at its end, after it) for a link at a block's start, middle and end and for a
// link holding bold; Enter in the middle of items (flat, nested, and whose text stands in a
// paragraph) and of headings; Backspace and Delete at the edges of nested items; Enter twice in
// an empty last item; selections over a link and beside it typed over.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

// A link in its block: the block's text before it, its tags around its text, the text after it.
struct LinkBlock {
    const char* name;
    const char* before;  // the block's text before the link
    const char* open;    // the link's start tag and the inline elements it begins with
    const char* close;
    const char* after;
};
const LinkBlock kLinkBlocks[] = {
    {"at the block's start", "", "<a href=\"x.html\">", "</a>", " after"},
    {"in the block's middle", "before ", "<a href=\"x.html\">", "</a>", " after"},
    {"at the block's end", "before ", "<a href=\"x.html\">", "</a>", ""},
    {"holding bold", "before ", "<a href=\"x.html\"><b>", "</b></a>", " after"},
    {"alone in an item", "", "<a href=\"x.html\">", "</a>", ""},
    // A named anchor without an address is no link: what is typed at its edges goes into it.
    {"without an address", "before ", "<a name=\"n\">", "</a>", " after"},
};

// Each key with a letter after it, which shows where the caret went and what it is typed into.
const char* const kLinkKeys[] = {"x", " x", "{Return}x", "{S-Return}x", "{Backspace}x", "{Delete}x"};

std::vector<Case> linkCases() {
    std::vector<Case> cases;
    for (const LinkBlock& b : kLinkBlocks)
        for (const EdgePlace& p : kEdgePlaces) {
            const bool item = std::string(b.name) == "alone in an item";
            // Before or after a link with nothing beside it in its block is its start or end.
            if ((!*b.before && *p.outsideBefore) || (!*b.after && *p.outsideAfter)) continue;
            const std::string body = std::string(b.before) + p.outsideBefore + b.open + p.text + b.close +
                                     p.outsideAfter + b.after;
            for (const char* key : kLinkKeys) {
                Case c;
                c.keys = key;
                c.name = "link: " + c.keys + " " + p.name + " a link " + b.name;
                c.start = item ? "<ul><li>one</li><li>" + body + "</li></ul><p>next</p>"
                               : "<p>" + body + "</p><p>next</p>";
                cases.push_back(std::move(c));
            }
        }
    return cases;
}

// Selections over a link: its whole text, the whole link and text beside it (from inside its
// start, from before it, to inside its end), part of it and text beside it; typed over, or deleted
// and typed into then.
const struct {
    const char* name;
    const char* start;
} kLinkSelections[] = {
    {"over a link's whole text", "<p>ab <a href=\"x.html\">[link]</a> cd</p>"},
    {"from a link's start beyond it", "<p>ab <a href=\"x.html\">[link</a> c]d</p>"},
    {"from before a link over it", "<p>a[b <a href=\"x.html\">link</a>] cd</p>"},
    {"from before a link to its end", "<p>a[b <a href=\"x.html\">link]</a> cd</p>"},
    {"over a whole link at a block's start and beyond", "<p><a href=\"x.html\">[link</a> c]d</p>"},
    {"from inside a link beyond it", "<p>ab <a href=\"x.html\">li[nk</a> c]d</p>"},
    {"from before a link into it", "<p>a[b <a href=\"x.html\">li]nk</a> cd</p>"},
};

std::vector<Case> linkSelectionCases() {
    std::vector<Case> cases;
    for (const auto& s : kLinkSelections)
        for (const char* keys : {"x", "{Delete}x"}) {
            Case c;
            c.keys = keys;
            c.name = std::string("link selections: ") + keys + " " + s.name;
            c.start = std::string(s.start) + "<p>next</p>";
            cases.push_back(std::move(c));
        }
    return cases;
}

struct ItemCase {
    const char* name;
    const char* start;
    const char* keys;
};
const ItemCase kItemCases[] = {
    // Enter in the middle of items.
    {"Enter in the middle of a flat item", "<ul><li>one</li><li>ab|cd</li><li>two</li></ul>", "{Return}x"},
    {"Enter in the middle of the last item", "<ol><li>one</li><li>ab|cd</li></ol><p>next</p>", "{Return}x"},
    {"Enter in the middle of a nested item",
     "<ul><li>one<ul><li>ab|cd</li><li>ef</li></ul></li><li>two</li></ul>", "{Return}x"},
    {"Enter in the middle of an item before its nested list",
     "<ul><li>ab|cd<ul><li>ef</li></ul></li><li>two</li></ul>", "{Return}x"},
    {"Enter at the end of an item before its nested list",
     "<ul><li>abcd|<ul><li>ef</li></ul></li><li>two</li></ul>", "{Return}x"},
    {"Enter in the middle of bold in an item", "<ul><li>one</li><li>a<b>b|c</b>d</li></ul>", "{Return}x"},
    {"Enter in the middle of an item's paragraph", "<ul><li><p>ab|cd</p></li><li><p>two</p></li></ul>", "{Return}x"},
    {"Enter at the end of an item's paragraph", "<ul><li><p>abcd|</p></li><li><p>two</p></li></ul>", "{Return}x"},
    {"Enter at the start of an item's paragraph", "<ul><li><p>one</p></li><li><p>|abcd</p></li></ul>", "{Return}x"},
    {"Enter at the end of the last item's paragraph", "<ul><li><p>one</p></li><li><p>abcd|</p></li></ul><p>next</p>",
     "{Return}x"},
    {"Enter twice at the end of the last item's paragraph",
     "<ul><li><p>one</p></li><li><p>abcd|</p></li></ul><p>next</p>", "{Return}{Return}x"},
    {"Enter in the middle of an item's second paragraph", "<ul><li><p>one</p><p>ab|cd</p></li></ul>", "{Return}x"},
    {"Enter in the middle of an item's paragraph before more text", "<ul><li><p>ab|cd</p>tail</li></ul>", "{Return}x"},
    {"Enter in the middle of an item's paragraph before a nested list",
     "<ul><li><p>ab|cd</p><ul><li>ef</li></ul></li></ul>", "{Return}x"},
    {"Enter in the middle of an item's heading", "<ul><li><h3>ab|cd</h3></li></ul>", "{Return}x"},
    {"Enter at the end of an item's heading", "<ul><li><h3>abcd|</h3></li></ul>", "{Return}x"},
    {"Enter in the middle of an item's division", "<ul><li><div>ab|cd</div></li></ul>", "{Return}x"},
    {"Enter twice in an empty last item's paragraph", "<ul><li><p>one</p></li><li><p>|<br></p></li></ul><p>next</p>",
     "{Return}{Return}x"},
    {"Enter after a space in an item", "<ul><li>ab |cd</li></ul>", "{Return}x"},
    {"Enter before a space in an item", "<ul><li>ab| cd</li></ul>", "{Return}x"},
    {"Enter after a space in a heading", "<h2>ab |cd</h2><p>next</p>", "{Return}x"},
    {"Enter in the middle of a nested item's paragraph",
     "<ul><li><p>one</p><ul><li><p>ab|cd</p></li></ul></li><li><p>two</p></li></ul>", "{Return}x"},
    // Enter twice: the second, in the empty item, leaves the list.
    {"Enter twice at the end of the last item", "<ul><li>one</li><li>two|</li></ul><p>next</p>", "{Return}{Return}x"},
    {"Enter twice at the end of the last item of a list at the page's end", "<ol><li>one</li><li>two|</li></ol>",
     "{Return}{Return}x"},
    {"Enter twice at the end of the last nested item",
     "<ul><li>one<ul><li>two|</li></ul></li><li>three</li></ul>", "{Return}{Return}x"},
    {"Enter in an empty last item", "<ul><li>one</li><li>|<br></li></ul><p>next</p>", "{Return}x"},
    {"Enter twice in an empty last item", "<ul><li>one</li><li>|<br></li></ul><p>next</p>", "{Return}{Return}x"},
    {"Enter in an empty middle item", "<ul><li>one</li><li>|<br></li><li>two</li></ul>", "{Return}x"},
    // Headings.
    {"Enter in the middle of a heading's bold", "<h2>ab <b>c|d</b> ef</h2><p>next</p>", "{Return}x"},
    {"Enter in the middle of a heading's link", "<h2>ab <a href=\"x.html\">c|d</a> ef</h2><p>next</p>", "{Return}x"},
    {"Enter in the middle of a heading with an id", "<h3 id=\"top\">ab|cd</h3><p>next</p>", "{Return}x"},
    {"Enter at the start of a heading", "<p>before</p><h2>|abcd</h2>", "{Return}x"},
    {"Enter twice in the middle of a heading", "<h1>ab|cd</h1>", "{Return}{Return}x"},
    // Backspace and Delete at the edges of nested items.
    {"Backspace at the start of a first nested item",
     "<ul><li>one<ul><li>|two</li><li>three</li></ul></li><li>four</li></ul>", "{Backspace}x"},
    {"Backspace at the start of a second nested item",
     "<ul><li>one<ul><li>two</li><li>|three</li></ul></li><li>four</li></ul>", "{Backspace}x"},
    {"Backspace at the start of the item after a nested list",
     "<ul><li>one<ul><li>two</li><li>three</li></ul></li><li>|four</li></ul>", "{Backspace}x"},
    {"Backspace at the start of an empty nested item",
     "<ul><li>one<ul><li>two</li><li>|<br></li></ul></li><li>four</li></ul>", "{Backspace}x"},
    {"Delete at the end of an item before its nested list",
     "<ul><li>one|<ul><li>two</li><li>three</li></ul></li><li>four</li></ul>", "{Delete}x"},
    {"Delete at the end of a first nested item",
     "<ul><li>one<ul><li>two|</li><li>three</li></ul></li><li>four</li></ul>", "{Delete}x"},
    {"Delete at the end of a last nested item",
     "<ul><li>one<ul><li>two</li><li>three|</li></ul></li><li>four</li></ul>", "{Delete}x"},
    {"Delete at the end of an empty nested item",
     "<ul><li>one<ul><li>|<br></li><li>three</li></ul></li><li>four</li></ul>", "{Delete}x"},
    {"Backspace at the start of an item's paragraph", "<ul><li><p>one</p></li><li><p>|two</p></li></ul>", "{Backspace}x"},
    {"Delete at the end of an item's paragraph", "<ul><li><p>one|</p></li><li><p>two</p></li></ul>", "{Delete}x"},
};

std::vector<Case> itemCases() {
    std::vector<Case> cases;
    for (const ItemCase& i : kItemCases) {
        Case c;
        c.name = std::string("items: ") + i.name;
        c.start = i.start;
        c.keys = i.keys;
        cases.push_back(std::move(c));
    }
    return cases;
}

const bool linksAdded = AddCases("links", linkCases);
const bool itemsAdded = AddCases("items", itemCases);
const bool linkSelectionsAdded = AddCases("link selections", linkSelectionCases);

}  // namespace
}  // namespace scrivane::container::testing
