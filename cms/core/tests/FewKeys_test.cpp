// FewKeys_test.cpp - the handful of keys, looked through one by one or sorted once, against a plain
// reference, below and above the number where the way changes.
#include "cms/core/FewKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vorpix {
namespace {

// The first of each value, in order, as a look back over all before would keep them.
template <class T>
std::vector<T> reference(const std::vector<T>& items) {
    std::vector<T> out;
    for (const auto& v : items)
        if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    return out;
}

TEST(FewKeys, FirstOfEachKeepsTheFirstOfEveryValueInOrder) {
    for (std::size_t n : std::vector<std::size_t>{0, 1, 2, kFewKeys - 1, kFewKeys, kFewKeys + 1, 3 * kFewKeys}) {
        std::vector<std::string> texts;
        std::vector<double> numbers;
        for (std::size_t i = 0; i < n; ++i) {
            texts.push_back("01.en." + std::to_string((i * 7) % 5 + (i % 3 == 0 ? 10 : 0)));
            numbers.push_back(static_cast<double>((i * 11) % 6));
        }
        auto keptTexts = texts;
        firstOfEach(keptTexts);
        EXPECT_EQ(keptTexts, reference(texts)) << n;
        auto keptNumbers = numbers;
        firstOfEach(keptNumbers);
        EXPECT_EQ(keptNumbers, reference(numbers)) << n;
    }
    // A NaN equals nothing: each one stays, among values told apart either way.
    for (std::size_t n : std::vector<std::size_t>{kFewKeys / 2, 2 * kFewKeys}) {
        std::vector<double> numbers;
        for (std::size_t i = 0; i < n; ++i) numbers.push_back(i % 4 == 0 ? std::nan("") : static_cast<double>(i % 3));
        firstOfEach(numbers);
        const auto nans = std::count_if(numbers.begin(), numbers.end(), [](double d) { return std::isnan(d); });
        EXPECT_EQ(static_cast<std::size_t>(nans), (n + 3) / 4) << n;
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(nans) + 3) << n;
    }
}

TEST(FewKeys, TheFirstValueAddedUnderAKeyIsFoundWhateverTheirNumber) {
    for (std::size_t n : std::vector<std::size_t>{1, kFewKeys, kFewKeys + 1, 4 * kFewKeys}) {
        FewKeys<std::string, int> keys;
        for (std::size_t i = 0; i < n; ++i) keys.add("k" + std::to_string(i % (n / 2 + 1)), static_cast<int>(i));
        for (std::size_t i = 0; i <= n / 2 && i < n; ++i) {
            const int* v = keys.find("k" + std::to_string(i));
            ASSERT_NE(v, nullptr) << n << " " << i;
            EXPECT_EQ(*v, static_cast<int>(i)) << n;
        }
        EXPECT_EQ(keys.find(std::string("absent")), nullptr) << n;
        // A key added after a question is found at the next.
        keys.add("late", -1);
        ASSERT_NE(keys.find(std::string("late")), nullptr) << n;
        EXPECT_EQ(*keys.find(std::string("late")), -1);
    }
    FewKeys<double, bool> ids;
    for (int i = 0; i < 40; ++i) ids.add(i % 2 ? std::nan("") : i);
    EXPECT_TRUE(ids.contains(38.0));
    EXPECT_FALSE(ids.contains(std::nan("")));
    EXPECT_FALSE(ids.contains(std::numeric_limits<double>::infinity()));
}

}  // namespace
}  // namespace vorpix
