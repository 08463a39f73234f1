// MediaTransfer_test.cpp - media files moved by CConnection and CDynamicFile against real
// servers: FTP (pyftpdlib on 127.0.0.1), HTTP posting to the project's own vorpix-web with an
// administrator's session, and local copies; files arrive byte-exact, missing folders are made,
// and every failure says why and leaves no partial file behind.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

#include "editor/media/CDynamicFile.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/tests/MediaTestFiles.h"
#include "editor/media/tests/MediaWebHost.h"
#include "platform/net/tests/FtpTestServer.h"
#include "platform/net/tests/TransferTestFiles.h"

using namespace scrivane;
namespace fs = std::filesystem;

namespace {

using platform::net::testing::closedPort;
using platform::net::testing::filesBelow;
using platform::net::testing::FtpServerTest;
using platform::net::testing::randomBytes;
using platform::net::testing::readFile;
using platform::net::testing::writeFile;
using scrivane::media_test::scratch;

// A record that sends the local file by FTP into `folder` on the test server.
std::shared_ptr<CMediaFileInfo> ftpRecord(int port, const std::string& folder, const fs::path& local,
                                          const std::string& password = "s3cret") {
    auto r = std::make_shared<CMediaFileInfo>();
    r->TransferMethod("FTP");
    r->BaseURL("http://www.site.com/pages/");
    r->Domain("127.0.0.1");
    // PortValue puts the number into the signed 16 bits in which ports are held. Ports picked at
    // run time are often above 32767, and PortNumber turns the value back.
    r->Port(CConnection::PortValue(port));
    r->LoginName("editor");
    r->Password(password);
    r->UsePassV(true);
    r->TransferRoot(folder);
    r->IsLocal(true);
    // The location is written last, when the method and the local flag that decide how the file is
    // read are already set.
    r->SrcFileLocationName(local.string());
    return r;
}

// The pair of the progress dialog: the record's file, and its destination.
struct Pair {
    // The copy is called on the destination, so an upload's progress, states and errors are read
    // from there.
    CDynamicFile source, destination;
    explicit Pair(CMediaFileInfo& record) {
        source.FilePathName(record.SrcFileLocationName());
        // The destination takes its server, login, folder and file name from the record, so the
        // record has to be filled in before the pair is made.
        destination.AssignMediaDestFile(record);
    }
    bool send() { return destination.CopyFileFromSource(source); }
};

// The base class supplies start(), the server and the local folder. A test calls start() before it
// asks for the server's port, since the server is not there earlier.
class MediaFtp : public FtpServerTest {
protected:
    MediaFtp() : FtpServerTest("scrivane_media") {}
};

}  // namespace

TEST(MediaTransfer, LocationsAreTakenApartAndWrittenAgain) {
    struct Case {
        const char* location;
        const char* protocol;
        const char* domain;
        const char* path;
        const char* name;
        // Reading back does not give the text that was written. Folders come back with forward
        // slashes, a FILE location has a backslash before the name, and the slashes after FTP: or
        // HTTP: are gone. So C:\pics\a.gif returns as C:/pics\a.gif.
        const char* readBack;
        // The port as a plain number: the one in the address if there is one, 443 for https
        // without one, and 0 for the FTP and file rows.
        int port;
    } cases[] = {
        {"C:\\pics\\a.gif", "FILE:", "C:", "/pics", "a.gif", "C:/pics\\a.gif", 0},
        {"C:\\a.gif", "FILE:", "C:", "", "a.gif", "C:\\a.gif", 0},
        {"\\\\srv\\share\\dir\\a.gif", "\\\\", "srv", "/share/dir", "a.gif", "\\\\srv/share/dir/a.gif", 0},
        {"ftp://server/pub/a.gif", "FTP:", "server", "/pub", "a.gif", "FTP:server/pub/a.gif", 0},
        {"http://server:8080/up/a.gif", "HTTP:", "server", "/up", "a.gif", "HTTP:server/up/a.gif", 8080},
        {"https://server/up/a.gif", "HTTPS:", "server", "/up", "a.gif", "HTTPS:server/up/a.gif", 443},
        {"a.gif", "FILE:", "", "", "a.gif", "\\a.gif", 0},
        {"/home/ann/a.gif", "FILE:", "", "/home/ann", "a.gif", "/home/ann\\a.gif", 0},
    };
    for (const auto& c : cases) {
        // A drive letter or the server of a share takes the place of the domain, so
        // \\srv\share\dir\a.gif splits into srv, /share/dir and a.gif.
        CDynamicFile f;
        f.FilePathName(c.location);
        EXPECT_EQ(f.Protocol(), c.protocol) << c.location;
        EXPECT_EQ(f.Connection().Domain(), c.domain) << c.location;
        EXPECT_EQ(f.PathName(), c.path) << c.location;
        EXPECT_EQ(f.FileName(), c.name) << c.location;
        EXPECT_EQ(f.FilePathName(), c.readBack) << c.location;
        EXPECT_EQ(CConnection::PortNumber(f.Connection().Port()), c.port) << c.location;
    }
    // Case and a final colon do not matter here. HTTP is answered with no, although a location
    // beginning with http is taken apart above.
    for (const char* p : {"ftp", "Ftp:", "file", "auto", "post", "\\\\"}) EXPECT_TRUE(CDynamicFile::IsSupported(p)) << p;
    for (const char* p : {"HTTP", "ASP"}) EXPECT_FALSE(CDynamicFile::IsSupported(p)) << p;
    CDynamicFile f;
    f.TransferMode("ascii");
    EXPECT_EQ(f.TransferMode(), "ASCII");
    f.TransferMode("BINARY");
    EXPECT_EQ(f.TransferMode(), "BINARY");
    EXPECT_EQ(f.FileCount(), 0);
}

TEST_F(MediaFtp, FilesOfEverySizeArriveByteExactAndMissingFoldersAreMade) {
    start();
    // The sizes cover an empty file, both sides of 1024 bytes, and one large enough to need many
    // blocks.
    for (std::size_t size : {0u, 1024u, 1025u, 5000000u}) {
        SCOPED_TRACE(size);
        const std::string content = randomBytes(size, static_cast<unsigned>(size));
        const fs::path file = local / ("p" + std::to_string(size) + ".gif");
        writeFile(file, content);
        // The first round meets a server without these three folders and has to make them. The
        // later rounds find them in place, so both ways are tried.
        auto record = ftpRecord(server->port(), "/images/news/2024", file);
        Pair pair(*record);
        std::vector<std::int32_t> states;
        pair.destination.ConnectionStatus.connect([&](std::int32_t& s, std::int16_t&) { states.push_back(s); });
        // Starts at -1, which no transfer reports. For the empty file the last report is 0, and
        // only this start value shows that Progress was called at all.
        std::int64_t lastDone = -1;
        pair.destination.Progress = [&](std::int64_t done, std::int64_t) {
            lastDone = done;
            return true;
        };
        ASSERT_TRUE(pair.send()) << pair.destination.LastErrorText() << " " << pair.destination.Connection().LastErrorText();
        EXPECT_EQ(readFile(server->root() / "images/news/2024" / file.filename()), content);
        // The whole list is compared, so a state announced twice, left out or out of order fails
        // as well. The 0 at the end goes with the closed connection checked below.
        EXPECT_EQ(states, (std::vector<std::int32_t>{1, 2, 3, 0}));
        EXPECT_EQ(lastDone, static_cast<std::int64_t>(size));
        EXPECT_FALSE(pair.destination.Connection().IsConnected());  // the transfer opened it, so it closed it
    }
    // Looks through everything on the server for the mark that partial files carry in their names.
    // None may remain after a finished upload.
    for (auto& n : filesBelow(server->root())) EXPECT_EQ(n.find(".part-"), std::string::npos) << n;
}

TEST_F(MediaFtp, AnUnreachableHostARefusedLoginAndAFullDiskEachSayWhyAndLeaveNoFile) {
    // The limit is 2048 bytes and the file has 100000, so the third case breaks off during the
    // upload. The first two fail earlier, while connecting or logging in.
    start({.fullAfter = 2048});
    writeFile(local / "big.gif", randomBytes(100000, 3));
    struct Case {
        const char* what;
        int port;
        const char* password;
        const char* connectionError;  // the beginning of the connection's last error, or ""
        const char* report;           // the transfer's reported text
    } cases[] = {
        {"nobody listens", closedPort(), "s3cret", "Internet Connect:  Could not connect to 127.0.0.1:", "Internet Connect:  Could not connect"},
        {"the login is refused", server->port(), "wrong", "Internet Connect:  127.0.0.1:", "Internet Connect:  127.0.0.1:"},
        {"the disk is full", server->port(), "s3cret", "", "FTP File"},
    };
    for (const auto& c : cases) {
        auto record = ftpRecord(c.port, "/images", local / "big.gif", c.password);
        Pair pair(*record);
        EXPECT_FALSE(pair.send()) << c.what;
        EXPECT_NE(pair.destination.LastErrorNumber(), 0) << c.what;
        // rfind with position 0 finds the text only at the very beginning, so this means "starts
        // with". What follows differs from run to run, such as the port.
        EXPECT_EQ(pair.destination.LastErrorText().rfind(c.report, 0), 0u) << c.what << ": " << pair.destination.LastErrorText();
        // An empty text means that the case makes no claim about the connection's own error. With
        // the full disk the connection was fine and the file failed.
        if (*c.connectionError) {
            EXPECT_EQ(pair.destination.Connection().LastErrorText().rfind(c.connectionError, 0), 0u)
                << c.what << ": " << pair.destination.Connection().LastErrorText();
        }
        // The refused password is the word "wrong", and it must not be repeated in the message.
        // The other cases pass this check trivially.
        EXPECT_EQ(pair.destination.Connection().LastErrorText().find("wrong"), std::string::npos);
    }
    // The folder was made for the full disk's try; no file (whole or partial) is in it.
    EXPECT_EQ(filesBelow(server->root()), std::vector<std::string>{"images"});
}

TEST_F(MediaFtp, ARemoteSourceIsFetchedFirstAndAFailedFetchSendsNothing) {
    start();
    fs::create_directories(server->root() / "pub");
    writeFile(server->root() / "pub/r.gif", "remote bytes");
    const std::string url = "ftp://127.0.0.1/pub/";
    for (const char* name : {"r.gif", "missing.gif"}) {
        CDynamicFile source;
        source.FilePathName(url + name);
        // The address holds neither port nor login, so they are set on the source's own
        // connection, after the location has been taken apart.
        source.Connection().Port(CConnection::PortValue(server->port()));
        source.Connection().LoginName("editor");
        source.Connection().Password("s3cret");
        source.Connection().Passive(true);
        CDynamicFile destination;
        // A plain local path, so this destination is a FILE one and the only FTP connection
        // belongs to the source.
        destination.FilePathName((local / name).string());
        const bool sent = destination.CopyFileFromSource(source);
        if (std::string(name) == "r.gif") {
            EXPECT_TRUE(sent);
            EXPECT_EQ(readFile(local / name), "remote bytes");
        } else {
            EXPECT_FALSE(sent);
            // When the fetch fails, the reason is kept on the source, not on the destination as
            // with a failed upload.
            EXPECT_EQ(source.LastErrorText(), "FTP File");
            EXPECT_FALSE(fs::exists(local / name));
            // Fetched files pass through this folder on their way, so it is checked too: a failed
            // fetch leaves nothing there or at the destination.
            EXPECT_FALSE(fs::exists(fs::path(CDynamicFile::GetLocalFileDirectory()) / name));
        }
    }
}

TEST_F(MediaFtp, TheConnectionOpensClosesAndListsTheDestinationsPictures) {
    start();
    fs::create_directories(server->root() / "images");
    // Three of these eight are to be listed. The others begin with an underscore or a dot, have no
    // extension or an empty one, or have one that the record does not allow, as c.pg.
    for (const char* n : {"a.gif", "B.PNG", "_hidden.gif", ".dot.gif", "noext", "c.pg", "d.", "e.jpeg"})
        writeFile(server->root() / "images" / n, "x");
    auto record = ftpRecord(server->port(), "/images", local / "none.gif");
    record->ValidExtensions("gif,png,jpeg");
    CConnection c;
    // The entry already present shows that names are added to the list and not put in its place,
    // and that the count of 3 covers only the new ones.
    std::vector<std::string> names{"kept"};
    EXPECT_EQ(c.QuickRetrieveFTPFileList(*record, names), 3);
    // The server may list in any order, so the new names are sorted, leaving out the first entry.
    // Capitals sort before small letters, which puts B.PNG ahead of a.gif.
    std::sort(names.begin() + 1, names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "B.PNG", "a.gif", "e.jpeg"}));
    EXPECT_TRUE(record->IsValid());
    EXPECT_FALSE(c.IsConnected());

    // The listing above proved the connection and raised the flag. It is lowered by hand, so the
    // check below shows that a folder that cannot be listed does not raise it.
    record->IsValid(false);
    record->TransferRoot("/nowhere");
    EXPECT_EQ(c.QuickRetrieveFTPFileList(*record, names), 0);
    EXPECT_FALSE(record->IsValid());

    std::vector<std::int32_t> states;
    CConnection e;
    e.ConnectionStateChange.connect([&](std::int32_t& s, std::int16_t&) { states.push_back(s); });
    // With neither domain nor proxy the attempt is turned down before any state is announced. With
    // only a proxy, below, it gets as far as state 1 and then returns to 0.
    EXPECT_EQ(e.OpenConnection(), -1);
    EXPECT_EQ(e.LastErrorText(), "No domain or server specified.");
    EXPECT_TRUE(states.empty());
    e.ProxyServer("proxy");
    EXPECT_EQ(e.OpenConnection(), -1);
    EXPECT_EQ(e.LastErrorText(), "No connection or server specified.");
    EXPECT_EQ(states, (std::vector<std::int32_t>{1, 0}));
    // Closing a connection that is not open succeeds and announces nothing, so the list keeps its
    // two states.
    EXPECT_EQ(e.CloseConnection(), 0);
    EXPECT_EQ(states.size(), 2u);
    e.FirewallPassive(true);
    EXPECT_FALSE(e.FirewallPassive());
    e.Reset();
    e.Domain("127.0.0.1");
    e.Port(CConnection::PortValue(server->port()));
    e.LoginName("editor");  // a name without a password logs in anonymously, which this server refuses
    EXPECT_NE(e.OpenConnection(), 0);
    e.Password("s3cret");
    EXPECT_EQ(e.OpenConnection(), 0);
    EXPECT_NE(e.ConnectionHandle(), 0);
    e.ConnectionHandle(5);
    EXPECT_TRUE(e.IsConnected());
    // IsConnected follows the handle: 5 still counts as connected, and 0 does not. The next
    // OpenConnection therefore starts from a closed connection.
    e.ConnectionHandle(0);
    EXPECT_FALSE(e.IsConnected());
    // A firewall login beside the real one; a refused firewall login keeps the connection closed.
    e.UseFirewall(true);
    // The same test server plays the firewall too. The second login gets its own handle, and
    // CloseConnection has to clear both.
    e.FirewallHostName("127.0.0.1");
    e.FirewallPort(CConnection::PortValue(server->port()));
    e.FirewallLoginName("editor");
    e.FirewallPassword("s3cret");
    EXPECT_EQ(e.OpenConnection(), 0);
    EXPECT_NE(e.FirewallOpenHandle(), 0);
    e.CloseConnection();
    EXPECT_EQ(e.FirewallOpenHandle(), 0);
    // The real login would still succeed here. As the firewall's is refused, the whole opening
    // fails and no handle is left from the half that worked.
    e.FirewallPassword("wrong");
    EXPECT_NE(e.OpenConnection(), 0);
    EXPECT_FALSE(e.IsConnected());
    EXPECT_EQ(e.ConnectionHandle(), 0);
}

TEST(MediaTransfer, LocalCopiesReplaceWholeAndNeverLeaveTheirFolder) {
    fs::path dir = scratch("local-copy");
    writeFile(dir / "small.gif", std::string(10, 's'));
    fs::create_directories(dir / "web/images");
    // The old file is longer than the new one, 5000 bytes against 10. A copy that only wrote over
    // its beginning would leave old bytes behind, and the comparison below would show them.
    writeFile(dir / "web/images/small.gif", std::string(5000, 'o'));
    auto record = std::make_shared<CMediaFileInfo>();
    record->TransferMethod("FILE");
    record->IsLocal(true);
    record->SrcFileLocationName((dir / "small.gif").string());
    // The first folder exists and already holds a file of that name. The second does not exist, so
    // the copy has to make both of its levels.
    for (const char* root : {"web/images", "web/new/deep"}) {
        record->TransferRoot((dir / root).string());
        Pair pair(*record);
        ASSERT_TRUE(pair.send()) << root;
        EXPECT_EQ(readFile(dir / root / "small.gif"), std::string(10, 's')) << root;
    }
    CDynamicFile source, outside, automatic;
    source.FilePathName((dir / "small.gif").string());
    // The path starts in web/images, but its two steps up lead to escape.gif beside the source. It
    // is refused as a whole, and so is the relative path below, which has no fixed starting point.
    outside.FilePathName((dir / "web/images/../../escape.gif").string());
    EXPECT_FALSE(outside.CopyFileFromSource(source));
    outside.FilePathName("relative/folder/x.gif");
    EXPECT_FALSE(outside.CopyFileFromSource(source));
    automatic.FilePathName((dir / "web/x.gif").string());
    // Written after the location, which would otherwise set the protocol to FILE. IsSupported
    // knows AUTO, but a copy needs a definite method, so this one fails and makes no file.
    automatic.Protocol("AUTO");
    EXPECT_FALSE(automatic.CopyFileFromSource(source));
    EXPECT_FALSE(fs::exists(dir / "escape.gif"));
    EXPECT_FALSE(fs::exists(dir / "web/x.gif"));
}

// The HTTP posting: the real vorpix-web over the demo installation, an administrator's session
// from its login page.
class MediaHttp : public scrivane::testing::MediaWebHost {
protected:
    std::shared_ptr<CMediaFileInfo> httpRecord(const fs::path& file, const std::string& cookie) {
        auto r = std::make_shared<CMediaFileInfo>();
        r->TransferMethod("HTTP");
        r->Domain("127.0.0.1");
        r->Port(CConnection::PortValue(server->port()));
        // For a posting the root is the path of the page's address, and its last part names the
        // folder in which the file is to arrive.
        r->TransferRoot("/scrivane3/upload/01/news/");
        r->IsLocal(true);
        r->SrcFileLocationName(file.string());
        // A cookie is handed over together with the host it belongs to. Without one the record
        // gets none, so a test can set its own pair.
        if (!cookie.empty()) r->PageCookies("127.0.0.1", {cookie});
        return r;
    }
};

TEST_F(MediaHttp, FilesOfEverySizeArriveByteExactWithTheAdministratorsSession) {
    const std::string cookie = login();
    // Stops here when the login gave no session. Otherwise every size below would fail as a
    // refused posting and hide the real cause.
    ASSERT_NE(cookie, "");
    fs::path dir = scratch("http-files");
    for (std::size_t size : {0u, 1024u, 1025u, 5000000u}) {
        SCOPED_TRACE(size);
        const std::string name = "h" + std::to_string(size) + ".gif";
        const std::string content = randomBytes(size, static_cast<unsigned>(size) + 9);
        writeFile(dir / name, content);
        auto record = httpRecord(dir / name, cookie);
        Pair pair(*record);
        ASSERT_TRUE(pair.send()) << pair.destination.LastErrorNumber() << " " << pair.destination.LastErrorText();
        // The path of the file as the web server keeps it, or an empty one if it never arrived.
        fs::path at = stored(name);
        ASSERT_FALSE(at.empty());
        EXPECT_EQ(at.parent_path().filename(), "news");
        // Compared inside EXPECT_TRUE, so a mismatch does not print up to five million bytes, as
        // EXPECT_EQ would try to.
        EXPECT_TRUE(readFile(at) == content);
    }
}

TEST_F(MediaHttp, ARefusedPostingIsAFailureAndTheCookieGoesToItsOwnHostOnly) {
    fs::path dir = scratch("http-refused");
    writeFile(dir / "r.gif", "GIF89a");
    struct Case {
        const char* what;
        std::string cookie;
        std::string cookieHost;
        const char* root;
        // The status of the server's answer is passed on as the error number: 403 for a posting
        // without a session, 405 for a page that takes none.
        int number;
    } cases[] = {
        {"no session", "", "", "/scrivane3/upload/", 403},
        {"the session's cookie meant for another host", login(), "cms.example.org", "/scrivane3/upload/", 403},
        {"a page that does not take postings", login(), "127.0.0.1", "/nowhere/", 405},
    };
    for (const auto& c : cases) {
        auto record = httpRecord(dir / "r.gif", "");
        record->TransferRoot(c.root);
        if (!c.cookie.empty()) record->PageCookies(c.cookieHost, {c.cookie});
        Pair pair(*record);
        EXPECT_FALSE(pair.send()) << c.what;
        EXPECT_EQ(pair.destination.LastErrorNumber(), c.number) << c.what;
        EXPECT_EQ(pair.destination.LastErrorText(), "ASP File") << c.what;
    }
    // Checked once after all the rows, since they send the same name: not one of them may have
    // left a file on the server.
    EXPECT_TRUE(stored("r.gif").empty());
    auto unreachable = httpRecord(dir / "r.gif", "");
    unreachable->Port(CConnection::PortValue(closedPort()));
    Pair pair(*unreachable);
    EXPECT_FALSE(pair.send());
    // No server answered, so there is no status to pass on. The number tells this case apart from
    // the refusals above.
    EXPECT_EQ(pair.destination.LastErrorNumber(), 12029);
}
