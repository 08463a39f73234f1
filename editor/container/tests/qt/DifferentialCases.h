// DifferentialCases.h - the cases the editing differential runs: each area of editing writes
// its own generator in a file of its own and adds it here by a static AddCases.
#pragma once

#include <string>
#include <vector>

namespace scrivane::container::testing {

struct Case {
    std::string name;
    std::string start;   // the body, with "|" at the caret or "[" and "]" around the selection
    std::string keys;    // as KeyPresses.h writes them; "{!bold}" runs a bar's command
    std::string config;  // "", "divonenter" or "shiftenter"
    std::string saved;   // a named row's saved body; empty for a generated case
    std::string paste;   // the desktop clipboard's text for the case ("html:" before markup)
    // Where the engine gives no reference (its page gives the focus away at Tab): the body after
    // the keys, as the test normalises it, which the editor's must be; the engine is not asked.
    std::string expect;
};

// A kind of block: what stands before and after its content, as the unit stands among its
// neighbours (a list item in its list, a cell in its table).
struct Kind {
    const char* name;
    const char* before;
    const char* after;
};

// A place of the caret in a block's content: at its start, inside, at its end, in an empty block.
struct Place {
    const char* name;
    const char* content;
};
extern const Place kPlaces[4];

// A place of the caret at the edges of an inline element (a link, a format) holding the text
// "link": the mark before it, inside it at its start, inside, at its end, or after it.
struct EdgePlace {
    const char* name;
    const char* outsideBefore;  // the mark after the text before the element
    const char* text;           // the element's text with the mark, if it is in the element
    const char* outsideAfter;   // the mark before the text after the element
};
extern const EdgePlace kEdgePlaces[5];

using MakeCases = std::vector<Case> (*)();

// Adds an area's generator; returns true so that a file can call it in a static initializer.
bool AddCases(const char* area, MakeCases make);

// Every area's cases, the areas in the order of their names (so that the parts of a split run
// take the same cases on every run).
std::vector<Case> GeneratedCases();

}  // namespace scrivane::container::testing
