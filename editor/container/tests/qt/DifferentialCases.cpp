// DifferentialCases.cpp - the areas' generators of the editing differential, gathered.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <map>

namespace scrivane::container::testing {

const Place kPlaces[4] = {
    {"at start", "|abc def"},
    {"inside", "abc d|ef"},
    {"at end", "abc def|"},
    {"empty", "|<br>"},
};

// Each row holds one "|", and an empty outside string means the caret is within the element, which
// formatCases tests.
const EdgePlace kEdgePlaces[5] = {
    {"before", "|", "link", ""},
    {"at the start of", "", "|link", ""},
    {"inside", "", "li|nk", ""},
    {"at the end of", "", "link|", ""},
    {"after", "", "link", "|"},
};

namespace {
// A local static is built on first call, so static initializers in other files can add generators
// in whatever order they run.
std::map<std::string, MakeCases>& areas() {
    static std::map<std::string, MakeCases> all;
    return all;
}
}  // namespace

bool AddCases(const char* area, MakeCases make) {
    // A second generator under the same name replaces the first.
    areas()[area] = make;
    return true;
}

std::vector<Case> GeneratedCases() {
    std::vector<Case> cases;
    for (const auto& [area, make] : areas()) {
        std::vector<Case> more = make();
        cases.insert(cases.end(), more.begin(), more.end());
    }
    return cases;
}

}  // namespace scrivane::container::testing
