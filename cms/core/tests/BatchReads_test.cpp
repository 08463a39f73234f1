// BatchReads_test.cpp - the key lists of a batch's "in": each key once, in the order first given.
#include "cms/core/BatchReads.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vorpix;

TEST(BatchReads, KeyListsNameEachKeyOnceInTheOrderGiven) {
    struct Case {
        std::vector<std::string> keys;
        const char* out;
    } texts[] = {
        {{}, ""},
        {{"01.en"}, "('01.en')"},
        {{"01.en.02", "01.en", "01.en.02", "O'Brien", "01.en"}, "('01.en.02', '01.en', 'O''Brien')"},
        {{""}, "('')"},
    };
    for (const auto& c : texts) EXPECT_EQ(sqlTextList(c.keys), c.out);
    // A list longer than a handful, its repeats anywhere in it.
    std::vector<std::string> many;
    std::string want;
    for (int i = 0; i < 30; ++i) {
        many.push_back("k'" + std::to_string(i % 12));
        if (i < 12) want += (want.empty() ? "('k''" : ", 'k''") + std::to_string(i) + "'";
    }
    EXPECT_EQ(sqlTextList(many), want + ")");
    struct Ids {
        std::vector<double> ids;
        const char* out;
    } ids[] = {
        {{}, ""},
        {{3, 1, 3, 2.5, 1}, "(3, 1, 2.5)"},
        {{NAN, INFINITY}, ""},  // no number to name
        {{7, NAN}, "(7)"},
    };
    for (const auto& c : ids) EXPECT_EQ(sqlIdList(c.ids), c.out);
    std::vector<double> manyIds;
    std::string wantIds;
    for (int i = 0; i < 30; ++i) {
        manyIds.push_back(i % 12 + 0.5);
        if (i < 12) wantIds += (wantIds.empty() ? "(" : ", ") + std::to_string(i) + ".5";
    }
    EXPECT_EQ(sqlIdList(manyIds), wantIds + ")");
}
