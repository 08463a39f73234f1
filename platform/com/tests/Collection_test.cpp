// Collection_test.cpp - the keyed collection's positions, keys and errors.
#include "platform/com/Collection.h"

#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/com/tests/ErrorOf.h"

using platform::com::Collection;
using platform::com::ComError;
using platform::com::Variant;
using platform::com::test_support::errorOf;
namespace err = platform::com::err;

// Exercises the collection through its public calls: adding with and without keys, reading by
// position or key, placed insertion, removal and the error numbers raised. Each test builds its
// own collection, so none depends on another having run.
TEST(Collection, ItemsCountFromOneAndKeysIgnoreCase) {
    Collection c;
    c.Add(Variant("a"), "First");
    c.Add(Variant("b"));
    c.Add(Variant("c"), "third");
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.Item(1L).asString(), "a");
    EXPECT_EQ(c.Item("FIRST").asString(), "a");
    EXPECT_EQ(c.Item("Third").asString(), "c");
    // A 16-bit Integer serves as a position just as a Long does.
    EXPECT_EQ(c.Item(Variant(std::int16_t(2))).asString(), "b");
    EXPECT_EQ(c.KeyAt(2), "");
}

TEST(Collection, BeforeAndAfterPlaceItemsAndKeepKeys) {
    Collection c;
    c.Add(Variant("x"), "x");
    c.Add(Variant("z"), "z");
    // The empty third argument leaves out the position to insert before; the fourth places y after
    // item 1, giving x, y, z.
    c.Add(Variant("y"), "y", std::nullopt, 1L);
    // Inserting before item 1 moves the others up: w, x, y, z.
    c.Add(Variant("w"), "w", 1L);
    ASSERT_EQ(c.Count(), 4);
    EXPECT_EQ(c.Item(1L).asString(), "w");
    EXPECT_EQ(c.Item(3L).asString(), "y");
    EXPECT_EQ(c.Item("z").asString(), "z");
    // Leaves w, y, z, so y drops from position 3 to 2 while its key must still find it.
    c.Remove("x");
    EXPECT_EQ(c.Item(2L).asString(), "y");
    EXPECT_EQ(c.Item("Y").asString(), "y");
}

TEST(Collection, ErrorsOfTheRuntime) {
    Collection c;
    c.Add(Variant(1), "k");
    struct Case {
        const char* what;
        std::function<void()> f;
        int number;
    } cases[] = {
        {"duplicate key in other case", [&] { c.Add(Variant(2), "K"); }, err::DuplicateKey},
        {"index zero", [&] { c.Item(0L); }, err::SubscriptOutOfRange},
        {"index past the end", [&] { c.Item(2L); }, err::SubscriptOutOfRange},
        {"missing key", [&] { c.Item("nope"); }, err::InvalidProcedureCall},
        {"remove missing key", [&] { c.Remove("nope"); }, err::InvalidProcedureCall},
        {"index of wrong kind", [&] { c.Item(Variant(true)); }, err::TypeMismatch},
    };
    for (auto& cs : cases) EXPECT_EQ(errorOf(cs.f), cs.number) << cs.what;
    // The failed calls must leave no trace: the duplicate was not added and the one item was not
    // removed.
    EXPECT_EQ(c.Count(), 1);
}
