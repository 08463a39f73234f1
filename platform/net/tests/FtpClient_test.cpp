// FtpClient_test.cpp - an FTP session against the real pyftpdlib server on 127.0.0.1: files of
// every size both ways in both modes, folders, listings, and each way a transfer can fail without
// leaving a partial file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <random>

#include "platform/net/FtpClient.h"
#include "platform/net/tests/FtpTestServer.h"
#include "platform/net/tests/TransferTestFiles.h"

using platform::net::FtpClient;
using platform::net::FtpLogin;
using platform::net::FtpType;
using platform::net::NetError;
using platform::net::testing::closedPort;
using platform::net::testing::filesBelow;
using platform::net::testing::FtpServerTest;
using platform::net::testing::FtpTestServer;
using platform::net::testing::randomBytes;
using platform::net::testing::readFile;
using platform::net::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// Runs FtpClient against a live test server and checks each result twice: by what the call reports
// and by what lies on disk in the server's root and the local folder. Each test calls start first,
// with options for special conditions such as a full disk or a short line limit, because login
// reads the running server's port. The client then opens a session with that login, altered where
// a test needs a refusal or an anonymous user. Failed requests are followed by further ones on the
// same session, to show that it still answers correctly.
class Ftp : public FtpServerTest {
protected:
    Ftp() : FtpServerTest("platform_net_ftp") {}
    FtpLogin login(bool passive = true) const {
        FtpLogin l;
        l.host = "127.0.0.1";
        l.port = server->port();
        l.user = "editor";
        l.password = "s3cret";
        l.passive = passive;
        return l;
    }
};

}  // namespace

TEST_F(Ftp, FilesOfEverySizeGoBothWaysByteExactInBothModes) {
    start();
    // Each mode gets a session of its own, passive first, while the server keeps running across
    // both rounds.
    for (bool passive : {true, false}) {
        FtpClient ftp;
        auto opened = ftp.open(login(passive));
        ASSERT_TRUE(opened.ok()) << opened.errorText;
        EXPECT_EQ(ftp.currentDirectory(), "/");
        // An empty file, two sizes on either side of 1024 bytes, and one large enough to need many
        // reads and writes.
        for (std::size_t size : {0u, 1024u, 1025u, 5000000u}) {
            SCOPED_TRACE("passive " + std::to_string(passive) + ", " + std::to_string(size) + " bytes");
            // The second argument differs between the modes, 1025 and then 1024 for the size 1024,
            // so a "back-" file left over from the passive round would not match the content
            // expected in the active one.
            const std::string content = randomBytes(size, static_cast<unsigned>(size) + passive);
            const std::string name = "f" + std::to_string(size) + ".bin";
            writeFile(local / name, content);
            // Starts at 0, so the check below holds for the empty file whether or not the callback
            // is called for it.
            std::int64_t lastDone = 0;
            auto up = ftp.upload((local / name).string(), name, FtpType::Binary, [&](std::int64_t done, std::int64_t) {
                lastDone = done;
                return true;
            });
            ASSERT_TRUE(up.ok()) << up.errorText;
            EXPECT_EQ(lastDone, static_cast<std::int64_t>(size));
            EXPECT_EQ(readFile(server->root() / name), content);
            auto down = ftp.download(name, (local / ("back-" + name)).string(), FtpType::Binary);
            ASSERT_TRUE(down.ok()) << down.errorText;
            EXPECT_EQ(readFile(local / ("back-" + name)), content);
        }
        // A name containing ".part-" would be a work file that an upload did not rename or remove.
        for (auto& n : filesBelow(server->root())) EXPECT_EQ(n.find(".part-"), std::string::npos) << n;
        // Empties the server's folder so that the active round cannot find files of the passive
        // one; the local folder is kept.
        fs::remove_all(server->root());
        fs::create_directories(server->root());
    }
}

TEST_F(Ftp, FoldersAreMadeEnteredAndListed) {
    start();
    FtpClient ftp;
    ASSERT_TRUE(ftp.open(login()).ok());
    // A refused change must leave the client's idea of the current folder alone, which is why it
    // is still "/" afterwards.
    auto missing = ftp.changeDirectory("/images/photos");
    EXPECT_EQ(missing.error, NetError::ServerReply);
    EXPECT_EQ(missing.replyCode, 550);
    EXPECT_EQ(ftp.currentDirectory(), "/");
    ASSERT_TRUE(ftp.makeDirectory("images").ok());
    ASSERT_TRUE(ftp.changeDirectory("images").ok());
    ASSERT_TRUE(ftp.makeDirectory("photos").ok());
    ASSERT_TRUE(ftp.changeDirectory("photos").ok());
    EXPECT_EQ(ftp.currentDirectory(), "/images/photos");
    writeFile(local / "a.gif", "GIF89a");
    // The blank must arrive as part of a single name, and the capitals in the next one must be
    // kept.
    ASSERT_TRUE(ftp.upload((local / "a.gif").string(), "a b.gif", FtpType::Binary).ok());
    ASSERT_TRUE(ftp.upload((local / "a.gif").string(), "c.GIF", FtpType::Binary).ok());
    std::vector<std::string> names;
    ASSERT_TRUE(ftp.listNames(names).ok());
    // The order of a listing is up to the server, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a b.gif", "c.GIF"}));
    EXPECT_EQ(readFile(server->root() / "images/photos/a b.gif"), "GIF89a");
    ASSERT_TRUE(ftp.changeDirectory("/").ok());
    // The vector still holds the two names of the listing before; the comparison passes only if
    // listNames replaces its content instead of adding to it.
    ASSERT_TRUE(ftp.listNames(names).ok());
    EXPECT_EQ(names, std::vector<std::string>{"images"});
    ASSERT_TRUE(ftp.changeDirectory("/images/photos").ok());
    ASSERT_TRUE(ftp.removeFile("c.GIF").ok());
    EXPECT_FALSE(fs::exists(server->root() / "images/photos/c.GIF"));
}

TEST_F(Ftp, NamesThatWouldLeaveTheFolderOrAddACommandAreRefusedBeforeSending) {
    start();
    FtpClient ftp;
    ASSERT_TRUE(ftp.open(login()).ok());
    writeFile(local / "a.gif", "x");
    // Folder references, separators of both kinds, a line end that would start a second command,
    // and the empty name. Upload and makeDirectory must both refuse every one of them.
    for (const char* bad : {"..", ".", "../a.gif", "sub/a.gif", "a\\b", "a.gif\r\nDELE x", ""}) {
        EXPECT_EQ(ftp.upload((local / "a.gif").string(), bad, FtpType::Binary).error, NetError::BadRequest) << bad;
        EXPECT_EQ(ftp.makeDirectory(bad).error, NetError::BadRequest) << bad;
    }
    // changeDirectory does take paths with several parts, so here the refusal is about where the
    // path leads: into images, back to the top, then above it.
    EXPECT_EQ(ftp.changeDirectory("/images/../..").error, NetError::BadRequest);
    EXPECT_EQ(ftp.changeDirectory("a\nb").error, NetError::BadRequest);
    // The error codes alone would not show that nothing was created, so the server's folder is
    // checked as well.
    EXPECT_TRUE(filesBelow(server->root()).empty());
}

TEST_F(Ftp, EachFailureSaysWhyAndLeavesNoPartialFile) {
    // The limit of 4096 bytes is far below the 100000 of big.bin and above the 5 of small.bin, so
    // one server serves both the failing uploads and the working one at the end.
    start({.fullAfter = 4096});
    // Nobody listening.
    {
        FtpClient ftp;
        FtpLogin l = login();
        l.port = closedPort();
        auto r = ftp.open(l);
        EXPECT_EQ(r.error, NetError::Refused) << r.errorText;
        // A failed open must not leave the client looking connected.
        EXPECT_FALSE(ftp.isOpen());
    }
    // A refused login; the password is in no text.
    {
        FtpClient ftp;
        FtpLogin l = login();
        l.password = "wrong-pw";
        auto r = ftp.open(l);
        EXPECT_EQ(r.error, NetError::LoginFailed) << r.errorText;
        EXPECT_EQ(r.replyCode, 530);
        // The error text may be shown or logged, so the password that was tried must not appear in
        // it.
        EXPECT_EQ(r.errorText.find("wrong-pw"), std::string::npos);
    }
    FtpClient ftp;
    ASSERT_TRUE(ftp.open(login()).ok());
    // The server's disk fills up during the upload.
    writeFile(local / "big.bin", randomBytes(100000, 7));
    auto full = ftp.upload((local / "big.bin").string(), "big.bin", FtpType::Binary);
    EXPECT_EQ(full.error, NetError::ServerReply);
    EXPECT_EQ(full.replyCode, 552);
    // The server's own words have to reach the caller, not just the code 552.
    EXPECT_NE(full.errorText.find("No space left on device"), std::string::npos) << full.errorText;
    // Cancelled half way by the progress callback.
    auto cancelled = ftp.upload((local / "big.bin").string(), "c.bin", FtpType::Binary,
                                [](std::int64_t done, std::int64_t) { return done < 2048; });
    // The callback answers false once 2048 bytes or more are reported. The error must then be
    // Cancelled and not the server's 552, although the same file would overfill its disk.
    EXPECT_EQ(cancelled.error, NetError::Cancelled) << cancelled.errorText;
    // A local file that is not there.
    EXPECT_EQ(ftp.upload((local / "none.bin").string(), "n.bin", FtpType::Binary).error, NetError::FileRead);
    // Covers the three failed uploads above at once: neither a finished file nor a work file may
    // remain on the server.
    EXPECT_TRUE(filesBelow(server->root()).empty()) << ::testing::PrintToString(filesBelow(server->root()));
    // A download of a missing file leaves the old local file as it was, and nothing beside it.
    writeFile(local / "keep.gif", "old");
    auto down = ftp.download("missing.gif", (local / "keep.gif").string(), FtpType::Binary);
    EXPECT_EQ(down.error, NetError::ServerReply) << down.errorText;
    // The reply is a refusal, so the existing local file must not have been emptied or replaced.
    EXPECT_EQ(readFile(local / "keep.gif"), "old");
    for (auto& n : filesBelow(local)) EXPECT_EQ(n.find(".part-"), std::string::npos) << n;
    // The session still works after all that.
    writeFile(local / "small.bin", "small");
    // This is the session that went through the failed transfers. A reply left unread by one of
    // them would be taken for the answer to this upload.
    EXPECT_TRUE(ftp.upload((local / "small.bin").string(), "small.bin", FtpType::Binary).ok());
}

TEST_F(Ftp, NoUserNameLogsInAnonymously) {
    // The server is started with anonymous access on, and the login below leaves out both the user
    // name and the password.
    start({.user = "", .password = "", .anonymous = true});
    FtpClient ftp;
    FtpLogin l = login();
    l.user.clear();
    l.password.clear();
    auto r = ftp.open(l);
    ASSERT_TRUE(r.ok()) << r.errorText;
    // Listing shows that the session is usable, beyond the login being accepted.
    std::vector<std::string> names;
    EXPECT_TRUE(ftp.listNames(names).ok());
}

// Runs five kinds of request at two lengths, ten rounds in all, each with a new session. A client
// that reads only the first of the server's two replies would take the second for the answer to
// its next command, and every later answer would be off by one.
TEST_F(Ftp, ALongNameIsAClearRefusalAndTheNextRequestGetsItsOwnReply) {
    // The server takes lines of up to 300 bytes: a longer one it answers twice (at once and at
    // its end), as servers do with lines longer than their buffer.
    start({.maxLine = 300});
    writeFile(local / "a.gif", "GIF89a");
    using Request = std::function<platform::net::FtpResult(FtpClient&, const std::string&)>;
    // The entries share one signature, so the same loop can send any of them with a name of the
    // wanted length. The two transfers also need a local path, hence their capture by reference.
    const std::pair<const char*, Request> requests[] = {
        {"a folder made", [](FtpClient& f, const std::string& n) { return f.makeDirectory(n); }},
        {"a folder entered", [](FtpClient& f, const std::string& n) { return f.changeDirectory(n); }},
        {"a file sent", [&](FtpClient& f, const std::string& n) { return f.upload((local / "a.gif").string(), n, FtpType::Binary); }},
        {"a file fetched", [&](FtpClient& f, const std::string& n) { return f.download(n, (local / "back.gif").string(), FtpType::Binary); }},
        {"a file removed", [](FtpClient& f, const std::string& n) { return f.removeFile(n); }},
    };
    struct Length {
        std::size_t bytes;
        int replyCode;  // 0: refused here, before anything is sent
    } lengths[] = {
        {3000, 0},    // longer than any command line is sent
        {400, 500},   // sent, and refused by the server
    };
    // Not reset between the lengths: all rounds share one server folder, and "next1" to "next10"
    // have to be new names for makeDirectory to succeed.
    int round = 0;
    for (const auto& length : lengths) {
        for (const auto& [what, request] : requests) {
            SCOPED_TRACE(std::string(what) + ", " + std::to_string(length.bytes) + " bytes");
            FtpClient ftp;
            ASSERT_TRUE(ftp.open(login()).ok());
            auto refused = request(ftp, std::string(length.bytes, 'n'));
            EXPECT_FALSE(refused.ok());
            // The expected code decides the rest: 0 means the client refused the name itself with
            // BadRequest and "too long", while 500 means the server's reply was passed on.
            EXPECT_EQ(refused.error, length.replyCode ? NetError::ServerReply : NetError::BadRequest) << refused.errorText;
            EXPECT_EQ(refused.replyCode, length.replyCode) << refused.errorText;
            EXPECT_NE(refused.errorText.find(length.replyCode ? "500 Command" : "too long"), std::string::npos) << refused.errorText;
            EXPECT_EQ(ftp.currentDirectory(), "/");
            // Each request after it reads its own reply: what it reports is what the server did.
            const std::string folder = "next" + std::to_string(++round);
            // The first request after the refusal. With a leftover 500 still waiting, this one
            // would report a failure although the folder was made, so both the result and the disk
            // are checked.
            auto made = ftp.makeDirectory(folder);
            EXPECT_TRUE(made.ok()) << made.errorText;
            EXPECT_TRUE(fs::is_directory(server->root() / folder));
            // A request that must fail follows one that must succeed, so a reply that belongs to
            // the neighbouring command shows up as a wrong code.
            auto missing = ftp.changeDirectory("/missing");
            EXPECT_EQ(missing.replyCode, 550) << missing.errorText;
            ASSERT_TRUE(ftp.changeDirectory(folder).ok());
            auto sent = ftp.upload((local / "a.gif").string(), "a.gif", FtpType::Binary);
            EXPECT_TRUE(sent.ok()) << sent.errorText;
            std::vector<std::string> names;
            ASSERT_TRUE(ftp.listNames(names).ok());
            // The new folder was empty before the upload, so the listing must hold this one name
            // and nothing else.
            EXPECT_EQ(names, std::vector<std::string>{"a.gif"});
            EXPECT_EQ(readFile(server->root() / folder / "a.gif"), "GIF89a");
        }
    }
    for (auto& n : filesBelow(server->root())) EXPECT_EQ(n.find(".part-"), std::string::npos) << n;
    // Both refused downloads were to write here, and neither may leave even an empty file.
    EXPECT_FALSE(fs::exists(local / "back.gif"));
}

TEST_F(Ftp, ANameAsLongAsTheFileSystemTakesGoesBothWays) {
    start();
    FtpClient ftp;
    ASSERT_TRUE(ftp.open(login()).ok());
    // 255 bytes, the longest name a file may have: the work files beside it must fit too.
    const std::string name = std::string(251, 'x') + ".gif";
    writeFile(local / "a.gif", "GIF89a");
    // The name is 251 + 4 = 255 bytes long, so a work name made by adding a suffix to it would
    // exceed the limit. The upload meets this on the server's side, the download on the local one.
    auto up = ftp.upload((local / "a.gif").string(), name, FtpType::Binary);
    ASSERT_TRUE(up.ok()) << up.errorText;
    EXPECT_EQ(readFile(server->root() / name), "GIF89a");
    auto down = ftp.download(name, (local / name).string(), FtpType::Binary);
    ASSERT_TRUE(down.ok()) << down.errorText;
    EXPECT_EQ(readFile(local / name), "GIF89a");
    // A single file shows that the work file took the final name and did not stay beside it.
    EXPECT_EQ(filesBelow(server->root()).size(), 1u);
}
