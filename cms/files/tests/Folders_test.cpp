// Folders_test.cpp - folders of the document and image libraries: ids, rows, physical folders on
// every server, refusals, additions at once, and deletion of a subtree.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "FilesFixture.h"
#include "cms/testsupport/TestDatabase.h"
#include "cms/core/cManager.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

using namespace vorpix;
namespace fs = std::filesystem;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Runs addFolder, deleteFolder and getFolderName against a test database and real directories, for
// a visitor logged in on a server that has two others, web2 and web3, beside it. A test plants
// rows with folderRow and files with write, calls the manager, then compares three things that
// must agree: the answer, the rows, and the directories under local() and share(). The document
// and image libraries have separate tables and may hold the same ids, so several tests check that
// a change in one leaves the other alone. The last test also makes the audit trail refuse entries,
// to see what becomes of the change itself.
class Folders : public testsupport::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        // A skip raised in the base SetUp leaves that function only, so it has to be asked for
        // here before servers and a login are set up on a fixture that was not built.
        if (IsSkipped()) return;
        addServers({"web2", "web3"});
        logIn(2);
    }
    // Derives level and parent from the id, which is made of groups of three digits, one group a
    // level. "005003" gives level 2 and parent "005"; "005" gives level 1 and the empty parent
    // that marks a top folder. The row goes straight into the table, without a directory, a group
    // row or an audit entry, so whatever a test finds of those came from the manager.
    void folderRow(const char* table, const std::string& id, const std::string& name = "Old") {
        const std::string parent = id.substr(0, id.size() - 3);
        exec(std::string("insert into ") + table + " (fld_site, fld_id, fld_name, fld_level, fld_parent) values ('01', '" +
             id + "', N'" + name + "', " + std::to_string(id.size() / 3) + ", '" + parent + "')");
    }
    // Takes what follows "from": a table name, with a where clause if the count is to be narrowed.
    long count(const std::string& sql) { return vb::CLng(scalar("select count(*) from " + sql)); }
};

TEST_P(Folders, ANewFolderTakesTheFirstFreeIdAndIsMadeOnEveryServer) {
    // The children of 005 leave a gap at 003. A rule of "highest plus one" would answer 005005, so
    // this set tells the two apart.
    for (const char* id : {"005", "005001", "005002", "005004"}) folderRow("VORPIX_DOCUMENTS_FOLDERS", id);
    cManager m(context());
    m.connect(connVar());
    // The third argument is not the name the row gets: a new row is called "New folder" whatever
    // is passed. The argument serves to find a sibling that already bears the name, as the call
    // with "new FOLDER" further down shows.
    EXPECT_EQ(m.addFolder("01", "005", "Reports", "documents", 7), "005003");
    EXPECT_EQ(vb::TextOf(scalar("select fld_name from VORPIX_DOCUMENTS_FOLDERS where fld_id = '005003'")), "New folder");
    EXPECT_EQ(vb::CLng(scalar("select fld_level from VORPIX_DOCUMENTS_FOLDERS where fld_id = '005003'")), 2);
    EXPECT_EQ(count("VORPIX_FOLDERS_GROUPS where fld_type = 'doc' and fld_id = '005003' and groupId = 0"), 1);
    EXPECT_EQ(vb::TextOf(scalar("select description from VORPIX_AUDIT_TRAIL")), "New document folder");
    // On disk the id is split into its groups, so 005003 lies at 005/003 below the site's folder.
    EXPECT_TRUE(fs::is_directory(local("wwwroot/docs/01/005/003")));
    for (const char* server : {"web2", "web3"}) EXPECT_TRUE(fs::is_directory(share(server, "wwwroot/docs/01/005/003")));

    // The first image folder of an empty library, the type written with blanks and capitals.
    EXPECT_EQ(m.addFolder("01", "", "x", " Pictures "), "001");
    EXPECT_EQ(vb::TextOf(scalar("select fld_parent from VORPIX_IMAGES_FOLDERS where fld_id = '001'")), "");
    EXPECT_EQ(count("VORPIX_FOLDERS_GROUPS where fld_type = 'img'"), 1);
    // "photos" is not among the words for images, so the call goes to the document library. That
    // one has just 005 at its top level, which makes 001 its first free id too.
    EXPECT_EQ(m.addFolder("01", "", "x", "photos"), "001");  // a document folder: another library
    EXPECT_EQ(count("VORPIX_DOCUMENTS_FOLDERS where fld_id = '001'"), 1);

    // A sibling of that name answers its id, adds nothing, and still has its folders everywhere.
    fs::remove_all(share("web3", "wwwroot"));
    // The name is compared without regard to case, so it finds the image folder 001 made above.
    // The audit argument 7 is passed on purpose: the trail must still hold one entry afterwards,
    // because finding a sibling is no addition.
    EXPECT_EQ(m.addFolder("01", "", "new FOLDER", "images", 7), "001");
    EXPECT_EQ(count("VORPIX_IMAGES_FOLDERS"), 1);
    // The one entry is from the first call. The two additions without a fifth argument wrote none.
    EXPECT_EQ(count("VORPIX_AUDIT_TRAIL"), 1);
    EXPECT_TRUE(fs::is_directory(share("web3", "wwwroot/images/01/001")));
    EXPECT_EQ(m.getFolderName(" IMAGES", "01", "001"), "New folder");
    EXPECT_EQ(m.getFolderName("images", "01", "009"), "");
}

TEST_P(Folders, RefusedAdditionsWriteNothing) {
    for (int n = 1; n <= 999; ++n) {
        // Pads the number to three digits by keeping the last three characters: 7 gives "007", 42
        // gives "0042" and then "042", 999 stays "999". With the parent's 002 in front, the ids
        // run from 002001 to 002999 and leave no three-digit number free.
        std::string id = "00" + std::to_string(n);
        id = "002" + id.substr(id.size() - 3);
        if (n == 1) folderRow("VORPIX_DOCUMENTS_FOLDERS", "002");
        folderRow("VORPIX_DOCUMENTS_FOLDERS", id);
    }
    std::string deep;
    // 83 levels of three characters make 249; a child of this folder would need an id of 252.
    for (int level = 0; level < 83; ++level) deep += "001";
    folderRow("VORPIX_DOCUMENTS_FOLDERS", deep);
    // The baseline is 1001 rows: the parent 002, its 999 children and the deep folder. The
    // refusals below are measured against it.
    const long rows = count("VORPIX_DOCUMENTS_FOLDERS");
    struct Case {
        const char* what;
        std::string site, parent;
    } cases[] = {
        {"a parent with 999 children", "01", "002"},
        {"a parent of 249 characters", "01", deep},
        {"a parent without a row", "01", "003"},
        {"a site that is no code", "0'", ""},
        {"a site that leads out", "..", ""},
        {"a parent that is no id", "01", "00a"},
        {"a parent with a pattern", "01", "00%"},
    };
    cManager m(context());
    for (const auto& c : cases) EXPECT_EQ(m.addFolder(c.site, c.parent, "x", "documents"), "") << c.what;
    // Site, parent and type are sound here and the top level has free ids, so the visitor is the
    // sole reason for the refusal.
    cManager nobody(otherVisitor("NOBODY"));
    EXPECT_EQ(nobody.addFolder("01", "", "x", "documents"), "");
    EXPECT_EQ(count("VORPIX_DOCUMENTS_FOLDERS"), rows);
    // folderRow writes no group rows, so a single one here would come from an addition that was
    // refused too late.
    EXPECT_EQ(count("VORPIX_FOLDERS_GROUPS"), 0);
    EXPECT_FALSE(fs::exists(local("wwwroot/01")));  // the site ".." made nothing beside the libraries
}

TEST_P(Folders, AdministratorsAddingAtOnceNeverGetTheSameId) {
    constexpr int kEach = 6;
    // Each thread appends to its own list, so the lists need no lock; they are read after both
    // threads have been joined.
    std::vector<std::string> ids[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            // Every thread has its own manager, and neither is handed the fixture's connection.
            // Sharing one would put the two additions in a row and hide the race this test is
            // about.
            cManager m(context());
            // The names x0 and x1 match no sibling, since the rows are all stored as "New folder".
            // With that name every call after the first would answer the existing id and add
            // nothing.
            for (int i = 0; i < kEach; ++i) ids[t].push_back(m.addFolder("01", "", "x" + std::to_string(t), "documents"));
        });
    for (auto& thread : threads) thread.join();
    std::set<std::string> distinct;
    for (const auto& list : ids)
        for (const auto& id : list) {
            // A failed addition answers "", which the set below would merely fold into one
            // element; the length check reports it directly.
            EXPECT_EQ(id.size(), 3u) << id;
            distinct.insert(id);
        }
    // Two threads with six additions give twelve different ids, and the row count next shows that
    // no id was answered without its row.
    EXPECT_EQ(distinct.size(), 2u * kEach);
    EXPECT_EQ(count("VORPIX_DOCUMENTS_FOLDERS"), 2 * kEach);
}

TEST_P(Folders, DeletingAFolderRemovesItsSubtreeHereAndEverywhere) {
    // 001 has a child and a grandchild; 002 is the neighbour that must survive. Each gets a folder
    // row, a group row and an image row, so the deletion can be counted in all three tables.
    for (const char* id : {"001", "001002", "001002001", "002"}) {
        folderRow("VORPIX_IMAGES_FOLDERS", id, std::string("F") + id);
        exec(std::string("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values ('img', '01', '") +
             id + "', 0)");
        exec(std::string("insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, img_height, "
                         "img_fldId) values ('01', N'a', N'a.gif', 1, 1, 1, '") + id + "')");
    }
    // The same site and id in the other library: deleting group rows by id without the type would
    // take this one as well.
    exec("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values ('doc', '01', '001', 0)");
    // The file lies at the deepest level, so removing 001 has to work on a directory tree that is
    // not empty, here and on both shares.
    for (const auto& base : {local(""), share("web2"), share("web3")}) {
        write(base / "wwwroot/images/01/001/002/001/a.gif");
        write(base / "wwwroot/images/01/002/a.gif");
    }
    cManager m(context());
    m.connect(connVar());
    EXPECT_TRUE(m.deleteFolder("01", "001", "images", 9));
    EXPECT_EQ(count("VORPIX_IMAGES_FOLDERS"), 1);
    EXPECT_EQ(count("VORPIX_IMAGES where img_fldId like '001%'"), 0);
    EXPECT_EQ(count("VORPIX_IMAGES"), 1);
    // Five group rows were planted, four for images and one for documents; the subtree takes
    // three.
    EXPECT_EQ(count("VORPIX_FOLDERS_GROUPS"), 2);  // folder 002's and the document folder's
    for (const auto& base : {local(""), share("web2"), share("web3")}) {
        EXPECT_FALSE(fs::exists(base / "wwwroot/images/01/001")) << base;
        EXPECT_TRUE(fs::exists(base / "wwwroot/images/01/002/a.gif")) << base;
    }
    // The entry names the folder the call was given, not its descendants, and must read the name
    // before the row is gone.
    EXPECT_EQ(vb::TextOf(scalar("select description from VORPIX_AUDIT_TRAIL")), "Image folder \"F001\" has been removed");

    // A folder without a row still loses its physical folder.
    write(local("wwwroot/images/01/005/a.gif"));
    // The row is not a condition for success: the answer is true even though no table knows 005.
    EXPECT_TRUE(m.deleteFolder("01", "005", "images"));
    EXPECT_FALSE(fs::exists(local("wwwroot/images/01/005")));

    // The values are chosen to do harm if they were let through. An underscore stands for any one
    // character in an SQL like, so "00_" would match 002, and an empty folder used as a prefix
    // would match the whole library.
    struct Case {
        const char* what;
        std::string site, folder, type;
    } refused[] = {
        {"no folder", "01", "", "images"}, {"no type", "01", "002", ""},       {"a site that leads out", "..", "002", "images"},
        {"no site", "", "002", "images"},  {"a folder that is no id", "01", "0/2", "images"},
        {"a folder pattern", "01", "00_", "images"},
    };
    for (const auto& c : refused) EXPECT_FALSE(m.deleteFolder(c.site, c.folder, c.type)) << c.what;
    EXPECT_EQ(count("VORPIX_IMAGES_FOLDERS"), 1);
    EXPECT_TRUE(fs::exists(local("wwwroot/images/01/002/a.gif")));
    cManager nobody(otherVisitor("NOBODY"));
    EXPECT_FALSE(nobody.deleteFolder("01", "002", "images"));
    EXPECT_EQ(count("VORPIX_IMAGES_FOLDERS"), 1);
}

// The audit trail refusing rows (as a full disk makes it): on PostgreSQL the entry goes in the
// change's own transaction, so the change is refused with it; on SQLite, whose trail is a file of
// its own, the change stands and its entry waits, due, until the trail takes it.
TEST_P(Folders, AFolderAddedOrDeletedStandsWithItsAuditEntryOrNotAtAll) {
    folderRow("VORPIX_DOCUMENTS_FOLDERS", "001", "Reports");
    cManager m(context());
    m.connect(connVar());
    // Both changes are reduced to a string, so one loop can compare them although they fail
    // differently: addFolder raises an error, deleteFolder answers false.
    struct Case {
        const char* what;
        std::function<std::string()> change;
        const char* answer;  // when it stands
        const char* failed;  // when it does not (the start of what it raises)
        const char* left;    // the folder rows of 001 left once it stands
        const char* entry;
    } cases[] = {
        {"added",
         [&] {
             try {
                 return m.addFolder("01", "001", "New folder", "documents", 7);
             } catch (const platform::com::ComError& e) {
                 return std::string("raised ") + e.description();
             }
         },
         "001001", "raised Error in function addFolder !",
         "VORPIX_DOCUMENTS_FOLDERS where fld_id like '001%'", "New document folder"},
        {"deleted", [&] { return std::string(m.deleteFolder("01", "001", "documents", 9) ? "true" : "false"); }, "true",
         "false", "VORPIX_DOCUMENTS_FOLDERS where fld_id like '001%'", "Document folder \"Reports\" has been removed"},
    };
    const bool apart = engine() == platform::ado::Engine::SQLite;
    // Starts at 1, the planted folder 001. The addition makes it 2, and the deletion, which runs
    // on that result, makes it 0; the cases therefore depend on their order.
    long rows = count("VORPIX_DOCUMENTS_FOLDERS where fld_id like '001%'");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so the total of one entry checked at the end belongs to this
        // change alone.
        exec("delete from VORPIX_AUDIT_TRAIL");
        const std::string entry = std::string("description = N'") + c.entry + "'";
        testsupport::refuseAuditEntries(conn(), true);
        const std::string answer = c.change();
        const long after = count(c.left);
        if (apart) {
            EXPECT_EQ(answer, c.answer);
            EXPECT_NE(after, rows);
            EXPECT_EQ(count("VORPIX_AUDIT_DUE where " + entry), 1);
        } else {
            // rfind with position 0 tests for a prefix, because the error text goes on after the
            // part compared here.
            EXPECT_EQ(answer.rfind(c.failed, 0), 0u) << answer;
            EXPECT_EQ(after, rows);
        }
        testsupport::refuseAuditEntries(conn(), false);
        if (apart) {
            EXPECT_TRUE(m.writeDueAudit());
        } else {
            // The same change is made again now that the trail accepts rows. For the addition the
            // answer must be 001001, which also shows that the refused attempt used up no id.
            EXPECT_EQ(c.change(), c.answer);
            EXPECT_NE(count(c.left), rows);
        }
        EXPECT_EQ(count("VORPIX_AUDIT_TRAIL where " + entry), 1);
        EXPECT_EQ(count("VORPIX_AUDIT_TRAIL"), 1);
        rows = count(c.left);
    }
}

VORPIX_DATABASE_TEST_SUITE(Folders);

}  // namespace
