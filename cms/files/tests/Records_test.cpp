// Records_test.cpp - registered documents and images: rows, unique titles, lists, look-ups,
// refused file names, and the file-name maker.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "FilesFixture.h"
#include "cms/core/VariantTable.h"
#include "cms/core/cManager.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

using namespace vorpix;
namespace fs = std::filesystem;
namespace vb = platform::vb;
using platform::com::Variant;

namespace {

// Registers files that already lie on disk through saveFile and reads the result back with SQL and
// with the manager's title, type and list look-ups. saveFile answers the stored file name, or
// "-99" when it refuses, so a test checks both that answer and the rows. Documents and images take
// the same call but part ways on a missing file: an image is refused, a document raises an error.
// The file-name maker is tested apart at the end, without the fixture or a database.
class Records : public testsupport::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        if (IsSkipped()) return;
        logIn(2);
    }
    std::string text(const std::string& sql) { return vb::TextOf(scalar(sql)); }
};

TEST_P(Records, ADocumentGetsItsRowWithAUniqueTitle) {
    // The length is an odd 1025 bytes so that a size rounded to kilobytes would be noticed. The
    // name has capitals on disk, while the calls below also ask for it in lower case.
    write(local("wwwroot/docs/01/001/002/Report.PDF"), std::string(1025, 'x'));
    write(local("wwwroot/docs/01/001/003/report.pdf"));
    write(local("wwwroot/docs/01/archive.tar.gz"));
    write(local("wwwroot/docs/01/README"));
    cManager m(context());
    m.connect(connVar());
    // Blanks around the name are dropped and it is stored in lower case. The folder id 001002
    // turns into the path 001/002 in front of it, and the site is left out of doc_filename.
    EXPECT_EQ(m.saveFile("01", "001002", "documents", " Report.PDF ", "Plan"), "report.pdf");
    EXPECT_EQ(text("select doc_filename from VORPIX_DOCUMENTS where doc_title = 'Plan'"), "001/002/report.pdf");
    EXPECT_EQ(text("select doc_type from VORPIX_DOCUMENTS"), "pdf");
    EXPECT_EQ(vb::CLng(scalar("select doc_size from VORPIX_DOCUMENTS")), 1025);
    // Registering the same file again is no error and replaces nothing. It adds a row, and the
    // title moves on to "Plan(1)" and then "Plan(2)".
    EXPECT_EQ(m.saveFile("01", "001002", "documents", "report.pdf", "Plan"), "report.pdf");
    EXPECT_EQ(m.saveFile("01", "001002", "documents", "report.pdf", "Plan"), "report.pdf");
    // Titles are unique within a folder, not within the site, so in 001003 plain "Plan" is free.
    EXPECT_EQ(m.saveFile("01", "001003", "documents", "report.pdf", "Plan"), "report.pdf");
    EXPECT_EQ(text("select count(*) from VORPIX_DOCUMENTS where doc_fldId = '001002' and doc_title in ('Plan', "
                   "'Plan(1)', 'Plan(2)')"), "3");
    EXPECT_EQ(text("select doc_title from VORPIX_DOCUMENTS where doc_fldId = '001003'"), "Plan");
    // An empty title follows the same rule: the first row keeps it, the second becomes "(1)".
    EXPECT_EQ(m.saveFile("01", "", "documents", "archive.tar.gz", ""), "archive.tar.gz");
    EXPECT_EQ(m.saveFile("01", "", "documents", "archive.tar.gz", ""), "archive.tar.gz");
    EXPECT_EQ(text("select doc_filename from VORPIX_DOCUMENTS where doc_title = '(1)'"), "archive.tar.gz");
    // The type is what follows the last dot, so "archive.tar.gz" gives "gz" and not "tar.gz".
    EXPECT_EQ(text("select doc_type from VORPIX_DOCUMENTS where doc_title = '(1)'"), "gz");
    EXPECT_EQ(m.saveFile("01", "", "documents", "readme", "r"), "readme");
    EXPECT_EQ(text("select doc_type from VORPIX_DOCUMENTS where doc_title = 'r'"), "");

    // Fifty characters taken: 47 + "(1)", and from the tenth on 46 + "(10)".
    const std::string fifty(50, 'T');
    // Eleven calls: the first stores the fifty characters as they are, the next nine use suffixes
    // of three characters, the last one a suffix of four. The title is shortened to make room, so
    // it stays at 50 in every case.
    for (int i = 0; i <= 10; ++i) m.saveFile("01", "", "documents", "readme", fifty);
    EXPECT_EQ(text("select count(*) from VORPIX_DOCUMENTS where doc_title = '" + fifty.substr(0, 47) + "(1)'"), "1");
    EXPECT_EQ(text("select count(*) from VORPIX_DOCUMENTS where doc_title = '" + fifty.substr(0, 46) + "(10)'"), "1");

    // The look-up takes the path as stored, without regard to case. Three rows have this file
    // name, and the answer is the title without a suffix.
    EXPECT_EQ(m.getDocTitle("01", "001/002/REPORT.pdf"), "Plan");
    EXPECT_EQ(m.getDocType("01", "archive.tar.gz"), "gz");
    EXPECT_EQ(m.getDocTitle("02", "archive.tar.gz"), "");

    // A folder's list includes its subfolders: no document lies in 001 itself, three lie in 001002
    // and one in 001003.
    Variant list = m.getDocumentList("01", "001");
    ASSERT_EQ(tableRows(list), 4u);
    EXPECT_EQ(tableColumns(list), 5u);
    EXPECT_EQ(vb::TextOf(tableAt(list, 1, 0)), "Plan");
    EXPECT_EQ(vb::TextOf(tableAt(list, 0, 3)), "001003");
    // An empty folder means the whole site, and the type filter ignores case. The two rows are the
    // two registrations of archive.tar.gz.
    EXPECT_EQ(tableRows(m.getDocumentList("01", "", "GZ")), 2u);
    // With no rows the list is an empty string, not a table of no rows, so callers must test for
    // that before they read it as a table.
    Variant none = m.getDocumentList("02");
    EXPECT_TRUE(none.isString() && none.asString().empty());
}

// A folder deleted by another administrator between the start of a registration and its row:
// nothing is filed in it (the next folder given its id would show the file as its own), for a
// document and an image alike; a folder that never had a row takes files as before.
TEST_P(Records, AFileIsNotFiledInAFolderDeletedWhileItIsRegistered) {
    // Both files are really there, so a refusal below can be due to the folder and to nothing
    // else. The image must be a genuine GIF because its header is read.
    write(local("wwwroot/docs/01/004/plan.pdf"));
    fs::create_directories(local("wwwroot/images/01/004"));
    fs::copy_file(fs::path(VORPIX_TEST_DATA) / "palette.gif", local("wwwroot/images/01/004/logo.gif"));
    struct Case {
        const char *type, *file, *folders, *files;
    } cases[] = {{"documents", "plan.pdf", "VORPIX_DOCUMENTS_FOLDERS", "VORPIX_DOCUMENTS"},
                 {"images", "logo.gif", "VORPIX_IMAGES_FOLDERS", "VORPIX_IMAGES"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        exec(std::string("insert into ") + c.folders +
             " (fld_site, fld_id, fld_name, fld_level, fld_parent) values ('01', '004', N'Plans', 1, '')");
        bool deleted = false;
        // The deletion comes in as the registration begins the unit that adds the row.
        platform::ado::ScopedStatementObserver watch([&](const platform::ado::StatementEvent& e) {
            // Acts on the first Begin and no other. The flag is set before exec, so that a unit
            // begun by the deletion itself would not start another one.
            if (e.kind != platform::ado::StatementEvent::Kind::Begin || deleted) return;
            deleted = true;
            exec(std::string("delete from ") + c.folders + " where fld_id = '004'");
        });
        // The registration gets a connection of its own, while the deletion goes through the
        // fixture's exec. That is how another administrator's change would come in.
        auto conn = db().connect();  // opened while watched
        cManager m(context());
        m.connect(Variant(conn));
        EXPECT_EQ(m.saveFile("01", "004", c.type, c.file, "Plan"), "-99");
        // Without this check the test could pass for the wrong reason, with the observer never
        // having been called.
        EXPECT_TRUE(deleted);
        EXPECT_EQ(text(std::string("select count(*) from ") + c.files), "0");
        // Without a row from the start it is registered as ever.
        EXPECT_EQ(m.saveFile("01", "004", c.type, c.file, "Plan"), c.file);
    }
}

TEST_P(Records, AnImageGetsItsSizeFromItsHeaderAndAMissingOneNoRow) {
    cManager m(context());
    m.connect(connVar());
    fs::create_directories(local("wwwroot/images/01/001"));
    fs::copy_file(fs::path(VORPIX_TEST_DATA) / "palette.gif", local("wwwroot/images/01/001/logo.gif"));
    // The size is not passed in: 300 by 200 comes from the header of the copied GIF.
    EXPECT_EQ(m.saveFile("01", "001", "images", "Logo.GIF", "Logo"), "logo.gif");
    EXPECT_EQ(text("select img_width from VORPIX_IMAGES"), "300");
    EXPECT_EQ(text("select img_height from VORPIX_IMAGES"), "200");
    EXPECT_EQ(text("select img_filename from VORPIX_IMAGES"), "001/logo.gif");
    EXPECT_EQ(m.getImageTitle("01", "001/logo.gif"), "Logo");
    // "pictures" is another word for the image library. The missing file gives "-99" and no row,
    // and no error is raised as it is for a document below.
    EXPECT_EQ(m.saveFile("01", "001", "pictures", "missing.gif", "x"), "-99");
    EXPECT_EQ(text("select count(*) from VORPIX_IMAGES"), "1");
    // The third argument limits the list by width: 300 admits the image that is exactly 300 wide,
    // 0 admits none and gives the empty string.
    EXPECT_EQ(tableRows(m.getImageList("01", "", 300)), 1u);
    EXPECT_EQ(tableColumns(m.getImageList("01")), 7u);
    EXPECT_TRUE(m.getImageList("01", "", 0).isString());

    // A missing document raises the nested error.
    try {
        m.saveFile("01", "", "documents", "missing.pdf", "x");
        ADD_FAILURE() << "no error";
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 40000);
        // Each level puts its own line in front as the error passes up, so saveFile stands before
        // saveDoc. What follows is left open.
        EXPECT_EQ(e.description().rfind("Error in function saveFile !\r\nError in function saveDoc !\r\n", 0), 0u)
            << e.description();
    }
}

TEST_P(Records, FileNamesThatAreNoPlainNamesAreRefused) {
    // This file exists one level above the site's folder, exactly where "../secret.pdf" would
    // lead. If it were absent, a path let through would end as a missing file instead of being
    // registered.
    write(local("wwwroot/docs/secret.pdf"));
    write(local("wwwroot/docs/01/a.pdf"));
    cManager m(context());
    m.connect(connVar());
    struct Case {
        const char* what;
        const char *site, *folder, *file;
    } cases[] = {
        {"a folder part", "01", "", "../secret.pdf"}, {"a backslash", "01", "", "..\\secret.pdf"},
        {"dot-dot", "01", "", ".."},                  {"a pattern", "01", "", "*.pdf"},
        {"a site that leads out", "..", "", "secret.pdf"}, {"a folder that is no id", "01", "../..", "a.pdf"},
        {"an empty name", "01", "", "  "},
    };
    for (const auto& c : cases) EXPECT_EQ(m.saveFile(c.site, c.folder, "documents", c.file, "t"), "-99") << c.what;
    cManager nobody(otherVisitor("NOBODY"));
    nobody.connect(connVar());
    // The file exists and its name is sound; the same call from a logged-in visitor would have no
    // reason to be refused.
    EXPECT_EQ(nobody.saveFile("01", "", "documents", "a.pdf", "t"), "-99");
    EXPECT_EQ(text("select count(*) from VORPIX_DOCUMENTS"), "0");
}

TEST(EncryptFilename, KeepsFitCharactersAndTheExtension) {
    // The context is built from null pointers alone, so the file-name maker has to work without a
    // request, a session or a login.
    cManager m(std::make_shared<platform::asp::ObjectContext>(nullptr, nullptr, nullptr, nullptr, nullptr));
    // With flag 0 the name is kept: blanks, slashes and backslashes become "_", and another unfit
    // character becomes one random letter or digit. The euro sign is three bytes in UTF-8 but
    // counts as one character, while the accented e is kept. With flag 1 the whole name is
    // replaced by 10 to 20 random characters and just the extension stays. A trailing dot is
    // dropped, and ".." alone becomes "_".
    struct Case {
        const char* in;
        std::int16_t flag;
        const char* pattern;
    } cases[] = {
        {"my photo.jpg", 0, "my_photo\\.jpg"},
        {"a#b.gif", 0, "a[0-9a-z]b\\.gif"},
        {"x.jpg", 1, "[0-9a-z]{10,20}\\.jpg"},
        {"readme", 0, "readme"},
        {"notes.", 0, "notes"},
        {"../../etc/passwd", 0, "\\.\\._\\.\\._etc_passwd"},
        {"..\\win.ini", 0, "\\.\\._win\\.ini"},
        {"..", 0, "_"},
        {"tab\there.txt", 0, "tab[0-9a-z]here\\.txt"},
        {"caf\xc3\xa9.txt", 0, "caf\xc3\xa9\\.txt"},
        {"\xe2\x82\xac.txt", 0, "[0-9a-z]\\.txt"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(std::regex_match(m.encryptFilename(c.in, c.flag), std::regex(c.pattern)))
            << c.in << " -> " << m.encryptFilename(c.in, c.flag);
}

VORPIX_DATABASE_TEST_SUITE(Records);

}  // namespace
