// EngineDemo.cpp - the demo on the engine of the test's parameter, served.
#include "EngineDemo.h"

#include <httplib.h>
#include <unistd.h>

#include "webhost/demo/DemoInstallation.h"

namespace webhost::testing {

namespace fs = std::filesystem;
using platform::ado::Engine;

void EngineDemo::SetUp() {
    if (!vorpix::testsupport::engineAvailable(GetParam())) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    // The folder name joins suite, test and process id, so tests running in parallel processes
    // don't share one. Parameterised names contain slashes, which would make nested folders:
    // "Engines/UploadHost" becomes "Engines-UploadHost".
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name)
        if (c == '/') c = '-';
    folder_ = fs::temp_directory_path() / ("vorpix-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
}

void EngineDemo::prepare(const std::vector<std::pair<std::string, std::string>>& startupValues) {
    // The SQLite file is made for either engine, because the PostgreSQL run copies its rows from
    // it.
    webhost::demo::prepareDemoInstallation(folder_);
    std::string connectionText = "sqlite:" + (folder_ / "vorpix.db").string();
    auto values = startupValues;
    if (GetParam() == Engine::PostgreSQL) {
        db_ = std::make_unique<vorpix::testsupport::TestDatabase>(Engine::PostgreSQL, false);
        webhost::demo::copyDatabase(folder_ / "vorpix.db", db_->connect());
        connectionText = db_->connectionText();
        // Points the host at the same database that connection() opens below.
        values.emplace_back("vorpix_odbc", connectionText);
    }
    if (!values.empty()) setStartupValues(folder_, values);
    conn_ = std::make_shared<platform::ado::Connection>();
    conn_->Open(connectionText);
}

void EngineDemo::start(const std::vector<std::string>& extraArgs) {
    server_ = std::make_unique<ServerProcess>(folder_, extraArgs);
    // A failed assertion returns from this function only; the calling test goes on.
    ASSERT_TRUE(server_->started()) << server_->log();
}

void EngineDemo::TearDown() {
    // The host stops first, then the connection closes, so neither still uses the database when
    // db_ goes. After a skipped SetUp these members are null and folder_ is empty, hence the
    // checks.
    server_.reset();
    if (conn_) conn_->Close();
    conn_.reset();
    db_.reset();
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string EngineDemo::adminLogin(const std::string& user, const std::string& password) const {
    httplib::Client c("127.0.0.1", server_->port());
    c.set_read_timeout(30, 0);
    auto res = c.Post("/vorpix/login.asp", httplib::Params{{"username", user}, {"password", password}});
    if (!res || res->status != 303) return "";
    const std::string set = res->get_header_value("Set-Cookie");
    // Drops the cookie's attributes: "vorpix_session=ab; Path=/" gives "vorpix_session=ab", ready
    // to send back as a Cookie header.
    return set.substr(0, set.find(';'));
}

}  // namespace webhost::testing
