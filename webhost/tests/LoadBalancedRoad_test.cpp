// LoadBalancedRoad_test.cpp - two web servers of one load-balanced installation end to end: two
// vorpix-web processes, each over its own installation folder, share one PostgreSQL database whose
// server list names both. A document saved through one host's library is served by the other
// host's secured download, and deleting its folder removes it from both. And the README's recipe
// as it is written: two hosts on one machine over the demo in one database, a picture uploaded
// through one host and served by the other, the uploader's session known to its own host only,
// and the search mirror written, rebuilt and found on both. One host restarted, or killed and
// started again, leaves the other host's editor at work; publishes killed at every step on one
// server are caught up by the other by itself, whose search finds the live text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <memory>

#include "Administration.h"
#include "ServerProcess.h"
#include "Visitor.h"
#include "cms/core/cManager.h"
#include "cms/rights/AdminPassword.h"
#include "cms/search/Search.h"
#include "cms/testsupport/KilledRun.h"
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
        // The site the documents' folders belong to: a folder is added only below a site there.
        connection_->Execute("insert into VORPIX_SITES (site, name, description, lock) values "
                             "('01', N'Demo', N'', '')");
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

// A client of a host that waits as long as a loaded machine may need (a password check is slow
// by design).
httplib::Client patientClient(int port) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    c.set_write_timeout(60, 0);
    return c;
}

// An administrator's login through a host: the id of the session it opened, "" when refused.
std::string adminSession(int port, const std::string& user, const std::string& password) {
    auto res = patientClient(port).Post("/vorpix/login.asp", httplib::Params{{"username", user}, {"password", password}});
    if (!res || res->status != 303) return "";
    const std::string set = res->get_header_value("Set-Cookie");
    const auto eq = set.find('=');
    return set.substr(eq + 1, set.find(';') - eq - 1);
}

// The editor's upload of a picture into site 01 through a host, and the site's picture list, as
// the editor asks for them: their HTTP status.
int uploadPicture(int port, const std::string& session, const std::string& name) {
    std::ifstream in(fs::path(VORPIX_SOURCE_DIR) / "webhost/demo/site/wwwroot/images/01/harbour.png", std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(in)), {});
    auto res = patientClient(port)
                   .Post("/scrivane3/scrvreceive.asp?site=01", {{"Cookie", "vorpix_session=" + session}},
                         httplib::MultipartFormDataItems{{"actiontyp", "uploadfile", "", ""},
                                                         {"uploadfilephoto", picture, name, "image/png"}});
    return res ? res->status : 0;
}
int pictureList(int port, const std::string& session) {
    auto res = patientClient(port)
                   .Get("/scrivane3/scrvimages.asp?site=01", {{"Cookie", "vorpix_session=" + session}});
    return res ? res->status : 0;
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

TEST_F(LoadBalancedRecipe, OneHostsRestartOrDeathLeavesTheOtherHostsEditorAtWork) {
    addEditor(*connection_);
    connection_->Execute("update VORPIX_LOGINS set password = N'" + vorpix::rights::adminPasswordHash("eve-pass") +
                         "' where loginId = 50");
    // Kim works through web1.
    connection_->Execute(
        "set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, job, "
        "email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) values (51, "
        "N'kim', N'" + vorpix::rights::adminPasswordHash("kim-pass") +
        "', N'Kim', N'', N'', 0, '', '', '', '', '', '', '', ''); set identity_insert VORPIX_LOGINS off");
    auto sessionOf = [&](int loginId) {
        ado::Recordset rs;
        rs.Open("select sessionId from VORPIX_LOGINS where loginId = " + std::to_string(loginId), connection_);
        return platform::vb::TextOf(rs.Fields(0).Value());
    };
    // Eve edits through web2: her uploads and her picture list need her administrator's session.
    const std::string eve = adminSession(web2_->port(), "eve", "eve-pass");
    ASSERT_FALSE(eve.empty()) << web2_->log();
    EXPECT_EQ(uploadPicture(web2_->port(), eve, "before.png"), 200) << web2_->log();
    EXPECT_EQ(pictureList(web2_->port(), eve), 200);

    struct Case {
        const char* how;
        int signal;
    } cases[] = {{"web1 stopped and started again", SIGTERM}, {"web1 killed with -9 and started again", SIGKILL}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string kim = adminSession(web1_->port(), "kim", "kim-pass");
        ASSERT_FALSE(kim.empty()) << web1_->log();
        EXPECT_EQ(sessionOf(51), kim);
        web1_->stop(c.signal);
        // A host that stops releases its own logins; one that is killed cannot.
        EXPECT_EQ(sessionOf(51), c.signal == SIGTERM ? "" : kim);
        web1_ = std::make_unique<ServerProcess>(lb_ / "web1");
        ASSERT_TRUE(web1_->started()) << web1_->log();
        // What the dead host left is released by its next start; the other host's editor stays.
        EXPECT_EQ(sessionOf(51), "");
        EXPECT_EQ(sessionOf(50), eve);
        EXPECT_EQ(uploadPicture(web2_->port(), eve, "after" + std::to_string(++round) + ".png"), 200) << web2_->log();
        EXPECT_EQ(pictureList(web2_->port(), eve), 200);
    }
}

TEST_F(LoadBalancedRecipe, PublishesKilledOnOneServerAreCaughtUpByTheOtherByItself) {
    addEditor(*connection_);
    const std::string draft = std::to_string(page::draft);
    const fs::path copy = "search/html/en/01/01.en.08.html";
    // web1 is gone: its host was killed, and what runs its library's publish is killed below.
    // Its folder stays reachable through its share. Nothing runs on web1 from here on.
    web1_->stop(SIGKILL);
    auto eve = editorManager(lb_ / "web1", connection_, "LB-EDITOR", "/vorpix/admin.asp", scope_);
    // A new version checked in and approved (status texts: edit, lock, deletion, approval); a
    // version a killed publish left approved is taken back first.
    auto newVersion = [&](const std::string& word) {
        eve->approvePage(draft, 0);
        ASSERT_EQ(eve->checkOut("01.en.08").substr(1), "100");
        ASSERT_EQ(eve->saveBody(draft, 1, "<p>A " + word + " published on web1.</p>"), "0");
        ASSERT_EQ(eve->checkIn(draft), "M000");
        ASSERT_EQ(eve->approvePage(draft, 1), "M001");
    };
    // The publish of web1's library as a request of eve's session runs it, in a process of its own.
    auto own = std::make_shared<std::shared_ptr<ado::Connection>>();
    auto scope = std::make_shared<std::unique_ptr<asp::ObjectContext::Scope>>();
    auto manager = std::make_shared<std::unique_ptr<vorpix::cManager>>();
    const vorpix::testsupport::ChildWork publish{
        [&, own, scope, manager] {
            *own = db_->connect();
            *manager = editorManager(lb_ / "web1", *own, "LB-EDITOR", "/vorpix/admin.asp", *scope);
        },
        [&, manager] { return (*manager)->publishPage(draft) == "1"; }};
    auto liveText = [&] {
        ado::Recordset rs;
        rs.Open("select bodyText from VORPIX_BODIES_LIVE where pageId = " + draft + " and bodyId = 1", connection_);
        return rs.Eof() ? std::string() : platform::vb::TextOf(rs.Fields(0).Value());
    };
    auto due = [&] {
        ado::Recordset rs;
        rs.Open("select count(*) from VORPIX_DUE_WORK", connection_);
        return platform::vb::CLng(rs.Fields(0).Value());
    };
    auto searchOnWeb2 = [&](const std::string& word) {
        return Visitor(web2_->port())
            .get("/vorpix_search/search.asp?pageId=" + std::to_string(page::search) + "&search_string=" + word)
            .body;
    };
    auto utf16 = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) out += std::string{c, '\0'};
        return out;
    };

    newVersion("quetzal");
    const auto events = vorpix::testsupport::eventsOf(publish);
    ASSERT_FALSE(events.empty());
    // The points of every step of the publish that a kill can leave differently: before it, in
    // its unit, at its commit, right after it, amid the search copies' work and at its end.
    const auto all = vorpix::testsupport::killPoints(events);
    int commit = 0;
    while (events[commit].kind != vorpix::testsupport::RunEvent::Kind::Commit) ++commit;
    ++commit;
    std::vector<int> points;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (i < 2 || all[i] == commit || all[i] == commit + 1 || i + 5 > all.size() || i == (all.size() + 2) / 2)
            points.push_back(all[i]);
    const std::string words[] = {"kingfisher", "heron",  "puffin",  "avocet",    "curlew", "dunlin",
                                 "gannet",     "osprey", "plover",  "sandpiper", "warbler", "wren"};
    ASSERT_LE(points.size(), std::size(words));
    std::string before = "quetzal";
    for (std::size_t n = 0; n < points.size(); ++n) {
        const std::string& word = words[n];
        SCOPED_TRACE("published " + word + ", killed before event " + std::to_string(points[n]));
        newVersion(word);
        vorpix::testsupport::runKilledAt(points[n], publish);
        const std::string live = has(liveText(), word) ? word : before;
        ASSERT_TRUE(has(liveText(), live)) << liveText();
        // web2 catches up by itself: its search finds the live text, waited for as a state.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while ((due() > 0 || !has(searchOnWeb2(live), "Results 1 to 1")) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));  // between two looks
        EXPECT_EQ(due(), 0);
        EXPECT_TRUE(has(searchOnWeb2(live), "Results 1 to 1")) << searchOnWeb2(live) << web2_->log();
        for (const char* server : {"web1", "web2"}) {
            EXPECT_TRUE(has(fileText(lb_ / server / copy), utf16(live))) << server;
            if (live != before) {
                EXPECT_FALSE(has(fileText(lb_ / server / copy), utf16(before))) << server;
            }
        }
        if (live != before) {
            EXPECT_FALSE(has(searchOnWeb2(before), "Results 1 to 1")) << searchOnWeb2(before);
        }
        before = live;
    }
}
