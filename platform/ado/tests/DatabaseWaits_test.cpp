// DatabaseWaits_test.cpp - every wait on a database server is bounded: a server that takes the
// connection and says nothing, a session whose server falls silent in the middle of a statement
// (through a relay the test holds, the server itself untouched), a statement of a live server
// longer than the connection's wait, one longer than the statement's, and a holder frozen inside
// its transaction.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "Scratch.h"
#include "SilentProxy.h"
#include "platform/ado/ConnectionPool.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"

using namespace std::chrono_literals;
using platform::ado::Connection;
using platform::ado::ConnectionPool;
using platform::ado::DatabaseWaits;
using platform::ado::DataSource;
using Clock = std::chrono::steady_clock;

namespace {

// What `work` raised (a test failure when it raised nothing), and how long it took.
struct Raised {
    std::string description;
    Clock::duration took{};
};
Raised raisedBy(const std::function<void()>& work) {
    const auto start = Clock::now();
    try {
        work();
    } catch (const platform::com::ComError& e) {
        return {e.description(), Clock::now() - start};
    }
    ADD_FAILURE() << "nothing was raised";
    return {"", Clock::now() - start};
}

// A generous bound for a loaded machine: a wait that is not bounded lasts until the test's own
// time-out instead.
constexpr auto kSlack = 20s;

// Where the scratch server listens, through which a relay can be put; empty without TCP.
std::pair<std::string, int> serverAddress() {
    auto c = std::make_shared<Connection>();
    c->Open(scratch::pgBase());
    platform::ado::Recordset rs;
    rs.Open("select coalesce(host(inet_server_addr()), '') as h, coalesce(inet_server_port(), 0) as p",
            platform::com::Variant(c));
    return {rs.Fields(std::size_t{0}).Value().asString(), rs.Fields(std::size_t{1}).Value().asLong()};
}

// The scratch server behind a relay of the test's own, and the texts that reach it through it.
class ThroughARelay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!scratch::pgBase()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
        if (std::string(scratch::pgBase()).find("://") != std::string::npos)
            GTEST_SKIP() << "needs VORPIX_PG_CONN as key=value pairs, to name the relay's port";
        const auto [host, port] = serverAddress();
        if (host.empty() || host.find(':') != std::string::npos)
            GTEST_SKIP() << "the server of VORPIX_PG_CONN is not reached over IPv4 TCP";
        relay_ = std::make_unique<scratch::SilentProxy>(host, port);
        ASSERT_NE(relay_->port(), 0);
    }
    DataSource source(DatabaseWaits waits) const {
        return {std::string(scratch::pgBase()) + " host=127.0.0.1 port=" + std::to_string(relay_->port()), "", "", waits};
    }
    scratch::SilentProxy& relay() { return *relay_; }

private:
    std::unique_ptr<scratch::SilentProxy> relay_;
};

std::int32_t selectOne(Connection& c, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, platform::com::Variant(c.shared_from_this()));
    return rs.Fields(std::size_t{0}).Value().asLong();
}

}  // namespace

TEST(DatabaseWaits, AServerThatTakesTheConnectionAndSaysNothingIsGivenUpWithinTheConnectWait) {
    // A listening socket nobody accepts on: the kernel completes the handshake, as for a frozen server.
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(s, 8), 0);
    ASSERT_EQ(::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n), 0);
    DataSource source{"host=127.0.0.1 port=" + std::to_string(ntohs(a.sin_port)) + " dbname=none user=none", "", "", {}};
    source.waits.connect = 2s;
    const Raised r = raisedBy([&] {
        Connection c;
        c.Open(source);
    });
    EXPECT_NE(r.description.find("PostgreSQL: "), std::string::npos) << r.description;
    EXPECT_NE(r.description.find("timeout expired"), std::string::npos) << r.description;
    EXPECT_LT(r.took, source.waits.connect + kSlack);
    ::close(s);
}

// A session whose server falls silent (the relay holds everything) gives its statement up within
// twice the connection's wait, saying the connection is lost, and is never lent again; a new one
// is refused within the connection's wait meanwhile, and one opened after the heal serves at once.
TEST_F(ThroughARelay, ASessionWhoseServerFallsSilentIsGivenUpAndNeverLentAgain) {
    DatabaseWaits waits;
    waits.connect = 2s;
    ConnectionPool pool;
    {
        auto c = pool.open(source(waits));
        EXPECT_EQ(selectOne(*c, "select 1"), 1);
    }
    ASSERT_EQ(pool.idle(), 1u);
    relay().hold();
    {
        auto c = pool.open(source(waits));  // the idle one: nothing tells it from a live one yet
        const Raised r = raisedBy([&] { selectOne(*c, "select 1"); });
        EXPECT_NE(r.description.find("the connection to server was lost"), std::string::npos) << r.description;
        EXPECT_LT(r.took, 2 * waits.connect + kSlack);
        EXPECT_FALSE(c->Reusable());
        const Raised again = raisedBy([&] { c->Execute("select 1"); });
        EXPECT_NE(again.description.find("the connection to server was lost"), std::string::npos) << again.description;
        EXPECT_LT(again.took, 1s);
    }
    EXPECT_EQ(pool.idle(), 0u);
    const Raised opening = raisedBy([&] { pool.open(source(waits)); });
    EXPECT_NE(opening.description.find("timeout expired"), std::string::npos) << opening.description;
    EXPECT_LT(opening.took, waits.connect + kSlack);
    relay().release();
    auto healed = pool.open(source(waits));
    EXPECT_EQ(selectOne(*healed, "select 2"), 2);
}

// A server that answers is waited for through a statement longer than the connection's wait: it
// still takes a connection when asked.
TEST_F(ThroughARelay, AStatementLongerThanTheConnectWaitRunsToItsEndOnAServerThatAnswers) {
    DatabaseWaits waits;
    waits.connect = 3s;
    auto c = std::make_shared<Connection>();
    c->Open(source(waits));
    EXPECT_EQ(selectOne(*c, "select count(*) from pg_sleep(4)"), 1);
    EXPECT_TRUE(c->Reusable());
}

// A statement beyond the statement's wait is ended by the server, and the session serves on.
TEST_F(ThroughARelay, AStatementBeyondTheStatementWaitIsEndedByTheServerAndTheSessionServesOn) {
    DatabaseWaits waits;
    waits.connect = 2s;
    waits.statement = 1s;
    auto c = std::make_shared<Connection>();
    c->Open(source(waits));
    const Raised r = raisedBy([&] { selectOne(*c, "select count(*) from pg_sleep(30)"); });
    EXPECT_NE(r.description.find("statement timeout"), std::string::npos) << r.description;
    EXPECT_LT(r.took, waits.statement + kSlack);
    EXPECT_TRUE(c->Reusable());
    EXPECT_EQ(selectOne(*c, "select 3"), 3);
}

// A host that holds a row in its transaction and then says nothing more (frozen between two
// statements): the server ends its session once it has been idle for its bound, giving the row
// back to the save waiting behind it; and where the holder's bound is the longer, the waiting
// save gives up at its own lock wait with the server's clear word instead of waiting for the
// statement's bound.
TEST(DatabaseWaits, AFrozenHoldersRowsAreGivenBackOrTheWaitingSaveGivesUpAtItsLockWait) {
    if (!scratch::pgBase()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    scratch::Database db(platform::ado::Engine::PostgreSQL);
    db.connect()->Execute("create table held (id integer, v integer); insert into held values (1, 0)");
    const struct Case {
        std::chrono::seconds holderIdle, waiterLock;
        bool saved;  // the waiting save got the row; otherwise it was refused for its lock wait
    } cases[] = {{2s, 30s, true}, {60s, 1s, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.holderIdle.count()) + " s idle, " + std::to_string(c.waiterLock.count()) + " s lock");
        DatabaseWaits holderWaits, waiterWaits;
        holderWaits.idleInTransaction = c.holderIdle;
        waiterWaits.lock = c.waiterLock;
        Connection holder, waiter;
        holder.Open(DataSource{db.text(), "", "", holderWaits});
        waiter.Open(DataSource{db.text(), "", "", waiterWaits});
        holder.BeginTrans();
        holder.Execute("update held set v = v + 1 where id = 1");
        if (c.saved) {
            EXPECT_EQ(waiter.Execute("update held set v = v + 10 where id = 1"), 1);
            const Raised ended = raisedBy([&] { holder.Execute("select 1"); });
            EXPECT_NE(ended.description.find("PostgreSQL: "), std::string::npos) << ended.description;
            EXPECT_FALSE(holder.Reusable());
        } else {
            const Raised refused = raisedBy([&] { waiter.Execute("update held set v = v + 10 where id = 1"); });
            EXPECT_NE(refused.description.find("lock timeout"), std::string::npos) << refused.description;
            holder.RollbackTrans();
        }
    }
    auto check = db.connect();
    EXPECT_EQ(selectOne(*check, "select v from held"), 10);
}
