// StatementObserver_test.cpp - counting and failing the statements of connections opened while an
// observer is installed.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/ado/Recordset.h"
#include "platform/ado/StatementObserver.h"
#include "platform/ado/UnitOfWork.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::com::Variant;

namespace {

class StatementObserverTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn().Execute("create table t (n integer)");
    }
    std::int32_t rows() {
        Recordset rs;
        rs.Open("select count(*) from t", connection());
        return rs.Fields(std::size_t(0)).Value().asLong();
    }
};

}  // namespace

TEST_P(StatementObserverTest, SeesTheStatementsOfConnectionsOpenedWhileInstalled) {
    std::vector<StatementEvent::Kind> kinds;
    std::vector<bool> inTransaction;
    {
        ScopedStatementObserver observer([&](const StatementEvent& e) {
            kinds.push_back(e.kind);
            inTransaction.push_back(e.inTransaction);
        });
        conn().Execute("insert into t values (1)");  // opened before: not observed
        runUnitOfWork(db().text(), "", "", [](Connection& c) {
            c.Execute("insert into t values (2)");
            Recordset rs;
            rs.Open("select n from t", c.shared_from_this());
        });
    }
    using K = StatementEvent::Kind;
    ASSERT_EQ(kinds, (std::vector<K>{K::Begin, K::Statement, K::Statement, K::Commit}));
    EXPECT_EQ(inTransaction, (std::vector<bool>{false, true, true, true}));
    // Removed again: a new connection reports nothing.
    auto later = db().connect();
    later->Execute("insert into t values (3)");
    EXPECT_EQ(kinds.size(), 4u);
    EXPECT_EQ(rows(), 3);
}

TEST_P(StatementObserverTest, AFailingStatementIsNotRunAndTheUnitRollsBack) {
    int seen = 0;
    ScopedStatementObserver observer([&](const StatementEvent& e) {
        if (e.kind == StatementEvent::Kind::Statement && ++seen == 2) throw std::runtime_error("forced");
    });
    EXPECT_THROW(runUnitOfWork(db().text(), "", "",
                               [](Connection& c) {
                                   c.Execute("insert into t values (1)");
                                   c.Execute("insert into t values (2)");
                               }),
                 std::runtime_error);
    EXPECT_EQ(rows(), 0);
}

TEST_P(StatementObserverTest, AFailingCommitLeavesNothing) {
    ScopedStatementObserver observer([&](const StatementEvent& e) {
        if (e.kind == StatementEvent::Kind::Commit) throw std::runtime_error("forced");
    });
    EXPECT_THROW(runUnitOfWork(db().text(), "", "", [](Connection& c) { c.Execute("insert into t values (1)"); }),
                 std::runtime_error);
    EXPECT_EQ(rows(), 0);
}

SCRATCH_ON_BOTH_ENGINES(StatementObserverTest);
