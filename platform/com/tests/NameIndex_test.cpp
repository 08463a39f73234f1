// NameIndex_test.cpp - positions of names found without regard to case (or byte for byte), the
// first of equal names kept, across growth and over a list that moves its strings.
#include "platform/com/NameIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::com::ExactNameIndex;
using platform::com::NameIndex;

namespace {

TEST(NameIndex, FindsTheFirstOfEqualNamesAcrossGrowth) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::size_t> repeated;  // positions whose name stood before
    } cases[] = {
        {"none", {}, {}},
        {"distinct", {"a", "b", "c"}, {}},
        {"in other letters", {"Class", "id", "CLASS", "ID", "class"}, {2, 3, 4}},
        {"empty and similar", {"", "a", "", "A ", "a"}, {2, 4}},
        {"many", {}, {}},
    };
    for (int i = 0; i < 5000; ++i) cases[4].names.push_back("n" + std::to_string(i));
    for (int i = 0; i < 5000; i += 7) {
        cases[4].names.push_back("N" + std::to_string(i));
        cases[4].repeated.push_back(cases[4].names.size() - 1);
    }
    for (const auto& c : cases) {
        // The list grows while it is indexed: the index reads names only through nameAt.
        std::vector<std::string> list;
        auto nameAt = [&](std::size_t i) -> std::string_view { return list[i]; };
        NameIndex one, all;
        std::vector<std::size_t> seen, seenAll;
        for (const auto& n : c.names) {
            list.push_back(n);
            if (!one.insert(list.back(), list.size() - 1, nameAt)) seen.push_back(list.size() - 1);
        }
        all.insertAll(list.size(), nameAt, [&](std::size_t i) { seenAll.push_back(i); });
        EXPECT_EQ(seen, c.repeated) << c.what;
        EXPECT_EQ(seenAll, c.repeated) << c.what;
        EXPECT_EQ(one.size(), c.names.size() - c.repeated.size()) << c.what;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::size_t at = one.find(list[i], nameAt);
            ASSERT_NE(at, NameIndex::npos) << c.what << ": " << list[i];
            EXPECT_TRUE(platform::com::iequals(list[at], list[i])) << c.what;
            EXPECT_LE(at, i) << c.what;  // the first of its name
            EXPECT_EQ(all.find(list[i], nameAt), at) << c.what;
        }
        EXPECT_EQ(one.find("missing", nameAt), NameIndex::npos) << c.what;
    }
}

TEST(NameIndex, TheExactIndexTellsLettersApart) {
    std::vector<std::string> list{"xml:lang", "XML:LANG", "xml:lang"};
    auto nameAt = [&](std::size_t i) -> std::string_view { return list[i]; };
    ExactNameIndex exact;
    EXPECT_TRUE(exact.insert(list[0], 0, nameAt));
    EXPECT_TRUE(exact.insert(list[1], 1, nameAt));
    EXPECT_FALSE(exact.insert(list[2], 2, nameAt));
    EXPECT_EQ(exact.find("XML:LANG", nameAt), 1u);
    EXPECT_EQ(exact.find("Xml:Lang", nameAt), ExactNameIndex::npos);
}

}  // namespace
