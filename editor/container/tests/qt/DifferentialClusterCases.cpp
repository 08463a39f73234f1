// DifferentialClusterCases.cpp - the editing differential's cases of characters made of several
// code points (an emoji with a skin tone, a flag, a joined family, a keycap, a letter with a
// combining accent) and of characters beyond the basic plane: the deleting keys and the arrows
// beside them, a selection over them, and an emoji typed, in plain and bold text.
#include "editor/container/tests/qt/DifferentialCases.h"

#include <string>
#include <vector>

namespace scrivane::container::testing {
namespace {

struct Cluster {
    const char* name;
    const char* text;
};
const Cluster kClusters[] = {
    {"an emoji", "\xF0\x9F\x98\x80"},
    {"an emoji with a skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
    {"a flag", "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},
    {"a joined family", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"},
    {"a keycap", "1\xEF\xB8\x8F\xE2\x83\xA3"},
    {"an ideograph beyond the basic plane", "\xF0\xA0\x80\x80"},
};

std::vector<Case> clusterCases() {
    std::vector<Case> cases;
    for (const Cluster& k : kClusters)
        for (const char* format : {"", "b"}) {
            const std::string open = *format ? std::string("<") + format + ">" : "", close = *format ? std::string("</") + format + ">" : "";
            const std::string in = *format ? " in bold" : "";
            const std::string t = k.text;
            const struct {
                const char* keys;
                std::string start;
                const char* where;
            } rows[] = {
                {"{Backspace}x", "<p>" + open + "a" + t + "|b" + close + "</p>", "after"},
                {"{Delete}x", "<p>" + open + "a|" + t + "b" + close + "</p>", "before"},
                {"{Left}x", "<p>" + open + "a" + t + "|b" + close + "</p>", "after"},
                {"{Right}x", "<p>" + open + "a|" + t + "b" + close + "</p>", "before"},
                {"{S-Left}x", "<p>" + open + "a" + t + "|b" + close + "</p>", "after"},
                {"{Backspace}{Backspace}x", "<p>" + open + "a" + t + t + "|b" + close + "</p>", "after two of"},
            };
            for (const auto& r : rows) {
                Case c;
                c.keys = r.keys;
                c.name = std::string("clusters: ") + r.keys + " " + r.where + " " + k.name + in;
                c.start = r.start;
                cases.push_back(std::move(c));
            }
        }
    for (const char* start : {"<p>ab|</p>", "<p><b>ab|</b></p>", "<p>a|b</p>"}) {
        Case c;
        c.keys = "\xF0\x9F\x98\x80x";
        c.name = std::string("clusters: an emoji typed in ") + start;
        c.start = start;
        cases.push_back(std::move(c));
    }
    return cases;
}

const bool added = AddCases("clusters", clusterCases);

}  // namespace
}  // namespace scrivane::container::testing
