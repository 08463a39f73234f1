// DifferentialListCases.cpp - the editing differential's cases of lists made with the bar's
// Bullets and Numbered: over paragraphs beside lists of the same kind and of the other, a letter
// after the command showing where the caret went.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

struct Around {
    const char* name;
    const char* before;
    const char* after;
};
const Around kArounds[] = {
    {"after a bulleted list", "<ul><li>one</li></ul>", "<p>end</p>"},
    {"after a numbered list", "<ol><li>one</li></ol>", "<p>end</p>"},
    {"before a bulleted list", "<p>start</p>", "<ul><li>two</li></ul>"},
    {"between two bulleted lists", "<ul><li>one</li></ul>", "<ul><li>two</li></ul>"},
    {"between two numbered lists", "<ol><li>one</li></ol>", "<ol><li>two</li></ol>"},
};
struct Over {
    const char* name;
    const char* paragraphs;
};
const Over kOvers[] = {
    {"a paragraph", "<p>ab|c</p>"},
    {"two paragraphs", "<p>a[bc</p><p>de]f</p>"},
};

std::vector<Case> listCases() {
    std::vector<Case> cases;
    for (const char* command : {"bullets", "numbered"})
        for (const Around& a : kArounds)
            for (const Over& o : kOvers) {
                Case c;
                c.keys = std::string("{!") + command + "}x";
                c.name = std::string(command) + " over " + o.name + " " + a.name;
                c.start = std::string(a.before) + o.paragraphs + a.after;
                cases.push_back(std::move(c));
            }
    return cases;
}

const bool added = AddCases("lists", listCases);

}  // namespace
}  // namespace scrivane::container::testing
