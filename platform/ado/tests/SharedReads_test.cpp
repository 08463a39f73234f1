// SharedReads_test.cpp - answers kept across views on PostgreSQL serve a view only while no
// change committed before it could have changed them; which texts are kept; the byte budget.
#include "platform/ado/SharedReads.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/ado/Driver.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::ado::detail::SharedReads;
using platform::com::Variant;

namespace {

// The texts a store keeps, with the tables they name, and those it never keeps.
TEST(SharedReadsText, OnlyPlainReadsOfNamedTablesAreStorable) {
    struct Case {
        const char* sql;
        bool storable;
        std::vector<std::string> tables;
    } cases[] = {
        {"select id, name from t order by id", true, {"t"}},
        {"SELECT p.id FROM T p join U q on p.id = q.id where q.x in (1, 2)", true, {"t", "u"}},
        {"select a from t, u as v, w where a = 'from x'", true, {"t", "u", "w"}},
        {"select count(*) as n from t where exists (select 1 from u where u.a = t.a)", true, {"t", "u"}},
        {"select x from (select a as x from t) s union all select b from u", true, {"t", "u"}},
        {"select id from t where name = ? and grp = $1", true, {"t"}},
        {"select 1 as one", true, {}},
        {"select * from (with a as materialized (select x from t), b as (select y from a) select (null::u).z "
         "from b join w on w.y = b.y) r", true, {"t", "w"}},
        {"select * from (with a as (select x from t) select x from a) r, a", true, {"t", "a"}},
        {"select * from (with recursive a as (select x from t union all select x from a) select x from a) r", true, {"t"}},
        {"select * from (with a as (select x from t) select x from a join f(1) on true) r", false, {}},
        {"select now() as n", false, {}},
        {"select id from t where d < current_timestamp", false, {}},
        {"select id from t where d < 'now'", false, {}},
        {"select id from t where d < ' Today '", false, {}},
        {"select id from t where d < 'today 10:00'", false, {}},
        {"select id from t where d < '10:00 Tomorrow'", false, {}},
        {"select id from t where d = 'yesterday z'", false, {}},
        {"select id from t where d = any('{now}')", false, {}},
        {"select id from t where name = 'nowhere' or name = 'yesterdays'", true, {"t"}},
        {"select random() as r from t", false, {}},
        {"select nextval('s') as n", false, {}},
        {"select id from t for update", false, {}},
        {"select id into x from t", false, {}},
        {"select id from public.t", false, {}},
        {"select relname from pg_class", false, {}},
        {"select * from information_schema.tables", false, {}},
        {"select f(id) as v from t", false, {}},
        {"select * from unnest(array[1, 2]) as x", false, {}},
        {"select id from \"T\"", false, {}},
        {"select id from t where name = $$x$$", false, {}},
        {"select id from t where name = E'\\''", false, {}},
        {"select id from t; delete from t", false, {}},
        {"update t set id = 1", false, {}},
        {"with x as (select 1) select * from x", false, {}},
        {"select id from t where name = 'unended", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto tables = SharedReads::storable(c.sql);
        EXPECT_EQ(tables.has_value(), c.storable);
        if (tables && c.storable) {
            EXPECT_EQ(*tables, c.tables);
        }
    }
}

TEST(SharedReadsText, StatementsThatChangeTheSchemaAreTold) {
    for (const char* ddl : {"create table z (a int)", " DROP index i", "alter table t add b int", "truncate t",
                            "comment on table t is 'x'", "grant select on t to x"})
        EXPECT_TRUE(SharedReads::changesSchema(ddl)) << ddl;
    for (const char* rows : {"select 1", "insert into t values (1)", "UPDATE t set a = 1", "delete from t", "begin",
                             "commit", "set lock_timeout = 0", "lock table t in share mode", "notify x"})
        EXPECT_FALSE(SharedReads::changesSchema(rows)) << rows;
}

// An answer of `cells` values, each a text of `width` bytes, owning its memory.
std::shared_ptr<const SharedReads::Result> answerOf(std::size_t cells, std::size_t width) {
    auto r = std::make_shared<SharedReads::Result>(std::pmr::new_delete_resource());
    r->columns = std::make_shared<const std::vector<detail::ColumnInfo>>(
        std::vector<detail::ColumnInfo>{{"v", detail::ColumnKind::Text}});
    for (std::size_t i = 0; i < cells; ++i) r->values.emplace_back(std::string(width, 'x'));
    return r;
}

TEST(SharedReadsBudget, AFullStoreGivesWayByUseAndStaysWithinItsBytes) {
    constexpr std::size_t kBudget = 64 * 1024;
    SharedReads store(kBudget);
    store.listening({"t"});
    const SharedReads::Point at = store.fresh();
    ASSERT_TRUE(at.valid);
    auto key = [](int i) { return "select v from t where id = " + std::to_string(i); };
    const std::string first = key(0);
    for (int i = 0; i < 400; ++i) {
        const std::string k = key(i);
        store.put(at, detail::HashedText(k), answerOf(4, 200));
        EXPECT_LE(store.bytes(), kBudget);
        // The first answer, used at every turn, is the one that stays.
        EXPECT_NE(store.find(at, detail::HashedText(first)), nullptr) << i;
    }
    EXPECT_LT(store.size(), 400u);
    EXPECT_GT(store.size(), 10u);
    EXPECT_EQ(store.find(at, detail::HashedText(key(1))), nullptr);  // used longest ago: gone
    EXPECT_NE(store.find(at, detail::HashedText(key(399))), nullptr);
    // An answer too big for its share of the room is not kept.
    store.put(at, detail::HashedText(key(1000)), answerOf(100, kBudget / 50));
    EXPECT_EQ(store.find(at, detail::HashedText(key(1000))), nullptr);
}

TEST(SharedReadsBudget, AChangeOrAnotherSessionLeavesNoAnswerOfBefore) {
    SharedReads store;
    store.listening({"t", "u"});
    const SharedReads::Point at = store.fresh();
    const std::string ofT = "select a from t", ofU = "select a from u", ofV = "select a from v";
    store.put(at, detail::HashedText(ofT), answerOf(1, 1));
    store.put(at, detail::HashedText(ofU), answerOf(1, 1));
    store.put(at, detail::HashedText(ofV), answerOf(1, 1));  // v carries no trigger: never kept
    EXPECT_EQ(store.size(), 2u);
    store.changed("T");
    EXPECT_EQ(store.find(store.fresh(), detail::HashedText(ofT)), nullptr);
    EXPECT_NE(store.find(store.fresh(), detail::HashedText(ofU)), nullptr);
    // Read by a view that stood before the change: not taken either.
    store.put(at, detail::HashedText(ofT), answerOf(1, 1));
    EXPECT_EQ(store.find(store.fresh(), detail::HashedText(ofT)), nullptr);
    store.notListening();
    EXPECT_FALSE(store.fresh().valid);
    store.listening({"t", "u"});
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.find(store.fresh(), detail::HashedText(ofU)), nullptr);
    store.put(at, detail::HashedText(ofU), answerOf(1, 1));  // a point of the session before
    EXPECT_EQ(store.size(), 0u);
}

// A connection held by a static made before the first store changes the schema at the exit (as a
// scratch database drops its schema): the process ends cleanly. Run in a process of its own, where
// no store was made before.
TEST(SharedReadsExit, AChangeOfTheSchemaWhileTheProcessExitsEndsItCleanly) {
    if (!scratch::pgBase()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::optional<scratch::Database> held;  // made empty first, so it goes last
            held.emplace(Engine::PostgreSQL);
            auto viewer = held->connect();
            {
                ReadSnapshot snapshot(*viewer);  // the store is made now, after the database
                Recordset rs;
                rs.Open("select 1 as one", viewer);
            }
            viewer.reset();  // the store goes with it, and its place among the stores is left
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

class SharedReadsTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        const std::string trigger(kChangesTrigger);
        conn().Execute("create table t (id integer, name varchar(20), vorpix_rowid bigint generated always as identity)");
        conn().Execute("create table bare (id integer)");
        conn().Execute("create function " + trigger + "() returns trigger language plpgsql as 'begin perform pg_notify(''" +
                       std::string(kChangesChannel) + "'', tg_table_schema || ''.'' || tg_table_name); return null; end'");
        conn().Execute("create trigger " + trigger + " after insert or update or delete or truncate on t "
                       "for each statement execute procedure " + trigger + "()");
        conn().Execute("insert into t (id, name) values (1, 'one'), (2, 'two')");
        conn().Execute("insert into bare (id) values (1)");
        // The views' host; the other host has a store (and a listener) of its own.
        viewer_ = db().connect();
        store_ = viewer_->driver()->sharedReads().get();
        ASSERT_NE(store_, nullptr);
        ASSERT_TRUE(store_->waitListening(60));
        other_ = std::make_shared<Connection>();
        other_->Open(db().text() + " application_name=other");
    }
    void TearDown() override {
        viewer_.reset();
        other_.reset();
        EngineTest::TearDown();
    }

    // The rows of `sql` read in a view of their own, as "id:name,...".
    std::string view(const std::string& sql, const std::vector<Variant>& values = {}) {
        ReadSnapshot snapshot(*viewer_);
        return rows(sql, values);
    }
    std::string rows(const std::string& sql, const std::vector<Variant>& values = {}) {
        Recordset rs;
        rs.Open(sql, viewer_, values);
        std::string out;
        for (; !rs.Eof(); rs.MoveNext()) {
            const Variant name = rs.Fields(1).Value();
            out += (out.empty() ? "" : ",") + std::to_string(rs.Fields(0).Value().asLong()) + ":" +
                   (name.isNull() ? "null" : name.asString());
        }
        return out;
    }
    // The rows, read in a view, that the store answered (as its count of answers served tells).
    std::string viewFromStore(const std::string& sql, bool& fromStore) {
        const std::size_t before = store_->hits();
        std::string out = view(sql);
        fromStore = store_->hits() > before;
        return out;
    }

    std::shared_ptr<Connection> viewer_, other_;
    SharedReads* store_ = nullptr;
};

const std::string kAll = "select id, name from t order by id";

TEST_P(SharedReadsTest, AChangeCommittedByAnotherHostBeforeAViewIsSeenByIt) {
    struct Case {
        const char* change;
        const char* after;
    } cases[] = {
        {"update t set name = 'uno' where id = 1", "1:uno,2:two"},
        {"insert into t (id, name) values (3, 'three')", "1:uno,2:two,3:three"},
        {"delete from t where id = 2", "1:uno,3:three"},
        {"truncate t", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        view(kAll);
        bool fromStore = false;
        const std::string before = viewFromStore(kAll, fromStore);
        EXPECT_TRUE(fromStore);  // the store does serve: what follows is not vacuous
        other_->Execute(c.change);
        EXPECT_EQ(viewFromStore(kAll, fromStore), c.after);
        EXPECT_FALSE(fromStore);
        EXPECT_NE(before, c.after);
    }
}

TEST_P(SharedReadsTest, AReadInATransactionOrAfterAWriteIsNeverAnsweredFromTheStore) {
    view(kAll);
    const std::size_t served = store_->hits();
    viewer_->BeginTrans();
    EXPECT_EQ(rows(kAll), "1:one,2:two");
    viewer_->Execute("update t set name = 'uno' where id = 1");
    EXPECT_EQ(rows(kAll), "1:uno,2:two");
    viewer_->RollbackTrans();
    {
        ReadSnapshot snapshot(*viewer_);
        viewer_->Execute("update bare set id = 2");
        EXPECT_EQ(rows(kAll), "1:one,2:two");
    }
    EXPECT_EQ(store_->hits(), served);
}

// The listener's server process held still, so that no notification reaches the store until it
// goes on; false where this process may not hold it (a server of another machine or user).
bool holdStill(int process) {
    if (process <= 0 || kill(process, SIGSTOP) != 0) return false;
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
        std::string pid, name, state;
        if (!(stat >> pid >> name >> state)) return false;
        if (state == "T" || state == "t") return true;
        std::this_thread::yield();
    }
}

TEST_P(SharedReadsTest, AWriteOfThisProcessDuringAViewIsSeenByItsReadsAfterIt) {
    const std::string kOne = "select id, name from t where id = 1 order by id";
    struct Case {
        const char* change;
        bool inTransaction;
        const char* after;
    } cases[] = {
        {"update t set name = 'uno' where id = 1", false, "1:uno"},
        {"update t set name = 'eins' where id = 1", true, "1:eins"},
    };
    auto writer = db().connect();  // another connection of the same process, as a unit of work's
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        view(kOne);  // kept in the store
        ReadSnapshot snapshot(*viewer_);
        EXPECT_EQ(rows(kAll).empty(), false);  // the view's point is taken
        const int listener = store_->listenerProcess();
        if (!holdStill(listener)) GTEST_SKIP() << "the listener's server process cannot be held here";
        // The notification of the write waits in the server until the listener is let go, which
        // is when the view asks for a ping (or when its read is done without one).
        std::atomic<bool> read{false};
        std::thread letGo([&] {
            while (!read && store_->pingWanted() == 0) std::this_thread::yield();
            kill(listener, SIGCONT);
        });
        if (c.inTransaction) writer->BeginTrans();
        writer->Execute(c.change);
        if (c.inTransaction) writer->CommitTrans();
        const std::string after = rows(kOne);
        read = true;
        letGo.join();
        kill(listener, SIGCONT);
        EXPECT_EQ(after, c.after);
    }
}

TEST_P(SharedReadsTest, ReadsSentAheadBeforeAWriteOfTheViewAreAskedAgainAfterIt) {
    const std::string kOne = "select id, name from t where id = 1 order by id";
    view(kOne);
    view(kAll);
    ReadSnapshot snapshot(*viewer_);
    readAhead(*viewer_, {kOne, kAll});
    viewer_->Execute("update t set name = 'uno' where id = 1");
    EXPECT_EQ(rows(kOne), "1:uno");
    EXPECT_EQ(rows(kAll), "1:uno,2:two");
}

TEST_P(SharedReadsTest, AReadOfATableWithoutTheTriggerOrOfTheClockIsNeverStored) {
    const std::size_t held = store_->size();
    EXPECT_EQ(view("select id, cast(id as text) as name from bare"), "1:1");
    EXPECT_EQ(view("select id, cast(now() as text) as name from t where id = 1").substr(0, 2), "1:");
    EXPECT_EQ(view("select t.id, name from t, bare where t.id = bare.id"), "1:one");
    EXPECT_EQ(store_->size(), held);
    other_->Execute("update bare set id = 2");
    EXPECT_EQ(view("select id, cast(id as text) as name from bare"), "2:2");
    EXPECT_EQ(view("select t.id, name from t, bare where t.id = bare.id"), "2:two");
}

TEST_P(SharedReadsTest, ATableWhoseTriggerFiresOnlyForReplicasIsNotCovered) {
    view(kAll);
    const int listener = store_->listenerProcess();
    other_->Execute("alter table t enable replica trigger " + std::string(kChangesTrigger));
    // The listener begins anew after the change of the schema, and reads which tables it covers.
    while (store_->listenerProcess() == listener || store_->listenerProcess() == 0) ASSERT_TRUE(store_->waitListening(60));
    view(kAll);
    other_->Execute("update t set name = 'uno' where id = 1");  // notifies nobody
    EXPECT_EQ(view(kAll), "1:uno,2:two");
}

TEST_P(SharedReadsTest, ValuesOfEveryTypeAndNullAndEmptyTextAreEntriesOfTheirOwn) {
    other_->Execute("insert into t (id, name) values (3, ''), (4, null), (5, '5')");
    struct Case {
        const char* sql;
        Variant value;
        const char* rows;
    } cases[] = {
        {"select id, name from t where name = ? order by id", Variant(std::string("one")), "1:one"},
        {"select id, name from t where name = ? order by id", Variant(std::string("")), "3:"},
        {"select id, name from t where name = ? order by id", Variant(std::string("5")), "5:5"},
        {"select id, name from t where coalesce(name, '-') = coalesce(?, '-') order by id", Variant(platform::com::Null), "4:null"},
        {"select id, name from t where id = ? order by id", Variant(std::int32_t(2)), "2:two"},
        {"select id, name from t where id = ? order by id", Variant(std::int16_t(1)), "1:one"},
        {"select id, name from t where id = ? order by id", Variant(5.0), "5:5"},
        {"select id, name from t where (id = 1) = ? order by id", Variant(true), "1:one"},
        {"select id, name from t where (id = 1) = ? order by id", Variant(false), "2:two,3:,4:null,5:5"},
        {"select id, name from t where id = 1 and cast(? as timestamp) > timestamp '2000-01-01'",
         Variant(platform::com::DateValue{45000}), "1:one"},
        {"select id, name from t where id = 1 and cast(? as timestamp) > timestamp '2000-01-01'",
         Variant(platform::com::DateValue{30000}), ""},
    };
    for (int round = 0; round < 2; ++round)  // the second from the store
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.sql) + " " + c.rows);
            const std::size_t served = store_->hits();
            EXPECT_EQ(view(c.sql, {c.value}), c.rows);
            EXPECT_EQ(store_->hits(), served + (round ? 1 : 0));
        }
}

TEST_P(SharedReadsTest, AKilledListenerLeavesNoAnswerOfBeforeAndComesBack) {
    view(kAll);
    const int listener = store_->listenerProcess();
    ASSERT_NE(listener, 0);
    other_->Execute("select pg_terminate_backend(" + std::to_string(listener) + ")");
    other_->Execute("update t set name = 'uno' where id = 1");
    EXPECT_EQ(view(kAll), "1:uno,2:two");
    // Listening again, in a session of its own.
    while (store_->listenerProcess() == listener || store_->listenerProcess() == 0) ASSERT_TRUE(store_->waitListening(60));
    bool fromStore = false;
    for (int tries = 0; tries < 1000 && !fromStore; ++tries) EXPECT_EQ(viewFromStore(kAll, fromStore), "1:uno,2:two");
    EXPECT_TRUE(fromStore);
}

TEST_P(SharedReadsTest, ASchemaChangeThroughTheLayerEmptiesTheStore) {
    view(kAll);
    EXPECT_GT(store_->size(), 0u);
    viewer_->Execute("alter table t add column extra integer");
    EXPECT_EQ(store_->size(), 0u);
    // Through a connection of the process that read nothing, in a transaction: at once and at commit
    // (once the listener, which begins anew after a change of the schema, keeps answers again).
    for (int tries = 0; tries < 100000 && store_->size() == 0; ++tries) {
        ASSERT_TRUE(store_->waitListening(60));
        view(kAll);
    }
    ASSERT_GT(store_->size(), 0u);
    auto writer = db().connect();
    writer->BeginTrans();
    writer->Execute("comment on table t is 'pages'");
    EXPECT_EQ(store_->size(), 0u);
    writer->CommitTrans();
    EXPECT_EQ(store_->size(), 0u);
    Recordset rs;
    {
        ReadSnapshot snapshot(*viewer_);
        rs.Open("select * from t order by id", viewer_);
        EXPECT_TRUE(rs.Fields("extra").Value().isNull());
    }
    // Another host's store empties when the change's notification comes; its next view sees it.
    Recordset other;
    {
        ReadSnapshot snapshot(*other_);
        other.Open("select * from t order by id", other_);
        EXPECT_TRUE(other.Fields("extra").Value().isNull());
    }
}

TEST_P(SharedReadsTest, ManyViewersWhileAnotherHostCommitsNeverSeeAnAnswerOlderThanTheirView) {
    other_->Execute("create table counter (id integer, n integer)");
    const std::string trigger(kChangesTrigger);
    other_->Execute("create trigger " + trigger + " after insert or update or delete or truncate on counter "
                    "for each statement execute procedure " + trigger + "()");
    other_->Execute("insert into counter (id, n) values (1, 0)");
    // The new trigger is taken in with the change of the schema: reads of the table are kept then.
    const std::size_t served = store_->hits();
    for (int tries = 0; tries < 100000 && store_->hits() == served; ++tries) {
        ASSERT_TRUE(store_->waitListening(60));
        view("select id, cast(n as text) as name from counter where id = 1");
    }
    ASSERT_GT(store_->hits(), served);

    constexpr int kCommits = 150;
    std::atomic<int> committed{0};
    std::atomic<bool> done{false};
    std::atomic<int> stale{0}, views{0};
    std::vector<std::thread> viewers;
    for (int v = 0; v < 4; ++v)
        viewers.emplace_back([&] {
            auto c = std::make_shared<Connection>();
            c->Open(db().text());
            while (!done) {
                const int floor = committed.load();
                ReadSnapshot snapshot(*c);
                Recordset rs;
                rs.Open("select n from counter where id = 1", c);
                if (rs.Fields("n").Value().asLong() < floor) ++stale;
                ++views;
            }
        });
    auto writer = std::make_shared<Connection>();
    writer->Open(db().text() + " application_name=writer");
    for (int i = 1; i <= kCommits; ++i) {
        writer->Execute("update counter set n = " + std::to_string(i) + " where id = 1");
        committed = i;
    }
    done = true;
    for (auto& t : viewers) t.join();
    EXPECT_EQ(stale.load(), 0);
    EXPECT_GT(views.load(), 0);
}

}  // namespace

SCRATCH_ON_ENGINE(SharedReadsTest, PostgreSQL);

// No store on SQLite: every view's reads are its own.
class SharedReadsOnSqlite : public scratch::EngineTest {};

TEST_P(SharedReadsOnSqlite, NoStoreIsMade) { EXPECT_EQ(conn().driver()->sharedReads(), nullptr); }

SCRATCH_ON_ENGINE(SharedReadsOnSqlite, SQLite);
