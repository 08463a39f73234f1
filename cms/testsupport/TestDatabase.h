// TestDatabase.h - a fresh database made from the schema for each test, on either engine.
//
// SQLite: a new file in a temporary folder of its own (with its attached audit file), removed
// afterwards. PostgreSQL: when VORPIX_PG_CONN names a server (a libpq connection text), a new
// schema of that database, reached through the connection text's search path and dropped
// afterwards; the citext extension is created once in the schema "public". Tests running in
// parallel never share a database.
//
// DatabaseTest runs the same cases on both engines: derive a fixture from it, write TEST_P cases,
// and instantiate them with VORPIX_DATABASE_TEST_SUITE(Fixture). PostgreSQL cases are skipped
// when VORPIX_PG_CONN is not set.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ado/Connection.h"
#include "platform/ado/Engine.h"

namespace vorpix::testsupport {

using platform::ado::Engine;

// SQLite always; PostgreSQL when VORPIX_PG_CONN is set.
bool engineAvailable(Engine engine);

class TestDatabase {
public:
    // Raises the engine's error when the database cannot be made. `withSchema` false leaves it
    // empty.
    explicit TestDatabase(Engine engine, bool withSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return engine_; }
    // The connection text of this database, as the installation's setting would hold it.
    const std::string& connectionText() const { return connectionText_; }
    // A new open connection to it.
    std::shared_ptr<platform::ado::Connection> connect() const;
    // SQLite: the main file; empty for PostgreSQL.
    const std::string& path() const { return path_; }

private:
    Engine engine_;
    std::string connectionText_;
    std::string path_;
    std::string folder_;  // SQLite
    std::string schema_;  // PostgreSQL
    std::unique_ptr<platform::ado::Connection> admin_;  // PostgreSQL: made the schema, drops it
};

class DatabaseTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    TestDatabase& db() { return *db_; }
    platform::ado::Connection& conn() { return *conn_; }
    const std::shared_ptr<platform::ado::Connection>& connection() { return conn_; }
    Engine engine() const { return GetParam(); }

private:
    std::unique_ptr<TestDatabase> db_;
    std::shared_ptr<platform::ado::Connection> conn_;
};

std::string engineParamName(const ::testing::TestParamInfo<Engine>& info);

// Adds a row numbered by the database to every table of the schema that has an identity column
// and expects its id to be one no row had (above the table's highest id), then removes the row
// again; `road` names what wrote the rows in the failures.
void expectFreshIdentities(platform::ado::Connection& connection, const std::string& road);

// The audit trail refusing every new row (`refuse` true), as a trail with no room left does: a
// trigger on PostgreSQL; on SQLite a view in the table's place in its attached file (rows are not
// added through a view), and the idle own connections are closed, so that every connection opened
// afterwards sees the change. False takes rows again, those of before kept.
void refuseAuditEntries(platform::ado::Connection& connection, bool refuse);

}  // namespace vorpix::testsupport

#define VORPIX_DATABASE_TEST_SUITE(Fixture)                                                                       \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                                    \
                             ::testing::Values(::platform::ado::Engine::SQLite, ::platform::ado::Engine::PostgreSQL), \
                             ::vorpix::testsupport::engineParamName)
