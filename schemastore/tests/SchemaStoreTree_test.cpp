// SchemaStoreTree_test.cpp - the tree of the selected element and the lists read from it:
// sequence and choice, nested groups, wildcards, references, self-containing elements,
// attributes required and optional, enumerations with defaults, the full tree, the depth
// clipping, and the parent search.
#include <gtest/gtest.h>

#include "StoreTest.h"

using namespace scrivane::schemastore;
using storetest::fixture;
using storetest::items;
using V = std::vector<std::string>;

namespace {

// The tree as text: branch keys with their content in braces, "!" after a clipped collection.
std::string dump(const CXMLElementCol& col, bool skipFirst = false) {
    std::string out;
    for (std::int32_t i = skipFirst ? 2 : 1; i <= col.Count(); ++i) {
        auto r = col.item(i);
        if (!out.empty()) out += ",";
        if (r->IsBranch())
            out += r->ElementKey + "{" + dump(*r->ElementBranch()) + "}";
        else
            out += r->ElementName;
    }
    if (col.ClippedBranch()) out += "!";
    return out;
}

std::string tree(const SchemaStore& s) {
    const auto& branch = s.store()->CurrentBranch();
    if (!branch) return "<none>";
    return branch->item(1)->ElementName + ":" + dump(*branch, true);
}

class SchemaStoreTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(s.AddSchema(fixture("store.xsd"), "urn:store"), 0) << s.ErrDesc(); }
    SchemaStore s;
};

}  // namespace

TEST_F(SchemaStoreTree, TheRootsTreeAndItsLists) {
    // The first branches of a new store are ElemBr_1, ElemBr_2, ... ; the second b of the
    // content model is not recorded again, a reference's content is not walked.
    EXPECT_EQ(tree(s), "doc:ElemBr_1{ElemBr_2{a,b},ElemBr_3{c},x,item,br,ext,title}");
    EXPECT_EQ(items(s.ValidElements()), (V{"a", "b", "c", "x", "item", "br", "ext", "title"}));
    EXPECT_EQ(items(s.ValidElementsClean()), items(s.ValidElements()));
    EXPECT_EQ(items(s.ValidAttributes()), (V{"id@-*", "class", "color", "size", "Mode"}));
    EXPECT_EQ(items(s.ValidAttributesClean()), (V{"id", "class", "color", "size", "Mode"}));

    struct Case {
        const char* attribute;
        V marked, clean;
        const char* defaultValue;
    } cases[] = {
        {"color", {"red", "green@-*", "blue"}, {"red", "green", "blue"}, "green@-*"},
        {"COLOR", {"red", "green@-*", "blue"}, {"red", "green", "blue"}, "green@-*"},
        {"size", {"M@-*"}, {"M"}, "M@-*"},
        {"class", {}, {}, ""},
        {"id@-*", {}, {}, ""},
        {"Mode", {}, {}, ""},  // "mode" with its default lost to the first "Mode"
        {"nothing", {}, {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(items(s.ValidValues(c.attribute)), c.marked) << c.attribute;
        EXPECT_EQ(items(s.ValidValuesClean(c.attribute)), c.clean) << c.attribute;
        EXPECT_EQ(s.AttributeDefaultValue(c.attribute), c.defaultValue) << c.attribute;
        EXPECT_EQ(s.ErrVal(), 0);
    }
    // An empty argument means the current attribute.
    s.setCurrentAttribute("color");
    EXPECT_EQ(items(s.ValidValues("")), (V{"red", "green@-*", "blue"}));
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.MinOccurs(), 1);
    EXPECT_EQ(s.MaxOccurs(), 1);
}

TEST_F(SchemaStoreTree, RecordsOfChildren) {
    const auto& root = s.store()->CurrentBranch();
    auto outer = root->item(2)->ElementBranch();
    // A reference child carries the top-level declaration's limits, not the reference's.
    auto item = outer->item(4);
    ASSERT_EQ(item->ElementName, "item");
    EXPECT_EQ(item->ElementMinOccurs, 1);
    EXPECT_EQ(item->ElementMaxOccurs, 1);
    auto x = outer->item(3);
    EXPECT_EQ(x->ElementMinOccurs, 0);
    EXPECT_EQ(x->ElementMaxOccurs, 7);
    EXPECT_EQ(x->ElementType, "int");
    EXPECT_EQ(item->AttributeNameList(","), "level@-*") << "children are listed with their attributes";
    auto c = outer->item(2)->ElementBranch()->item(1);
    EXPECT_EQ(c->ElementType, "cType");
    EXPECT_EQ(c->AttributeValueList("kind", ","), "one,two");
}

TEST_F(SchemaStoreTree, SelectingElements) {
    struct Case {
        const char* name;
        std::string tree;
        V elements;
        bool empty;
        std::int32_t min, max;
    } cases[] = {
        // A sequence inside a choice; the element's own name is not among its children.
        {"item", "item:ElemBr_4{label,ElemBr_5{x,ElemBr_6{y,z}}}", {"label", "x", "y", "z"}, false, 1, 1},
        {"br", "br:", {}, true, 0, 1},
        {"ext", "ext:ElemBr_7{ElemBr_8{}}", {}, false, 0, 1},  // a wildcard: an empty branch
        {"c", "c:ElemBr_9{Title}", {"Title"}, false, 1, 1},
        {"TITLE", "Title:", {}, false, 2, 5},  // particles match without regard to case
        {"LABEL", "label:", {}, false, 1, 1},
    };
    for (const auto& c : cases) {
        s.setCurrentElement(c.name);
        EXPECT_EQ(s.ErrVal(), 0) << c.name;
        EXPECT_EQ(tree(s), c.tree) << c.name;
        EXPECT_EQ(items(s.ValidElements()), c.elements) << c.name;
        EXPECT_EQ(s.IsEmpty(), c.empty) << c.name;
        EXPECT_EQ(s.MinOccurs(), c.min) << c.name;
        EXPECT_EQ(s.MaxOccurs(), c.max) << c.name;
    }
    s.setCurrentElement("item");
    EXPECT_EQ(items(s.ValidAttributes()), V{"level@-*"});

    // Selecting the selected element again (any case) rebuilds nothing.
    std::string before = tree(s);
    s.setCurrentElement("ITEM");
    EXPECT_EQ(tree(s), before);

    // A name no schema declares: no tree, no error.
    s.setCurrentElement("nowhere");
    EXPECT_EQ(s.ErrVal(), 0);
    EXPECT_EQ(s.CurrentElement(), "");
    EXPECT_EQ(items(s.ValidElements()), V{});
    EXPECT_EQ(s.ErrVal(), 1);
    EXPECT_EQ(s.ErrDesc(), "The element is not set or a schema is not loaded.");
    EXPECT_EQ(items(s.ValidAttributes()), V{});
    EXPECT_EQ(items(s.ValidValues("x")), V{});
    s.setErrVal(42);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.MinOccurs(), 0);
    EXPECT_EQ(s.MaxOccurs(), 0);
    EXPECT_EQ(s.ErrVal(), 42) << "these leave the error alone";
}

TEST_F(SchemaStoreTree, SelectElementSearchesInsideTheParent) {
    // Plain selection finds doc's own x first; inside item it is item's x.
    s.setCurrentElement("x");
    EXPECT_EQ(s.MaxOccurs(), 7);
    EXPECT_TRUE(s.SelectElement("item", "x"));
    EXPECT_EQ(s.ErrVal(), 0);
    EXPECT_EQ(s.MaxOccurs(), 7) << "x is already selected: nothing is searched";
    s.setCurrentElement("doc");
    EXPECT_TRUE(s.SelectElement("item", "x"));
    EXPECT_EQ(s.CurrentElement(), "x");
    EXPECT_EQ(s.MaxOccurs(), 1);
    EXPECT_EQ(s.store()->CurrentBranch()->item(1)->ElementType, "string");
    // After the search the plain selection is back.
    s.setCurrentElement("doc");
    s.setCurrentElement("x");
    EXPECT_EQ(s.MaxOccurs(), 7);
    EXPECT_FALSE(s.SelectElement("item", "nowhere") && !s.CurrentElement().empty());
}

TEST_F(SchemaStoreTree, IsDefinedLooksOnlyTwoGroupsDeep) {
    EXPECT_TRUE(s.IsDefined("doc"));
    EXPECT_TRUE(s.IsDefined("a")) << "one group down";
    EXPECT_TRUE(s.IsDefined("c")) << "two groups down";
    EXPECT_FALSE(s.IsDefined("z")) << "item's z lies deeper";
    EXPECT_FALSE(s.IsDefined("nowhere"));
    EXPECT_EQ(s.CurrentElement(), "doc") << "the selection does not move";
    EXPECT_EQ(s.store()->DepthLimit(), 256);
}

TEST_F(SchemaStoreTree, TheFullTreeWalksTheChildrensContent) {
    s.setBuildFullTree(true);
    s.setCurrentElement("item");
    s.setCurrentElement("doc");
    EXPECT_EQ(tree(s), "doc:ElemBr_7{ElemBr_8{a,b},ElemBr_9{c,ElemBr_10{Title}},x,item,br,ext,ElemBr_11{ElemBr_12{}},Title}");
    EXPECT_EQ(items(s.ValidElements()), (V{"a", "b", "c", "Title", "x", "item", "br", "ext"}));
}

TEST(SchemaStoreDepth, TheBuildStopsBelowThirteenGroups) {
    SchemaStore s;
    ASSERT_EQ(s.AddSchema(fixture("deep.xsd"), "urn:deep"), 0) << s.ErrDesc();
    V expected;
    for (int n = 1; n <= 13; ++n) expected.push_back("e" + std::to_string(n));
    EXPECT_EQ(items(s.ValidElements()), expected);
    // The thirteenth group's collection is where the fourteenth would have gone.
    auto col = s.store()->CurrentBranch();
    for (int n = 1; n <= 13; ++n) {
        EXPECT_FALSE(col->ClippedBranch()) << n;
        col = col->item(col->Count())->ElementBranch();
        ASSERT_TRUE(col) << n;
    }
    EXPECT_TRUE(col->ClippedBranch());
    EXPECT_TRUE(s.IsDefined("e2"));
    EXPECT_FALSE(s.IsDefined("e3"));
}

TEST(SchemaStoreSwitch, ASecondSchemaWithTheSameRootNameKeepsTheFirstTree) {
    SchemaStore s;
    ASSERT_EQ(s.AddSchema(fixture("store.xsd"), "urn:store"), 0);
    ASSERT_EQ(s.AddSchema(fixture("plain.xsd"), "urn:plain"), 0);
    EXPECT_EQ(s.CurrentNameSpace(), "urn:plain");
    EXPECT_EQ(s.CurrentElement(), "doc") << "DOC equals doc ignoring case";
    EXPECT_EQ(items(s.ValidAttributes()).front(), "id@-*");
    s.setCurrentElement("/");
    EXPECT_EQ(s.CurrentElement(), "DOC");
    EXPECT_EQ(items(s.ValidAttributes()), V{"plain"});
}
