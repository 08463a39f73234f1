// Download_test.cpp - files of the image and document folders streamed with their headers to the
// visitors allowed to have them, and nothing else ever served.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cms/pageserver/tests/PageServerFixture.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;
namespace fs = std::filesystem;

class Download : public PageServerTest {
protected:
    void SetUp() override {
        PageServerTest::SetUp();
        if (IsSkipped()) return;
        root_ = fs::temp_directory_path() / ("vorpix-download-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(root_ / "wwwroot/docs/01/001");
        fs::create_directories(root_ / "wwwroot/images/01");
        fs::create_directories(root_ / "wwwroot/vorpix/images");
        write("global.asa", "Application(\"vorpix_odbc_password\") = \"secret\"");
        write("wwwroot/docs/01/open.txt", "open to all");
        write("wwwroot/docs/01/001/members.pdf", "%PDF members");
        write("wwwroot/docs/01/global.asa", "secret");
        write("wwwroot/docs/01/empty.txt", "");
        write("wwwroot/docs/01/noextension", "x");
        write("wwwroot/images/01/photo.JPG", "JPEG");
        for (const char* name : {"site.gif", "picture.png", "drawing.svg", "house.PNG", "odd.zzqx", "blank.nul", "page.HTML",
                                 "page.xhtml", "data.xml", "site.pagetype"})
            write(std::string("wwwroot/images/01/") + name, "bytes");
        write("wwwroot/vorpix/images/spacer.gif", "GIF89a");
        write("private.txt", "private");
        fs::create_symlink(root_ / "private.txt", root_ / "wwwroot/docs/01/link.txt");
        const std::string base = root_.string() + "/";
        setApp("vorpix_install_path", Variant(base));
        setApp("vorpix_doc_dir", Variant(base + "wwwroot/docs/"));
        setApp("vorpix_image_dir", Variant(base + "wwwroot/images/"));
        exec("insert into VORPIX_MIMETYPES (filetype, mimetype) values ('txt', ' text/plain ')");
        exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values "
             "('doc', '01', '', 1), ('doc', '01', '001', 2)");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
        PageServerTest::TearDown();
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(root_ / name, std::ios::binary) << text; }
    std::string send(const std::string& asked, bool check = true) {
        get("");
        return server()->sendBinaryFile(asked, check);
    }
    std::string header(const char* name) {
        for (const auto& [k, v] : lastResponse().Headers())
            if (k == name) return v;
        return "";
    }
    // What the response holds to send: the file handed to it, or the bytes written.
    std::string sent() {
        const auto& r = lastResponse();
        return r.File() ? r.File()->readAll() : r.Body();
    }
    std::string docs() { return root_.string() + "/wwwroot/docs/01/"; }
    fs::path root_;
};

// The name is quoted: what it holds can never end the value or the header early.
TEST_P(Download, AFileNameIsQuotedInItsDisposition) {
    struct Case {
        std::string name, disposition;
    } cases[] = {
        {"a\"b;c.txt", "inline; filename=\"a\\\"b;c.txt\""},
        {"line\r\nX-Forged: 1.txt", "inline; filename=\"line__X-Forged: 1.txt\""},
        {"caf\xC3\xA9 menu.txt", "inline; filename=\"caf__ menu.txt\"; filename*=UTF-8''caf%C3%A9%20menu.txt"},
    };
    for (const auto& c : cases) {
        std::ofstream(docs() + c.name) << "named";
        EXPECT_EQ(send(docs() + c.name), "0") << c.name;
        EXPECT_EQ(header("Content-Disposition"), c.disposition) << c.name;
    }
}

TEST_P(Download, AFileIsStreamedWithItsHeaders) {
    EXPECT_EQ(send(docs() + "open.txt"), "0");
    EXPECT_EQ(sent(), "open to all");
    EXPECT_NE(lastResponse().File(), nullptr);  // handed over open, for the host to send in pieces
    EXPECT_EQ(lastResponse().ContentType(), "text/plain");
    EXPECT_EQ(header("Content-Disposition"), "inline; filename=\"open.txt\"");
    std::string backslashed = docs() + "open.txt";
    for (auto& c : backslashed)
        if (c == '/') c = '\\';
    EXPECT_EQ(send(backslashed), "0");
    EXPECT_EQ(send(root_.string() + "/wwwroot/images/01/photo.JPG"), "0");
    EXPECT_EQ(lastResponse().ContentType(), "image/jpeg");
    EXPECT_EQ(send(docs() + "001/members.pdf", false), "0");  // no folder check asked
    EXPECT_EQ(lastResponse().ContentType(), "application/pdf");
}

// The built-in types first, then the site's rows, then the system's table of media types. What a
// browser runs script in is sandboxed, whoever named its type.
TEST_P(Download, TheTypeOfAFileByItsExtension) {
    exec("insert into VORPIX_MIMETYPES (filetype, mimetype) values ('gif', 'image/x-site-gif'), "
         "('png', 'image/x-site-png'), ('nul', NULL), ('pagetype', 'Text/HTML; charset=utf-8')");
    const struct {
        const char* name;
        const char* type;
        bool sandboxed;
    } cases[] = {
        {"site.gif", "image/gif", false},                         // built in, whatever the site's row says
        {"picture.png", "image/x-site-png", false},               // the site's row before the system's table
        {"blank.nul", "", true},                                  // a row without a type names none: guessed
        {"drawing.svg", "image/svg+xml", true},                   // the system's table
        {"odd.zzqx", "application/octet-stream", false},          // nobody names it
        {"page.HTML", "text/html", true},
        {"page.xhtml", "application/xhtml+xml", true},
        {"data.xml", "application/xml", true},
        {"site.pagetype", "Text/HTML; charset=utf-8", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(send(root_.string() + "/wwwroot/images/01/" + c.name), "0") << c.name;
        EXPECT_EQ(lastResponse().ContentType(), c.type) << c.name;
        EXPECT_EQ(header("Content-Security-Policy"), c.sandboxed ? "sandbox" : "") << c.name;
    }
    exec("delete from VORPIX_MIMETYPES where filetype = 'png'");
    EXPECT_EQ(send(root_.string() + "/wwwroot/images/01/house.PNG"), "0");
    EXPECT_EQ(lastResponse().ContentType(), "image/png");
}

TEST_P(Download, NothingOutsideTheFoldersAndNoStartUpFile) {
    for (const std::string& asked : {
             root_.string() + "/global.asa",
             docs() + "../../../global.asa",
             docs() + "global.asa",
             docs() + "GLOBAL.ASA",
             docs() + "link.txt",  // a link that leads out of the folder
             root_.string() + "/private.txt",
             docs() + "missing.txt",
             docs() + "empty.txt",
             docs() + "noextension",
             std::string("open.txt"),
             std::string(""),
         }) {
        EXPECT_EQ(send(asked), "-99") << asked;
        EXPECT_EQ(send(asked, false), "-99") << asked;
        EXPECT_EQ(sent(), "") << asked;
    }
}

// What a login decided (a secured folder's file, the spacer for a refused image) is never for a
// shared cache.
TEST_P(Download, FolderRightsDecide) {
    setApp("vorpix_doc_security", Variant(true));
    EXPECT_EQ(send(docs() + "open.txt"), "0");          // the site's folder is open to everybody
    EXPECT_EQ(header("Cache-Control"), "");
    EXPECT_EQ(send(docs() + "001/members.pdf"), "-2");  // a group's folder, nobody logged in
    EXPECT_EQ(sent(), "");
    EXPECT_EQ(header("Content-Disposition"), "");
    session().SetValue("vrx_username", Variant("bert"));  // Board, not Staff
    session().SetValue("vrx_password", Variant("token"));
    EXPECT_EQ(send(docs() + "001/members.pdf"), "-2");
    session().SetValue("vrx_username", Variant("anna"));
    EXPECT_EQ(send(docs() + "001/members.pdf"), "0");
    EXPECT_EQ(sent(), "%PDF members");
    EXPECT_EQ(header("Cache-Control"), "private");
    // Secured documents over plain http are refused when the extranet asks for https.
    setApp("vrx_extranet_ssl", Variant(true));
    EXPECT_EQ(send(docs() + "001/members.pdf"), "-10");
    EXPECT_EQ(send(docs() + "open.txt"), "0");
    // A refused image is answered with the spacer.
    setApp("vorpix_img_security", Variant(true));
    EXPECT_EQ(send(root_.string() + "/wwwroot/images/01/photo.JPG"), "0");
    EXPECT_EQ(sent(), "GIF89a");
    EXPECT_EQ(lastResponse().ContentType(), "image/gif");
    EXPECT_EQ(header("Content-Disposition"), "inline; filename=\"spacer.gif\"");
    EXPECT_EQ(header("Cache-Control"), "private");
}

VORPIX_DATABASE_TEST_SUITE(Download);

}  // namespace
}  // namespace vorpix::pageserver::tests
