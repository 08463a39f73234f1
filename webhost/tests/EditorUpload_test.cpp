// EditorUpload_test.cpp - the editor's transfer client against the web host's receive page: an
// administrator's session stores the file and gets its address back, any session without the
// rights for what it writes is refused, and the real vorpix-web mounts the receive page and the
// raw media posting.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "Administration.h"
#include "EngineDemo.h"
#include "ServerProcess.h"
#include "cms/rights/AdminPassword.h"
#include "upload/client/NvTransfer.h"

namespace fs = std::filesystem;
using scrivane::upload::NvTransfer;

namespace {

const std::string kPage = "/scrivane3/scrvreceive.asp";
const fs::path kPhoto = fs::path(VORPIX_SOURCE_DIR) / "upload/client/tests/data/photo.gif";

class NoWaitClock : public scrivane::upload::WaitClock {
public:
    std::int64_t nowMs() override { return now_; }
    void sleepMs(int ms) override { now_ += ms; }

private:
    std::atomic<std::int64_t> now_{0};
};

scrivane::upload::TransferHost confirmingHost() {
    scrivane::upload::TransferHost host;
    host.clock = std::make_shared<NoWaitClock>();
    host.confirmUpload = [](const std::string&, const std::string&) { return true; };
    return host;
}

// The real vorpix-web over the demo, on either engine, with the logins the cases need: "sa"
// ("demo") may work everywhere, "eve" ("eve-pass", login 50) edits website 01, "nobody"
// ("nobody-pass", login 51) holds no role at all.
class UploadHost : public webhost::testing::EngineDemo {
protected:
    void serve(const std::vector<std::pair<std::string, std::string>>& startupValues = {}) {
        prepare(startupValues);
        webhost::testing::addEditor(connection());
        connection().Execute("update VORPIX_LOGINS set password = N'" + vorpix::rights::adminPasswordHash("eve-pass") +
                             "' where loginId = 50");
        connection().Execute(
            "set identity_insert VORPIX_LOGINS on; insert into VORPIX_LOGINS (loginId, username, password, Name, "
            "job, email, Heraldon, validFrom, validTo, sessionId, ipAddress, time, currentSite, siteLock, lock) "
            "values (51, N'nobody', N'" + vorpix::rights::adminPasswordHash("nobody-pass") +
            "', N'No Body', N'', N'', 0, '', '', '', '', '', '', '', ''); set identity_insert VORPIX_LOGINS off");
        start();
    }
    std::string server() const { return "http://127.0.0.1:" + std::to_string(port()); }
    static std::string idOf(const std::string& cookie) { return cookie.substr(cookie.find('=') + 1); }
    // The files the uploads left in the picture folder's root and in site 01's folder.
    std::vector<std::string> stored() const {
        std::vector<std::string> names;
        for (const char* dir : {"", "01"})
            for (auto& e : fs::directory_iterator(folder() / "wwwroot/images" / dir))
                if (e.is_regular_file() && e.path().filename().string().rfind("photo", 0) == 0)
                    names.push_back(std::string(dir) + (*dir ? "/" : "") + e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The upload's HTTP refusal, "" when it was stored.
    std::string upload(const std::string& cookie, const std::string& query = "") {
        NvTransfer t(confirmingHost());
        std::string error;
        t.Events().FileTransferError.connect(
            [&](const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string& d) { error = d; });
        if (!cookie.empty()) t.SessionCookie("vorpix_session", idOf(cookie));
        t.OpenConnection(server(), 0, 0, "", "", kPage + query);
        return t.SendFile(kPhoto.string(), "") == -1 ? std::string() : error;
    }
};

}  // namespace

TEST_P(UploadHost, AnAdministratorsUploadIsStoredAndItsAddressComesBack) {
    serve();
    NvTransfer t(confirmingHost());
    t.SessionCookie("vorpix_session", idOf(adminLogin("sa", "demo")));
    t.SearchForBestConnection(server(), 0, "", "", kPage, 1);
    EXPECT_EQ(t.BestConnection(), "POST");
    t.OpenConnection(server(), 0, 0, "", "", kPage);
    ASSERT_EQ(t.SendFile(kPhoto.string(), "A photo"), -1) << t.Response();
    EXPECT_EQ(t.URL(), "/images/photo.gif");
    EXPECT_EQ(t.ErrorDescription(), "");
    ASSERT_EQ(t.SendFile(kPhoto.string(), "Again"), -1);
    EXPECT_EQ(t.URL(), "/images/photo(1).gif");
    EXPECT_EQ(stored(), (std::vector<std::string>{"photo(1).gif", "photo.gif"}));
    std::ifstream copy(folder() / "wwwroot/images/photo.gif", std::ios::binary);
    std::ifstream original(kPhoto, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), std::string(std::istreambuf_iterator<char>(original), {}));
    // An editor of a site may fill the shared root as well as her site's folder.
    const std::string eve = adminLogin("eve", "eve-pass");
    EXPECT_EQ(upload(eve), "");
    EXPECT_EQ(upload(eve, "?site=01"), "");
    EXPECT_EQ(stored(), (std::vector<std::string>{"01/photo.gif", "photo(1).gif", "photo(2).gif", "photo.gif"}));
}

// A session is an administrator's only while its login row exists and this session holds it, and
// only what that login may work on is written, the shared root of the pictures included.
TEST_P(UploadHost, OnlyAnAdministratorWhoMayWorkInASiteMayUpload) {
    serve();
    httplib::Client c("127.0.0.1", port());
    const std::string ended = adminLogin("sa", "demo");
    ASSERT_FALSE(ended.empty());
    auto out = c.Post("/vorpix/login.asp", {{"Cookie", ended}}, httplib::Params{{"logout", "1"}});
    ASSERT_TRUE(out);
    auto visit = c.Get("/vrx.asp?pageId=1");
    ASSERT_TRUE(visit);
    const std::string visitor = visit->get_header_value("Set-Cookie").substr(0, visit->get_header_value("Set-Cookie").find(';'));
    const std::string nobody = adminLogin("nobody", "nobody-pass");
    const std::string displaced = adminLogin("eve", "eve-pass");
    const std::string holder = adminLogin("eve", "eve-pass");  // takes the login over
    ASSERT_FALSE(nobody.empty());
    ASSERT_FALSE(displaced.empty());
    ASSERT_FALSE(holder.empty());
    struct Case {
        const char* what;
        std::string cookie;
        bool deleteEve;
    } cases[] = {
        {"no session", "", false},
        {"a session the site never gave", "vorpix_session=0123456789abcdef0123456789abcdef", false},
        {"a visitor's session", visitor, false},
        {"a session that ended", ended, false},
        {"a login with no role", nobody, false},
        {"a session whose login another session took over", displaced, false},
        {"the displaced session once its login is deleted", displaced, true},
        {"the holding session once its login is deleted", holder, true},
    };
    for (const auto& k : cases) {
        if (k.deleteEve) {
            connection().Execute("delete from VORPIX_ROLES_LOGINS where loginId = 50");
            connection().Execute("delete from VORPIX_LOGINS where loginId = 50");
        }
        for (const char* query : {"", "?site=01"})
            EXPECT_EQ(upload(k.cookie, query), "The server refused the upload: HTTP 403 Forbidden.") << k.what << query;
    }
    EXPECT_TRUE(stored().empty());
}

TEST_P(UploadHost, TheInstallationDecidesTheExtensions) {
    serve({{"vorpix_upload_extensions", "png"}});
    NvTransfer t(confirmingHost());
    t.SessionCookie("vorpix_session", idOf(adminLogin("sa", "demo")));
    t.AssignDataItem("extensions", "gif");  // the posting cannot widen the installation's list
    t.OpenConnection(server(), 0, 0, "", "", kPage);
    EXPECT_EQ(t.SendFile(kPhoto.string(), ""), 0);
    EXPECT_EQ(t.ErrorDescription(), "Error: Invalid extension for '" + kPhoto.string() + "'");
    EXPECT_TRUE(stored().empty());
}

VORPIX_ENGINE_DEMO_SUITE(UploadHost);

TEST(EditorUploadProgram, TheRealServerMountsTheReceivePage) {
    webhost::testing::TempInstall install(fs::path(VORPIX_TEST_DATA) / "site");
    webhost::testing::ServerProcess server(install.path());
    ASSERT_TRUE(server.started()) << server.log();
    NvTransfer t(confirmingHost());
    std::string error;
    t.Events().FileTransferError.connect(
        [&](const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string& d) { error = d; });
    t.OpenConnection("127.0.0.1:" + std::to_string(server.port()), 0, 0, "", "", kPage);
    EXPECT_EQ(t.SendFile(kPhoto.string(), ""), 0);
    // Mounted (not 404), and without an administrator's session refused.
    EXPECT_EQ(error, "The server refused the upload: HTTP 403 Forbidden.");
    httplib::Client c("127.0.0.1", server.port());
    auto raw = c.Post("/scrivane3/upload/a.gif", "GIF89a", "");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->status, 403);
}
