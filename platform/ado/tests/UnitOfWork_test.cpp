// UnitOfWork_test.cpp - a value computed from the rows and written in one unit stays true when two
// writers compute it at once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ado/AdoError.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::com::ComError;
using platform::com::Variant;

namespace {

class UnitOfWorkTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn().Execute("create table children (parent integer, number integer)");
    }
};

}  // namespace

// Two writers on two connections each add children under one parent, each numbering its child
// one past the highest number there: held against each other, no two children get one number.
TEST_P(UnitOfWorkTest, TwoWritersHoldingTheParentNeverComputeOneValue) {
    constexpr int kEach = 15;
    auto add = [&] {
        for (int i = 0; i < kEach; ++i)
            runUnitOfWork(db().text(), "", "", [](Connection& c) {
                holdAgainstWriters(c, "children of 1");
                Recordset rs;
                rs.Open("select max(number) as top from children where parent = 1", c.shared_from_this());
                const Variant top = rs["top"].Value();
                const int next = (top.isNull() ? 0 : platform::com::Variant(top).asLong()) + 1;
                rs.Close();
                c.Execute("insert into children (parent, number) values (1, " + std::to_string(next) + ")");
            });
    };
    std::thread one(add), two(add);
    one.join();
    two.join();
    Recordset rs;
    rs.Open("select number from children order by number", connection());
    std::set<int> numbers;
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++rows) numbers.insert(rs["number"].Value().asLong());
    EXPECT_EQ(rows, 2 * kEach);
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(2 * kEach));
}

TEST_P(UnitOfWorkTest, AKeyIsHeldOnlyInsideATransaction) {
    try {
        holdAgainstWriters(conn(), "children of 1");
        ADD_FAILURE() << "held outside a transaction";
    } catch (const ComError& e) {
        EXPECT_EQ(e.number(), adoerr::kNotSupported);
    }
}

// A held write on the caller's connection: in a transaction of its own when none is open (kept
// only when committed), else inside the caller's, which it leaves open.
TEST_P(UnitOfWorkTest, AHeldWriteRunsInTheCallersTransactionOrInOneOfItsOwn) {
    auto rows = [&] {
        Recordset rs;
        rs.Open("select count(*) from children", connection());
        return rs.Fields(std::size_t(0)).Value().asLong();
    };
    {
        HeldTransaction held(conn(), "children of 1");
        conn().Execute("insert into children (parent, number) values (1, 1)");
    }
    EXPECT_EQ(rows(), 0) << "not committed: undone";
    {
        HeldTransaction held(conn(), "children of 1");
        conn().Execute("insert into children (parent, number) values (1, 1)");
        held.commit();
    }
    EXPECT_FALSE(conn().InTransaction());
    EXPECT_EQ(rows(), 1);
    conn().BeginTrans();
    {
        HeldTransaction held(conn(), "children of 1");
        conn().Execute("insert into children (parent, number) values (1, 2)");
        held.commit();
    }
    EXPECT_TRUE(conn().InTransaction()) << "the caller's transaction stays the caller's";
    conn().RollbackTrans();
    EXPECT_EQ(rows(), 1);
}

// The one order of keys: by their text, letter case ignored, each once, held alone when asked
// both ways.
TEST(HoldOrder, KeysAreSortedByTheirTextEachOnceAndAloneWinsOverShared) {
    const HeldKeys ordered = keysInHoldOrder(
        {{"VORPIX_SITES", Hold::Shared}, "page tree 01.en", {"vorpix_metadata", Hold::Shared}, "VORPIX_METADATA",
         {"Vorpix_Sites", Hold::Shared}});
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered[0].key, "page tree 01.en");
    EXPECT_EQ(ordered[1].key, "vorpix_metadata");
    EXPECT_EQ(ordered[1].how, Hold::Alone);
    EXPECT_EQ(ordered[2].key, "vorpix_sites");
    EXPECT_EQ(ordered[2].how, Hold::Shared);
}

// A unit takes its keys in that order, all at once or one after another; a key before one it
// already holds, or one held shared taken again alone, is refused before anything is held.
TEST_P(UnitOfWorkTest, AKeyTakenOutOfTheOrderIsRefused) {
    struct Case {
        const char* what;
        HeldKeys first;
        HeldKeys then;
        bool refused;
    };
    const Case cases[] = {
        {"in order", {"a"}, {"b"}, false},
        {"before one held", {"b"}, {"a"}, true},
        {"between two held", {"a", "c"}, {"b"}, true},
        {"many at once in any order", {"c", "a"}, {"d", "e"}, false},
        {"one held, in another letter case", {"b"}, {"B"}, false},
        {"one held alone, again shared", {"a"}, {{"a", Hold::Shared}}, false},
        {"one held shared, again alone", {{"a", Hold::Shared}}, {"a"}, true},
        {"in a new transaction", {"b"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldTransaction held(conn(), c.first);
        if (c.then.empty()) {
            held.commit();
            HeldTransaction again(conn(), "a");
            continue;
        }
        try {
            holdAgainstWriters(conn(), c.then);
            EXPECT_FALSE(c.refused) << "taken";
        } catch (const ComError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(e.number(), adoerr::kNotSupported);
        }
    }
}

// On PostgreSQL a key held shared keeps out only a unit that holds it alone: two writers below
// one parent go side by side, its deletion waits for them (seen waiting by the server) and they
// for it.
TEST_P(UnitOfWorkTest, AKeyHeldSharedKeepsOutOnlyOneHeldAlone) {
    if (!pg()) GTEST_SKIP() << "SQLite's write transaction keeps every other writer out";
    auto other = db().connect();
    // Only the other session's waits count: tests beside this one share the server's lock table.
    const long otherSession = [&] {
        Recordset rs;
        rs.Open("select pg_backend_pid()", other);
        return rs.Fields(std::size_t(0)).Value().asLong();
    }();
    HeldTransaction shared(conn(), HeldKeys{{"parent 1", Hold::Shared}});
    {
        HeldTransaction alsoShared(*other, HeldKeys{{"parent 1", Hold::Shared}});
        alsoShared.commit();  // taken beside the first without waiting
    }
    std::thread deletion([&] {
        HeldTransaction alone(*other, "parent 1");
        alone.commit();
    });
    auto watcher = db().connect();
    auto waitingSeen = [&] {
        Recordset rs;
        rs.Open("select count(*) from pg_locks where locktype = 'advisory' and not granted and pid = " +
                    std::to_string(otherSession),
                watcher);
        return rs.Fields(std::size_t(0)).Value().asLong();
    };
    while (waitingSeen() == 0) std::this_thread::yield();
    shared.commit();
    deletion.join();
    EXPECT_EQ(waitingSeen(), 0);
}

SCRATCH_ON_BOTH_ENGINES(UnitOfWorkTest);
