// PageServerFixture.h - the shared test installation with the visitors, bodies and files the page
// server's tests use, a fixed clock, and requests made to measure.
//
// The seed's page tree (testdata/seed.sql): 1 01.en Home (everybody), 2 About (inherits), 3 Team
// (Staff and Board, login page 4), 4 History (never published), 5 Products (folder), 6 Widget (off
// line since 2000), 7 Shop (application page), 8 System folder and below it pages without group
// rows. Visitors added here: anna (Staff, hashed password "anna-pw"), bert (Board, an old plain
// row "bert-pw"), carl (Staff, window ended yesterday), dora (no group). Today is 5 March 2024.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cms/pageserver/cServer.h"
#include "cms/rights/PasswordHash.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/asp/ObjectContext.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

namespace vorpix::pageserver::tests {

class PageServerTest : public testsupport::InstallationTest {
protected:
    void SetUp() override {
        clock_ = std::make_unique<platform::vb::ScopedClock>(
            platform::com::DateValue{platform::vb::DateSerial(2024, 3, 5).serial + 0.5});
        InstallationTest::SetUp();
        if (IsSkipped()) return;
        addUser(1, "anna", rights::hashPassword("anna-pw", 1000), 2);
        addUser(2, "bert", "bert-pw", 3);
        addUser(3, "carl", rights::hashPassword("carl-pw", 1000), 2, "", "20240304");
        addUser(4, "dora", rights::hashPassword("dora-pw", 1000), 0);
        request({});
    }
    void TearDown() override {
        scope_.reset();
        InstallationTest::TearDown();
        clock_.reset();
    }

    void addUser(int id, const std::string& name, const std::string& stored, int group, const std::string& from = "",
                 const std::string& to = "") {
        exec("set identity_insert VORPIX_USERS on");
        exec("insert into VORPIX_USERS (userId, username, password, validFrom, validTo) values (" + std::to_string(id) +
             ", '" + name + "', '" + stored + "', '" + from + "', '" + to + "')");
        exec("set identity_insert VORPIX_USERS off");
        if (group > 0)
            exec("insert into VORPIX_GROUPS_USERS (groupId, userId) values (" + std::to_string(group) + ", " +
                 std::to_string(id) + ")");
    }

    // Binds a request over the fixture's session and application; the page server made after it
    // sees this request.
    void request(platform::asp::RequestData data, std::shared_ptr<platform::asp::Session> session = nullptr) {
        if (data.headers.empty()) data.headers = {{"Host", "www.example.com"}};
        auto base = InstallationTest::context();
        if (!session) session = base->session();
        response_ = std::make_shared<platform::asp::MemoryResponse>(session);
        current_ = std::make_shared<platform::asp::ObjectContext>(
            session, base->application(), std::make_shared<platform::asp::MemoryRequest>(std::move(data)), response_,
            base->server());
        scope_.reset();
        scope_ = std::make_unique<platform::asp::ObjectContext::Scope>(current_);
    }
    void get(const std::string& query) {
        platform::asp::RequestData data;
        data.path = "/vrx.asp";
        data.query = query;
        request(std::move(data));
    }
    void post(const std::string& body, const std::string& referer = "") {
        platform::asp::RequestData data;
        data.method = "POST";
        data.path = "/vrxLogin.asp";
        data.headers = {{"Host", "www.example.com"}, {"Content-Type", "application/x-www-form-urlencoded"}};
        if (!referer.empty()) data.headers.emplace_back("Referer", referer);
        data.body = body;
        request(std::move(data));
    }

    std::unique_ptr<cServer> server() {
        auto s = std::make_unique<cServer>(current_);
        s->connect(connVar());
        return s;
    }
    platform::asp::MemoryResponse& lastResponse() { return *response_; }
    void setApp(const char* key, platform::com::Variant value) { application().SetValue(key, std::move(value)); }
    std::string sessionText(const char* key) { return platform::vb::TextOf(session().Value(key)); }

    std::shared_ptr<platform::asp::ObjectContext> current_;
    std::shared_ptr<platform::asp::MemoryResponse> response_;

private:
    std::unique_ptr<platform::vb::ScopedClock> clock_;
    std::unique_ptr<platform::asp::ObjectContext::Scope> scope_;
};

inline bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace vorpix::pageserver::tests
