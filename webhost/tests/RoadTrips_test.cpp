// RoadTrips_test.cpp - what one view of the demo's home page and of a page four levels deep costs
// the database, on both engines: the statements and the round trips of a request, as the public
// page runs it (its reads kept, on PostgreSQL sent ahead together), counted on a connection of its
// own by the statement observer, and the page itself exactly what it is when every member reads
// on its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "cms/core/GlobalAsa.h"
#include "cms/core/Setup.h"
#include "cms/pageserver/cServer.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/StatementObserver.h"
#include "platform/asp/ObjectContext.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/demo/GeneratedPages.h"

namespace {

namespace ado = platform::ado;
namespace asp = platform::asp;
namespace fs = std::filesystem;
using ado::Engine;
using platform::com::Variant;

class RoadTrips : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!vorpix::testsupport::engineAvailable(GetParam())) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
        folder_ = fs::temp_directory_path() / ("vorpix-road-trips-" + std::to_string(::getpid()) + "-" +
                                               std::string(ado::engineName(GetParam())));
        fs::remove_all(folder_);
        webhost::demo::prepareDemoInstallation(folder_);
        connectionText_ = "sqlite:" + (folder_ / "vorpix.db").string();
        if (GetParam() == Engine::PostgreSQL) {
            db_ = std::make_unique<vorpix::testsupport::TestDatabase>(Engine::PostgreSQL, false);
            webhost::demo::copyDatabase(folder_ / "vorpix.db", db_->connect());
            connectionText_ = db_->connectionText();
        }
        {
            ado::Connection c;
            c.Open(connectionText_);
            tree_ = webhost::demo::addGeneratedTree(c, 100);
            c.Close();
        }
        for (const auto& s : vorpix::readGlobalAsa((folder_ / "global.asa").string())) app_->SetValue(s.key, s.value);
        app_->SetValue("vorpix_odbc", Variant(connectionText_));
        app_->SetValue("vorpix_install_path", Variant(folder_.string() + "/"));
        server_ = std::make_shared<asp::MemoryServer>(folder_ / "wwwroot");
        auto ctx = context(std::make_shared<asp::MemorySession>("setup"), 1);
        asp::ObjectContext::Scope scope(ctx);
        vorpix::Setup(ctx).initApplication();
    }
    void TearDown() override {
        db_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    std::shared_ptr<asp::ObjectContext> context(std::shared_ptr<asp::MemorySession> session, int page) {
        asp::RequestData data;
        data.path = "/vrx.asp";
        data.query = "pageId=" + std::to_string(page);
        data.headers = {{"Host", "www.example.com"}};
        return std::make_shared<asp::ObjectContext>(session, app_, std::make_shared<asp::MemoryRequest>(data),
                                                    std::make_shared<asp::MemoryResponse>(session), server_);
    }

    // One view of the page in a session that has seen it before, on `conn`: as the public page
    // runs it (`keep`), or with every member reading on its own. Answers the page's HTML.
    std::string view(int page, const std::shared_ptr<ado::Connection>& conn, bool keep) {
        auto ctx = context(session_, page);
        if (keep) ctx->keepReads();
        asp::ObjectContext::Scope scope(ctx);
        ado::ReadSnapshot snapshot(*conn);
        if (!keep) snapshot.end();
        vorpix::cServer s(ctx);
        s.connect(Variant(conn));
        s.setCodePage();
        s.getPage(std::to_string(page));
        EXPECT_EQ(s.securityCheck(), "") << page;
        std::string html = s.buildLinks(s.vorpix_preparePage(), "01");
        snapshot.end();
        s.logPage(std::to_string(page));
        return html;
    }

    fs::path folder_;
    std::string connectionText_;
    std::unique_ptr<vorpix::testsupport::TestDatabase> db_;
    webhost::demo::GeneratedTree tree_;
    std::shared_ptr<asp::MemoryApplication> app_ = std::make_shared<asp::MemoryApplication>();
    std::shared_ptr<asp::MemoryServer> server_;
    std::shared_ptr<asp::MemorySession> session_ = std::make_shared<asp::MemorySession>("visitor");
};

TEST_P(RoadTrips, AViewOfTheHomePageAndOfADeepPageStaysWithinItsStatementsAndRoundTrips) {
    ASSERT_FALSE(tree_.deepPage.empty());
    const bool pg = GetParam() == Engine::PostgreSQL;
    struct Case {
        const char* what;
        int page;
        const char* shows;
        int statements;  // at most
        int trips;       // at most, where every statement is one (PostgreSQL)
    } cases[] = {
        {"the home page", webhost::demo::page::home, "Welcome to the Vorpix demo", 22, 7},
        {"a page four levels deep", tree_.deepPageId, " of the archive.", pg ? 35 : 46, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int statements = 0, trips = 0;
        std::shared_ptr<ado::Connection> counted;
        {
            ado::ScopedStatementObserver count([&](const ado::StatementEvent& e) {
                ++statements;
                trips += e.together ? 0 : 1;
            });
            counted = std::make_shared<ado::Connection>();
            counted->Open(connectionText_);
        }
        // Once the connection has served the page before (on PostgreSQL its statements are then
        // prepared), and again.
        const std::string plain = view(c.page, counted, false);
        EXPECT_NE(plain.find(c.shows), std::string::npos) << plain;
        view(c.page, counted, true);
        statements = trips = 0;
        EXPECT_EQ(view(c.page, counted, true), plain);
        EXPECT_LE(statements, c.statements);
        if (pg) {
            EXPECT_LE(trips, c.trips);
        }
        counted->Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, RoadTrips, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         vorpix::testsupport::engineParamName);

}  // namespace
