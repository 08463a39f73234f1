// ConnectionPool_test.cpp - idle connections handed out again only when clean, never to two
// callers at once, and the audit trail beside a write transaction on pooled connections.
//
// A temporary table lives exactly as long as the engine's connection, so it tells whether a
// connection handed out is one given back before (marked) or a new one.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/ado/ConnectionPool.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "Scratch.h"

using namespace platform::ado;
using platform::com::ComError;
using platform::com::Variant;

namespace {

void mark(Connection& c, int n = 1) {
    c.Execute("create temp table pool_mark (n integer)");
    c.Execute("insert into pool_mark (n) values (" + std::to_string(n) + ")");
}

// The mark of the engine behind the connection, 0 for a new engine.
int markOf(const std::shared_ptr<Connection>& c) {
    try {
        Recordset rs;
        rs.Open("select n from pool_mark", c);
        return rs.Eof() ? -1 : rs.Fields(std::size_t(0)).Value().asLong();
    } catch (const ComError&) {
        return 0;  // no such table: a connection opened anew
    }
}

std::int32_t count(const std::shared_ptr<Connection>& c, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, c);
    return rs.Fields(std::size_t(0)).Value().asLong();
}

class ConnectionPoolTest : public scratch::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (IsSkipped()) return;
        conn().Execute("create table t (id integer)");
    }
};

}  // namespace

TEST_P(ConnectionPoolTest, HandsAnIdleConnectionOfTheSameTextUserAndPasswordOutAgain) {
    ConnectionPool pool(4);
    auto a = pool.open(db().text());
    mark(*a, 7);
    EXPECT_EQ(pool.idle(), 0u);
    a->Close();
    EXPECT_EQ(pool.idle(), 1u);
    auto b = pool.open(db().text());
    EXPECT_EQ(markOf(b), 7);
    EXPECT_EQ(pool.idle(), 0u);
    // While b is out, another caller gets a connection of its own.
    auto c = pool.open(db().text());
    EXPECT_EQ(markOf(c), 0);
    b.reset();  // the last reference going gives it back as Close does
    EXPECT_EQ(pool.idle(), 1u);
    if (!pg()) {
        // Other credentials never get it (SQLite ignores them, the pool does not).
        EXPECT_EQ(markOf(pool.open(db().text(), "someone", "secret")), 0);
        EXPECT_EQ(markOf(pool.open(db().text(), "", "secret")), 0);
    }
    EXPECT_EQ(markOf(pool.open(db().text())), 7);
}

TEST_P(ConnectionPoolTest, AConnectionLeftInATransactionIsRolledBackAndClosed) {
    ConnectionPool pool(4);
    auto a = pool.open(db().text());
    mark(*a);
    a->BeginTrans();
    a->Execute("insert into t (id) values (1)");
    a.reset();
    EXPECT_EQ(pool.idle(), 0u);
    EXPECT_EQ(count(connection(), "select count(*) from t"), 0);
    auto b = pool.open(db().text());
    EXPECT_EQ(markOf(b), 0);
    // Committed or rolled back, it is clean again.
    mark(*b, 2);
    b->BeginTrans();
    b->Execute("insert into t (id) values (2)");
    b->CommitTrans();
    b->Close();
    EXPECT_EQ(markOf(pool.open(db().text())), 2);
    EXPECT_EQ(count(connection(), "select count(*) from t"), 1);
}

TEST_P(ConnectionPoolTest, AConnectionWithARecordsetStillOpenIsNotKept) {
    ConnectionPool pool(4);
    conn().Execute("insert into t (id) values (1)");
    auto a = pool.open(db().text());
    mark(*a);
    Recordset rs;
    rs.Open("select id from t", a);
    a->Close();
    EXPECT_EQ(pool.idle(), 0u);
    EXPECT_EQ(rs.Fields(std::size_t(0)).Value(), Variant(1));  // still reads
    rs.Close();
    EXPECT_EQ(pool.idle(), 0u);
    EXPECT_EQ(markOf(pool.open(db().text())), 0);
}

TEST_P(ConnectionPoolTest, KeepsAtMostItsBoundAndOutlivesNothing) {
    auto pool = std::make_unique<ConnectionPool>(2);
    std::vector<std::shared_ptr<Connection>> out;
    for (int i = 1; i <= 3; ++i) {
        out.push_back(pool->open(db().text()));
        mark(*out.back(), i);
    }
    out.clear();
    EXPECT_EQ(pool->idle(), 2u);
    // The one idle longest was closed; the warmest comes first.
    auto held = pool->open(db().text());
    EXPECT_EQ(markOf(held), 3);
    auto second = pool->open(db().text());
    EXPECT_EQ(markOf(second), 2);
    EXPECT_EQ(markOf(pool->open(db().text())), 0);
    second.reset();
    pool->clear();
    EXPECT_EQ(pool->idle(), 0u);
    // A connection closing after its pool is gone just closes.
    pool.reset();
    held->Execute("insert into t (id) values (1)");
    held->Close();
    EXPECT_EQ(count(connection(), "select count(*) from t"), 1);
}

TEST_P(ConnectionPoolTest, ThreadsNeverShareAConnection) {
    ConnectionPool pool(4);
    std::atomic<int> clashes{0}, failures{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                try {
                    auto c = pool.open(db().text());
                    if (markOf(c) == 0) mark(*c, 0);
                    // Whoever holds the connection owns its mark; a second holder would change it.
                    c->Execute("update pool_mark set n = " + std::to_string(t));
                    std::this_thread::yield();
                    if (markOf(c) != t) ++clashes;
                } catch (const ComError&) {
                    ++failures;
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(clashes.load(), 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(pool.idle(), 4u);
}

TEST_P(ConnectionPoolTest, TheAuditTrailIsWrittenBesideAWriteTransaction) {
    ConnectionPool pool(4);
    conn().Execute(pg() ? std::string("create table apart_t (x integer)")
                        : "create table " + std::string(kApartSchema) + ".apart_t (x integer)");
    // Both connections were in the pool before, so neither is fresh from Open.
    pool.open(db().text());
    {
        auto first = pool.open(db().text());
        auto second = pool.open(db().text());
    }
    ASSERT_EQ(pool.idle(), 2u);
    auto unit = pool.open(db().text());
    unit->BeginTrans();
    unit->Execute("insert into t (id) values (1)");
    // The audit entry goes through another connection and does not wait for the unit's
    // transaction (waiting would end in the busy time-out's "database is locked").
    auto audit = pool.open(db().text());
    EXPECT_EQ(audit->Execute("insert into apart_t (x) values (1)"), 1);
    audit->Close();
    unit->CommitTrans();
    unit->Close();
    EXPECT_EQ(count(connection(), "select count(*) from t"), 1);
    EXPECT_EQ(count(connection(), "select count(*) from apart_t"), 1);
}

TEST_P(ConnectionPoolTest, ABrokenSessionIsNotKept) {
    if (!pg()) GTEST_SKIP() << "PostgreSQL only";
    ConnectionPool pool(4);
    auto a = pool.open(db().text());
    EXPECT_THROW(a->Execute("select pg_terminate_backend(pg_backend_pid())"), ComError);
    a.reset();
    EXPECT_EQ(pool.idle(), 0u);
    EXPECT_EQ(count(pool.open(db().text()), "select count(*) from t"), 0);
}

// A server that restarts ends the sessions waiting in the pool; the next caller gets a session
// that answers, not one that fails its first statement.
TEST_P(ConnectionPoolTest, ASessionTheServerEndedWhileIdleIsNotLent) {
    if (!pg()) GTEST_SKIP() << "PostgreSQL only";
    ConnectionPool pool(4);
    auto a = pool.open(db().text());
    const int pid = count(a, "select pg_backend_pid()");
    a->Close();
    ASSERT_EQ(pool.idle(), 1u);
    conn().Execute("select pg_terminate_backend(" + std::to_string(pid) + ")");
    for (int turn = 0; count(connection(), "select count(*) from pg_stat_activity where pid = " + std::to_string(pid)) != 0;
         ++turn)
        ASSERT_LT(turn, 60000) << "the session was never ended";
    auto b = pool.open(db().text());
    EXPECT_NE(count(b, "select pg_backend_pid()"), pid);
    EXPECT_EQ(count(b, "select count(*) from t"), 0);
}

SCRATCH_ON_BOTH_ENGINES(ConnectionPoolTest);

TEST(ConnectionPoolFiles, AReplacedDatabaseFileIsNotServedFromThePool) {
    scratch::Database db(Engine::SQLite);
    ConnectionPool pool(4);
    auto a = pool.open(db.text());
    a->Execute("create table old_t (x integer)");
    mark(*a);
    a->Close();
    ASSERT_EQ(pool.idle(), 1u);
    for (const char* f : {"scratch.db", "scratch.db-wal", "scratch.db-shm", "scratch-audit.db"})
        std::filesystem::remove(db.folder() + "/" + f);
    {
        Connection fresh;
        fresh.Open(db.text(), "", "", OpenMode::CreateIfMissing);
        fresh.Execute("create table new_t (x integer)");
    }
    auto b = pool.open(db.text());
    EXPECT_EQ(markOf(b), 0);
    EXPECT_EQ(count(b, "select count(*) from new_t"), 0);
}

TEST(ConnectionPoolFiles, ADatabaseInMemoryIsNeverKept) {
    ConnectionPool pool(4);
    auto a = pool.open("sqlite::memory:");
    a->Execute("create table m (x integer)");
    a->Close();
    EXPECT_EQ(pool.idle(), 0u);
    auto b = pool.open("sqlite::memory:");
    EXPECT_THROW(b->Execute("insert into m (x) values (1)"), ComError);
}
