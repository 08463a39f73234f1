// NoCase_test.cpp - the eight-byte lowering against the byte-by-byte one, for every byte value in
// every place of a word beside every neighbour value, and the comparisons built on the lowering.
#include "platform/com/NoCase.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace platform::com;

namespace {

// The plain reference: only 'A'..'Z' change, each to its small letter.
unsigned char referenceLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

TEST(NoCase, TheByteLoweringLowersCapitalsAlone) {
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(static_cast<unsigned char>(asciiLower(static_cast<char>(c))), referenceLower(static_cast<unsigned char>(c)))
            << c;
}

TEST(NoCase, TheWordLoweringLowersEveryByteAsTheByteLoweringDoes) {
    // Every value in every place, the other seven bytes all one value (every value in turn): the
    // edges 'A' - 1, 'A', 'Z', 'Z' + 1 and the bytes above 0x7F carry into no neighbour.
    int wrong = 0;
    for (int place = 0; place < 8; ++place)
        for (int value = 0; value < 256; ++value)
            for (int around = 0; around < 256; ++around) {
                unsigned char in[8];
                std::memset(in, around, sizeof in);
                in[place] = static_cast<unsigned char>(value);
                std::uint64_t w = 0;
                std::memcpy(&w, in, sizeof w);
                w = asciiLowerWord(w);
                unsigned char out[8];
                std::memcpy(out, &w, sizeof out);
                for (int k = 0; k < 8; ++k)
                    if (out[k] != referenceLower(in[k]) && ++wrong <= 5)
                        ADD_FAILURE() << "byte " << int(in[k]) << " at " << k << " (value " << value << " at " << place
                                      << ", " << around << " around) became " << int(out[k]);
            }
    EXPECT_EQ(wrong, 0);
}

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
