// DifferentialNestedListCases.cpp - the editing differential's cases of lists nested two levels:
// the keys that make, leave and join items (Enter, Enter twice, Backspace, Delete) and the bar's
// Indent and Outdent, at the edges of items at each level and in an empty nested item, a letter
// after them showing where the caret went.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

// The list, its items' texts marked where the caret stands: a first-level item holding a nested
// list that holds one of its own, then an item after each.
struct Where {
    const char* name;
    const char* start;
};
const Where kWheres[] = {
    {"at the start of a nested item", "<ul><li>one<ul><li>|two<ul><li>three</li></ul></li><li>four</li></ul></li><li>five</li></ul>"},
    {"at the end of a nested item before its list", "<ul><li>one<ul><li>two|<ul><li>three</li></ul></li><li>four</li></ul></li><li>five</li></ul>"},
    {"at the start of a second-level item", "<ul><li>one<ul><li>two<ul><li>|three</li></ul></li><li>four</li></ul></li><li>five</li></ul>"},
    {"at the end of a second-level item", "<ul><li>one<ul><li>two<ul><li>three|</li></ul></li><li>four</li></ul></li><li>five</li></ul>"},
    {"at the start of a nested item after a nested list", "<ul><li>one<ul><li>two<ul><li>three</li></ul></li><li>|four</li></ul></li><li>five</li></ul>"},
    {"at the end of the last nested item", "<ul><li>one<ul><li>two<ul><li>three</li></ul></li><li>four|</li></ul></li><li>five</li></ul>"},
    {"in an empty nested item between items", "<ul><li>one<ul><li>two</li><li>|<br></li><li>four</li></ul></li><li>five</li></ul>"},
    {"in an empty numbered item nested in bullets", "<ul><li>one<ol><li>two</li><li>|<br></li></ol></li><li>five</li></ul>"},
};

const char* const kKeys[] = {"{Return}x", "{Return}{Return}x", "{Backspace}x", "{Delete}x", "{!indent}x", "{!outdent}x"};

std::vector<Case> nestedCases() {
    std::vector<Case> cases;
    for (const Where& w : kWheres)
        for (const char* keys : kKeys) {
            Case c;
            c.keys = keys;
            c.name = std::string("nested: ") + keys + " " + w.name;
            c.start = w.start;
            cases.push_back(std::move(c));
        }
    return cases;
}

const bool added = AddCases("nested lists", nestedCases);

}  // namespace
}  // namespace scrivane::container::testing
