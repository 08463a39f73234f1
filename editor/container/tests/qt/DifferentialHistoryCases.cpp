// DifferentialHistoryCases.cpp - the editing differential's cases of undo and redo by their keys
// after mixed runs of typing, Enter, a format and deleting (Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z,
// several in turn), and of the page keys (PageUp, PageDown, with Shift) then typing.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

struct Run {
    const char* name;
    const char* keys;
};
const Run kRuns[] = {
    {"typing and Enter", "cd{Return}ef"},
    {"typing, bold and typing", "cd{C-b}ef"},
    {"typing and Backspace", "cde{Backspace}{Backspace}f"},
    {"Enter and a bar's command", "{Return}cd{!numbered}"},
};
const Run kHistory[] = {
    {"two undos", "{C-z}{C-z}x"},
    {"two undos and Ctrl+Y", "{C-z}{C-z}{C-y}x"},
    {"two undos and two Ctrl+Y", "{C-z}{C-z}{C-y}{C-y}x"},
    {"two undos and two Ctrl+Shift+Z", "{C-z}{C-z}{C-S-z}{C-S-z}x"},
};

std::vector<Case> historyCases() {
    std::vector<Case> cases;
    for (const Run& r : kRuns)
        for (const Run& h : kHistory) {
            Case c;
            c.keys = std::string(r.keys) + h.keys;
            c.name = std::string("history: ") + h.name + " after " + r.name;
            c.start = "<p>ab|</p><p>gh</p>";
            cases.push_back(std::move(c));
        }
    const Run pages[] = {
        {"PageUp", "{PageUp}x"},
        {"PageDown", "{PageDown}x"},
        {"Shift+PageUp", "{S-PageUp}x"},
        {"Shift+PageDown", "{S-PageDown}x"},
    };
    for (const Run& p : pages) {
        Case c;
        c.keys = p.keys;
        c.name = std::string("history: ") + p.name + " then typing";
        c.start = "<h2>Title</h2><p>one <b>two</b></p><ul><li>th|ree</li></ul><p>four</p>";
        cases.push_back(std::move(c));
    }
    return cases;
}

const bool added = AddCases("history", historyCases);

}  // namespace
}  // namespace scrivane::container::testing
