// NoCase_test.cpp - the comparisons, orderings and hashes of names built on the ASCII lowering.
#include "platform/com/NoCase.h"

#include <gtest/gtest.h>

using namespace platform::com;

namespace {

TEST(NoCase, ComparisonsTellOnlyCapitalsFromSmallLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Zebra", "zEBRA", true}, {"AZ", "az", true},   {"[", "{", false},      {"@", "`", false},
        {"Z", "z", true},         {"ä", "Ä", false},    {"abc", "abcd", false}, {"", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(iequals(c.a, c.b), c.equal) << c.a << " " << c.b;
}

}  // namespace
