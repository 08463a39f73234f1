// KeptReads_test.cpp - inside a read snapshot a read asked again, taken from one read of many, or
// sent ahead with others, answers the rows the engine would answer, without reaching it; anything
// else run on the connection ends the keeping.
#include <gtest/gtest.h>

#include <string>

#include "platform/ado/KeptReads.h"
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
            if (e.kind != StatementEvent::Kind::Statement) return;
            ++sent;
            if (!e.together) ++trips;
            if (std::string(e.sql) == failing) throw ComError(-1, "test", "forced failure");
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

    // The description of what reading `sql` raises; "" when it reads.
    std::string failure(const std::string& sql) {
        try {
            rows(sql);
        } catch (const ComError& e) {
            return e.description();
        }
        return "";
    }

    int sent = 0, trips = 0;
    std::string failing;  // a statement the observer fails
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

TEST_P(KeptReadsTest, ARecordsetOnAKeptAnswerReadsOnAfterTheKeepingEnds) {
    // Open on a read kept whole and on a key's answer taken from a batch, then the keeping ends
    // (by a write, or with the snapshot) while they are still open: each walks its rows as read.
    auto single = [](const std::string& grp) { return "select id, name from t where grp = " + grp + " order by id"; };
    for (bool byWrite : {true, false}) {
        auto snapshot = std::make_unique<ReadSnapshot>(*watched_);
        const std::string all = "select id, name from t order by id";
        EXPECT_EQ(rows(all), "1:one,2:two,3:three");
        keepReadsOf(*watched_, "select grp, id, name from t order by id", "grp", {"id", "name"}, {"10"}, single);
        Recordset whole, key;
        whole.Open(all, watched_);
        key.Open(single("10"), watched_);
        if (byWrite)
            watched_->Execute("update t set name = 'uno' where id = 1");
        else
            snapshot.reset();
        std::string out;
        for (Recordset* rs : {&whole, &key})
            for (; !rs->Eof(); rs->MoveNext()) out += rs->Fields("name").Value().asString() + " ";
        EXPECT_EQ(out, "one two three one three ") << byWrite;
        if (byWrite) watched_->Execute("update t set name = 'one' where id = 1");
    }
}

TEST_P(KeptReadsTest, AnAnswerStillReadKeepsItsRowsThroughTheNextSnapshots) {
    // Snapshot after snapshot on one thread: the memory of one whose answer a recordset still
    // walks serves no later one, and one that read more than its first block of memory gives
    // the next ones right answers.
    const std::string all = "select id, name from t order by id";
    Recordset held;
    {
        ReadSnapshot snapshot(*watched_);
        EXPECT_EQ(rows(all), "1:one,2:two,3:three");
        held.Open(all, watched_);
    }
    conn().Execute("update t set name = 'uno' where id = 1");
    const std::string wide = "select id, name, '" + std::string(200, 'x') + "' as pad from t where id = ";
    for (int snap = 0; snap < 3; ++snap) {
        ReadSnapshot snapshot(*watched_);
        EXPECT_EQ(rows(all), "1:uno,2:two,3:three") << snap;
        EXPECT_EQ(rows(all), "1:uno,2:two,3:three") << snap;
        for (int i = 0; i < (snap == 1 ? 400 : 4); ++i)
            ASSERT_EQ(rows(wide + std::to_string(i % 3 + 1) + " and " + std::to_string(i) + " >= 0"),
                      std::to_string(i % 3 + 1) + ":" + (i % 3 ? (i % 3 == 1 ? "two" : "three") : "uno"))
                << snap << " " << i;
    }
    std::string out;
    for (; !held.Eof(); held.MoveNext()) out += held.Fields("name").Value().asString() + " ";
    EXPECT_EQ(out, "one two three ");
}

TEST_P(KeptReadsTest, OneBatchTakenWithOtherColumnsRequestAfterRequest) {
    // The same batch in request after request (its statement kept, its description shared by
    // now), its answers taken with other columns, in other orders, by another key: each request's
    // answers have the columns it named.
    const std::string batch = "select grp, id, name from t order by id";
    auto byGrp = [](const std::string& grp) { return "select id, name from t where grp = " + grp + " order by id"; };
    auto byId = [](const std::string& id) { return "select grp, id, name from t where id = " + id; };
    auto fields = [&](const std::string& sql) {
        Recordset rs;
        rs.Open(sql, watched_);
        std::string out;
        for (; !rs.Eof(); rs.MoveNext())
            for (std::size_t i = 0; i < rs.FieldCount(); ++i)
                if (const auto& v = rs.Fields(i).Value(); v.isString())
                    out += rs.Fields(i).Name() + "=" + v.asString() + " ";
                else
                    out += rs.Fields(i).Name() + "=" + std::to_string(v.asLong()) + " ";
        return out;
    };
    for (int request = 0; request < 4; ++request) {
        ReadSnapshot snapshot(*watched_);
        switch (request % 3) {
        case 0:
            keepReadsOf(*watched_, batch, "grp", {"id", "name"}, {"10"}, byGrp);
            EXPECT_EQ(fields(byGrp("10")), "id=1 name=one id=3 name=three ") << request;
            break;
        case 1:
            keepReadsOf(*watched_, batch, "GRP", {"Name", "ID"}, {"20"}, byGrp);
            EXPECT_EQ(fields(byGrp("20")), "Name=two ID=2 ") << request;
            break;
        default:
            keepReadsOf(*watched_, batch, "id", {}, {"3"}, byId);
            EXPECT_EQ(fields(byId("3")), "grp=10 id=3 name=three ") << request;
            break;
        }
    }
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
        // All the batch's columns, and for a read of one row only the first row of its key.
        auto first = [](const std::string& grp) {
            return "select id, name, grp from t where grp = " + grp + " order by id limit 1";
        };
        keepReadsOf(*watched_, "select id, name, grp from t order by id", "grp", {}, {"10"}, first, KeptRows::First);
        EXPECT_EQ(rows(first("10")), "1:one");
        EXPECT_EQ(sent, 5);
        // A key's rows keep the batch's order, whatever order the keys come in; with whole-number
        // keys the engine compares exactly, a key without rows answers none.
        auto backwards = [](const std::string& grp) {
            return "select id, name from t where grp = " + grp + " order by id desc";
        };
        keepReadsOf(*watched_, "select grp, name, id from t order by id desc", "grp", {"id", "name"},
                    {"30", "20", "10"}, backwards, KeptRows::All, Absent::NoRows);
        EXPECT_EQ(rows(backwards("10")), "3:three,1:one");
        EXPECT_EQ(rows(backwards("20")), "2:two");
        EXPECT_EQ(rows(backwards("30")), "");
        EXPECT_EQ(sent, 6);
        // Columns the batch lacks are a clear error, and nothing is kept.
        EXPECT_THROW(keepReadsOf(*watched_, "select id from t", "grp", {"id"}, {"10"}, single), ComError);
    }
    sent = 0;
    keepReadsOf(*watched_, "select id, name, grp from t", "grp", {"id", "name"}, {"10"}, single);  // no snapshot: nothing runs
    EXPECT_EQ(sent, 0);
}

TEST_P(KeptReadsTest, ReadsSentAheadTravelTogetherAndAnswerAsTheEngineWould) {
    const std::vector<std::string> reads = {"select id, name from t where grp = 10 order by id",
                                            "select id, name from t where id = 2", "select id, name from t where id = 9"};
    const char* answers[] = {"1:one,3:three", "2:two", ""};
    for (int visit = 0; visit < 3; ++visit) {  // as written, then prepared, then by the kept statements
        SCOPED_TRACE(visit);
        ReadSnapshot snapshot(*watched_);
        sent = trips = 0;
        readAhead(*watched_, reads);
        readAhead(*watched_, reads);  // kept already: not sent again
        // On SQLite nothing is sent ahead: each read runs when asked.
        EXPECT_EQ(sent, pg() ? 3 : 0);
        for (std::size_t i = 0; i < reads.size(); ++i) EXPECT_EQ(rows(reads[i]), answers[i]);
        EXPECT_EQ(sent, 3);
        EXPECT_EQ(trips, pg() ? 1 : 3);
    }
    sent = 0;
    readAhead(*watched_, reads);  // no snapshot: nothing is sent
    EXPECT_EQ(sent, 0);
}

TEST_P(KeptReadsTest, AReadAheadThatFailsFailsOnlyWhenItIsAsked) {
    const std::string before = "select id, name from t where id = 1", after = "select id, name from t where id = 3";
    struct Case {
        const char* what;
        std::string read;
        const char* failure;
    } cases[] = {
        {"the engine refuses it", "select id, name from no_such_table", "no_such_table"},
        {"the statement observer fails it", "select id, name from t where id = 2", "forced failure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        failing = c.read == cases[1].read ? c.read : "";
        ReadSnapshot snapshot(*watched_);
        sent = 0;
        readAhead(*watched_, {before, c.read, after});
        // The reads around it answer as if it had not been sent.
        EXPECT_EQ(rows(after), "3:three");
        EXPECT_EQ(rows(before), "1:one");
        // Asked, it raises its own error; asked again, it reaches the engine again.
        EXPECT_NE(failure(c.read).find(c.failure), std::string::npos);
        EXPECT_NE(failure(c.read).find(c.failure), std::string::npos);
        EXPECT_EQ(sent, 4);
    }
}

TEST_P(KeptReadsTest, AReadAheadSeesTheTableAsItIsNow) {
    const std::string all = "select * from t order by id";
    auto fields = [&] {
        ReadSnapshot snapshot(*watched_);
        readAhead(*watched_, {all, "select id from t where id = 1"});
        Recordset rs;
        rs.Open(all, watched_);
        return rs.FieldCount();
    };
    for (int visit = 0; visit < 3; ++visit) EXPECT_EQ(fields(), 3u);  // the text kept prepared on PostgreSQL
    conn().Execute("alter table t add column extra integer");
    EXPECT_EQ(fields(), 4u);
    EXPECT_EQ(fields(), 4u);
}

SCRATCH_ON_BOTH_ENGINES(KeptReadsTest);

TEST(KeptReadsText, APlainReadIsOneThatStartsWithTheWordSelect) {
    struct Case {
        const char* sql;
        bool keepable;
    } cases[] = {
        {"select 1", true},     {"SELECT x from t", true},   {" \t\r\nSeLeCt\tx", true}, {"select\nx", true},
        {"selectx from t", false}, {"select", false},       {"select ", true},        {"selec x", false},
        {"update t set a = 1", false}, {"with x as (select 1) select 1", false}, {"", false},
        {"sel\xC5\xA3" "ct x", false}, {"s\x05lect x", false}, {"-- c\nselect 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(detail::KeptReads::keepable(c.sql), c.keepable) << c.sql;
}
