// DifferentialTableCases.cpp - the editing differential's cases of tables whose cells hold
// formats and links: typing and the deleting keys at a formatted cell's edges, and typing, the
// deleting keys, a format and Enter over selections within a cell, from one cell into the next
// and from one row into the next; Tab into a formatted cell, at which the engine's page gives the
// focus away, says what it expects.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

// A table of two rows: a bold cell, an italic one, a link's and a plain one; `a` and `b` mark the
// caret or the selection ("|" or "[", "]") in the cells' texts.
std::string table(const std::string& a1, const std::string& a2, const std::string& b1, const std::string& b2) {
    return "<table border=\"1\"><tbody><tr><td><b>" + a1 + "</b></td><td><i>" + a2 + "</i></td></tr><tr><td><a href=\"x.html\">" +
           b1 + "</a></td><td>" + b2 + "</td></tr></tbody></table>";
}

struct Where {
    const char* name;
    std::string start;
};

std::vector<Case> tableCases() {
    std::vector<Case> cases;
    const Where carets[] = {
        {"at the start of a bold cell", table("|bold", "italic", "link", "plain")},
        {"at the end of a bold cell", table("bold|", "italic", "link", "plain")},
        {"at the start of an italic cell", table("bold", "|italic", "link", "plain")},
        {"at the end of an italic cell", table("bold", "italic|", "link", "plain")},
        {"at the end of a link's cell", table("bold", "italic", "link|", "plain")},
    };
    for (const Where& w : carets)
        for (const char* keys : {"x", "{Backspace}x", "{Delete}x", "{C-Backspace}x", "{Return}x"}) {
            Case c;
            c.keys = keys;
            c.name = std::string("cells: ") + keys + " " + w.name;
            c.start = w.start;
            cases.push_back(std::move(c));
        }
    const Where selections[] = {
        {"over a bold cell's word", table("b[ol]d", "italic", "link", "plain")},
        {"from a bold cell into the next", table("bo[ld", "ita]lic", "link", "plain")},
        {"from a row into the next", table("bold", "ita[lic", "li]nk", "plain")},
        {"over a whole row and into the next", table("[bold", "italic", "li]nk", "plain")},
    };
    for (const Where& w : selections)
        for (const char* keys : {"x", "{Delete}x", "{Backspace}x", "{C-b}x", "{Return}x"}) {
            Case c;
            c.keys = keys;
            c.name = std::string("cells: ") + keys + " " + w.name;
            c.start = w.start;
            cases.push_back(std::move(c));
        }
    // Tab goes into the next cell and selects its text, which what is typed then replaces in
    // the cell's format; Shift+Tab goes back the same way.
    const struct {
        const char* name;
        std::string start;
        const char* keys;
        std::string expect;
    } tabs[] = {
        {"Tab into an italic cell", table("bold|", "italic", "link", "plain"), "{Tab}x", table("bold", "x", "link", "plain")},
        {"Tab out of a link's cell", table("bold", "italic", "link|", "plain"), "{Tab}x", table("bold", "italic", "link", "x")},
        {"Shift+Tab into a bold cell", table("bold", "|italic", "link", "plain"), "{S-Tab}x", table("x", "italic", "link", "plain")},
    };
    for (const auto& t : tabs) {
        Case c;
        c.keys = t.keys;
        c.name = std::string("cells: ") + t.name;
        c.start = t.start;
        c.expect = t.expect;
        cases.push_back(std::move(c));
    }
    return cases;
}

const bool added = AddCases("tables", tableCases);

}  // namespace
}  // namespace scrivane::container::testing
