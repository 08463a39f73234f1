// KeptReads_test.cpp - inside a read snapshot a read asked again, or taken from one read of many,
// answers the rows the engine would answer, without reaching it; anything else run on the
// connection ends the keeping.
#include <gtest/gtest.h>

#include <string>

#include "platform/ado/Recordset.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::com::ComError;

namespace {

class KeptReadsTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn().Execute(pg() ? "create table t (id integer, name varchar(20), grp integer, "
                              "vorpix_rowid bigint generated always as identity)"
                            : "create table t (id integer, name varchar(20), grp integer)");
        conn().Execute("insert into t (id, name, grp) values (1, 'one', 10)");
        conn().Execute("insert into t (id, name, grp) values (2, 'two', 20)");
        conn().Execute("insert into t (id, name, grp) values (3, 'three', 10)");
        // The connection under test reports its statements to the count.
        observer_ = std::make_unique<ScopedStatementObserver>([this](const StatementEvent& e) {
            if (e.kind == StatementEvent::Kind::Statement) ++sent;
        });
        watched_ = db().connect();
    }

    // The rows of a read as "id:name,..." (a dynamic cursor when asked, walked backwards too).
    std::string rows(const std::string& sql, CursorType cursor = CursorType::ForwardOnly) {
        Recordset rs;
        rs.Open(sql, watched_, cursor);
        std::string out;
        for (; !rs.Eof(); rs.MoveNext())
            out += (out.empty() ? "" : ",") + std::to_string(rs.Fields("id").Value().asLong()) + ":" +
                   rs.Fields("name").Value().asString();
        if (cursor == CursorType::Dynamic) {
            out += " #" + std::to_string(rs.RecordCount());
            rs.MoveFirst();
            if (!rs.Eof()) out += " first " + std::to_string(rs.Fields("id").Value().asLong());
        }
        return out;
    }

    int sent = 0;
    std::unique_ptr<ScopedStatementObserver> observer_;
    std::shared_ptr<Connection> watched_;
};

}  // namespace

TEST_P(KeptReadsTest, AReadAskedAgainAnswersAsTheFirstTime) {
    const std::string all = "select id, name from t order by id";
    ReadSnapshot snapshot(*watched_);
    EXPECT_EQ(rows(all), "1:one,2:two,3:three");
    EXPECT_EQ(rows(all), "1:one,2:two,3:three");
    EXPECT_EQ(rows(all, CursorType::Dynamic), "1:one,2:two,3:three #3 first 1");
    EXPECT_EQ(rows("select id, name from t where id = 9"), "");
    EXPECT_EQ(rows("select id, name from t where id = 9"), "");
    EXPECT_EQ(sent, 2);
    snapshot.end();
    conn().Execute("update t set name = 'uno' where id = 1");
    EXPECT_EQ(rows(all), "1:uno,2:two,3:three");  // nothing is kept past the snapshot
    EXPECT_EQ(sent, 3);
}

TEST_P(KeptReadsTest, AnythingButAReadEndsTheKeeping) {
    const std::string one = "select id, name from t where id = 1";
    struct Case {
        const char* what;
        std::function<void(Connection&)> run;
    } cases[] = {
        {"a write", [](Connection& c) { c.Execute("update t set name = 'uno' where id = 1"); }},
        {"an updatable recordset",
         [](Connection& c) {
             Recordset rs;
             rs.Open("select id, name from t where id = 1", c.shared_from_this(), CursorType::Dynamic,
                     LockType::Pessimistic);
             rs.Fields("name").SetValue(platform::com::Variant("uno"));
             rs.Update();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        conn().Execute("update t set name = 'one' where id = 1");
        ReadSnapshot snapshot(*watched_);
        EXPECT_EQ(rows(one), "1:one");
        c.run(*watched_);
        sent = 0;
        EXPECT_EQ(rows(one), "1:uno");  // read again from the engine, after what ran
        EXPECT_EQ(rows(one), "1:uno");
        EXPECT_EQ(sent, 2);
    }
}

TEST_P(KeptReadsTest, AFailedReadKeepsNothing) {
    ReadSnapshot snapshot(*watched_);
    for (int i = 0; i < 2; ++i) {
        try {
            rows("select id, name from no_such_table");
            ADD_FAILURE() << "no error";
        } catch (const ComError&) {
        }
    }
    EXPECT_EQ(sent, 2);
}

TEST_P(KeptReadsTest, ManySingleReadsTakenFromOneRead) {
    auto single = [](const std::string& id) { return "select id, name from t where grp = " + id + " order by id"; };
    auto byName = [](const std::string& name) { return "select id, name from t where name = '" + name + "'"; };
    {
        ReadSnapshot snapshot(*watched_);
        const std::string batch = "select grp, name, id from t where grp in (10, 20, 30) order by grp, id";
        keepReadsOf(*watched_, batch, "grp", {"id", "name"}, {"10", "20", "30"}, single);
        keepReadsOf(*watched_, "select id, name from t where name in ('one', 'One')", "name", {"id", "name"},
                    {"one", "One"}, byName);
        EXPECT_EQ(sent, 2);
        Recordset rs;
        rs.Open(batch, watched_);  // the batch itself was kept
        EXPECT_EQ(rs.Fields(std::size_t(0)).Value().asLong(), 10);
        rs.Close();
        EXPECT_EQ(rows(single("10")), "1:one,3:three");
        EXPECT_EQ(rows(single("20")), "2:two");
        EXPECT_EQ(rows(byName("one")), "1:one");
        EXPECT_EQ(sent, 2);
        // A key without rows was not kept: its read asks the engine (text compares as the engine does).
        EXPECT_EQ(rows(single("30")), "");
        EXPECT_EQ(rows(byName("One")), "");
        EXPECT_EQ(sent, 4);
        // Columns the batch lacks are a clear error, and nothing is kept.
        EXPECT_THROW(keepReadsOf(*watched_, "select id from t", "grp", {"id"}, {"10"}, single), ComError);
    }
    sent = 0;
    keepReadsOf(*watched_, "select id, name, grp from t", "grp", {"id", "name"}, {"10"}, single);  // no snapshot: nothing runs
    EXPECT_EQ(sent, 0);
}

SCRATCH_ON_BOTH_ENGINES(KeptReadsTest);
