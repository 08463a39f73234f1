// TestDatabase.cpp - temporary SQLite files and PostgreSQL schemas for the database tests.
#include "cms/testsupport/TestDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "cms/core/Schema.h"
#include "platform/ado/ConnectionPool.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace vorpix::testsupport {

namespace fs = std::filesystem;
using platform::ado::Connection;

namespace {

// An empty variable counts as unset, so PostgreSQL cases are skipped instead of trying to open an
// empty connection text.
const char* pgBase() {
    const char* base = std::getenv("VORPIX_PG_CONN");
    return base && *base ? base : nullptr;
}

// The process number keeps parallel test programs apart, the counter keeps databases of one
// process apart, and the random part guards against names left behind by an earlier process with
// the same number. The result has only digits, lower-case letters and underscores, so it can stand
// unquoted in SQL and in the search path.
std::string uniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d_%u_%08x", static_cast<int>(getpid()), counter++, rd());
    return buf;
}

// The server's connection text with the test schema first on the search path.
std::string withSearchPath(const std::string& base, const std::string& schema) {
    // A URL takes the option as a query parameter, with "=" written %3D and "," written %2C; the
    // keyword form takes it in quotes. "public" stays on the path in both, so that the citext type
    // is found there.
    if (base.rfind("postgres://", 0) == 0 || base.rfind("postgresql://", 0) == 0)
        return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema +
               "%2Cpublic";
    return base + " options='-csearch_path=" + schema + ",public'";
}

}  // namespace

bool engineAvailable(Engine engine) { return engine == Engine::SQLite || pgBase() != nullptr; }

TestDatabase::TestDatabase(Engine engine, bool withSchema) : engine_(engine) {
    if (engine == Engine::SQLite) {
        // mkdtemp writes the folder's final name over the X characters, so the string must be
        // writable and is read only after the call.
        std::string pattern = (fs::temp_directory_path() / "vorpix-db-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        folder_ = pattern;
        path_ = folder_ + "/vorpix.db";
        connectionText_ = "sqlite:" + path_;
        Connection c;
        // The file has to be made here: connect() opens the same text without this mode.
        c.Open(connectionText_, "", "", platform::ado::OpenMode::CreateIfMissing);
        if (withSchema) Schema::create(c);
        return;
    }
    if (!pgBase()) throw std::runtime_error("VORPIX_PG_CONN is not set");
    schema_ = "vtest_" + uniqueSuffix();
    connectionText_ = withSearchPath(pgBase(), schema_);
    // One connection makes the schema and, kept open, drops it: a new connection costs the
    // server more than the statements of a small test.
    admin_ = std::make_unique<Connection>();
    // The search path already names a schema that does not exist yet. PostgreSQL accepts that, and
    // once the schema is created, tables made without a schema name go into it.
    admin_->Open(connectionText_);
    // Parallel tests would race to create the extension; one at a time, and once per database.
    admin_->Execute("SELECT pg_advisory_lock(727001); CREATE EXTENSION IF NOT EXISTS citext SCHEMA public; "
                    "SELECT pg_advisory_unlock(727001)");
    admin_->Execute("CREATE SCHEMA " + schema_);
    if (withSchema) Schema::create(*admin_);
}

TestDatabase::~TestDatabase() {
    // An error must not leave the destructor, where it would end the whole test program. The
    // folder is removed with an error code for the same reason. `admin_` is a member, so it is
    // still open for the drop and goes only after this body.
    try {
        if (engine_ == Engine::SQLite) {
            std::error_code ec;
            if (!folder_.empty()) fs::remove_all(folder_, ec);
        } else if (admin_) {
            admin_->Execute("DROP SCHEMA " + schema_ + " CASCADE");
        }
    } catch (...) {
        // A schema left behind is dropped with the throw-away server.
    }
}

std::shared_ptr<Connection> TestDatabase::connect() const {
    auto c = std::make_shared<Connection>();
    c->Open(connectionText_);
    return c;
}

// A skip returns from this function only and leaves `db_` and `conn_` null. A derived SetUp has to
// ask IsSkipped() before it uses either.
void DatabaseTest::SetUp() {
    if (!engineAvailable(GetParam())) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    db_ = std::make_unique<TestDatabase>(GetParam());
    conn_ = db_->connect();
}

void DatabaseTest::TearDown() {
    // The connection is let go before the database: a transaction still open on it would hold
    // locks that DROP SCHEMA waits for.
    conn_.reset();
    db_.reset();
}

// The connection must be owned by a shared_ptr, since the queries take a share of it through
// shared_from_this().
void expectFreshIdentities(Connection& connection, const std::string& road) {
    auto number = [&](const std::string& sql) {
        platform::ado::Recordset rs;
        rs.Open(sql, connection.shared_from_this());
        const auto value = rs.Fields(std::size_t(0)).Value();
        // max() of an empty table is null and counts as 0, so a first id of 1 passes.
        return value.isNull() ? 0.0 : platform::vb::CDbl(value);
    };
    for (const auto& t : Schema::tables()) {
        const SchemaColumn* id = t.identityColumn();
        if (!id) continue;
        // The insert names one column that is not the identity, so the database gives the number
        // itself; when the identity stands first, the second column is taken.
        const SchemaColumn& other = t.columns[t.columns.front().identity ? 1 : 0];
        const double highest = number("select max(" + id->name + ") from " + t.name);
        try {
            connection.Execute("insert into " + t.name + " (" + other.name + ") values (null)");
        } catch (const platform::com::ComError& e) {
            ADD_FAILURE() << road << ": " << t.name << ": a new row was refused: " << e.description();
            continue;
        }
        // The highest id is read again instead of the id just given. If the table's highest is 7
        // and the database's numbering stands at 3, the new row gets 4, the maximum stays 7, and 7
        // > 7 fails as it should.
        const double given = number("select max(" + id->name + ") from " + t.name);
        EXPECT_GT(given, highest) << road << ": " << t.name << "." << id->name;
        EXPECT_EQ(number("select count(*) from " + t.name + " where " + id->name + " = " + std::to_string(static_cast<long long>(given))), 1)
            << road << ": " << t.name << "." << id->name << " " << given;
        // When the check above failed, `given` may be the id of a row that was there before; the
        // condition on the null column keeps a row with a value there from being deleted with the
        // new one.
        connection.Execute("delete from " + t.name + " where " + id->name + " = " +
                           std::to_string(static_cast<long long>(given)) + " and " + other.name + " is null");
    }
}

std::string engineParamName(const ::testing::TestParamInfo<Engine>& info) {
    return std::string(platform::ado::engineName(info.param));
}

void refuseAuditEntries(platform::ado::Connection& connection, bool refuse) {
    if (connection.engine() == Engine::SQLite) {
        if (refuse) {
            // The rows stay in the renamed table, and the view under the old name still lets them
            // be read while it takes no inserts.
            connection.Execute("alter table vorpix_audit.VORPIX_AUDIT_TRAIL rename to AUDIT_TRAIL_ROWS");
            connection.Execute("create view vorpix_audit.VORPIX_AUDIT_TRAIL as select * from AUDIT_TRAIL_ROWS");
        } else {
            // The view has to go first, because the table takes its name back.
            connection.Execute("drop view vorpix_audit.VORPIX_AUDIT_TRAIL");
            connection.Execute("alter table vorpix_audit.AUDIT_TRAIL_ROWS rename to VORPIX_AUDIT_TRAIL");
        }
        // Idle connections keep the tables as they were when they read them last.
        platform::ado::ConnectionPool::own().clear();
        return;
    }
    if (refuse) {
        // The quotes are doubled because the function's body is itself a quoted string. "create or
        // replace" matters when a test refuses entries a second time: taking rows again drops the
        // trigger but leaves the function.
        connection.Execute("create or replace function refuse_audit_entry() returns trigger language plpgsql as "
                           "'begin raise exception ''the audit trail has no room''; end'");
        connection.Execute("create trigger refuse_audit_entry before insert on VORPIX_AUDIT_TRAIL for each row "
                           "execute function refuse_audit_entry()");
    } else {
        connection.Execute("drop trigger refuse_audit_entry on VORPIX_AUDIT_TRAIL");
    }
}

}  // namespace vorpix::testsupport
