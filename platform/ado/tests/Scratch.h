// Scratch.h - an empty database per test for the data layer's own tests: a temporary SQLite
// file, or, when VORPIX_PG_CONN is set, a temporary PostgreSQL schema. (The server library's
// tests use cms/testsupport, which also creates the system's tables.)
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/ado/Connection.h"

namespace scratch {

using platform::ado::Connection;
using platform::ado::Engine;

inline const char* pgBase() {
    const char* b = std::getenv("VORPIX_PG_CONN");
    return b && *b ? b : nullptr;
}

class Database {
public:
    explicit Database(Engine e) : engine_(e) {
        static std::atomic<unsigned> n{0};
        std::random_device rd;
        std::string unique = std::to_string(getpid()) + "_" + std::to_string(n++) + "_" + std::to_string(rd() % 100000);
        if (e == Engine::SQLite) {
            folder_ = (std::filesystem::temp_directory_path() / ("vorpix-ado-" + unique)).string();
            std::filesystem::create_directories(folder_);
            text_ = "sqlite:" + folder_ + "/scratch.db";
            Connection c;
            c.Open(text_, "", "", platform::ado::OpenMode::CreateIfMissing);
        } else {
            schema_ = "vado_" + unique;
            // Kept open to drop the schema: a new connection costs the server more than a small test.
            admin_ = std::make_unique<Connection>();
            admin_->Open(pgBase());
            admin_->Execute("CREATE SCHEMA " + schema_);
            text_ = std::string(pgBase()) + " options='-csearch_path=" + schema_ + "'";
        }
    }
    ~Database() {
        try {
            if (engine_ == Engine::SQLite)
                std::filesystem::remove_all(folder_);
            else if (admin_)
                admin_->Execute("DROP SCHEMA " + schema_ + " CASCADE");
        } catch (...) {
        }
    }
    const std::string& text() const { return text_; }
    const std::string& folder() const { return folder_; }
    std::shared_ptr<Connection> connect() const {
        auto c = std::make_shared<Connection>();
        c->Open(text_);
        return c;
    }

private:
    Engine engine_;
    std::string text_, folder_, schema_;
    std::unique_ptr<Connection> admin_;  // PostgreSQL
};

// Same cases on both engines; PostgreSQL ones skip without a server.
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::PostgreSQL && !pgBase()) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
        db_ = std::make_unique<Database>(GetParam());
        conn_ = db_->connect();
    }
    void TearDown() override {
        conn_.reset();
        db_.reset();
    }
    Connection& conn() { return *conn_; }
    const std::shared_ptr<Connection>& connection() { return conn_; }
    Database& db() { return *db_; }
    bool pg() const { return GetParam() == Engine::PostgreSQL; }

private:
    std::unique_ptr<Database> db_;
    std::shared_ptr<Connection> conn_;
};

inline std::string engineName(const ::testing::TestParamInfo<Engine>& i) {
    return std::string(platform::ado::engineName(i.param));
}

}  // namespace scratch

#define SCRATCH_ON_BOTH_ENGINES(Fixture)                                                                         \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                                   \
                             ::testing::Values(::platform::ado::Engine::SQLite, ::platform::ado::Engine::PostgreSQL), \
                             ::scratch::engineName)

// For a fixture whose behaviour only one engine has.
#define SCRATCH_ON_ENGINE(Fixture, EngineValue)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::Values(::platform::ado::Engine::EngineValue),          \
                             ::scratch::engineName)
