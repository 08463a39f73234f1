// MediaPaths_test.cpp - the media record's addresses: where a file lies, where the transfer puts
// it and how the page refers to it by each resolve method, the setters that move roots and
// locations, and a location taken apart into its pieces.
#include <gtest/gtest.h>

#include <memory>

#include "editor/media/CMediaFileInfo.h"

using namespace scrivane;

namespace {

// A bare record: each test sets only the properties its case depends on.
std::shared_ptr<CMediaFileInfo> record() { return std::make_shared<CMediaFileInfo>(); }

}  // namespace

// A local picture sent by FTP into /images/ of a site whose pages live at several depths, and a
// file already on the web: each resolve method gives the address the page writes.
TEST(MediaPaths, EachLocationAndResolveMethodGivesItsWebPathAndRemotePath) {
    // With LOCAL, the path is counted from the page's folder: from /pages/news/ two steps up lead
    // to the root, giving ../../images/a.gif, while a page in /images/ needs only a.gif. A file on
    // another host or port keeps its full address under every method tried here.
    struct Case {
        const char* document;  // the page's base URL
        bool local;
        const char* location;
        const char* method;
        const char* webPath;
        const char* transferPath;  // FullTransferPath, for a local file that is sent
    } cases[] = {
        {"http://www.site.com/pages/news/", true, "/home/ann/pics/a.gif", "FULL", "http://www.site.com/images/a.gif", "FTP://ftp.site.com/images/a.gif"},
        {"http://www.site.com/pages/news/", true, "/home/ann/pics/a.gif", "HOST", "/images/a.gif", "FTP://ftp.site.com/images/a.gif"},
        {"http://www.site.com/pages/news/", true, "/home/ann/pics/a.gif", "LOCAL", "../../images/a.gif", "FTP://ftp.site.com/images/a.gif"},
        {"http://www.site.com/pages/news/", true, "/home/ann/pics/a.gif", "GIVEN", "../../images/a.gif", "FTP://ftp.site.com/images/a.gif"},
        {"http://www.site.com/images/", true, "/home/ann/pics/a.gif", "LOCAL", "a.gif", "FTP://ftp.site.com/images/a.gif"},
        {"http://www.site.com/images/photos/", true, "/home/ann/pics/a.gif", "LOCAL", "../a.gif", "FTP://ftp.site.com/images/a.gif"},
        {"http://www.site.com/", true, "/home/ann/pics/a.gif", "LOCAL", "images/a.gif", "FTP://ftp.site.com/images/a.gif"},
        {"http://www.site.com/pages/news/", false, "http://www.site.com/images/photos/b.gif", "FULL", "http://www.site.com/images/photos/b.gif", ""},
        {"http://www.site.com/pages/news/", false, "http://www.site.com/images/photos/b.gif", "HOST", "/images/photos/b.gif", ""},
        {"http://www.site.com/pages/news/", false, "http://www.site.com/images/photos/b.gif", "LOCAL", "../../images/photos/b.gif", ""},
        {"http://www.site.com/pages/news/", false, "http://www.site.com:8080/images/c.gif?v=2", "LOCAL", "http://www.site.com:8080/images/c.gif?v=2", ""},
        {"http://www.site.com/pages/news/", false, "http://cdn.other.org/d.png", "HOST", "http://cdn.other.org/d.png", ""},
        {"http://www.site.com/pages/news/", false, "../images/e.gif", "HOST", "/pages/images/e.gif", ""},
        {"http://www.site.com/pages/news/", false, "/images/f.gif", "LOCAL", "../../images/f.gif", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.document) + " " + c.location + " " + c.method);
        // A fresh record for each row keeps one row's roots and location from reaching the next.
        auto r = record();
        r->TransferMethod("FTP");
        r->BaseURL(c.document);
        r->Domain("ftp.site.com");
        // The web root and the transfer root name one folder from two sides. For a local file the
        // page's address is built from the first and the upload's destination from the second,
        // each with the bare file name added.
        r->WebRoot("http://www.site.com/images/");
        r->TransferRoot("/images/");
        r->ResolveMethod(c.method);
        // The flag tells whether the location is a path on this machine or an address on the web,
        // and so whether the roots above or the location itself give the web path.
        r->IsLocal(c.local);
        r->SrcFileLocationName(c.location);
        EXPECT_EQ(r->WebPathName(), c.webPath);
        // Rows of web files leave the transfer path empty because they are not sent, so it is not
        // compared.
        if (c.local) {
            EXPECT_EQ(r->FullTransferPath(), c.transferPath);
        }
        // Only the file name is added to the transfer root. Subfolders and the query are dropped:
        // /images/photos/b.gif gives /images/b.gif.
        EXPECT_EQ(r->RemotePathFileName(), "/images/" + r->FileName());
    }
}

TEST(MediaPaths, RelativePathsStepUpAndDownFromTheBaseFolder) {
    struct Case {
        const char* base;
        const char* target;
        const char* relative;
    } cases[] = {
        {"/images/", "/images/photos/a.gif", "photos/a.gif"},
        {"/pages/news/", "/images/a.gif", "../../images/a.gif"},
        {"http://h/pages/", "http://h/pages/a.gif", "a.gif"},
        {"\\pages\\news\\", "/PAGES/other/a.gif", "../other/a.gif"},
        {"/", "/a.gif", "a.gif"},
    };
    for (const auto& c : cases) EXPECT_EQ(CMediaFileInfo::RelativePath(c.base, c.target), c.relative) << c.base << " " << c.target;
}

TEST(MediaPaths, LocalAndRemoteFormsOfAPath) {
    auto r = record();
    // The file prefix is removed in either case and with either kind of slash, and the remaining
    // slashes become backslashes. A network path keeps its two leading ones.
    EXPECT_EQ(r->FixLocalPath("file:///C:/pics/a.gif"), "C:\\pics\\a.gif");
    EXPECT_EQ(r->FixLocalPath("FILE:\\\\C:\\a.gif"), "C:\\a.gif");
    EXPECT_EQ(r->FixLocalPath("//server/share/a.gif"), "\\\\server\\share\\a.gif");
    EXPECT_EQ(r->FixRemotePath("\\\\server\\share\\a.gif"), "//server/share/a.gif");
    struct Kind {
        const char* path;
        const char* resolvePath;
        const char* kind;
    } kinds[] = {
        {"/images/a.gif", "", "HOST"},
        {"//server/a.gif", "", "GIVEN"},
        {"http://h/a.gif", "", "FULL"},
        {"C:\\\\a.gif", "x", "FULL"},
        {"images/a.gif", "", "GIVEN"},
        {"images/a.gif", "IMAGES", "GIVEN"},
        {"pics/a.gif", "images", "LOCAL"},
    };
    // One leading slash means HOST, but two mean a network path and give GIVEN. A scheme or a
    // drive letter means FULL. A relative path is LOCAL only when a resolve path is set and the
    // path does not begin with it, whatever the case of the letters.
    for (const auto& k : kinds) {
        auto q = record();
        q->ResolvePath(k.resolvePath);
        EXPECT_EQ(q->PathResolveKind(k.path), k.kind) << k.path;
    }
}

TEST(MediaPaths, RootsAndTheBaseUrlMoveWhatFollowsThem) {
    auto r = record();
    EXPECT_EQ(r->ResolveMethod(), "FULL");
    // The value is trimmed and put in capitals, and it is remembered although FULL is read back
    // for now. Once a base URL is set, LOCAL appears without being written again.
    r->ResolveMethod(" local ");
    EXPECT_EQ(r->ResolveMethod(), "FULL");  // no base URL yet
    r->BaseURL("http://www.site.com/pages/");
    EXPECT_EQ(r->ResolveMethod(), "LOCAL");
    EXPECT_EQ(r->ResolvePath(), "http://www.site.com/pages/");  // follows the base URL ...
    r->BaseURL("http://www.site.com/other/");
    EXPECT_EQ(r->ResolvePath(), "http://www.site.com/other/");
    r->ResolvePath("/given/");
    r->BaseURL("http://www.site.com/third/");
    EXPECT_EQ(r->ResolvePath(), "/given/");  // ... until it is set to something else

    r->TransferRoot("/up/");
    EXPECT_EQ(r->WebRoot(), "/up/");  // an empty web root takes the transfer root
    r->TransferRoot("/up2/");
    EXPECT_EQ(r->WebRoot(), "/up2/");  // and follows it while equal
    // A root starting with a slash needs a host. It comes from the base URL here, and from the
    // domain once one is set, as files.site.com shows below. From now on the web root differs from
    // the transfer root and no longer follows it.
    r->WebRoot("/media/");
    EXPECT_EQ(r->WebRoot(), "http://www.site.com/media/");  // completed with the host and scheme
    r->TransferRoot("/up3/");
    EXPECT_EQ(r->WebRoot(), "http://www.site.com/media/");
    r->Domain("files.site.com");
    r->WebRoot("/m/");
    EXPECT_EQ(r->WebRoot(), "http://files.site.com/m/");
    r->WebRoot("  https://cdn.site.com/m/ ");
    EXPECT_EQ(r->WebRoot(), "https://cdn.site.com/m/");
    r->WebRoot("cdn.site.com/x/");
    EXPECT_EQ(r->WebRoot(), "http://cdn.site.com/x/");
}

TEST(MediaPaths, ALocationRootedAtTheBaseUrlReadsBackRelative) {
    auto r = record();
    r->BaseURL("http://www.site.com/");
    r->RootToBaseURL(true);
    // The relative location is joined to the base URL when it is stored. Reading it back removes
    // scheme and host again, so the stored and the returned form differ.
    r->SrcFileLocationName("images/a.gif");
    EXPECT_EQ(r->StoredLocation(), "http://www.site.com/images/a.gif");
    EXPECT_EQ(r->SrcFileLocationName(), "/images/a.gif");
    // Writing the flag writes the location again; it is not joined to the base URL twice.
    r->IsLocal(false);
    EXPECT_EQ(r->StoredLocation(), "http://www.site.com/images/a.gif");
    r->SrcFileLocationName("");
    EXPECT_EQ(r->StoredLocation(), "http://www.site.com/images/a.gif");  // an empty write changes nothing
}

TEST(MediaPaths, FileTransfersNameTheDestinationAsALocalOrNetworkPath) {
    struct Case {
        const char* root;
        const char* begins;
    } cases[] = {
        {"C:/web/images", "FILE:\\\\\\C:\\web\\images\\a.gif"},
        {"//server/share/images", "FILE:\\\\server\\share\\images\\a.gif"},
        {"/srv/www/images", "FILE:\\srv\\www\\images\\a.gif"},
    };
    // The number of backslashes after FILE: depends on the root: three before a drive letter, the
    // path's own two for a network share, and one for a path from the root. A separator is added
    // before the file name, since these roots end without one.
    for (const auto& c : cases) {
        auto r = record();
        r->TransferMethod("FILE");
        r->TransferRoot(c.root);
        r->IsLocal(true);
        r->SrcFileLocationName("/home/ann/a.gif");
        EXPECT_EQ(r->FullRemotePath(), c.begins) << c.root;
    }
    auto ftp = record();
    ftp->TransferMethod("FTP");
    // This file is on the web already, so its remote path is its own address, port included, and
    // no transfer root is used.
    ftp->SrcFileLocationName("http://www.site.com:81/images/a.gif");
    EXPECT_EQ(ftp->WebPort(), 81);
    EXPECT_EQ(ftp->FullRemotePath(), "http://www.site.com:81/images/a.gif");
}

TEST(MediaPaths, LocationsAreTakenApart) {
    auto web = record();
    web->SrcFileLocationName("https://www.site.com:8443/a/b/c.gif?x=1");
    EXPECT_EQ(web->WebProtocol(), "https://");
    EXPECT_EQ(web->WebHost(), "www.site.com");
    EXPECT_EQ(web->WebPort(), 8443);
    // The directory ends without a slash, and the query is kept apart from the file name.
    EXPECT_EQ(web->WebDirectory(), "/a/b");
    EXPECT_EQ(web->FileName(), "c.gif");
    EXPECT_EQ(web->QueryString(), "?x=1");

    auto relative = record();
    relative->BaseURL("http://www.site.com/pages/news/");
    // A relative location is resolved against the base URL's folder: pics is added to /pages/news,
    // "../" first removes news, and "./" stays where it is.
    relative->SrcFileLocationName("pics/a.gif");
    EXPECT_EQ(relative->WebDirectory(), "/pages/news/pics");
    relative->SrcFileLocationName("../img/a.gif");
    EXPECT_EQ(relative->WebDirectory(), "/pages/img");
    relative->SrcFileLocationName("./img/a.gif");
    EXPECT_EQ(relative->WebDirectory(), "/pages/news/img");

    auto ftp = record();
    ftp->TransferMethod("FTP");
    ftp->BaseURL("http://www.site.com/pages/");
    ftp->Domain("ftp.site.com");
    ftp->TransferRoot("/incoming/");
    ftp->IsLocal(true);
    ftp->SrcFileLocationName("/home/ann/a.gif");
    EXPECT_EQ(ftp->TransferProtocol(), "FTP://");
    EXPECT_EQ(ftp->Domain(), "ftp.site.com");
    // Unlike the web directory, the transfer directory keeps the closing slash it was given.
    EXPECT_EQ(ftp->TransferDirectory(), "/incoming/");

    auto network = record();
    network->TransferMethod("FILE");
    network->IsLocal(true);
    // A network path with only a server has no share and no file, so the file name reads as a
    // fixed marker word. The next location written replaces it.
    network->SrcFileLocationName("\\\\server");
    EXPECT_EQ(network->FileName(), "invalid_format");
    network->SrcFileLocationName("C:\\pics\\a.gif");
    // For a path with a drive letter, the drive takes the place of the host.
    EXPECT_EQ(network->WebHost(), "C:");

    auto none = record();
    // Without a scheme no host can be found, and the directory stays empty too, although the text
    // looks like a path.
    none->ParseBaseURL("/no/scheme/");
    EXPECT_EQ(none->WebHost(), "");
    EXPECT_EQ(none->WebDirectory(), "");
}
