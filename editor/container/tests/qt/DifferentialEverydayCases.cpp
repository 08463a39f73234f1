// DifferentialEverydayCases.cpp - the editing differential's cases of what a writer's hands do
// every day beyond plain text: the edges of unlike neighbouring blocks, word deletion over
// punctuation, Home and End and the page's ends, Ctrl+A over every shape of page, Enter and the
// format keys at a format's edges, Tab in tables and lists, undo after pastes, plain text of
// several lines, emptied pages, and letters beyond ASCII. Their fixtures carry formats at a
// line's end, links, pictures, punctuation and carets after a space.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

const char* const kPicture = "<img src=\"pic.gif\" width=\"20\" height=\"20\">";

Case made(std::string name, std::string start, std::string keys, std::string paste = "") {
    Case c;
    c.name = std::move(name);
    c.start = std::move(start);
    c.keys = std::move(keys);
    c.paste = std::move(paste);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Backspace at the start of a block and Delete at the end of the one before, for blocks of
// unlike kinds; and with a format, a link, a picture or punctuation at the edge they meet at.

const Kind kBlocks[] = {
    {"p", "<p>", "</p>"},
    {"h2", "<h2>", "</h2>"},
    {"pre", "<pre>", "</pre>"},
    {"blockquote", "<blockquote>", "</blockquote>"},
    {"li", "<ul><li>", "</li></ul>"},
    {"div", "<div>", "</div>"},
    {"address", "<address>", "</address>"},
};

// How the first block's line ends and the second's begins.
struct Edge {
    const char* name;
    const char* end;    // the first block's content, the caret after it
    const char* start;  // the second block's content, the caret before it
};
const Edge kEdges[] = {
    {"plain", "abc def", "ghi jkl"},
    {"bold", "abc <b>def</b>", "<b>ghi</b> jkl"},
    {"a link", "abc <a href=\"x.html\">def</a>", "<a href=\"x.html\">ghi</a> jkl"},
    {"a picture", "abc def <img src=\"pic.gif\" width=\"20\" height=\"20\">", "<img src=\"pic.gif\" width=\"20\" height=\"20\"> ghi"},
    {"punctuation", "abc def.", "\"ghi\" jkl"},
};

std::vector<Case> edgeCases() {
    std::vector<Case> cases;
    auto add = [&](const Kind& a, const Kind& b, const Edge& e) {
        const std::string first = std::string(a.before) + e.end, second = std::string(e.start) + b.after;
        const std::string pair = std::string(" between ") + a.name + " and " + b.name + " at " + e.name;
        cases.push_back(made("edges: {Backspace}x" + pair, first + a.after + b.before + "|" + second, "{Backspace}x"));
        cases.push_back(made("edges: {Delete}x" + pair, first + "|" + a.after + b.before + second, "{Delete}x"));
    };
    for (const Kind& a : kBlocks)
        for (const Kind& b : kBlocks)
            if (&a != &b) add(a, b, kEdges[0]);
    // Every edge between a paragraph and a heading or a list item, the kinds that meet it most.
    const Kind& p = kBlocks[0];
    for (const Kind* b : {&kBlocks[1], &kBlocks[4]})
        for (const Edge& e : kEdges)
            if (&e != &kEdges[0]) {
                add(p, *b, e);
                add(*b, p, e);
            }
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Ctrl+Backspace and Ctrl+Delete next to words that hold punctuation, and Ctrl+Shift and the
// arrows over them.

const char* const kWords[] = {"don't", "3.14", "1,000", "e.g.", "wait...", "x-ray", "(note)", "a.m.", "it's,"};

std::vector<Case> wordCases() {
    std::vector<Case> cases;
    for (const std::string w : kWords) {
        const std::string name = " by \"" + w + "\"";
        cases.push_back(made("words: {C-Backspace}x at a line's end" + name, "<p>ab " + w + "|</p>", "{C-Backspace}x"));
        cases.push_back(made("words: {C-Backspace}x before a space" + name, "<p>ab " + w + "| cd</p>", "{C-Backspace}x"));
        cases.push_back(made("words: {C-Backspace}x after a space" + name, "<p>ab " + w + " |cd</p>", "{C-Backspace}x"));
        cases.push_back(made("words: {C-Delete}x at a word's start" + name, "<p>ab |" + w + " cd</p>", "{C-Delete}x"));
        cases.push_back(made("words: {C-Delete}x before a space" + name, "<p>ab| " + w + " cd</p>", "{C-Delete}x"));
    }
    for (const char* keys : {"{C-S-Left}x", "{C-S-Right}x"}) {
        cases.push_back(made(std::string("words: ") + keys + " over \"don't\"",
                             std::string("<p>ab ") + (keys[4] == 'L' ? "don't|" : "|don't") + " cd</p>", keys));
        cases.push_back(made(std::string("words: ") + keys + " over \"3.14\"",
                             std::string("<p>ab ") + (keys[4] == 'L' ? "3.14|" : "|3.14") + " cd</p>", keys));
    }
    // A word in bold and in a link.
    cases.push_back(made("words: {C-Backspace}x after a bold word", "<p>ab <b>don't</b>|</p>", "{C-Backspace}x"));
    cases.push_back(made("words: {C-Delete}x before a bold word", "<p>ab |<b>don't</b> cd</p>", "{C-Delete}x"));
    cases.push_back(made("words: {C-Backspace}x after a link", "<p>ab <a href=\"x.html\">don't</a>|</p>", "{C-Backspace}x"));
    cases.push_back(made("words: {C-Delete}x before a link", "<p>ab |<a href=\"x.html\">don't</a> cd</p>", "{C-Delete}x"));
    // A word half in bold, either half, deleted whole: the spaces beside it as the page shows them.
    for (const char* keys : {"{C-Delete}", "{C-Delete}x"}) {
        cases.push_back(made(std::string("words: ") + keys + " before a word bold in its first half", "<p>ab |<b>bo</b>ld cd</p>", keys));
        cases.push_back(made(std::string("words: ") + keys + " before a word bold in its second half", "<p>ab |bo<b>ld</b> cd</p>", keys));
    }
    for (const char* keys : {"{C-Backspace}", "{C-Backspace}x"}) {
        cases.push_back(made(std::string("words: ") + keys + " after a word bold in its first half", "<p>ab <b>bo</b>ld| cd</p>", keys));
        cases.push_back(made(std::string("words: ") + keys + " after a word bold in its second half", "<p>ab bo<b>ld</b>| cd</p>", keys));
    }
    cases.push_back(made("words: {C-Delete}x before a space and a word bold in its first half", "<p>ab| <b>bo</b>ld cd</p>", "{C-Delete}x"));
    cases.push_back(made("words: {C-Backspace}x after a word bold in its first half and a space", "<p>ab <b>bo</b>ld |cd</p>", "{C-Backspace}x"));
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Home and End, and the page's ends, on pages that end (or begin) with a list, a table,
// preformatted text, a picture, a link, a quotation or bold.

struct Shape {
    const char* name;
    std::string start;
};
const Shape kEnds[] = {
    {"a list at its end", "<p>abc d|ef</p><ul><li>one</li><li>two</li></ul>"},
    {"a table at its end", "<p>abc d|ef</p><table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr></tbody></table>"},
    {"preformatted text at its end", "<p>abc d|ef</p><pre>one&#10;two</pre>"},
    {"a picture at its end", "<p>abc d|ef <img src=\"pic.gif\" width=\"20\" height=\"20\"></p>"},
    {"a link at its end", "<p>abc d|ef <a href=\"x.html\">link</a></p>"},
    {"a quotation at its end", "<p>abc d|ef</p><blockquote>quote</blockquote>"},
    {"bold at its end", "<p>abc d|ef <b>bold</b></p>"},
    {"a list at its start", "<ul><li>one</li><li>two</li></ul><p>abc d|ef</p>"},
    {"a table at its start", "<table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr></tbody></table><p>abc d|ef</p>"},
};
const char* const kEndKeys[] = {"{C-End}x", "{C-Home}x", "{End}x", "{Home}x", "{C-S-End}{Delete}x", "{C-S-Home}{Backspace}x"};

std::vector<Case> endCases() {
    std::vector<Case> cases;
    for (const Shape& s : kEnds)
        for (const char* keys : kEndKeys) cases.push_back(made(std::string("ends: ") + keys + " on a page with " + s.name, s.start, keys));
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Ctrl+A over every shape of page, and what is typed, pressed or pasted then.

const Shape kPages[] = {
    {"beginning with a list", "<ul><li>one</li><li>two</li></ul><p>abc</p>"},
    {"beginning with a quotation", "<blockquote><p>one</p></blockquote><p>abc</p>"},
    {"beginning with a table", "<table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr></tbody></table><p>abc</p>"},
    {"beginning with preformatted text", "<pre>one&#10;two</pre><p>abc</p>"},
    {"beginning with a heading", "<h2>Title</h2><p>abc</p>"},
    {"beginning with a picture", "<p><img src=\"pic.gif\" width=\"20\" height=\"20\"> abc</p><p>def</p>"},
    {"beginning with a link", "<p><a href=\"x.html\">link</a> abc</p><p>def</p>"},
    {"beginning with bold", "<p><b>bold</b> abc</p><p>def</p>"},
    {"ending with a table", "<p>abc</p><table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr></tbody></table>"},
};
struct Action {
    const char* name;
    const char* keys;
    const char* paste = "";
};
const Action kAllActions[] = {
    {"a letter", "x"},
    {"Backspace", "{Backspace}x"},
    {"Enter", "{Return}x"},
    {"Ctrl+B", "{C-b}x"},
    {"a paste of a word", "{C-v}x", "pasted"},
    {"a paste of three lines", "{C-v}x", "one\\ntwo\\nthree"},
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Shape& s : kPages)
        for (const Action& a : kAllActions)
            cases.push_back(made(std::string("all: Ctrl+A and ") + a.name + " on a page " + s.name, s.start,
                                 std::string("{C-a}") + a.keys, a.paste));
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Enter, Shift+Enter and the format keys at every edge of a format: before it, at its start,
// inside, at its end and after it, for a format at a block's start, middle and end.

struct FormatBlock {
    const char* name;
    const char* before;
    const char* after;
};
const FormatBlock kFormatBlocks[] = {
    {"at the block's start", "", " after"},
    {"in the block's middle", "before ", " after"},
    {"at the block's end", "before ", ""},
};

std::vector<Case> formatCases() {
    std::vector<Case> cases;
    auto body = [](const FormatBlock& b, const EdgePlace& p, const char* tag) {
        return std::string("<p>") + b.before + p.outsideBefore + "<" + tag + ">" + p.text + "</" + tag + ">" + p.outsideAfter +
               b.after + "</p><p>next</p>";
    };
    for (const FormatBlock& b : kFormatBlocks)
        for (const EdgePlace& p : kEdgePlaces) {
            // Before or after a format with nothing beside it in its block is its start or end.
            if ((!*b.before && *p.outsideBefore) || (!*b.after && *p.outsideAfter)) continue;
            const std::string where = std::string(" ") + p.name + " bold " + b.name;
            for (const char* keys : {"{Return}x", "{S-Return}x", "{C-b}x", "{C-b}x{C-b}y"})
                cases.push_back(made(std::string("formats: ") + keys + where, body(b, p, "b"), keys));
            cases.push_back(made(std::string("formats: {Return}x ") + p.name + " italic " + b.name, body(b, p, "i"), "{Return}x"));
            cases.push_back(made(std::string("formats: {Return}x ") + p.name + " code " + b.name, body(b, p, "code"), "{Return}x"));
        }
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Tab and Shift+Tab in tables and lists: the engine's page gives the focus away at Tab, so each
// case says what it expects. In a cell the key selects the next (or the previous) cell's
// content, which the letter typed then replaces; Tab in the table's last cell adds a row of
// empty cells like the last and the caret goes into its first cell; at the table's first cell
// (Shift+Tab) and outside a table the caret stays.

struct TabCase {
    const char* name;
    const char* start;
    const char* keys;
    const char* expect;
};
const TabCase kTabs[] = {
    {"Tab in a table's first cell", "<table border=\"1\"><tbody><tr><td>o|ne</td><td>two</td></tr><tr><td>three</td><td>four</td></tr></tbody></table>",
     "{Tab}x", "<table border=\"1\"><tbody><tr><td>one</td><td>x</td></tr><tr><td>three</td><td>four</td></tr></tbody></table>"},
    {"Tab at a row's end", "<table border=\"1\"><tbody><tr><td>one</td><td>tw|o</td></tr><tr><td>three</td><td>four</td></tr></tbody></table>",
     "{Tab}x", "<table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr><tr><td>x</td><td>four</td></tr></tbody></table>"},
    {"Tab twice", "<table border=\"1\"><tbody><tr><td>o|ne</td><td>two</td></tr><tr><td>three</td><td>four</td></tr></tbody></table>",
     "{Tab}{Tab}x", "<table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr><tr><td>x</td><td>four</td></tr></tbody></table>"},
    {"Tab in a table's last cell", "<table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr><tr><td>three</td><td>fo|ur</td></tr></tbody></table>",
     "{Tab}x", "<table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr><tr><td>three</td><td>four</td></tr><tr><td>x</td><td></td></tr></tbody></table>"},
    {"Tab in a table's last cell, then Tab again", "<table border=\"1\"><tbody><tr><th>one</th><td colspan=\"2\">tw|o</td></tr></tbody></table><p>after</p>",
     "{Tab}x{Tab}y", "<table border=\"1\"><tbody><tr><th>one</th><td colspan=\"2\">two</td></tr><tr><th>x</th><td colspan=\"2\">y</td></tr></tbody></table><p>after</p>"},
    {"Shift+Tab at a row's start", "<table border=\"1\"><tbody><tr><td>one</td><td>two</td></tr><tr><td>th|ree</td><td>four</td></tr></tbody></table>",
     "{S-Tab}x", "<table border=\"1\"><tbody><tr><td>one</td><td>x</td></tr><tr><td>three</td><td>four</td></tr></tbody></table>"},
    {"Shift+Tab in a table's first cell", "<table border=\"1\"><tbody><tr><td>o|ne</td><td>two</td></tr></tbody></table>",
     "{S-Tab}x", "<table border=\"1\"><tbody><tr><td>oxne</td><td>two</td></tr></tbody></table>"},
    {"Tab and Shift+Tab", "<table border=\"1\"><tbody><tr><td>o|ne</td><td>two</td><td>three</td></tr></tbody></table>",
     "{Tab}{S-Tab}x", "<table border=\"1\"><tbody><tr><td>x</td><td>two</td><td>three</td></tr></tbody></table>"},
    {"Tab into an empty cell", "<table border=\"1\"><tbody><tr><td>o|ne</td><td><br></td></tr></tbody></table>",
     "{Tab}x", "<table border=\"1\"><tbody><tr><td>one</td><td>x</td></tr></tbody></table>"},
    {"Tab over a selection in a cell", "<table border=\"1\"><tbody><tr><td>[on]e</td><td>two</td></tr></tbody></table>",
     "{Tab}x", "<table border=\"1\"><tbody><tr><td>one</td><td>x</td></tr></tbody></table>"},
    {"Tab in a cell of a header row", "<table border=\"1\"><tbody><tr><th>He|ad</th><th>Two</th></tr><tr><td>one</td><td>two</td></tr></tbody></table>",
     "{Tab}x", "<table border=\"1\"><tbody><tr><th>Head</th><th>x</th></tr><tr><td>one</td><td>two</td></tr></tbody></table>"},
    {"Tab in a list item", "<ul><li>one</li><li>tw|o</li></ul>", "{Tab}x", "<ul><li>one</li><li>twxo</li></ul>"},
    {"Shift+Tab in a list item", "<ul><li>one</li><li>tw|o</li></ul>", "{S-Tab}x", "<ul><li>one</li><li>twxo</li></ul>"},
    {"Tab in a nested list item", "<ul><li>one<ul><li>tw|o</li></ul></li></ul>", "{Tab}x", "<ul><li>one<ul><li>twxo</li></ul></li></ul>"},
    {"Tab in a list in a cell", "<table border=\"1\"><tbody><tr><td><ul><li>o|ne</li></ul></td><td>two</td></tr></tbody></table>",
     "{Tab}x", "<table border=\"1\"><tbody><tr><td><ul><li>one</li></ul></td><td>x</td></tr></tbody></table>"},
};

std::vector<Case> tabCases() {
    std::vector<Case> cases;
    for (const TabCase& t : kTabs) {
        cases.push_back(made(std::string("tabs: ") + t.name, t.start, t.keys));
        cases.back().expect = t.expect;
    }
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Undo after pastes, and plain text of several lines pasted into every kind of line.

const Action kPastes[] = {
    {"a word", "", "pasted"},
    {"three lines", "", "one\\ntwo\\nthree"},
    {"a paragraph", "", "html:<p>pasted</p>"},
    {"a list", "", "html:<ul><li>item one</li><li>item two</li></ul>"},
    {"bold", "", "html:<b>bold</b>"},
};

struct Holder {
    const char* name;
    const char* start;
};
const Holder kLines[] = {
    {"a paragraph", "<p>ab|cd</p><p>next</p>"},
    {"a heading", "<h2>ab|cd</h2><p>next</p>"},
    {"a list item", "<ul><li>ab|cd</li><li>next</li></ul>"},
    {"preformatted text", "<pre>ab|cd</pre><p>next</p>"},
    {"a cell", "<table border=\"1\"><tbody><tr><td>ab|cd</td><td>next</td></tr></tbody></table>"},
    {"bold", "<p><b>ab|cd</b></p><p>next</p>"},
    {"a quotation", "<blockquote>ab|cd</blockquote><p>next</p>"},
    {"a line's end", "<p>abcd|</p><p>next</p>"},
};
const Action kTexts[] = {
    {"three lines", "", "one\\ntwo\\nthree"},
    {"an empty middle line", "", "one\\n\\nthree"},
    {"a line's end first", "", "\\none"},
    {"a line's end last", "", "one\\n"},
    {"a tab and two spaces", "", "a\tb  c\\nd"},
};

std::vector<Case> pasteCases() {
    std::vector<Case> cases;
    for (const Action& a : kPastes) {
        cases.push_back(made(std::string("pastes: undo after a paste of ") + a.name, "<p>ab|cd</p><p>next</p>", "{C-v}{C-z}x", a.paste));
        cases.push_back(made(std::string("pastes: typing after a paste of ") + a.name + ", undone twice", "<p>ab|cd</p><p>next</p>",
                             "{C-v}x{C-z}{C-z}y", a.paste));
        cases.push_back(made(std::string("pastes: two pastes of ") + a.name + ", the second undone", "<ul><li>ab|cd</li></ul>",
                             "{C-v}{C-v}{C-z}x", a.paste));
    }
    for (const Holder& h : kLines)
        for (const Action& t : kTexts)
            cases.push_back(made(std::string("pastes: ") + t.name + " pasted into " + h.name, h.start, "{C-v}x", t.paste));
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Emptied pages: what is typed, pressed or pasted in an empty page, and pages emptied by a
// deletion.

std::vector<Case> emptiedCases() {
    std::vector<Case> cases;
    const Shape starts[] = {
        {"an empty page", "|"},
        {"an empty paragraph", "<p>|<br></p>"},
        {"an empty heading", "<h2>|<br></h2>"},
        {"an empty list item", "<ul><li>|<br></li></ul>"},
    };
    const Action keys[] = {
        {"a letter", "x"}, {"Backspace", "{Backspace}x"}, {"Delete", "{Delete}x"}, {"Enter", "{Return}x"},
        {"Ctrl+B", "{C-b}x"}, {"a paste of two lines", "{C-v}x", "one\\ntwo"},
    };
    for (const Shape& s : starts)
        for (const Action& k : keys) cases.push_back(made(std::string("emptied: ") + k.name + " in " + s.name, s.start, k.keys, k.paste));
    const Shape emptied[] = {
        {"a paragraph and a list", "<p>[abc</p><ul><li>def]</li></ul>"},
        {"a list and a paragraph", "<ul><li>[abc</li></ul><p>def]</p>"},
        {"a heading and a table", "<h2>[abc</h2><table border=\"1\"><tbody><tr><td>def]</td></tr></tbody></table>"},
        {"a picture", std::string("<p>[") + kPicture + "]</p>"},
        {"a link", "<p><a href=\"x.html\">[link]</a></p>"},
    };
    for (const Shape& s : emptied)
        for (const char* k : {"{Delete}x", "{Backspace}{Backspace}x"})
            cases.push_back(made(std::string("emptied: ") + k + " over " + s.name, s.start, k));
    // A page without a marked caret: the keys go where the page's focus puts it.
    cases.push_back(made("emptied: a letter in an empty page without a marked caret", "", "x"));
    return cases;
}

// ---------------------------------------------------------------------------------------------
// Letters beyond ASCII typed, as a keyboard that has them sends them.

std::vector<Case> letterCases() {
    return {
        made("letters: a letter with an accent typed inside a word", "<p>ab|cd</p>", "\xC3\xA9"),
        made("letters: letters with accents and a space at a line's end", "<p>ab|</p>", "\xC3\xA4 \xC3\xB6"),
        made("letters: a letter with an accent typed in bold after Backspace", "<p><b>abc|</b></p>", "{Backspace}\xC3\xBC"),
        made("letters: a letter beyond Latin-1 typed over a selection", "<p>a[bc]d</p>", "\xE2\x82\xAC"),
    };
}

const bool edgesAdded = AddCases("edges", edgeCases);
const bool wordsAdded = AddCases("words", wordCases);
const bool endsAdded = AddCases("ends", endCases);
const bool allAdded = AddCases("all", allCases);
const bool formatsAdded = AddCases("formats", formatCases);
const bool tabsAdded = AddCases("tabs", tabCases);
const bool pastesAdded = AddCases("pastes", pasteCases);
const bool emptiedAdded = AddCases("emptied", emptiedCases);
const bool lettersAdded = AddCases("letters", letterCases);

}  // namespace
}  // namespace scrivane::container::testing
