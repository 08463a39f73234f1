// SchemaStoreDispatch_test.cpp - the store as the editor's XML service reaches it: created by
// ProgID, called by member name, with collections as objects.
#include <gtest/gtest.h>

#include "StoreTest.h"
#include "platform/com/Collection.h"
#include "platform/com/ComError.h"
#include "platform/com/ObjectRegistry.h"
#include "schemastore/Glosset3.h"

using storetest::fixture;

namespace {
// Drives the store purely through an ObjectRef, with get, put and call, as a caller that does not
// know its C++ type would. The helper takes its arguments by value because the object's call wants
// a vector it may modify, which lets the test pass a braced list. The steps of the test build on
// each other: the schema must be added before the cursor and the lists have anything to answer.
platform::com::Variant call(const platform::com::ObjectRef& o, const char* name,
                            std::vector<platform::com::Variant> args = {}) {
    return o->call(name, args);
}
}  // namespace

TEST(SchemaStoreDispatch, CreatedByProgIdAndCalledByName) {
    using namespace platform::com;
    ObjectRegistry registry;
    scrivane::registerGlosset3(registry);
    // The registered ProgID is "Glosset3.SchemaStore"; the lookup ignores case.
    ObjectRef store = registry.create("glosset3.schemastore");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->typeName(), "SchemaStore");

    EXPECT_EQ(call(store, "AddSchema", {Variant(fixture("store.xsd")), Variant("urn:store")}), Variant(0));
    EXPECT_EQ(store->get("ErrVal"), Variant(0));
    EXPECT_EQ(store->get("currentnamespace"), Variant("urn:store"));
    store->put("CurrentElement", Variant("c"));
    EXPECT_EQ(store->get("CurrentElement"), Variant("c"));
    // Without arguments, call falls back to reading the property.
    EXPECT_EQ(call(store, "CurrentElement"), Variant("c"));

    Variant list = call(store, "ValidAttributes");
    ASSERT_TRUE(list.isObject());
    auto* attrs = dynamic_cast<Collection*>(list.asObject().get());
    ASSERT_TRUE(attrs);
    EXPECT_EQ(attrs->Count(), 1);
    // Collection items are counted from 1.
    EXPECT_EQ(attrs->Item(1), Variant("kind"));
    EXPECT_EQ(call(store, "IsDefined", {Variant("/")}), Variant(true));
    // The 16-bit argument is converted on the way in.
    EXPECT_EQ(call(store, "FlagItem", {Variant(std::int16_t(1)), Variant("")}), Variant("@-"));
    EXPECT_EQ(call(store, "MinOccurs"), Variant(1));

    // "No collection" is an object reference to nothing.
    ObjectRef fresh = registry.create("Glosset3.SchemaStore");
    // Each create makes a separate store, so this one has no schema although the first one does.
    Variant none = call(fresh, "ValidElements");
    EXPECT_TRUE(none.isObject());
    EXPECT_FALSE(none.asObject());
    EXPECT_EQ(none.typeName(), "Nothing");

    store->put("ErrDesc", Variant("set by hand"));
    EXPECT_EQ(store->get("ErrDesc"), Variant("set by hand"));
    EXPECT_THROW(call(store, "NoSuchMember"), ComError);
}
