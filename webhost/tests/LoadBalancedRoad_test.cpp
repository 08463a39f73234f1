// LoadBalancedRoad_test.cpp - two web servers of one load-balanced installation end to end: two
// vorpix-web processes, each over its own installation folder, share one PostgreSQL database whose
// server list names both. A document saved through one host's library is served by the other
// host's secured download, and deleting its folder removes it from both. And the README's recipe
// as it is written: two hosts on one machine over the demo in one database, a picture uploaded
// through one host and served by the other, the uploader's session known to its own host only,
// and the search mirror written, rebuilt and found on both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Administration.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "cms/core/cManager.h"
#include "cms/search/Search.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/ObjectContext.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/Process.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;
namespace asp = platform::asp;
namespace ado = platform::ado;
namespace page = webhost::demo::page;

namespace {

class LoadBalancedRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vorpix::testsupport::engineAvailable(ado::Engine::PostgreSQL)) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
        db_ = std::make_unique<vorpix::testsupport::TestDatabase>(ado::Engine::PostgreSQL);
        root_ = fs::temp_directory_path() / ("vorpix-load-balanced-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "net");
        for (const char* server : {"web1", "web2"}) {
            webhost::demo::prepareDemoInstallation(root_ / server);
            // The installation's start-up file pointed at the shared database and at the servers' shares.
            setStartupValues(root_ / server, {{"vorpix_odbc", db_->connectionText()},
                                              {"vorpix_loadBalancing_shareRoot", (root_ / "net").string() + "/{server}/"}});
            fs::create_directory_symlink(root_ / server, root_ / "net" / server);  // the mounted share
        }
        connection_ = db_->connect();
        connection_->Execute("insert into VORPIX_SERVERS (serverName, serverDescription, serverIP, lock) values "
                             "(N'web1', N'', '127.0.0.1', ''), (N'web2', N'', '127.0.0.1', '')");
        connection_->Execute("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
                             "('vorpix_loadBalancing_shareName', N'site', 'C', 0)");
        addEditor(*connection_);
        for (const char* server : {"web1", "web2"}) {
            hosts_.push_back(std::make_unique<ServerProcess>(root_ / server));
            ASSERT_TRUE(hosts_.back()->started()) << hosts_.back()->log();
        }
    }
    void TearDown() override {
        hosts_.clear();
        scope_.reset();
        connection_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
        db_.reset();
    }

    // The administration's manager on host web1, for a logged-in administrator.
    std::unique_ptr<vorpix::cManager> administration() {
        return editorManager(root_ / "web1", connection_, "LOAD-BALANCED", "/vorpix/upload.asp", scope_);
    }
    long rows(const std::string& sql) {
        ado::Recordset rs;
        rs.Open(sql, connection_);
        return platform::vb::CLng(rs.Fields(0).Value());
    }

    std::unique_ptr<vorpix::testsupport::TestDatabase> db_;
    fs::path root_;
    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<asp::ObjectContext::Scope> scope_;
    std::vector<std::unique_ptr<ServerProcess>> hosts_;
};

}  // namespace

TEST_F(LoadBalancedRoad, ADocumentSavedOnOneHostIsServedByTheOtherAndItsFolderLeavesBoth) {
    auto eve = administration();
    // The demo's own document folder 001 has no row here: the new folder takes 001 and its old
    // files go on both hosts.
    const std::string folder = eve->addFolder("01", "", "Reports", "documents");
    ASSERT_EQ(folder, "001");
    for (const char* server : {"web1", "web2"})
        EXPECT_FALSE(fs::exists(root_ / server / "wwwroot/myDocuments/01/001/members.txt")) << server;
    for (const char* server : {"web1", "web2"}) EXPECT_TRUE(fs::is_directory(root_ / server / "wwwroot/myDocuments/01/001")) << server;

    // The upload page stores the file here, repeats it on the other servers and registers it.
    const fs::path file = root_ / "web1/wwwroot/myDocuments/01/001/report.pdf";
    std::ofstream(file, std::ios::binary) << "%PDF-1.4 the yearly report";
    EXPECT_TRUE(eve->replicateFile(file.string()));
    EXPECT_EQ(eve->saveFile("01", "001", "documents", "report.pdf", "Yearly report"), "report.pdf");
    EXPECT_EQ(rows("select count(*) from VORPIX_DOCUMENTS where doc_filename = '001/report.pdf'"), 1);

    Visitor other(hosts_[1]->port());
    auto served = other.get("/myDocuments/01/001/report.pdf");
    EXPECT_EQ(served.status, 200) << served.body << hosts_[1]->log();
    EXPECT_EQ(served.body, "%PDF-1.4 the yearly report");

    EXPECT_TRUE(eve->deleteFolder("01", "001", "documents"));
    for (const char* server : {"web1", "web2"}) EXPECT_FALSE(fs::exists(root_ / server / "wwwroot/myDocuments/01/001")) << server;
    EXPECT_EQ(rows("select count(*) from VORPIX_DOCUMENTS"), 0);
    EXPECT_EQ(rows("select count(*) from VORPIX_DOCUMENTS_FOLDERS"), 0);
    EXPECT_EQ(other.get("/myDocuments/01/001/report.pdf").status, 404);
    EXPECT_EQ(Visitor(hosts_[0]->port()).get("/myDocuments/01/001/report.pdf").status, 404);
}

namespace {

// The README's recipe as it is written: the demo over one database, a copy of its folder for the
// second host, each host reaching the other's folder as the share of its server, beside its own.
class LoadBalancedRecipe : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vorpix::testsupport::engineAvailable(ado::Engine::PostgreSQL)) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
        db_ = std::make_unique<vorpix::testsupport::TestDatabase>(ado::Engine::PostgreSQL, /*withSchema=*/false);
        lb_ = fs::temp_directory_path() / ("vorpix-lb-recipe-" + std::to_string(::getpid()));
        fs::remove_all(lb_);
        fs::create_directories(lb_);
        const auto made = platform::win32::runAndWait(
            {(fs::path(VORPIX_BINARY_DIR) / "bin" / "vorpix-demo").string(), "--database", db_->connectionText(), (lb_ / "web1").string()},
            std::chrono::minutes(2));
        ASSERT_EQ(made.exitCode, 0);
        fs::copy(lb_ / "web1", lb_ / "web2", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        setStartupValues(lb_ / "web2", {{"vorpix_install_path", (lb_ / "web2").string() + "/"}});
        for (const char* server : {"web1", "web2"})
            setStartupValues(lb_ / server, {{"vorpix_loadBalancing_shareRoot", "../{server}/"}});
        connection_ = db_->connect();
        connection_->Execute("insert into VORPIX_SERVERS (serverName, serverDescription, serverIP, lock) values "
                             "('web1', '', '127.0.0.1', ''), ('web2', '', '127.0.0.1', '')");
        connection_->Execute("insert into VORPIX_SETUP (parameter, value, dataType, loginId) values "
                             "('vorpix_loadBalancing_shareName', 'site', 'C', 0)");
        web1_ = std::make_unique<ServerProcess>(lb_ / "web1");
        web2_ = std::make_unique<ServerProcess>(lb_ / "web2");
        ASSERT_TRUE(web1_->started()) << web1_->log();
        ASSERT_TRUE(web2_->started()) << web2_->log();
    }
    void TearDown() override {
        web1_.reset();
        web2_.reset();
        scope_.reset();
        connection_.reset();
        std::error_code ec;
        fs::remove_all(lb_, ec);
        db_.reset();
    }

    std::unique_ptr<vorpix::testsupport::TestDatabase> db_;
    fs::path lb_;
    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<asp::ObjectContext::Scope> scope_;
    std::unique_ptr<ServerProcess> web1_, web2_;
};

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

TEST_F(LoadBalancedRecipe, PicturesUploadedThroughOneHostAreServedByTheOther) {
    ServerProcess& web1 = *web1_;
    ServerProcess& web2 = *web2_;
    {
        Visitor sa(web1.port());
        auto login = sa.post("/vorpix/login.asp", {{"username", "sa"}, {"password", "demo"}});
        ASSERT_EQ(login.status, 200) << login.body;
        ASSERT_FALSE(sa.cookie().empty());
        std::ifstream in(fs::path(VORPIX_SOURCE_DIR) / "webhost/demo/site/wwwroot/images/01/001/lighthouse.png", std::ios::binary);
        const std::string picture((std::istreambuf_iterator<char>(in)), {});
        const httplib::MultipartFormDataItems form = {{"actiontyp", "uploadfile", "", ""},
                                                      {"uploadfilephoto", picture, "lighthouse.png", "image/png"}};
        const httplib::Headers cookie = {{"Cookie", "vorpix_session=" + sa.cookie()}};
        const std::string receive = "/scrivane3/scrvreceive.asp?site=01";
        auto stored = httplib::Client("127.0.0.1", web1.port()).Post(receive, cookie, form);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->status, 200) << stored->body << web1.log();
        EXPECT_TRUE(has(stored->body, "lighthouse.png")) << stored->body;

        auto served = Visitor(web2.port()).get("/images/01/lighthouse.png");
        EXPECT_EQ(served.status, 200) << web2.log();
        EXPECT_EQ(served.contentType, "image/png");
        EXPECT_EQ(served.body, picture);

        // A single media file, posted raw, and posted again over itself: the other host serves the last.
        httplib::Client one("127.0.0.1", web1.port());
        for (const std::string bytes : {"GIF89a first", "GIF89a second"}) {
            auto posted = one.Post("/scrivane3/upload/01/coast/buoy.gif", cookie, bytes, "application/octet-stream");
            ASSERT_TRUE(posted);
            EXPECT_EQ(posted->status, 200) << posted->body << web1.log();
            EXPECT_EQ(Visitor(web2.port()).get("/images/01/coast/buoy.gif").body, bytes);
        }

        // The session lives in the host that started it: the other host does not know it.
        auto elsewhere = httplib::Client("127.0.0.1", web2.port()).Post(receive, cookie, form);
        ASSERT_TRUE(elsewhere);
        EXPECT_EQ(elsewhere->status, 403);
    }
}

TEST_F(LoadBalancedRecipe, TheSearchMirrorIsWrittenAndDeletedOnEveryServer) {
    addEditor(*connection_);
    auto eve = editorManager(lb_ / "web1", connection_, "LB-MIRROR", "/vorpix/admin.asp", scope_);
    const fs::path draft = "search/html/en/01/01.en.08.html";
    for (const char* server : {"web1", "web2"}) EXPECT_FALSE(fs::exists(lb_ / server / draft)) << server;

    // Publishing a page on web1 writes its mirror file on both servers, byte for byte the same.
    ASSERT_EQ(eve->checkOut("01.en.08"), "M100");
    ASSERT_EQ(eve->saveBody(std::to_string(page::draft), 1, "<p>A quetzal published on web1.</p>"), "0");
    ASSERT_EQ(eve->checkIn(std::to_string(page::draft)), "M000");
    ASSERT_EQ(eve->approvePage(std::to_string(page::draft), 1), "M001");
    ASSERT_EQ(eve->publishPage(std::to_string(page::draft)), "1");
    const std::string written = fileText(lb_ / "web1" / draft);
    EXPECT_NE(written.find(std::string("q\0u\0e\0t\0z\0a\0l\0", 14)), std::string::npos);  // UTF-16
    EXPECT_EQ(fileText(lb_ / "web2" / draft), written);

    // A whole rebuild deletes the language folders on every server first: a copy of a page that
    // left the live copy goes from both; every live page's copy is there again on both.
    for (const char* server : {"web1", "web2"}) std::ofstream(lb_ / server / "search/html/en/01/01.en.77.html") << "gone";
    vorpix::Search search;
    search.connect(platform::com::Variant(connection_));
    EXPECT_EQ(search.initializePages(""), "0");
    for (const char* server : {"web1", "web2"}) {
        EXPECT_FALSE(fs::exists(lb_ / server / "search/html/en/01/01.en.77.html")) << server;
        EXPECT_EQ(fileText(lb_ / server / draft), written) << server;
        EXPECT_TRUE(fs::exists(lb_ / server / "search/html/en/01/01.en.01.html")) << server;
    }

    // A folder has no copy: a run for the folder deletes its file on both servers.
    const std::string folder = eve->getNodeId(page::news);
    ASSERT_EQ(eve->getPageType(folder), "F");
    const fs::path folderFile = "search/html/en/01/" + folder + ".html";
    for (const char* server : {"web1", "web2"}) std::ofstream(lb_ / server / folderFile) << "a folder";
    EXPECT_EQ(search.initializePages(folder), "0");
    for (const char* server : {"web1", "web2"}) EXPECT_FALSE(fs::exists(lb_ / server / folderFile)) << server;

    // The page is found through the host that did not publish it.
    auto found = Visitor(web2_->port())
                     .get("/vorpix_search/search.asp?pageId=" + std::to_string(page::search) + "&search_string=quetzal");
    EXPECT_TRUE(has(found.body, "Results 1 to 1")) << found.body << web2_->log();
}
