// Com_test.cpp - variants, the member error wrapper, object creation by ProgID and events.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/EventSource.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/com/Variant.h"

using platform::com::Bytes;
using platform::com::ComError;
using platform::com::DateValue;
using platform::com::Dispatch;
using platform::com::EventSource;
using platform::com::guarded;
using platform::com::Null;
using platform::com::ObjectRegistry;
using platform::com::ResponseEnd;
using platform::com::Variant;
using platform::com::VariantArray;
using platform::com::VarType;
namespace err = platform::com::err;

// Checks from the caller's side which type a Variant takes from a C++ value, how errors are
// reworded on their way out, how a ProgID becomes an object and how an event reaches its handlers.
// Each test builds its own objects, so none depends on another having run. Where an error number
// is checked, FAIL() follows the call, so a call that returns normally cannot pass unnoticed.
TEST(Variant, KindsAndTypeNames) {
    struct Case {
        Variant v;
        VarType type;
        const char* name;
    } cases[] = {
        {Variant(), VarType::Empty, "Empty"},
        {Variant(Null), VarType::Null, "Null"},
        {Variant(true), VarType::Boolean, "Boolean"},
        {Variant(std::int16_t(3)), VarType::Integer, "Integer"},
        {Variant(3), VarType::Long, "Long"},
        {Variant(std::int64_t(5'000'000'000)), VarType::Double, "Double"},
        {Variant(std::int64_t(7)), VarType::Long, "Long"},
        {Variant(DateValue{1.5}), VarType::Date, "Date"},
        {Variant("x"), VarType::String, "String"},
        {Variant(Bytes{1, 2}), VarType::Bytes, "Byte()"},
        {Variant(VariantArray{Variant(1)}), VarType::Array, "Variant()"},
    };
    // The 64-bit rows show the value choosing the type: 7 fits in 32 bits and gives a Long,
    // 5'000'000'000 does not and gives a Double.
    for (auto& c : cases) {
        EXPECT_EQ(c.v.type(), c.type) << c.name;
        EXPECT_EQ(c.v.typeName(), c.name);
    }
    EXPECT_EQ(Variant("a"), Variant(std::string("a")));
    // Equality counts the type too: a Long 1 and an Integer 1 differ.
    EXPECT_FALSE(Variant(1) == Variant(std::int16_t(1)));
}

TEST(ComError, GuardedWrapsWithTheMembersTextAndPassesResponseEnd) {
    try {
        guarded("Error in function getPage !", []() -> int { throw ComError(13, "Type mismatch"); });
        FAIL();
    } catch (const ComError& e) {
        // The inner number 13 gives way to 40000, but its text is kept on a line after the
        // member's own.
        EXPECT_EQ(e.number(), 40000);
        EXPECT_EQ(e.description(), "Error in function getPage !\r\nType mismatch");
    }
    EXPECT_THROW(guarded("x", []() -> int { throw ResponseEnd{}; }), ResponseEnd);
}

namespace {
class Thing : public Dispatch {
public:
    std::string typeName() const override { return "Thing"; }
};
}  // namespace

TEST(ObjectRegistry, CreatesByProgIdIgnoringCaseAndRaises429ForUnknown) {
    ObjectRegistry r;
    r.add("lib.Thing", [] { return std::make_shared<Thing>(); });
    EXPECT_EQ(r.create("LIB.thing")->typeName(), "Thing");
    EXPECT_EQ(Variant(r.create("lib.thing")).typeName(), "Thing");
    try {
        r.create("lib.Other");
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), err::CannotCreateObject);
    }
    Thing t;
    std::vector<Variant> args;
    try {
        // Thing overrides only typeName, so the base class must answer this call.
        t.call("nothing", args);
        FAIL();
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), err::NotSupported);
    }
}

TEST(EventSource, RaisesInOrderWithReferenceArgumentsAndSkipsRemovedHandlers) {
    EventSource<int, bool&> ev;
    std::vector<int> seen;
    // Declared before the first handler, which captures it by reference; the real token arrives
    // only with the second connect.
    EventSource<int, bool&>::Token second = 0;
    ev.connect([&](int v, bool& cancel) {
        seen.push_back(v);
        ev.disconnect(second);
        cancel = true;
    });
    second = ev.connect([&](int v, bool&) { seen.push_back(v * 10); });
    bool cancel = false;
    // The first handler records 1 and disconnects the second before its turn, so 10 is never
    // recorded; the next raise adds just 2.
    ev.raise(1, cancel);
    ev.raise(2, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(ev.size(), 1u);
}
