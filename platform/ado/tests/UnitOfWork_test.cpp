// UnitOfWork_test.cpp - a value computed from the rows and written in one unit stays true when two
// writers compute it at once.
#include <gtest/gtest.h>

#include <set>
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

SCRATCH_ON_BOTH_ENGINES(UnitOfWorkTest);
