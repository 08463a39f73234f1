// Trees_test.cpp - the explorer trees of pages, pictures and documents, and the upload folder
// tree, on the test installation's rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "FilesFixture.h"
#include "cms/core/cManager.h"
#include "platform/com/ComError.h"

using namespace vorpix;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// Checks the script text that cManager writes for its trees by searching it for exact node lines,
// so spacing, quoting and argument order in the expected strings matter. nodeLines pulls node and
// parent names out of the text, and expectParentsFirst uses them to check that the script can run
// from top to bottom. The explorer trees come through tree(), which gives each call a request and
// session of its own. The upload tree is asked through the fixture's own context and comes back as
// a return value.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The node lines of a tree: "X = fld(P,..." or "X = item(P,...", in page order.
std::vector<std::pair<std::string, std::string>> nodeLines(const std::string& page) {
    std::vector<std::pair<std::string, std::string>> lines;
    // Group 1 is the node and group 2 its parent: "F001 = fld(Froot,gFld(" gives F001 and Froot.
    // The root's own line, "Froot = gFld(", does not match.
    std::regex line(R"(([A-Za-z0-9]+) = (?:fld|item)\(([A-Za-z0-9]+),)");
    for (std::sregex_iterator it(page.begin(), page.end(), line), end; it != end; ++it)
        lines.emplace_back((*it)[1].str(), (*it)[2].str());
    return lines;
}

// Every line names as parent a node made by an earlier line (or the root).
void expectParentsFirst(const std::string& page) {
    // Froot is put in beforehand because nodeLines does not return its line. A page without node
    // lines passes this check, so callers also look for particular nodes.
    std::set<std::string> made = {"Froot"};
    for (const auto& [node, parent] : nodeLines(page)) {
        EXPECT_TRUE(made.count(parent)) << node << " hangs under " << parent << " before it is made";
        // Added even when the parent was unknown, so one misplaced node is not reported again for
        // its children.
        made.insert(node);
    }
}

class Trees : public testsupport::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // A skip in the base SetUp only returns from that function; without this check the inserts
        // below would still run.
        if (IsSkipped()) return;
        // These labels turn up in the expected lines: "Unnamed folder" for folders still called
        // "new folder", and "KB" after the sizes.
        exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1) values (900, 702, N'Preview'), "
             "(901, 1212, N'Unnamed folder'), (902, 2593, N'KB')");
        // Only gif and pdf get an icon file. The expected lines name these two types and give
        // 'other' for png, doc and a file without extension.
        write(local("wwwroot/vorpix/images/tv_icon_gif.gif"));
        write(local("wwwroot/vorpix/images/tv_icon_pdf.gif"));
    }
    // The page treeView wrote for a request of its own, by login `who` (0: nobody logged in).
    std::string tree(std::int16_t who, const std::string& site, const std::string& lang, const std::string& mode,
                     const std::string& kind) {
        std::shared_ptr<platform::asp::MemorySession> session;
        // The counter gives each call a new session name, so a login made for one page cannot
        // carry over to the next.
        auto request = otherVisitor("TREE" + std::to_string(++requests_), &session);
        if (who > 0) logIn(who, *session);
        cManager m(request);
        m.connect(connVar());
        // treeView finishes by ending the response, which arrives here as an exception. The catch
        // accepts a normal return too, so IsEnded below checks that the response really was ended.
        try {
            m.treeView(site, lang, mode, kind);
        } catch (const platform::com::ResponseEnd&) {
        }
        auto& answer = static_cast<platform::asp::MemoryResponse&>(*request->response());
        EXPECT_TRUE(answer.IsEnded());
        headers_ = answer.Headers();
        return answer.Body();
    }
    int requests_ = 0;
    // Headers of the latest tree() call. The next call replaces them, so look at them before
    // asking for another page.
    std::vector<std::pair<std::string, std::string>> headers_;
    // An id has three digits per level, from which level and parent are worked out: '001002' gives
    // level 2 and parent '001', while '001' gives level 1 and an empty parent. The name goes into
    // the statement as it stands, so an apostrophe must be passed doubled.
    void folder(const char* table, const std::string& id, const std::string& name) {
        exec(std::string("insert into ") + table + " (fld_site, fld_id, fld_name, fld_level, fld_parent) values ('01', '" +
             id + "', N'" + name + "', " + std::to_string(id.size() / 3) + ", '" + id.substr(0, id.size() - 3) + "')");
    }
};

TEST_P(Trees, PagesComeParentFirstAndOpenTheRequestedWebsite) {
    exec("update VORPIX_SITES set name = N'Bob''s <script>alert(1)</script>'");
    // The padded and differently cased arguments must give the same tree as plain ones.
    const std::string page = tree(1, " 01 ", "EN", "d", " Pages ");  // sa
    expectParentsFirst(page);
    const auto lines = nodeLines(page);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::make_pair(std::string("S01"), std::string("Froot")));
    EXPECT_EQ(lines[1], std::make_pair(std::string("S01Len"), std::string("S01")));
    EXPECT_TRUE(has(page, "I01en = fld(S01Len,gFld(false,'1','01.en','Home','page','page','P'));")) << page;
    EXPECT_TRUE(has(page, "I01en0202") || has(page, "I01en0201 = item(I01en02,gLnk('6','01.en.02.01','Widget','page','P'));"));
    EXPECT_TRUE(has(page, "I01en03 = item(S01Len,") == false);  // a root's children hang under the root page
    EXPECT_TRUE(has(page, "I01en03 = item(I01en,gLnk('7','01.en.03','Shop','appl','A'));"));
    // The nodes are opened from the outside in: website, language, then root page.
    EXPECT_TRUE(has(page, "clickOnNode(S01.id);clickOnNode(S01Len.id);clickOnNode(I01en.id);; }")) << page;
    EXPECT_TRUE(has(page, "var mode = 'd';"));
    // The site name reaches the page encoded: no element of its own, the apostrophe escaped.
    EXPECT_FALSE(has(page, "<script>alert"));
    EXPECT_TRUE(has(page, "'Bob\\'s&nbsp;&lt;script&gt;alert(1)&lt;/script&gt;'")) << page;
    EXPECT_TRUE(has(page, "top.opener.insertLink('page('"));
    EXPECT_TRUE(has(page, "A.systemfolder {"));
    for (const char* header : {"Expires", "Cache-Control", "Pragma"}) {
        bool found = false;
        // Only the header's presence is checked, by its exact name; its value is left open.
        for (const auto& [name, value] : headers_) found = found || name == header;
        EXPECT_TRUE(found) << header;
    }
    // Live: About carries its live title; the never published History is missing.
    const std::string live = tree(1, "01", "en", " L ", "pages");
    EXPECT_FALSE(has(live, "'History'"));
    EXPECT_TRUE(has(page, "'History'"));
}

TEST_P(Trees, AnAdministratorSeesOnlyWhatTheEditScopeHolds) {
    exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) values "
         "(1, '01', 'en', 0, 0, 1, 0, 0, '01.en.01')");
    const std::string page = tree(2, "01", "en", "d", "pages");  // ann, Webmasters
    expectParentsFirst(page);
    std::set<std::string> nodes;
    for (const auto& line : nodeLines(page)) nodes.insert(line.first);
    // The scope names 01.en.01 only. Its two children come with it, and S01, S01Len and I01en
    // appear because the path to it needs them. Comparing the whole set also catches a sibling
    // such as I01en03 slipping in.
    EXPECT_EQ(nodes, (std::set<std::string>{"S01", "S01Len", "I01en", "I01en01", "I01en0101", "I01en0102"}));
    EXPECT_TRUE(nodeLines(tree(3, "01", "en", "d", "pages")).empty());  // bob: no right on the website
}

TEST_P(Trees, PicturesAndDocumentsShowTheirFoldersFilesAndSizes) {
    folder("VORPIX_IMAGES_FOLDERS", "001", "Photos");
    folder("VORPIX_IMAGES_FOLDERS", "001001", "new folder");
    folder("VORPIX_IMAGES_FOLDERS", "002", " new folder");  // its own name, trimmed
    exec("insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, img_height, img_fldId) values "
         "('01', N'Logo', N'001/logo.gif', 1536, 30, 20, '001'), ('01', N'Map', N'map.png', 2048, 5, 6, ''), "
         "('01', N'Raw', N'001/raw', 10, 1, 1, '001')");
    const std::string pictures = tree(1, "01", "", "", "images");
    expectParentsFirst(pictures);
    EXPECT_TRUE(has(pictures, "Froot = gFld(true,'Test&nbsp;site','3');")) << pictures;
    // The last number counts pictures: Logo and Raw lie in folder 001, while the root's 3 includes
    // Map, which has no folder.
    EXPECT_TRUE(has(pictures, "F001 = fld(Froot,gFld(false,'Photos','2'));")) << pictures;
    // A folder with nothing under it is written as an item; F001 above is a fld because it has
    // children.
    EXPECT_TRUE(has(pictures, "F001001 = item(F001,gLnk('','Unnamed&nbsp;folder','','','','','','folder'));")) << pictures;
    EXPECT_TRUE(has(pictures, "F002 = item(Froot,gLnk('','new&nbsp;folder',")) << pictures;
    // Picture sizes are divided by 1024 and keep a fraction: 1536 gives 1.5 and 2048 gives 2,
    // while the 10 bytes of Raw come out as 0.
    EXPECT_TRUE(has(pictures, "gLnk('1','Logo','001/','logo.gif','30','20','1.5&nbsp;KB','gif')")) << pictures;
    EXPECT_TRUE(has(pictures, "gLnk('2','Map','','map.png','5','6','2&nbsp;KB','other')")) << pictures;
    EXPECT_TRUE(has(pictures, "'001/','raw','1','1','0&nbsp;KB','other'")) << pictures;
    EXPECT_TRUE(has(pictures, "var fileUrl = '/images/01/';")) << pictures;
    EXPECT_TRUE(has(pictures, "top.opener.insertImage("));

    folder("VORPIX_DOCUMENTS_FOLDERS", "001", "Reports");
    // The sizes sit on the edges of the rounding. Documents round up to whole KB, unlike pictures:
    // 0 stays 0, 1024 gives 1 and 1025 gives 2.
    exec("insert into VORPIX_DOCUMENTS (doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId) values "
         "('01', 'pdf', N'Empty', N'001/e.pdf', 0, '001'), ('01', 'pdf', N'One', N'001/o.pdf', 1024, '001'), "
         "('01', 'DOC', N'Two', N'001/t''x.doc', 1025, '001')");
    const std::string documents = tree(1, "01", "", "", "other");
    expectParentsFirst(documents);
    EXPECT_TRUE(has(documents, "Froot = gFld(true,'','Test&nbsp;site','3');")) << documents;
    EXPECT_TRUE(has(documents, "F001 = fld(Froot,gFld(false,'F001','Reports','3'));")) << documents;
    EXPECT_TRUE(has(documents, "I1 = item(F001,gLnk('1','I1','Empty','001/','e.pdf','0&nbsp;KB','pdf'));")) << documents;
    EXPECT_TRUE(has(documents, "'001/','o.pdf','1&nbsp;KB','pdf'"));
    EXPECT_TRUE(has(documents, "'001/','t\\'x.doc','2&nbsp;KB','other'")) << documents;
    EXPECT_TRUE(has(documents, "top.insertDocumentFolders"));
}

TEST_P(Trees, NobodyLoggedInGetsASpaceAndAnUnknownKindTheMissingBlockPage) {
    EXPECT_EQ(tree(0, "01", "en", "d", "pages"), " ");
    // Asked with a login, so the answer comes from the unknown kind and not from a refused
    // visitor.
    const std::string page = tree(1, "01", "en", "d", "calendar");
    EXPECT_TRUE(has(page, "not found")) << page;
    EXPECT_FALSE(has(page, "gFld"));
}

TEST_P(Trees, TheUploadTreeOpensThePathToTheActiveFolder) {
    logIn(1);
    folder("VORPIX_DOCUMENTS_FOLDERS", "001", "Bob''s");
    folder("VORPIX_DOCUMENTS_FOLDERS", "001002", "NEW FOLDER");
    folder("VORPIX_DOCUMENTS_FOLDERS", "002", "Two words");
    // The only document lies in 001002, yet F001 and the root are expected to show 1 as well: a
    // folder's count takes in the folders below it.
    exec("insert into VORPIX_DOCUMENTS (doc_site, doc_type, doc_title, doc_filename, doc_size, doc_fldId) values "
         "('01', 'pdf', N'a', N'001/002/a.pdf', 1, '001002')");
    cManager m(context());
    m.connect(connVar());
    const std::string script = m.getUploadFolders("01", "documents", "001002", "new");
    expectParentsFirst(script);
    EXPECT_EQ(script.find('\n'), std::string::npos);  // one line, no script element around it
    EXPECT_FALSE(has(script, "<script"));
    EXPECT_TRUE(has(script, "F001 = fld(Froot, gFld(false, 'Bob\\'s', '001', '1'));")) << script;
    // This tree lists folders only, so 001002 is an item although it holds a file. The label's
    // angle brackets are written as \x3C and \x3E inside the script string, and the name is
    // recognised in capitals too.
    EXPECT_TRUE(has(script, "F001002 = item(F001, gLnk('\\x3Ci\\x3EUnnamed folder\\x3C/i\\x3E', '001002', '1'));")) << script;
    EXPECT_TRUE(has(script, "F002 = item(Froot, gLnk('Two&nbsp;words', '002', '0'));")) << script;
    // Only F001, the parent of the active folder, is opened by name; 001002 is an item with
    // nothing to unfold.
    EXPECT_TRUE(has(script, "clickOnNode(0); clickOnNode(F001.id); clickOnNode(0);")) << script;
    EXPECT_TRUE(has(script, "window['F' + '001']")) << script;
    EXPECT_TRUE(has(script, "var flag = 'new';"));
    EXPECT_TRUE(has(script, "Froot = gFld(true, 'Test&nbsp;site', '', '1');")) << script;
    // An active folder that is no folder id counts as the site.
    const std::string root = m.getUploadFolders("01", "documents", "0');alert(1);//", "");
    EXPECT_TRUE(has(root, "window['F' + 'root']"));
    EXPECT_FALSE(has(root, "alert"));
}

VORPIX_DATABASE_TEST_SUITE(Trees);

}  // namespace
