// DifferentialBlockCases.cpp - the editing differential's cases of blocks: every kind of block,
// the caret at its start, inside, at its end and in an empty block, beside every kind of
// neighbour, and every everyday key followed by a letter (which shows where the caret went).
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

const Kind kKinds[] = {
    {"p", "<p>", "</p>"},
    {"h1", "<h1>", "</h1>"},
    {"h2", "<h2>", "</h2>"},
    {"h3", "<h3>", "</h3>"},
    {"h4", "<h4>", "</h4>"},
    {"h5", "<h5>", "</h5>"},
    {"h6", "<h6>", "</h6>"},
    {"pre", "<pre>", "</pre>"},
    {"div", "<div>", "</div>"},
    {"address", "<address>", "</address>"},
    {"blockquote", "<blockquote>", "</blockquote>"},
    {"li in ul", "<ul><li>", "</li></ul>"},
    {"li in ol between items", "<ol><li>one</li><li>", "</li><li>two</li></ol>"},
    {"li nested", "<ul><li>one<ul><li>", "</li></ul></li><li>two</li></ul>"},
    {"td", "<table border=\"1\"><tbody><tr><td>one</td><td>", "</td><td>two</td></tr></tbody></table>"},
    {"th", "<table border=\"1\"><tbody><tr><th>", "</th></tr><tr><td>one</td></tr></tbody></table>"},
};

struct Neighbour {
    const char* name;
    const char* markup;
};
const Neighbour kNeighbours[] = {
    {"block", "<p>ghi jkl</p>"},
    {"table", "<table border=\"1\"><tbody><tr><td>cell</td></tr></tbody></table>"},
    {"rule", "<hr>"},
    {"picture", "<img src=\"pic.gif\" width=\"20\" height=\"20\">"},
    {"empty block", "<p><br></p>"},
    {"list", "<ul><li>item</li></ul>"},
    {"nothing", ""},
};

// Keys that cross a block's edges at its start and end, or make a block there: tried beside
// every neighbour.
const char* const kCrossingKeys[] = {"{Backspace}", "{Delete}", "{C-Backspace}", "{C-Delete}", "{Return}", "{S-Return}", ""};
// The rest: tried beside a paragraph.
const char* const kOtherKeys[] = {"{C-b}yz{C-b}", "{C-i}yz{C-i}", "{C-u}yz{C-u}"};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// What Tab and Shift+Tab and a letter after them give, where the engine's page gives the focus
// away: in a cell the letter takes the place of the next (or the previous) cell's content, which
// the key selected; at a table's first cell Shift+Tab leaves the caret, and outside a table the
// editor keeps the keyboard and the key does nothing.
std::string afterTab(const Kind& k, const std::string& start, bool backwards) {
    const std::string kind = k.name;
    if (kind == "td") return replaced(replaced(start, backwards ? "<td>one</td>" : "<td>two</td>", "<td>x</td>"), "|", "");
    if (kind == "th" && !backwards) return replaced(replaced(start, "<td>one</td>", "<td>x</td>"), "|", "");
    return replaced(start, "|", "x");
}

std::vector<Case> blockCases() {
    std::vector<Case> cases;
    auto add = [&](const Kind& k, const Place& p, const Neighbour& n, const std::string& key) {
        Case c;
        // A letter after every key shows where the caret went.
        c.keys = key + "x";
        c.name = c.keys + " in " + k.name + " " + p.name + " beside " + n.name;
        c.start = std::string(n.markup) + k.before + p.content + k.after + n.markup;
        cases.push_back(std::move(c));
    };
    for (const Kind& k : kKinds)
        for (const Place& p : kPlaces) {
            const bool edge = std::string(p.name) != "inside";
            for (const char* key : kCrossingKeys)
                for (const Neighbour& n : kNeighbours)
                    if (edge || std::string(n.name) == "block") add(k, p, n, key);
            for (const char* key : kOtherKeys) add(k, p, kNeighbours[0], key);
            for (const bool backwards : {false, true}) {
                add(k, p, kNeighbours[0], backwards ? "{S-Tab}" : "{Tab}");
                cases.back().expect = afterTab(k, cases.back().start, backwards);
            }
        }
    // Enter under the two switches of the standard feature that change it.
    for (const char* config : {"divonenter", "shiftenter"})
        for (const Kind& k : kKinds)
            for (const Place& p : kPlaces) {
                Case c;
                c.keys = "{Return}x";
                c.config = config;
                c.name = c.keys + " in " + k.name + " " + p.name + " with " + config;
                c.start = std::string(kNeighbours[0].markup) + k.before + p.content + k.after;
                cases.push_back(std::move(c));
            }
    return cases;
}

const bool added = AddCases("blocks", blockCases);

}  // namespace
}  // namespace scrivane::container::testing
