// Ascii_test.cpp - the ASCII tests, lowerings and word loads against a plain byte-by-byte
// reference: every byte value in every place of texts of 0 to 17 bytes (short of, at and past the
// word's edges), and the word lowering for every value beside every neighbour value.
#include "platform/com/Ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace platform::com;

namespace {

// The plain reference: only 'A'..'Z' change, each to its small letter; ASCII is below 0x80.
unsigned char referenceLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
std::size_t referencePrefix(std::string_view s) {
    std::size_t n = 0;
    while (n < s.size() && static_cast<unsigned char>(s[n]) < 0x80) ++n;
    return n;
}

TEST(Ascii, TheByteTestsAndLoweringTellEveryValue) {
    for (int c = 0; c < 256; ++c) {
        const char b = static_cast<char>(c);
        EXPECT_EQ(isAsciiByte(b), c < 0x80) << c;
        EXPECT_EQ(static_cast<unsigned char>(asciiLower(b)), referenceLower(static_cast<unsigned char>(c))) << c;
    }
}

TEST(Ascii, TheWordLoweringLowersEveryByteAsTheByteLoweringDoes) {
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

TEST(Ascii, TextTestsLoadsAndLoweringsAgreeWithTheReferenceAtEveryEdge) {
    // Texts of every length to past two words, one byte of every value in every place amid ASCII
    // letters, a capital, DEL and a byte outside ASCII; the text stands one byte into its buffer,
    // so that no load is aligned.
    int wrong = 0;
    auto fail = [&wrong] { return ++wrong <= 5; };
    for (int around : {int{'a'}, int{'Z'}, 0x7F, 0x80, 0xFF})
        for (std::size_t length = 0; length <= 17; ++length)
            for (std::size_t place = 0; place < (length ? length : 1); ++place)
                for (int value = 0; value < 256; ++value) {
                    std::string buffer(length + 2, static_cast<char>(around));
                    if (length) buffer[1 + place] = static_cast<char>(value);
                    const std::string_view text(buffer.data() + 1, length);
                    const auto where = [&] {
                        return "length " + std::to_string(length) + ", " + std::to_string(value) + " at " +
                               std::to_string(place) + " amid " + std::to_string(around);
                    };
                    const std::size_t prefix = referencePrefix(text);
                    if ((asciiPrefix(text) != prefix || isAscii(text) != (prefix == length)) && fail())
                        ADD_FAILURE() << "ASCII lead " << asciiPrefix(text) << " for " << prefix << ", " << where();
                    std::string lowered(text);
                    for (char& c : lowered) c = static_cast<char>(referenceLower(static_cast<unsigned char>(c)));
                    if ((asciiLowerCopy(text) != lowered || !startsWithNoCase(text, 0, lowered)) && fail())
                        ADD_FAILURE() << "lowering, " << where();
                    for (std::size_t at = 0; at <= length + 1; ++at) {
                        std::uint64_t want = 0;
                        std::size_t wantHave = 0;
                        for (std::size_t k = at; k < length && k < at + 8; ++k, ++wantHave)
                            want |= std::uint64_t{static_cast<unsigned char>(text[k])} << (8 * (k - at));
                        std::size_t have = 99;
                        const std::uint64_t w = loadWordAt(text, at, have);
                        const std::size_t lead = std::min(referencePrefix(text.substr(std::min(at, length), 8)), wantHave);
                        if ((w != want || have != wantHave || std::min(asciiLead(w), have) != lead ||
                             isAsciiWord(w) != (lead == wantHave)) &&
                            fail())
                            ADD_FAILURE() << "word at " << at << ", " << where();
                        if (have == 8 && loadWord(text.data() + at) != want && fail())
                            ADD_FAILURE() << "full word at " << at << ", " << where();
                    }
                }
    EXPECT_EQ(wrong, 0);
}

TEST(Ascii, APrefixIsFoundInAnyCaseAndOnlyWhereItFits) {
    struct Case {
        const char* text;
        std::size_t at;
        const char* lowered;
        bool starts;
    } cases[] = {
        {"<!DOCTYPE html>", 0, "<!doctype", true}, {"x<![CData[", 1, "<![cdata[", true}, {"<!doc", 0, "<!doctype", false},
        {"ab", 2, "", true},                      {"ab", 3, "", false},               {"\xC3\x84", 0, "\xC3\xA4", false},
    };
    for (const auto& c : cases) EXPECT_EQ(startsWithNoCase(c.text, c.at, c.lowered), c.starts) << c.text << " " << c.at;
}

}  // namespace
