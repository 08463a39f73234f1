// RemoteCatalog_test.cpp - a catalog asked on its catalog server (xapian-tcpsrv on 127.0.0.1)
// through the installation's server setting, as it answers on its own machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CatalogServer.h"
#include "platform/com/ComError.h"
#include "platform/search/Catalog.h"
#include "platform/search/Query.h"
#include "platform/vb/Conversions.h"

namespace fs = std::filesystem;
using namespace platform::search;

namespace {

// Runs the same queries against a catalog on disk and against that catalog served by a local
// server process, and expects equal rows from both. The fixture writes twelve HTML pages and one
// text file into a temporary folder, indexes them and then starts the server, so both query
// builders read one catalog. The remote builder also gets a local path that does not exist, which
// leaves the server as its only source of answers. One test stops and restarts the server under an
// open result set. The last test needs neither server nor folder, as it only parses a setting.
class RemoteCatalog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::CatalogServer::available()) GTEST_SKIP() << "xapian-tcpsrv (xapian-tools) is not installed";
        // The process id and the test's name keep parallel runs out of each other's files; what an
        // earlier process with the same id left behind is cleared next.
        root_ = fs::temp_directory_path() / ("vorpix-remote-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        // Odd pages say river and even ones harbour, six of each, while "annual" is on all twelve.
        // With plan.txt that makes the 13 rows a later test counts.
        for (int i = 1; i <= 12; ++i)
            write("search/html/en/01/01.en." + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".html",
                  "<html lang=\"en\"><title>Page " + std::to_string(i) + "</title><body>annual reports " +
                      std::string(i % 2 ? "river" : "harbour") + "</body></html>");
        write("wwwroot/docs/01/plan.txt", "annual plan");
        CatalogOptions options;
        options.root = root_.string();
        Catalog(catalog(), options).rebuild({(root_ / "search/html").string(), (root_ / "wwwroot/docs").string()});
        server_ = std::make_unique<testsupport::CatalogServer>(catalog());
        ASSERT_TRUE(server_->start());
    }
    void TearDown() override {
        // The server goes before the catalog files it reads are deleted. After a skip this still
        // runs, with no server and an empty root_.
        server_.reset();
        fs::remove_all(root_);
    }
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
    }
    std::string catalog() const { return (root_ / "search/catalog").string(); }

    // The query of a web server that sees the catalog's installation through the share \\srv1\site\.
    Query remote(const std::string& text, const std::string& servers) {
        Query q("/nonexistent/catalog", "\\\\srv1\\site\\", readCatalogServers(servers));
        q.Catalog = "query://srv1/web";
        q.Columns = "filename,path,doctitle,rank";
        // Pages with equal ranks need the title as a second key; without it their order could
        // differ between the two sides and the row comparisons would fail.
        q.SortBy = "rank[d],doctitle";
        q.QueryText = text;
        return q;
    }
    Query local(const std::string& text) {
        Query q(catalog(), root_.string());
        q.Catalog = "web";
        q.Columns = "filename,path,doctitle,rank";
        q.SortBy = "rank[d],doctitle";
        q.QueryText = text;
        return q;
    }
    static std::vector<std::string> rows(ResultSet& rs, const char* column) {
        std::vector<std::string> out;
        // MoveFirst lets the same result set be read once per column, here for filename and then
        // for rank.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back(platform::vb::TextOf(rs.Field(column)));
        return out;
    }

    fs::path root_;
    std::unique_ptr<testsupport::CatalogServer> server_;
};

}  // namespace

TEST_F(RemoteCatalog, AnswersAsTheLocalCatalogDoesInTheNamesOfTheShare) {
    for (const char* text : {"(@all annual)", "(($all river))", "(@all annual) AND (#filename=*.txt)", "(@doctitle page)"}) {
        auto here = local(text);
        // The setting spells the name SRV1 and the catalog says srv1, so this also checks that
        // case does not matter.
        auto there = remote(text, server_->setting("SRV1"));
        Util::AddScopeToQuery(here, (root_ / "search/html/en").string(), "DEEP");
        Util::AddScopeToQuery(there, "\\\\srv1\\site\\search\\html\\en", "DEEP");
        auto a = here.CreateRecordset("");
        auto b = there.CreateRecordset("");
        EXPECT_EQ(rows(*a, "filename"), rows(*b, "filename")) << text;
        EXPECT_EQ(rows(*a, "rank"), rows(*b, "rank")) << text;
    }
    // The setting holds two servers and the catalog's name must pick the second. The path must
    // come back in the share's form, not as the server's own path under root_.
    auto q = remote("(@all plan)", "other=10.0.0.1:1, " + server_->setting("srv1"));
    auto rs = q.CreateRecordset("");
    ASSERT_EQ(rs->RecordCount(), 1u);
    EXPECT_EQ(platform::vb::TextOf(rs->Field("path")), "\\\\srv1\\site\\wwwroot\\docs\\01\\plan.txt");
}

TEST_F(RemoteCatalog, OnlyTheServersOfTheSettingAreAskedAndAStoppedOneIsRefused) {
    struct Case {
        std::string servers;
        std::string catalog;
    } refused[] = {
        {"", "query://srv1/web"},                                // no server setting
        {server_->setting("srv2"), "query://srv1/web"},          // another server's name
        {server_->setting("srv1"), "query://127.0.0.1/web"},     // a host named by the catalog is no server
        {server_->setting("srv1"), "query://srv1/"},             // no catalog name
        {server_->setting("srv1"), "query://srv1/../web"},       // no plain name
        {"srv1=127.0.0.1:0", "query://srv1/web"},                // no port
        {"srv1=-oProxyCommand:1", "query://srv1/web"},           // no host
    };
    for (const auto& c : refused) {
        // The setting is parsed here, outside the EXPECT_THROW, so a bad entry must not raise
        // until the recordset is created.
        auto q = remote("(@all annual)", c.servers);
        q.Catalog = c.catalog;
        EXPECT_THROW(q.CreateRecordset(""), platform::com::ComError) << c.servers << " " << c.catalog;
    }

    // A cached result set connects again once when its server went away and came back; a page
    // turn to a server that stays away is refused.
    auto q = remote("(@all annual)", server_->setting("srv1"));
    auto rs = q.CreateRecordset("");
    ASSERT_EQ(rs->RecordCount(), 13u);
    server_->stop();
    // The result set got its host and port before the stop, so the restarted server has to be
    // reachable there.
    ASSERT_TRUE(server_->start());
    rs->setBookmark(platform::com::Variant(std::int32_t(5)));
    EXPECT_FALSE(platform::vb::TextOf(rs->Field("filename")).empty());
    server_->stop();
    EXPECT_THROW(rs->setBookmark(platform::com::Variant(std::int32_t(7))), platform::com::ComError);
    // A new query with a correct setting is refused too, because no server answers.
    auto gone = remote("(@all annual)", server_->setting("srv1"));
    EXPECT_THROW(gone.CreateRecordset(""), platform::com::ComError);
}

TEST(CatalogServers, TheSettingGivesEachNameItsHostAndPort) {
    // Two entries survive: names are trimmed and lowercased, and the IPv6 host loses its brackets.
    // The rest is dropped: an empty entry, one without "=", port 99999 (above 65535), an empty
    // host, and a port that is no plain number.
    const auto servers = readCatalogServers(" Srv1 = 10.0.0.7:6431 ,srv2=[fd00::7]:6432,, bad, x=host:99999, y=:1, z=h:1:2x");
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers.at("srv1").host, "10.0.0.7");
    EXPECT_EQ(servers.at("srv1").port, 6431);
    EXPECT_EQ(servers.at("srv2").host, "fd00::7");
    EXPECT_EQ(servers.at("srv2").port, 6432);
}
