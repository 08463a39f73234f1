// RepeatedNames_test.cpp - the repeated names of a list, without regard to case (or byte for
// byte), found with the first or the last of each name kept, however the table was sized.
#include "platform/com/RepeatedNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using platform::com::asciiLowerCopy;
using platform::com::RepeatedNames;

namespace {

struct Found {
    std::vector<std::size_t> afterTheFirst, beforeTheLast;
};

// What a plain map of the names gives: the places after the first of their name, in order, and
// the places before the last of their name, from the end.
Found plainly(const std::vector<std::string>& list, bool noCase) {
    Found f;
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!seen.emplace(noCase ? asciiLowerCopy(list[i]) : list[i], i).second) f.afterTheFirst.push_back(i);
    seen.clear();
    for (std::size_t i = list.size(); i-- > 0;)
        if (!seen.emplace(noCase ? asciiLowerCopy(list[i]) : list[i], i).second) f.beforeTheLast.push_back(i);
    return f;
}

template <typename Names>
Found found(const std::vector<std::string>& list, std::size_t expected) {
    Names names;
    if (expected) names.expect(expected);
    for (const auto& n : list) names.add(n);
    EXPECT_EQ(names.size(), list.size());
    auto nameAt = [&](std::size_t i) -> std::string_view { return list[i]; };
    Found f;
    names.forEachAfterTheFirst(nameAt, [&](std::size_t i) { f.afterTheFirst.push_back(i); });
    names.forEachBeforeTheLast(nameAt, [&](std::size_t i) { f.beforeTheLast.push_back(i); });
    return f;
}

TEST(RepeatedNames, FindsWhatAPlainMapFinds) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
    } cases[] = {
        {"none", {}},
        {"one", {"a"}},
        {"distinct", {"a", "b", "c"}},
        {"in other letters", {"Class", "id", "CLASS", "ID", "class"}},
        {"empty and similar", {"", "a", "", "A ", "a"}},
        {"repeats far apart", {}},
        {"one name over and over", {}},
        {"the first and the last of many", {}},
    };
    for (int i = 0; i < 5000; ++i) cases[5].names.push_back("n" + std::to_string(i));
    for (int i = 0; i < 5000; i += 7) cases[5].names.push_back("N" + std::to_string(i));
    for (int i = 0; i < 3000; ++i) cases[6].names.push_back(i % 2 ? "Style" : "sTYLE");
    for (int i = 0; i < 100000; ++i) cases[7].names.push_back("a" + std::to_string(i));
    cases[7].names.push_back("A0");
    for (const auto& c : cases) {
        const Found want = plainly(c.names, true);
        // Sized for the list, for far fewer (measured again as it grows), and not at all.
        for (const std::size_t expected : {c.names.size(), std::size_t{1}, std::size_t{0}}) {
            const Found got = found<RepeatedNames>(c.names, expected);
            EXPECT_EQ(got.afterTheFirst, want.afterTheFirst) << c.what << ", expecting " << expected;
            EXPECT_EQ(got.beforeTheLast, want.beforeTheLast) << c.what << ", expecting " << expected;
        }
    }
    const Found letters = found<RepeatedNames>(cases[3].names, 0);
    EXPECT_EQ(letters.afterTheFirst, (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_EQ(letters.beforeTheLast, (std::vector<std::size_t>{2, 1, 0}));
}

// Names whose hashes are equal are told apart by the names themselves: a hash of three values
// puts many different names under each; the exact form tells letters apart.
TEST(RepeatedNames, NamesAreComparedWhereHashesAreEqual) {
    struct ThreeValues {
        std::size_t operator()(std::string_view s) const { return s.size() % 3; }
    };
    std::vector<std::string> many;
    for (int i = 0; i < 2000; ++i) many.push_back("n" + std::to_string(i));
    for (int i = 0; i < 2000; i += 97) many.push_back("N" + std::to_string(i));
    const Found few = found<platform::com::BasicRepeatedNames<ThreeValues, platform::com::NoCaseEqual>>(many, 0);
    EXPECT_EQ(few.afterTheFirst, plainly(many, true).afterTheFirst);
    EXPECT_EQ(few.beforeTheLast, plainly(many, true).beforeTheLast);

    const std::vector<std::string> lang{"xml:lang", "XML:LANG", "xml:lang"};
    const Found exact = found<platform::com::ExactRepeatedNames>(lang, 0);
    EXPECT_EQ(exact.afterTheFirst, std::vector<std::size_t>{2});
    EXPECT_EQ(exact.beforeTheLast, std::vector<std::size_t>{0});
}

}  // namespace
