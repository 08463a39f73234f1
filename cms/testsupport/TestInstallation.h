// TestInstallation.h - the shared test installation (testdata/) running in memory: a fresh
// database per test with the seed rows, the Application values of testdata/global.asa, one visitor
// session and request, and the object context bound to the test's thread.
//
// InstallationTest runs its cases on both engines, like DatabaseTest. SetUp loads the seed rows,
// reads the start-up file (data source replaced by the test's database, installation folder by
// testdata/), binds the context and, unless a fixture says otherwise, runs Setup.initApplication
// and Setup.initSession. Tests log an administrator in the way the login does it: session values
// and the login row's sessionId.
#pragma once

#include <memory>
#include <string>

#include "cms/testsupport/KilledRun.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/asp/ObjectContext.h"

namespace vorpix {
class cManager;
}

namespace vorpix::testsupport {

// The testdata/ folder of the source tree, with a final "/".
std::string testInstallationFolder();

// Runs testdata/seed.sql on the connection.
void loadSeedRows(platform::ado::Connection& connection);

class InstallationTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fixtures that test the start-up themselves turn these off before SetUp.
    bool runInitApplication_ = true;
    bool runInitSession_ = true;
    std::string userAgent_ = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)";

    platform::asp::MemoryApplication& application() { return *application_; }
    platform::asp::MemorySession& session() { return *session_; }
    platform::asp::MemoryResponse& response() { return *response_; }
    const std::shared_ptr<platform::asp::ObjectContext>& context() { return context_; }

    // A context for another visitor (own session and response) over the same Application.
    std::shared_ptr<platform::asp::ObjectContext> otherVisitor(const std::string& sessionId,
                                                               std::shared_ptr<platform::asp::MemorySession>* session = nullptr);
    // Binds a request with this query text (and the test's user agent) into the context.
    void setRequest(const std::string& query, const std::string& host = "www.example.com");

    // What a successful login leaves behind, for login `loginId` in `session`.
    void logIn(std::int16_t loginId, platform::asp::Session& session);
    void logIn(std::int16_t loginId) { logIn(loginId, *session_); }

    // The search page 20 of website 01.en (01.en.05, live, of type "A" with no template) and its
    // VORPIX_SEARCH row: 10 results a page, pages and documents of this website, no scopes.
    void addSearchPage();

    // A change made in a process of its own (KilledRun.h) by a manager of the test's request, on a
    // connection of the child's own, as a page request makes it; the request and the database
    // are the test's when the child runs (a test that makes its installation anew between two
    // runs has each run work on the new one). `change` answers whether it answered as it should.
    ChildWork managerChange(std::function<bool(cManager&)> change);

    // The connection as a Variant, as pages hand it to connect().
    platform::com::Variant connVar();
    // Runs a statement on the test database.
    void exec(const std::string& sql);
    // The first column of the first row of a query, or Empty.
    platform::com::Variant scalar(const std::string& sql);

private:
    std::shared_ptr<platform::asp::MemoryApplication> application_;
    std::shared_ptr<platform::asp::MemorySession> session_;
    std::shared_ptr<platform::asp::MemoryResponse> response_;
    std::shared_ptr<platform::asp::MemoryServer> server_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::unique_ptr<platform::asp::ObjectContext::Scope> scope_;
};

}  // namespace vorpix::testsupport
