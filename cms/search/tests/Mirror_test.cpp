// Mirror_test.cpp - the static page mirror: one file per live page, written, deleted and rebuilt.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "cms/core/cManager.h"
#include "cms/search/Search.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/vb/Conversions.h"

using vorpix::cManager;
using vorpix::Search;
using platform::com::Variant;
namespace fs = std::filesystem;

// Runs Search's page mirror against a test database and a temporary installation folder, then
// reads the written files back. SetUp points the application's install path and template folder
// into that folder and logs in, so a test only has to change rows or files, call run with an
// identifier and look at the file of a node. The answer of run is the status text, "0" on success.
// TearDown deletes the folder, so nothing passes from one test to the next through the disk.
class MirrorTest : public vorpix::testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        // A skip in the base's SetUp only returns from that method, so without this check the rest
        // would go on without the base's set-up.
        if (IsSkipped()) return;
        // Process id and fixture address together keep test processes running side by side out of
        // each other's folders.
        install_ = fs::temp_directory_path() / ("vorpix-mirror-" + std::to_string(::getpid()) + "-" +
                                                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(install_);
        application().SetValue("vorpix_install_path", Variant(install_.string() + "/"));
        templates_ = install_ / "templates";
        fs::create_directories(templates_ / "01/en");
        // The templates are copied because a test adds one of its own (blocks.html), which must
        // not end up in the shared test folder.
        fs::copy(vorpix::testsupport::testInstallationFolder() + "contentTemplates/01/en", templates_ / "01/en",
                 fs::copy_options::recursive);
        application().SetValue("vorpix_contentTemplates_dir", Variant(templates_.string() + "/"));
        logIn(2);
    }
    void TearDown() override {
        fs::remove_all(install_);
        InstallationTest::TearDown();
    }
    std::string run(const std::string& ident) {
        Search s(context());
        s.connect(connVar());
        return s.initializePages(ident);
    }
    // The language folder comes before the site folder: 01.en.02 gives
    // search/html/en/01/01.en.02.html.
    fs::path file(const std::string& nodeId) {
        return install_ / "search/html" / nodeId.substr(3, 2) / nodeId.substr(0, 2) / (nodeId + ".html");
    }
    // The file's UTF-16 text, checked for its byte-order mark, as ASCII.
    std::string read(const std::string& nodeId) {
        std::ifstream in(file(nodeId), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string raw = bytes.str(), out;
        EXPECT_GE(raw.size(), 2u);
        EXPECT_EQ(raw.substr(0, 2), std::string("\xFF\xFE", 2));
        // Starts behind the two bytes of the mark and keeps the low byte of each little-endian
        // pair. That is right for ASCII only; a character above U+00FF would come out as another
        // one.
        for (std::size_t i = 2; i + 1 < raw.size(); i += 2) out += raw[i];
        return out;
    }
    fs::path install_, templates_;
};

TEST_P(MirrorTest, OnePage) {
    // The blanks around the text are deliberate: the expected file holds it trimmed.
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'  About text  ')");
    EXPECT_EQ(run("2"), "0");
    const std::string text = read("01.en.01");
    EXPECT_EQ(text,
              "<HTML>\r\n<HEAD>\r\n<TITLE>About us</TITLE>\r\n<META NAME=\"MS.LOCALE\" CONTENT=\"EN\">\r\n"
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; CHARSET=utf-8\">\r\n</HEAD>\r\n<BODY>\r\n"
              "<div class=\"content\">\n<p class=\"browser\">Internet Explorer</p>\n\n\n"
              "About text\n\n</div>\r\n\r\n</BODY>\r\n</HTML>");
    EXPECT_EQ(run("01.en.99.01.01"), "0");  // the system branch has no copies
    EXPECT_FALSE(fs::exists(file("01.en.99.01.01")));
    EXPECT_EQ(run("01.en.01.02"), "0");     // not live: nothing written
    EXPECT_FALSE(fs::exists(file("01.en.01.02")));
    // Neither a page id nor a node id, so the answer is an error number and not a rebuild.
    EXPECT_EQ(run("ab"), "-99");
}

TEST_P(MirrorTest, FoldersApplicationsAndTemplates) {
    fs::create_directories(file("01.en.02").parent_path());
    // The stale file stands where page 5 would have its copy, so its absence afterwards proves a
    // deletion and not merely that nothing was written.
    std::ofstream(file("01.en.02")) << "stale";
    EXPECT_EQ(run("5"), "0");  // a folder's copy is deleted
    EXPECT_FALSE(fs::exists(file("01.en.02")));
    EXPECT_EQ(run("7"), "0");  // an application page: head only
    EXPECT_EQ(read("01.en.03").find("<BODY>\r\n\r\n</BODY>") != std::string::npos, true);
    // Content blocks without a number and with 1, 2 and 4, but no 3. The body expected below is
    // c0, c1 and c2: c4 stays out, and so does the navigation nested in block 2.
    std::ofstream(templates_ / "01/en/blocks.html")
        << "<!--!vorpix_content_start!-->c0<!--!vorpix_content_end!--><!--!vorpix_content_1_start!-->c1"
           "<!--!vorpix_content_1_end!--><!--!vorpix_content_2_start!-->c2<!--!vorpix_navigation_start!-->nav"
           "<!--!vorpix_navigation_end!--><!--!vorpix_content_2_end!--><!--!vorpix_content_4_start!-->c4"
           "<!--!vorpix_content_4_end!-->";
    // SQL Server takes an explicit value for an identity column only while identity_insert is on.
    // The id has to be known, since page 6 is pointed at template 9 next.
    exec("set identity_insert VORPIX_TEMPLATES on; insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, tpl_name, "
         "tpl_description, tpl_filename, tpl_system, lock) values (9, '01', 'en', N'b', N'', N'blocks.html', 0, ''); "
         "set identity_insert VORPIX_TEMPLATES off");
    exec("update VORPIX_PAGES_LIVE set template = 9 where pageId = 6");
    EXPECT_EQ(run("01.en.02.01"), "0");
    const std::string text = read("01.en.02.01");
    EXPECT_NE(text.find("<BODY>\r\nc0\r\nc1\r\nc2\r\n\r\n</BODY>"), std::string::npos) << text;
    // With template -1 the page keeps its file, but the body is empty again.
    exec("update VORPIX_PAGES_LIVE set template = -1 where pageId = 6");
    EXPECT_EQ(run("6"), "0");
    EXPECT_NE(read("01.en.02.01").find("<BODY>\r\n\r\n</BODY>"), std::string::npos);
}

TEST_P(MirrorTest, TheWholeMirror) {
    fs::create_directories(file("01.en.77").parent_path());
    // No live row stands behind this node, so only a run over the whole mirror can notice the file
    // and remove it.
    std::ofstream(file("01.en.77")) << "a page that left the live copy";
    EXPECT_EQ(run(""), "0");
    EXPECT_FALSE(fs::exists(file("01.en.77")));
    for (const char* node : {"01.en", "01.en.01", "01.en.01.01", "01.en.02.01", "01.en.03"})
        EXPECT_TRUE(fs::exists(file(node))) << node;
    EXPECT_FALSE(fs::exists(file("01.en.02")));
    EXPECT_FALSE(fs::exists(file("01.en.99.01.01")));
    // A page id that names no design page rebuilds it as well.
    fs::remove(file("01.en"));
    EXPECT_EQ(run("999"), "0");
    EXPECT_TRUE(fs::exists(file("01.en")));
}

TEST_P(MirrorTest, WithoutALoginTheBodiesStayOut) {
    // Takes back the login made in SetUp.
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (2, 1, 1, 0, N'secret')");
    EXPECT_EQ(run("2"), "0");
    EXPECT_EQ(read("01.en.01").find("secret"), std::string::npos);
    // Its head stays: the page is still found by its title.
    EXPECT_NE(read("01.en.01").find("<TITLE>"), std::string::npos) << read("01.en.01");
}

TEST_P(MirrorTest, AListWritesWhatEachPageWritesAlone) {
    // Own and inherited metadata over three levels, bodies, an inherited template and a folder.
    exec("insert into VORPIX_METADATA (metaData_site, metaData_name, metaData_description, lock) values "
         "('01', N'keywords', N'', ''), ('01', N'author', N'', '')");
    // Page 3 inherits its keywords through page 2, whose own row is inherited too, from page 1:
    // "home words" has to come down two levels. The line break in the author's value must become
    // one blank, as it would otherwise split the tag's attribute.
    exec("insert into VORPIX_PAGES_METADATA_LIVE (metaData_pageId, metaData_id, metaData_inherited, metaData_value) values "
         "(1, 1, 0, N'home words'), (2, 1, 1, N''), (3, 1, 1, N''), (3, 2, 0, N'Ann\r\nEditor'), (2, 2, 0, N'')");
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values "
         "(2, 1, 1, 0, N'about'), (3, 1, 1, 0, N'team'), (3, 2, 2, 4, N'a feed')");
    // Includes a folder (5) and an id without a page (999), so these eight runs leave just five
    // files.
    const std::vector<double> ids = {1, 2, 3, 5, 6, 7, 10, 999};
    for (double id : ids) ASSERT_EQ(run(std::to_string(static_cast<int>(id))), "0");
    std::map<std::string, std::string> alone;
    // Keyed by file name, because the order of a directory walk is unspecified.
    for (const auto& entry : fs::recursive_directory_iterator(install_ / "search/html"))
        if (entry.is_regular_file()) alone[entry.path().filename().string()] = read(entry.path().stem().string());
    ASSERT_EQ(alone.size(), 5u);
    EXPECT_NE(alone["01.en.01.01.html"].find("<META NAME=\"keywords\" LANG=\"EN\" CONTENT=\"home words\">\r\n"
                                             "<META NAME=\"author\" LANG=\"EN\" CONTENT=\"Ann Editor\">"),
              std::string::npos)
        << alone["01.en.01.01.html"];
    // Without this the second map would pick up files of the single runs, and a page the list call
    // missed would go unnoticed.
    fs::remove_all(install_ / "search");
    Search s(context());
    s.connect(connVar());
    EXPECT_EQ(s.initializePageList(ids), "0");
    std::map<std::string, std::string> together;
    for (const auto& entry : fs::recursive_directory_iterator(install_ / "search/html"))
        if (entry.is_regular_file()) together[entry.path().filename().string()] = read(entry.path().stem().string());
    EXPECT_EQ(together, alone);
    EXPECT_EQ(s.initializePageList({}), "0");
}

VORPIX_DATABASE_TEST_SUITE(MirrorTest);
