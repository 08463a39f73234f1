// HttpGetFile_test.cpp - downloads from a server started on 127.0.0.1: the saved file, error
// statuses and a server that stops half way, the local folder and the files never written over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "LoopbackServer.h"
#include "editor/foundation/HttpGetFile.h"
#include "platform/win32/Registry.h"

using scrivane::CHttpGetFile;
namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points TEMP at a scratch folder of this test, so the private download folder lives there.
class Download : public ::testing::Test {
protected:
    void SetUp() override {
        scratch = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "scrivane_foundation" /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        setenv("TEMP", scratch.c_str(), 1);
        server.route("/img/logo.gif", LoopbackServer::reply(200, "GIF89a-new"));
        server.route("/empty", LoopbackServer::reply(200, ""));
        server.route("/missing.gif", LoopbackServer::reply(404, "<html>no such file</html>", "Not Found"));
        server.route("/broken.gif", LoopbackServer::reply(500, "<html>oops</html>", "Server Error"));
        server.route("/cut.gif", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly part");
        server.start();
        getter.connectTimeout = std::chrono::milliseconds(2000);
        getter.totalTimeout = std::chrono::milliseconds(5000);
        getter.GetLocalFileDirectory(dirText);
        dir = dirText;
        getter.EnsureTargetLocation(dirText);
    }
    void TearDown() override { unsetenv("TEMP"); }

    fs::path scratch;
    LoopbackServer server;
    platform::win32::Registry settings{fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "scrivane_foundation" / "settings"};
    CHttpGetFile getter{&settings};
    std::string dirText;
    fs::path dir;
};

}  // namespace

TEST_F(Download, LocalFolderIsPrivateBelowTemp) {
    EXPECT_EQ(dir.parent_path().parent_path(), scratch);
    EXPECT_EQ(dir.filename(), "downloads");
    EXPECT_EQ(fs::status(dir.parent_path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    getter.EnsureTargetLocation(dirText);  // every level exists: nothing changes, nothing raised
    EXPECT_TRUE(fs::is_directory(dir));
    getter.EnsureTargetLocation((dir / "a\\b").string());
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
}

TEST_F(Download, SavesTheBodyAndReplacesOnlyItsOwnFiles) {
    fs::path target = dir / "logo.gif";
    EXPECT_EQ(getter.GetFile(server.url("/img/logo.gif"), target.string(), false), 0);
    EXPECT_EQ(fileText(target), "GIF89a-new");
    EXPECT_TRUE(getter.IsDownloadedFile(target));

    // A longer earlier copy made by a download is replaced by exactly the new data.
    { std::ofstream(target) << "a much longer earlier download of the image"; }
    EXPECT_EQ(getter.GetFile(server.url("/img/logo.gif"), target.string(), false), 0);
    EXPECT_EQ(fileText(target), "GIF89a-new");

    fs::path empty = dir / "empty.txt";
    EXPECT_EQ(getter.GetFile(server.url("/empty"), empty.string(), false), 0);
    EXPECT_TRUE(fs::exists(empty));
    EXPECT_EQ(fs::file_size(empty), 0u);

    // A file the download did not make is never written over.
    fs::path mine = dir / "mine.gif";
    { std::ofstream(mine) << "the user's own file"; }
    EXPECT_EQ(getter.GetFile(server.url("/img/logo.gif"), mine.string(), false), CHttpGetFile::kErrorFileExists);
    EXPECT_EQ(fileText(mine), "the user's own file");
    EXPECT_FALSE(getter.IsDownloadedFile(mine));
}

TEST_F(Download, ErrorStatusesAndBrokenTransfersAnswerFailureAndLeaveNoFile) {
    struct Case {
        const char* path;
        int expected;
    } cases[] = {{"/missing.gif", 404}, {"/broken.gif", 500}, {"/cut.gif", 12030}};
    for (const auto& c : cases) {
        fs::path target = dir / "x.gif";
        EXPECT_EQ(getter.GetFile(server.url(c.path), target.string(), false), c.expected) << c.path;
        EXPECT_FALSE(fs::exists(target)) << c.path;
    }
    // A failure leaves an earlier copy as it was.
    fs::path target = dir / "logo.gif";
    ASSERT_EQ(getter.GetFile(server.url("/img/logo.gif"), target.string(), false), 0);
    EXPECT_EQ(getter.GetFile(server.url("/cut.gif"), target.string(), false), 12030);
    EXPECT_EQ(fileText(target), "GIF89a-new");
    for (auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().extension() == ".part", false) << e.path();  // no half-written leftovers
}

TEST_F(Download, RefusesPlacesOutsideTheFolderAndBadInput) {
    fs::path outside = scratch / "outside.gif";
    EXPECT_EQ(getter.GetFile(server.url("/img/logo.gif"), outside.string(), false), CHttpGetFile::kErrorAccessDenied);
    EXPECT_EQ(getter.GetFile(server.url("/img/logo.gif"), (dir / ".." / "up.gif").string(), false),
              CHttpGetFile::kErrorAccessDenied);
    EXPECT_FALSE(fs::exists(outside));
    // A link planted in the folder is not followed.
    fs::create_symlink(outside, dir / "link.gif");
    EXPECT_NE(getter.GetFile(server.url("/img/logo.gif"), (dir / "link.gif").string(), false), 0);
    EXPECT_FALSE(fs::exists(outside));

    EXPECT_EQ(getter.GetFile("", (dir / "a.gif").string(), false), CHttpGetFile::kErrorInvalidParameter);
    EXPECT_EQ(getter.GetFile(server.url("/img/logo.gif"), "", false), CHttpGetFile::kErrorInvalidParameter);
    EXPECT_EQ(getter.GetFile("file:///etc/passwd", (dir / "p").string(), false), 12005);
    EXPECT_EQ(getter.GetFile("ftp://127.0.0.1/x", (dir / "p").string(), false), 12005);
}

TEST_F(Download, SecureFlagAndHttpsPrefixSpeakTls) {
    // The loopback server speaks plain HTTP only, so a secure request fails, and what it received
    // is the opening of a TLS handshake, not a request line.
    for (auto [url, secure] : {std::pair{server.url("/img/logo.gif"), true},
                               std::pair{"HTTPS://127.0.0.1:" + std::to_string(server.port) + "/img/logo.gif", false}}) {
        std::size_t before = server.requests().size();
        EXPECT_NE(getter.GetFile(url, (dir / "s.gif").string(), secure), 0) << url;
        auto seen = server.requests();
        ASSERT_GT(seen.size(), before);
        ASSERT_FALSE(seen.back().empty());
        EXPECT_EQ(static_cast<unsigned char>(seen.back()[0]), 0x16) << url;  // TLS handshake record
    }
}

TEST(DownloadNames, PlainFileNamesFromUrls) {
    struct Case {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://x/a/b/logo.gif", "logo.gif"},
        {"http://x/a/logo.gif?v=2#top", "logo.gif"},
        {"http://x/a/..", "download"},
        {"http://x/a/", "download"},
        {"http://x/a\\..\\..\\etc", "etc"},
        {"http://x/we:ird*na<me>.gif", "weirdname.gif"},
    };
    for (const auto& c : cases) EXPECT_EQ(CHttpGetFile::LocalNameForUrl(c.url), c.name) << c.url;
}
