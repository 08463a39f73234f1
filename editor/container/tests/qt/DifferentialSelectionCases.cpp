// DifferentialSelectionCases.cpp - the editing differential's cases of selections and of spaces:
// selections over blocks, list items, cells, a whole list and nested items, marked in the start or
// made by Shift and the arrows from a caret, under every key that replaces or formats a selection;
// half-bold selections; and spaces typed in a row and at a line's start, middle and end.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

const char* const kTable = "<table border=\"1\"><tbody><tr>";
const char* const kTableEnd = "</tr></tbody></table>";

struct Shape {
    const char* name;
    std::string start;
};

std::string cells(const std::string& first, const std::string& second) {
    return std::string(kTable) + "<td>" + first + "</td><td>" + second + "</td>" + kTableEnd;
}

// Selections marked in the start.
std::vector<Shape> markedShapes() {
    return {
        {"inside a paragraph", "<p>ab[c d]ef</p><p>ghi</p>"},
        {"over two blocks", "<p>ab[c def</p><p>gh]i jkl</p>"},
        {"over two whole blocks", "<p>[abc</p><p>def]</p><p>ghi</p>"},
        {"from a heading into a paragraph", "<h2>ab[c</h2><p>de]f</p>"},
        {"over three blocks", "<p>ab[c</p><p>def</p><p>gh]i</p>"},
        {"over two list items", "<ul><li>ab[c</li><li>de]f</li></ul>"},
        {"over two whole list items", "<ul><li>[abc</li><li>def]</li><li>ghi</li></ul>"},
        {"from a paragraph into a list", "<p>ab[c</p><ul><li>de]f</li><li>ghi</li></ul>"},
        {"over a whole list", "<p>abc</p><ul><li>[one</li><li>two]</li></ul><p>def</p>"},
        {"over nested items", "<ul><li>o[ne<ul><li>two</li><li>th]ree</li></ul></li><li>four</li></ul>"},
        {"from a nested item out", "<ul><li>one<ul><li>tw[o</li></ul></li><li>th]ree</li></ul>"},
        {"over two cells", cells("ab[c", "de]f")},
        {"over a cell's whole text", cells("[abc]", "def")},
    };
}

// Selections made from a caret by Shift and the arrows (the keys, then the shape).
struct Made {
    const char* name;
    std::string start;
    const char* keys;
};
std::vector<Made> madeShapes() {
    return {
        {"made by Shift+Right over a block's end", "<p>ab|c</p><p>def</p>", "{S-Right}{S-Right}{S-Right}"},
        {"made by Shift+Left over a block's start", "<p>abc</p><p>d|ef</p>", "{S-Left}{S-Left}{S-Left}"},
        {"made by Shift+Down over two blocks", "<p>ab|c</p><p>def</p><p>ghi</p>", "{S-Down}"},
        {"made by Shift+End and Shift+Down", "<p>ab|c</p><p>def</p><p>ghi</p>", "{S-Down}{S-End}"},
        {"made by Shift+Right over two list items", "<ul><li>ab|c</li><li>def</li></ul>", "{S-Right}{S-Right}{S-Right}"},
        {"made by Shift+Down over two list items", "<ul><li>ab|c</li><li>def</li><li>ghi</li></ul>", "{S-Down}"},
        {"made by Shift+Up over nested items", "<ul><li>one<ul><li>tw|o</li></ul></li></ul>", "{S-Up}"},
        {"made by Shift+Right over two cells", cells("ab|c", "def"), "{S-Right}{S-Right}"},
        {"made by Shift+Home in a heading", "<h2>abc de|f</h2><p>ghi</p>", "{S-Home}"},
    };
}

// What is done to a selection; a letter after each shows where the caret went and what format it
// carries.
struct Action {
    const char* name;
    const char* keys;
    const char* paste = "";
};
const Action kActions[] = {
    {"Backspace", "{Backspace}x"},
    {"Delete", "{Delete}x"},
    {"a letter", "x"},
    {"Enter", "{Return}x"},
    {"Ctrl+B", "{C-b}x"},
    {"Ctrl+X", "{C-x}x"},
    // Cut, then the caret to the page's end and the cut content put back there.
    {"Ctrl+X and Ctrl+V at the end", "{C-x}{C-End}{C-v}x"},
    {"Ctrl+V of a bold word", "{C-v}x", "html:<b>bold</b>"},
    {"Ctrl+V of two lines", "{C-v}x", "one\\ntwo"},
};

// Half-bold selections: part of the selected text bold, part not.
const Shape kHalfBold[] = {
    {"bold then plain", "<p>a[<b>bc</b>de]f</p>"},
    {"plain then bold", "<p>a[bc<b>de]</b>f</p>"},
    {"plain, bold, plain", "<p>[ab<b>cd</b>ef]</p>"},
    {"bold, plain, bold", "<p><b>[ab</b>cd<b>ef]</b></p>"},
    {"starting inside bold", "<p><b>a[bc</b>de]f</p>"},
    {"ending inside bold", "<p>a[bc<b>de]f</b></p>"},
    {"whole bold word and plain", "<p>[<b>abc</b> def]</p>"},
    {"over two blocks, the first bold", "<p><b>a[bc</b></p><p>de]f</p>"},
    {"over two items, the second bold", "<ul><li>a[bc</li><li><b>de]f</b></li></ul>"},
    {"italic inside bold", "<p><b>ab <i>[cd]</i> ef</b></p>"},
    {"inside bold italic", "<p><b><i>a[b]c</i></b></p>"},
};
const Action kHalfBoldActions[] = {
    {"Ctrl+B", "{C-b}"},
    {"Ctrl+B twice", "{C-b}{C-b}"},
    {"Ctrl+B and a letter", "{C-b}x"},
    {"a letter", "x"},
    {"Backspace", "{Backspace}x"},
    {"the bar's Bold", "{!bold}"},
};

// Spaces typed: where, in what, and how many.
struct Where {
    const char* name;
    const char* content;
};
const Where kWheres[] = {
    {"at a line's start", "|abc def"},
    {"in a line's middle", "abc| def"},
    {"inside a word", "ab|c def"},
    {"at a line's end", "abc def|"},
    {"in an empty line", "|<br>"},
};
struct Holder {
    const char* name;
    const char* before;
    const char* after;
};
const Holder kHolders[] = {
    {"a paragraph", "<p>", "</p><p>ghi</p>"},
    {"a list item", "<ul><li>", "</li><li>ghi</li></ul>"},
    {"a cell", "<table border=\"1\"><tbody><tr><td>", "</td><td>ghi</td></tr></tbody></table>"},
    {"a heading", "<h2>", "</h2><p>ghi</p>"},
};
struct Typed {
    const char* name;
    const char* keys;
};
const Typed kTyped[] = {
    {"one space", " x"},
    {"two spaces", "  x"},
    {"three spaces", "   x"},
    {"two spaces and nothing after", "  "},
    {"a space, Backspace and a space", " {Backspace} x"},
};

std::vector<Case> selectionCases() {
    std::vector<Case> cases;
    auto add = [&](std::string name, std::string start, std::string keys, std::string paste = "") {
        Case c;
        c.name = std::move(name);
        c.start = std::move(start);
        c.keys = std::move(keys);
        c.paste = std::move(paste);
        cases.push_back(std::move(c));
    };
    for (const Shape& s : markedShapes())
        for (const Action& a : kActions) add(std::string("selection ") + s.name + ": " + a.name, s.start, a.keys, a.paste);
    for (const Made& m : madeShapes())
        for (const Action& a : kActions)
            add(std::string("selection ") + m.name + ": " + a.name, m.start, std::string(m.keys) + a.keys, a.paste);
    for (const Shape& s : kHalfBold)
        for (const Action& a : kHalfBoldActions)
            add(std::string("selection half-bold, ") + s.name + ": " + a.name, s.start, a.keys);
    for (const Holder& h : kHolders)
        for (const Where& w : kWheres)
            for (const Typed& t : kTyped)
                add(std::string("spaces: ") + t.name + " " + w.name + " in " + h.name, std::string(h.before) + w.content + h.after,
                    t.keys);
    return cases;
}

const bool added = AddCases("selections", selectionCases);

}  // namespace
}  // namespace scrivane::container::testing
