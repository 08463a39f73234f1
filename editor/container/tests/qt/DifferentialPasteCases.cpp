// DifferentialPasteCases.cpp - the editing differential's cases of pasting: markup and text from
// the desktop's clipboard put into every kind of block a writer pastes into, at its start, inside,
// at its end, into an empty one and over a selection, and a letter typed after (which shows where
// the caret went).
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

const Kind kKinds[] = {
    {"p", "<p>", "</p>"},
    {"h2", "<h2>", "</h2>"},
    {"li", "<ul><li>one</li><li>", "</li><li>two</li></ul>"},
    {"li nested", "<ul><li>one<ul><li>", "</li></ul></li><li>two</li></ul>"},
    {"td", "<table border=\"1\"><tbody><tr><td>one</td><td>", "</td><td>two</td></tr></tbody></table>"},
};

// What the clipboard holds ("html:" before markup, "\n" a line's end) and the keys that paste it.
struct Pasted {
    const char* name;
    const char* paste;
    const char* keys;
};
const Pasted kPasted[] = {
    {"a word", "pasted", "{C-v}"},
    {"two lines", "line one\\nline two", "{C-v}"},
    {"bold", "html:<b>bold</b>", "{C-v}"},
    {"a paragraph", "html:<p>pasted</p>", "{C-v}"},
    {"two paragraphs", "html:<p>first</p><p>second</p>", "{C-v}"},
    {"a list", "html:<ul><li>item one</li><li>item two</li></ul>", "{C-v}"},
    {"a heading", "html:<h3>head</h3>", "{C-v}"},
    {"a link", "html:<a href=\"y.html\">pasted link</a>", "{C-v}"},
    {"a table", "html:<table border=\"1\"><tbody><tr><td>cell one</td><td>cell two</td></tr></tbody></table>", "{C-v}"},
    // Ctrl+Shift+V: the clipboard's text only, which here is the markup's source.
    {"bold as text", "html:<b>bold</b>", "{C-S-v}"},
};

// A paste over a selection takes its place: within a block, and across two, which it joins.
struct Over {
    const char* name;
    const char* start;
};
const Over kSelections[] = {
    {"a word", "<p>abc [def]</p><p>ghi jkl</p>"},
    {"two paragraphs", "<p>abc d[ef</p><p>ghi] jkl</p>"},
    {"a heading and a paragraph", "<h2>abc d[ef</h2><p>ghi] jkl</p>"},
    {"two items", "<ul><li>abc d[ef</li><li>ghi] jkl</li></ul>"},
};

std::vector<Case> pasteCases() {
    std::vector<Case> cases;
    auto add = [&](const Pasted& what, const std::string& where, const std::string& start) {
        Case c;
        c.keys = std::string(what.keys) + "x";
        c.paste = what.paste;
        c.name = std::string("paste ") + what.name + " by " + what.keys + " " + where;
        c.start = start;
        cases.push_back(std::move(c));
    };
    for (const Pasted& what : kPasted) {
        for (const Kind& k : kKinds)
            for (const Place& p : kPlaces)
                add(what, std::string("in ") + k.name + " " + p.name, std::string(k.before) + p.content + k.after + "<p>ghi jkl</p>");
        for (const Over& o : kSelections) add(what, std::string("over ") + o.name, o.start);
    }
    return cases;
}

const bool added = AddCases("paste", pasteCases);

}  // namespace
}  // namespace scrivane::container::testing
