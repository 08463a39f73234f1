// SqlText_test.cpp - LIKE prefix patterns built from data.
#include <gtest/gtest.h>

#include "platform/ado/SqlText.h"

using platform::ado::likePrefix;

// Pattern characters and the escape itself get a "!" in front, and an apostrophe is doubled:
// 50%_a'b becomes 50!%!_a''b. The final % stays unescaped as the wildcard; backslashes pass
// unchanged.
TEST(SqlText, LikePrefixEscapesPatternCharactersAndApostrophes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "'%' ESCAPE '!'"},
        {"01.en.01", "'01.en.01%' ESCAPE '!'"},
        {"50%_a'b", "'50!%!_a''b%' ESCAPE '!'"},
        {"[x]!", "'![x]!!%' ESCAPE '!'"},
        {"a\\b", "'a\\b%' ESCAPE '!'"},
    };
    for (const auto& c : cases) EXPECT_EQ(likePrefix(c.in), c.out) << c.in;
}
