// EditorUpload_test.cpp - the editor's transfer client against the web host's receive page: an
// administrator's session stores the file and gets its address back, anything else is refused,
// and the real vorpix-web mounts the receive page and the raw media posting.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ServerProcess.h"
#include "platform/asp/Application.h"
#include "platform/asp/Session.h"
#include "upload/client/NvTransfer.h"
#include "webhost/WebHost.h"
#include "webhost/handlers/EditorUpload.h"

namespace fs = std::filesystem;
using platform::com::Variant;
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

// The web host in this process with only the receive page mounted, so the test can hand it a
// logged-in session (the administrator login is not a page of the host).
class UploadHost : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "webhost_upload" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        fs::create_directories(root / "wwwroot/images");
        webhost::HostOptions options;
        options.install = root;
        options.listenPort = 0;
        options.threads = 4;
        logFile = std::tmpfile();
        log = std::make_unique<webhost::RequestLog>(logFile);
        app = std::make_unique<webhost::WebApplication>(options, *log);
        auto application = std::make_shared<platform::asp::MemoryApplication>();
        application->SetValue("vorpix_image_dir", Variant((root / "wwwroot/images/").string()));
        application->SetValue("vorpix_image_url", Variant("/images/"));
        app->application = application;
        webhost::registerEditorUpload(app->handlers);
        host = std::make_unique<webhost::WebHost>(*app);
        port = host->bind();
        ASSERT_GT(port, 0);
        serving = std::thread([this] { host->serve(); });
    }
    void TearDown() override {
        host->stop();
        serving.join();
        std::fclose(logFile);
    }
    std::string session(Variant loginId) {
        auto s = app->sessions.create();
        s->values = std::make_shared<platform::asp::MemorySession>(s->id);
        s->started = true;
        if (!loginId.isEmpty()) s->values->SetValue("vorpix_loginId", loginId);
        return s->id;
    }
    std::string server() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::vector<std::string> stored() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(root / "wwwroot/images")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root;
    std::FILE* logFile = nullptr;
    std::unique_ptr<webhost::RequestLog> log;
    std::unique_ptr<webhost::WebApplication> app;
    std::unique_ptr<webhost::WebHost> host;
    std::thread serving;
    int port = 0;
};

}  // namespace

TEST_F(UploadHost, AnAdministratorsUploadIsStoredAndItsAddressComesBack) {
    NvTransfer t(confirmingHost());
    t.SessionCookie("vorpix_session", session(Variant(std::int16_t(3))));
    t.SearchForBestConnection(server(), 0, "", "", kPage, 1);
    EXPECT_EQ(t.BestConnection(), "POST");
    t.OpenConnection(server(), 0, 0, "", "", kPage);
    ASSERT_EQ(t.SendFile(kPhoto.string(), "A photo"), -1) << t.Response();
    EXPECT_EQ(t.URL(), "/images/photo.gif");
    EXPECT_EQ(t.ErrorDescription(), "");
    ASSERT_EQ(t.SendFile(kPhoto.string(), "Again"), -1);
    EXPECT_EQ(t.URL(), "/images/photo(1).gif");
    EXPECT_EQ(stored(), (std::vector<std::string>{"photo(1).gif", "photo.gif"}));
    std::ifstream copy(root / "wwwroot/images/photo.gif", std::ios::binary);
    std::ifstream original(kPhoto, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), std::string(std::istreambuf_iterator<char>(original), {}));
}

TEST_F(UploadHost, OnlyALoggedInAdministratorMayUpload) {
    struct Case {
        const char* what;
        std::string cookie;
    } cases[] = {
        {"no session", ""},
        {"an unknown session", std::string(32, 'a')},
        {"a visitor's session", session(Variant())},
        {"a session without a login", session(Variant(std::int16_t(0)))},
    };
    for (auto& c : cases) {
        NvTransfer t(confirmingHost());
        std::string error;
        t.Events().FileTransferError.connect(
            [&](const std::string&, std::int32_t, std::int32_t, std::int32_t, const std::string& d) { error = d; });
        if (!c.cookie.empty()) t.SessionCookie("vorpix_session", c.cookie);
        t.SearchForBestConnection(server(), 0, "", "", kPage, 1);
        EXPECT_EQ(t.BestConnection(), "FTP") << c.what;
        t.OpenConnection(server(), 0, 0, "", "", kPage);
        EXPECT_EQ(t.SendFile(kPhoto.string(), ""), 0) << c.what;
        EXPECT_EQ(error, "The server refused the upload: HTTP 403 Forbidden.") << c.what;
    }
    EXPECT_TRUE(stored().empty());
}

TEST_F(UploadHost, TheInstallationDecidesTheExtensions) {
    app->application->SetValue("vorpix_upload_extensions", Variant("png"));
    NvTransfer t(confirmingHost());
    t.SessionCookie("vorpix_session", session(Variant(std::int16_t(1))));
    t.AssignDataItem("extensions", "gif");  // the posting cannot widen the installation's list
    t.OpenConnection(server(), 0, 0, "", "", kPage);
    EXPECT_EQ(t.SendFile(kPhoto.string(), ""), 0);
    EXPECT_EQ(t.ErrorDescription(), "Error: Invalid extension for '" + kPhoto.string() + "'");
    EXPECT_TRUE(stored().empty());
}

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
