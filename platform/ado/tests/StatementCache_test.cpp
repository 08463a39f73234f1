// StatementCache_test.cpp - a statement text run again on the same connection behaves as a
// first run: it sees tables changed since, rows written since, reads apart from another run of
// the same text still open, and fails again where it failed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::com::ComError;
using platform::com::Variant;

namespace {

class StatementCacheTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn().Execute("create table t (id integer, name varchar(20))");
        conn().Execute("insert into t (id, name) values (1, 'one')");
        conn().Execute("insert into t (id, name) values (2, 'two')");
    }

    // The ids the text reads, in order, as "1,2".
    std::string ids(const std::string& sql) {
        Recordset rs;
        rs.Open(sql, connection());
        std::string out;
        for (; !rs.Eof(); rs.MoveNext()) out += (out.empty() ? "" : ",") + std::to_string(rs.Fields("id").Value().asLong());
        return out;
    }
};

}  // namespace

TEST_P(StatementCacheTest, SeesTheTableAsItIsNow) {
    const std::string all = "select * from t order by id";
    for (int run = 0; run < 3; ++run) {  // kept after a run or two, whatever the engine
        Recordset rs;
        rs.Open(all, connection());
        EXPECT_EQ(rs.FieldCount(), 2u);
    }
    conn().Execute("alter table t add column extra integer");
    {
        Recordset rs;
        rs.Open(all, connection());
        ASSERT_EQ(rs.FieldCount(), 3u);
        EXPECT_EQ(rs.Fields(std::size_t(2)).Name(), "extra");
        EXPECT_TRUE(rs.Fields("extra").Value().isNull());
    }
    {
        Recordset again;
        again.Open(all, connection());
        EXPECT_EQ(again.FieldCount(), 3u);
    }
    conn().Execute("drop table t");
    conn().Execute("create table t (id integer, other varchar(5))");
    conn().Execute("insert into t (id, other) values (9, 'x')");
    Recordset rs;
    rs.Open(all, connection());
    ASSERT_EQ(rs.FieldCount(), 2u);
    EXPECT_EQ(rs.Fields(std::size_t(1)).Name(), "other");
    EXPECT_EQ(rs.Fields("other").Value(), Variant("x"));
}

TEST_P(StatementCacheTest, ARunLeftHalfReadKeepsNoSnapshot) {
    const std::string all = "select id from t order by id";
    {
        Recordset rs;
        rs.Open(all, connection());
        EXPECT_EQ(rs.Fields("id").Value(), Variant(1));
    }  // closed after one row
    auto other = db().connect();
    other->Execute("insert into t (id, name) values (3, 'three')");
    EXPECT_EQ(ids(all), "1,2,3");
    conn().Execute("delete from t where id = 2");
    EXPECT_EQ(ids(all), "1,3");
}

TEST_P(StatementCacheTest, TheSameTextOpenTwiceAtOnceReadsApart) {
    const std::string all = "select id from t order by id";
    Recordset outer;
    outer.Open(all, connection());
    std::string pairs;
    for (; !outer.Eof(); outer.MoveNext()) {
        Recordset inner;
        inner.Open(all, connection());
        for (; !inner.Eof(); inner.MoveNext())
            pairs += std::to_string(outer.Fields("id").Value().asLong()) +
                     std::to_string(inner.Fields("id").Value().asLong()) + " ";
    }
    EXPECT_EQ(pairs, "11 12 21 22 ");
    EXPECT_EQ(ids(all), "1,2");
}

TEST_P(StatementCacheTest, AFailedRunFailsAgainAndLeavesTheConnectionSound) {
    const std::string bad = "select id from missing_table";
    for (int i = 0; i < 2; ++i) EXPECT_THROW(ids(bad), ComError);
    conn().Execute("create table missing_table (id integer)");
    conn().Execute("insert into missing_table (id) values (5)");
    EXPECT_EQ(ids(bad), "5");
    const std::string twice = "insert into unique_t (id) values (1)";
    conn().Execute("create table unique_t (id integer primary key)");
    conn().Execute(twice);
    EXPECT_THROW(conn().Execute(twice), ComError);
    EXPECT_EQ(ids("select id from unique_t"), "1");
}

TEST_P(StatementCacheTest, ManyTextsBeyondWhatIsKept) {
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(ids("select id from t where id = " + std::to_string(i % 3)), i % 3 == 0 ? "" : std::to_string(i % 3));
}

TEST_P(StatementCacheTest, AWriteInsideATransactionRolledBackIsGone) {
    const std::string insert = "insert into t (id, name) values (7, 'seven')";
    conn().BeginTrans();
    conn().Execute(insert);
    conn().RollbackTrans();
    EXPECT_EQ(ids("select id from t order by id"), "1,2");
    conn().Execute(insert);
    EXPECT_EQ(ids("select id from t order by id"), "1,2,7");
}

// A read sent ahead with others, or alone, its text kept by now, answers the columns its table
// has at this run: renamed, of another type, or more of them.
TEST_P(StatementCacheTest, AReadSentAheadAnswersTheColumnsOfTheTableAsItIsNow) {
    const std::string all = "select * from t order by id";
    bool ahead = true;
    // The first row's fields as "name=type ...", read ahead with another read, or alone.
    auto described = [&] {
        ReadSnapshot snapshot(conn());
        if (ahead) readAhead(conn(), {all, "select id from t where id = 1"});
        Recordset rs;
        rs.Open(all, connection());
        std::string out;
        for (std::size_t i = 0; i < rs.FieldCount(); ++i)
            out += rs.Fields(i).Name() + "=" + rs.Fields(i).Value().typeName() + " ";
        return out;
    };
    struct Step {
        std::vector<std::string> change;
        const char* fields;
    } steps[] = {
        {{}, "id=Long name=String "},
        {{"alter table t rename column name to title"}, "id=Long title=String "},
        {{"drop table t", "create table t (id integer, title integer)", "insert into t (id, title) values (1, 5)"},
         "id=Long title=Long "},
        {{"alter table t add column extra varchar(5)"}, "id=Long title=Long extra=Null "},
    };
    for (bool sentAhead : {true, false}) {
        ahead = sentAhead;
        conn().Execute("drop table t");
        conn().Execute("create table t (id integer, name varchar(20))");
        conn().Execute("insert into t (id, name) values (1, 'one')");
        for (const auto& step : steps) {
            for (const auto& sql : step.change) conn().Execute(sql);
            for (int visit = 0; visit < 3; ++visit)
                EXPECT_EQ(described(), step.fields) << step.fields << " visit " << visit << (ahead ? " ahead" : " alone");
        }
    }
}

// Texts kept by now answer as before after what the session went through meanwhile: a
// transaction that failed and was rolled back, the session's prepared statements dropped behind
// the layer's back, a table changed under them. Each alone, and sent ahead with another; also
// while locks are not waited for (each statement then carries its own setting).
TEST_P(StatementCacheTest, KeptTextsAnswerAfterWhatTheSessionWentThrough) {
    const std::string byId = "select id from t where id = 1", all = "select id from t order by id";
    auto both = [&] {
        ReadSnapshot snapshot(conn());
        readAhead(conn(), {byId, all});
        return ids(byId) + "|" + ids(all);
    };
    struct Case {
        const char* what;
        bool pgOnly;
        std::vector<std::string> steps;  // each run alone; one that fails is expected to
        bool inTransaction;
        bool lockWaitOff = false;
    } cases[] = {
        {"a transaction that failed", false, {"insert into t (id, name) values (3, 'three')", "select nothing from t"}, true},
        {"its prepared statements dropped", true, {"DEALLOCATE ALL"}, false},
        {"its prepared statements dropped, locks not waited for", true, {"DEALLOCATE ALL"}, false, true},
        {"a table changed", false, {"alter table t add column extra integer"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.pgOnly && !pg()) continue;
        std::optional<NoLockWait> off;
        if (c.lockWaitOff) off.emplace(conn());
        for (int run = 0; run < 3; ++run) ASSERT_EQ(both(), "1|1,2");
        if (c.inTransaction) conn().BeginTrans();
        bool failed = false;
        for (const auto& step : c.steps) {
            try {
                conn().Execute(step);
            } catch (const ComError&) {
                failed = true;
                // Within the failed transaction, a kept text fails too, as any statement there.
                if (pg()) {
                    EXPECT_THROW(ids(byId), ComError);
                }
            }
        }
        EXPECT_EQ(failed, c.inTransaction);
        if (c.inTransaction) conn().RollbackTrans();
        for (int run = 0; run < 3; ++run) {
            EXPECT_EQ(ids(byId), "1") << "run " << run;
            EXPECT_EQ(both(), "1|1,2") << "run " << run;
        }
    }
}

SCRATCH_ON_BOTH_ENGINES(StatementCacheTest);
