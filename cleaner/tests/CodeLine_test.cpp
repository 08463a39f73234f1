// CodeLine_test.cpp - the printer's pending line, narrow and widened, against a plain vector.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cleaner/engine/CodeLine.h"

using scrivane::cleaner::CodeLine;

namespace {

// What a line holds, read through forRange (as the printer writes it) and through [].
std::vector<std::uint32_t> contents(const CodeLine& line, std::size_t from, std::size_t to) {
    // The parameter is const auto* because a narrow and a widened line hand over codes of
    // different widths. The insert converts both to 32 bits, and appending keeps the result right
    // even if a range arrives in several pieces.
    std::vector<std::uint32_t> out;
    line.forRange(from, to, [&](const auto* codes, std::size_t count) { out.insert(out.end(), codes, codes + count); });
    return out;
}

// A script of steps: "p<code>x<count>" pushes code count times, "d<count>" drops the first count
// codes, "c" clears. Codes are written in hexadecimal.
struct LineCase {
    const char* what;
    std::vector<std::string> steps;
};

class Line : public ::testing::TestWithParam<LineCase> {};

// Runs each step on the line and on a plain vector and compares them after every step, so a
// failure names the step that caused it.
TEST_P(Line, HoldsWhatAVectorHolds) {
    CodeLine line;
    std::vector<std::uint32_t> model;
    for (const std::string& step : GetParam().steps) {
        if (step[0] == 'p') {
            const std::size_t x = step.find('x');
            // For p20x300 the x is at index 3, so the code is the hexadecimal 20 and the count the
            // decimal 300. An x is no hexadecimal digit and can't be mistaken for part of the
            // code.
            const auto code = static_cast<std::uint32_t>(std::stoul(step.substr(1, x - 1), nullptr, 16));
            const std::size_t count = std::stoul(step.substr(x + 1));
            for (std::size_t i = 0; i < count; ++i) {
                // Adding 0, 1, 2 in turn makes neighbours differ, so a shifted or lost code shows.
                // It also raises the top value: pfdx10 reaches ff.
                line.push_back(code + static_cast<std::uint32_t>(i % 3));
                model.push_back(code + static_cast<std::uint32_t>(i % 3));
            }
        } else if (step[0] == 'd') {
            const std::size_t count = std::stoul(step.substr(1));
            line.dropFront(count);
            // A script must not drop more than the line holds, or this erase would run past the
            // vector's end.
            model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(count));
        } else {
            line.clear();
            model.clear();
        }
        ASSERT_EQ(line.size(), model.size()) << GetParam().what << ", after " << step;
        ASSERT_EQ(line.empty(), model.empty());
        ASSERT_EQ(contents(line, 0, line.size()), model) << GetParam().what << ", after " << step;
        for (std::size_t i = 0; i < model.size(); i += 97) ASSERT_EQ(line[i], model[i]);
        // The range is half open. With five codes it covers indexes 2 and 3, leaving out both
        // ends.
        if (model.size() > 4) {
            ASSERT_EQ(contents(line, 2, model.size() - 1),
                      std::vector<std::uint32_t>(model.begin() + 2, model.end() - 1));
        }
    }
}

// In the row with drops, 700 less 300 leaves 400 narrow codes; five wide ones make 405, and the
// drop of 400 leaves just those five before two more are pushed.
const LineCase kLines[] = {
    {"bytes only, through several doublings", {"p61x3", "p20x300", "p7ex5000"}},
    {"the highest byte stays narrow", {"pfdx10", "pffx1", "p41x1"}},
    {"a full code first", {"p100x1", "p41x600"}},
    {"widened after a long narrow run keeps every earlier code", {"p41x1000", "p2014x1", "p41x1000"}},
    {"a drop on each form", {"p41x700", "d300", "p10ffffx5", "d400", "p30x2"}},
    {"cleared, a line starts narrow again and is still right when it widens again",
     {"p41x300", "p263ax2", "c", "p61x40", "pe9x1", "c", "p61x2", "p1f600x3"}},
    {"a drop to nothing, then more", {"p41x20", "d20", "p42x3"}},
};

INSTANTIATE_TEST_SUITE_P(CodeLine, Line, ::testing::ValuesIn(kLines));

}  // namespace
