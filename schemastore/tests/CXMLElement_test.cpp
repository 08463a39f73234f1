// CXMLElement_test.cpp - element records with their attribute entries, and the keyed record
// collections of the tree.
#include "schemastore/CXMLElement.h"

#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "schemastore/CXMLElementCol.h"

using namespace scrivane::schemastore;

namespace {
// Checks the attribute entries of a single CXMLElement and then the CXMLElementCol collections
// that hold such records, all built by hand without a schema. This helper puts an empty string at
// index 0, so the listed values start at index 1: three given strings make a vector of four.
std::vector<std::string> values(std::initializer_list<const char*> v) {
    std::vector<std::string> out{""};
    for (const char* s : v) out.push_back(s);
    return out;
}
}  // namespace

// The First and Next calls share a position inside the record, so the order of the expectations
// matters. A record without entries answers "" to all of them.
TEST(CXMLElement, AttributeEntriesKeepTheFirstOfAKey) {
    CXMLElement e;
    EXPECT_EQ(e.AttributeCount(), 0);
    EXPECT_EQ(e.AttributeNameFirst(), "");
    EXPECT_EQ(e.AttributeValueFirst("x"), "");
    EXPECT_EQ(e.AttributeValueNext(), "");

    EXPECT_TRUE(e.AddAttribute("Color", "Color", "colorType", "green", "", "", 0, values({"red", "green@-*", "blue"})));
    EXPECT_TRUE(e.AddAttribute("color", "color-again", "", "", "", "", 0, {}));  // same key: ignored, still true
    EXPECT_FALSE(e.AddAttribute("k", "", "", "", "", "", 0, {}));               // empty name: nothing
    EXPECT_TRUE(e.AddAttribute("id", "id@-*", "ID", "", "", "", 2, {}));
    EXPECT_EQ(e.AttributeCount(), 2);
    // Entries are counted from 1, and the key is kept in lower case: it was given as "Color".
    EXPECT_EQ(e.entries()[1].Key, "color");

    EXPECT_EQ(e.AttributeNameFirst(), "Color");
    EXPECT_EQ(e.AttributeNameNext(), "id@-*");
    EXPECT_EQ(e.AttributeNameNext(), "");
    EXPECT_EQ(e.AttributeNameList(","), "Color,id@-*");

    // Three and not four, because the empty string at index 0 is not counted; the lookup ignores
    // case.
    EXPECT_EQ(e.AttributeValueCount("COLOR"), 3);
    EXPECT_EQ(e.AttributeValueCount("id"), 0) << "an attribute without listed values";
    EXPECT_EQ(e.AttributeValueFirst("color"), "red");
    EXPECT_EQ(e.AttributeValueNext(), "green@-*");
    EXPECT_EQ(e.AttributeValueNext(), "blue");
    EXPECT_EQ(e.AttributeValueNext(), "");
    EXPECT_EQ(e.AttributeValueFirst("id"), "");
    EXPECT_EQ(e.AttributeValueNext(), "");

    // The value list looks entries up by listed name: a marked name hides its bare name.
    EXPECT_EQ(e.AttributeValueList("color", "|"), "red|green@-*|blue");
    EXPECT_EQ(e.AttributeValueList("id", "|"), "");
}

TEST(CXMLElement, BranchesAndCollections) {
    CXMLElement e;
    auto first = e.ConvertToBranch(nullptr, "K1");
    EXPECT_TRUE(e.IsBranch());
    EXPECT_EQ(e.ConvertToBranch(nullptr, "K2"), first) << "converting twice keeps the first collection";
    EXPECT_EQ(first->BranchKey(), "K1");

    CXMLElementCol col;
    auto a = std::make_shared<CXMLElement>();
    auto b = std::make_shared<CXMLElement>();
    col.AddLeaf(a, "Key");
    col.AddLeaf(b, "KEY");  // taken, whatever the case: not added
    col.AddLeaf(b, "");
    // Three calls leave two records: "KEY" collides with "Key", while the empty key collides with
    // nothing and leaves b reachable by position only.
    EXPECT_EQ(col.Count(), 2);
    EXPECT_EQ(col.item("key"), a);
    EXPECT_EQ(col.item(2), b);
    // A position past the end answers a null record, whereas Remove with an unknown key throws.
    EXPECT_FALSE(col.item(3));
    EXPECT_FALSE(col.ItemExists("other"));

    auto branch = col.CreateBranch("ElemBr", "ElemBr_9");
    ASSERT_TRUE(branch);
    EXPECT_EQ(col.ActiveKey(), "ElemBr_9");
    EXPECT_EQ(col.item("elembr_9")->ElementBranch(), branch);
    // The branch is wrapped in a record of its own, placed third after a and b; the first argument
    // became its ElementName and the second its key.
    EXPECT_EQ(col.item(3)->ElementName, "ElemBr");

    EXPECT_THROW(col.Remove("missing"), platform::com::ComError);
    col.Remove(1);
    EXPECT_EQ(col.Count(), 2);
    EXPECT_FALSE(col.item("Key"));

    col.ClearAll();
    EXPECT_EQ(col.Count(), 0);
    col.AddLeaf(a, "");
    EXPECT_EQ(col.Count(), 0) << "a cleared collection accepts nothing";
}
