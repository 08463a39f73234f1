// EngineDemo.h - the demo installation served by the real vorpix-web over either database engine:
// on SQLite its own file, on PostgreSQL a fresh schema holding a copy of the demo's rows. For the
// tests whose hostile requests reach the database, run on both engines (EngineDemo::Engines).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ServerProcess.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"

namespace webhost::testing {

class EngineDemo : public ::testing::TestWithParam<platform::ado::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the installation (with these start-up values) and starts the host over it; a test
    // may change the database through connection() first, then call start().
    void prepare(const std::vector<std::pair<std::string, std::string>>& startupValues = {});
    void start(const std::vector<std::string>& extraArgs = {});

    platform::ado::Connection& connection() { return *conn_; }
    const std::filesystem::path& folder() const { return folder_; }
    int port() const { return server_->port(); }
    ServerProcess& server() { return *server_; }

    // The session cookie ("vorpix_session=...") of an administrator's login through the host's
    // login page; empty when it was refused.
    std::string adminLogin(const std::string& user, const std::string& password) const;

private:
    std::filesystem::path folder_;
    std::unique_ptr<vorpix::testsupport::TestDatabase> db_;
    std::shared_ptr<platform::ado::Connection> conn_;
    std::unique_ptr<ServerProcess> server_;
};

}  // namespace webhost::testing

#define VORPIX_ENGINE_DEMO_SUITE(Fixture)                                                                         \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture,                                                                    \
                             ::testing::Values(::platform::ado::Engine::SQLite, ::platform::ado::Engine::PostgreSQL), \
                             ::vorpix::testsupport::engineParamName)
