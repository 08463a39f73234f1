// RemoteCatalogRoad_test.cpp - one catalog for a load-balanced installation, end to end: two
// vorpix-web over one PostgreSQL database, whose search page names the catalog on server web1;
// web1's catalog is served by xapian-tcpsrv on 127.0.0.1. A page published through web2 is found
// through web1 and web2; with the catalog server stopped, the search page says so at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "Administration.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/asp/ObjectContext.h"
#include "platform/search/tests/CatalogServer.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace asp = platform::asp;
namespace ado = platform::ado;
namespace page = webhost::demo::page;

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RemoteCatalogRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vorpix::testsupport::engineAvailable(ado::Engine::PostgreSQL)) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
        db_ = std::make_unique<vorpix::testsupport::TestDatabase>(ado::Engine::PostgreSQL, false);
        root_ = fs::temp_directory_path() / ("vorpix-remote-catalog-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "net");
        for (const char* server : {"web1", "web2"}) {
            webhost::demo::prepareDemoInstallation(root_ / server);
            fs::create_directory_symlink(root_ / server, root_ / "net" / server);  // the mounted share
        }
        // The catalog server answers for web1 with web1's own catalog.
        catalogServer_ = std::make_unique<platform::search::testsupport::CatalogServer>((root_ / "web1/search/catalog").string());
        ASSERT_TRUE(catalogServer_->start());
        for (const char* server : {"web1", "web2"})
            setStartupValues(root_ / server, {{"vorpix_odbc", db_->connectionText()},
                                              {"vorpix_loadBalancing_shareRoot", (root_ / "net").string() + "/{server}/"},
                                              {"vorpix_search_catalogServers", catalogServer_->setting("web1")}});

        // The demo's rows on the shared database; both servers listed, the search page asking web1.
        connection_ = db_->connect();
        webhost::demo::copyDatabase(root_ / "web1/vorpix.db", connection_);
        connection_->Execute("insert into VORPIX_SERVERS (serverName, serverDescription, serverIP, lock) values "
                             "(N'web1', N'', '127.0.0.1', ''), (N'web2', N'', '127.0.0.1', '')");
        connection_->Execute("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
                             "('vorpix_loadBalancing_shareName', N'site', 'C', 0)");
        connection_->Execute("update VORPIX_SEARCH set search_catalogLocation = 1, search_serverName = N'Web1', "
                             "search_webshare = N'web1/site' where search_pageId = " + std::to_string(page::search));
        addEditor(*connection_);
        for (const char* server : {"web1", "web2"}) {
            hosts_.push_back(std::make_unique<ServerProcess>(root_ / server));
            ASSERT_TRUE(hosts_.back()->started()) << hosts_.back()->log();
        }
    }
    void TearDown() override {
        hosts_.clear();
        catalogServer_.reset();
        scope_.reset();
        connection_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
        db_.reset();
    }

    // The administration's manager on host `server`, for the logged-in editor.
    std::unique_ptr<vorpix::cManager> editor(const char* server) {
        return editorManager(root_ / server, connection_, "REMOTE-CATALOG", "/vorpix/admin.asp", scope_);
    }
    Visitor::Visit search(std::size_t host, const std::string& words) {
        return Visitor(hosts_[host]->port())
            .get("/vorpix_search/search.asp?pageId=" + std::to_string(page::search) + "&search_string=" + words);
    }

    std::unique_ptr<vorpix::testsupport::TestDatabase> db_;
    fs::path root_;
    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<asp::ObjectContext::Scope> scope_;
    std::unique_ptr<platform::search::testsupport::CatalogServer> catalogServer_;
    std::vector<std::unique_ptr<ServerProcess>> hosts_;
};

}  // namespace

TEST_F(RemoteCatalogRoad, APagePublishedThroughOneHostIsFoundThroughTheOther) {
    // The demo's own pages, from the catalog server, through either host.
    for (std::size_t host : {0u, 1u}) {
        auto found = search(host, "assembled");
        EXPECT_TRUE(has(found.body, "Results 1 to 1")) << host << found.body << hosts_[host]->log();
        EXPECT_TRUE(has(found.body, "href=\"/vrx.asp?pageId=1\"")) << found.body;
    }
    EXPECT_TRUE(has(search(0, "quetzal").body, "No results !"));

    auto eve = editor("web2");
    ASSERT_EQ(eve->checkOut("01.en.08"), "M100");
    ASSERT_EQ(eve->saveBody("10", 1, "<h1>Draft</h1><p>A quetzal published on web2.</p>"), "0");
    ASSERT_EQ(eve->checkIn("10"), "M000");
    ASSERT_EQ(eve->approvePage("10", 1), "M001");
    ASSERT_EQ(eve->publishPage("10"), "1");

    for (std::size_t host : {0u, 1u}) {
        auto found = search(host, "quetzal");
        EXPECT_TRUE(has(found.body, "Results 1 to 1")) << host << found.body << hosts_[host]->log();
        EXPECT_TRUE(has(found.body, "href=\"/vrx.asp?pageId=" + std::to_string(page::draft) + "\"")) << found.body;
    }

    // The catalog server stopped: the search page answers with the refusal, without waiting.
    catalogServer_->stop();
    const auto start = std::chrono::steady_clock::now();
    auto refused = search(1, "quetzal");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(refused.status, 200);
    EXPECT_TRUE(has(refused.body, "Error initializing query object (new recordset) !")) << refused.body;
    EXPECT_LT(took, std::chrono::seconds(2));
}
