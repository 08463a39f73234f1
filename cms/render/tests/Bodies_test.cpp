// Bodies_test.cpp - the body writers of the design copy and their modified mark, and the count of
// body placeholders of a content template.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/vb/Conversions.h"

using vorpix::cManager;
using platform::com::Variant;
namespace vb = platform::vb;
namespace fs = std::filesystem;

// Runs the body writers against a real database and compares both their return codes and the rows
// they leave. The helpers condense a page's marks or a body row into one short string, so that a
// single comparison covers several columns. Within a test the calls build on each other: most
// expectations hold only for the state the preceding calls left, so their order must stay.
class BodiesTest : public vorpix::testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be tested here
        // before any statement is run.
        if (IsSkipped()) return;
        // Role 1 gets the edit right alone, without approving or publishing, on website 01 and on
        // the website 02 that the pasting test creates.
        exec("insert into VORPIX_EDIT_RIGHTS (roleId, site, lang, onOff, move, edit, approve, publish, scope) "
             "values (1, '01', 'en', 0, 0, 1, 0, 0, ''), (1, '02', 'en', 0, 0, 1, 0, 0, '')");
        logIn(2);
    }
    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
    std::string text(const std::string& sql) { return vb::TextOf(scalar(sql)); }
    // editStatus, deleteStatus, approveStatus and editor of a design page.
    std::string marks(int pageId) {
        // The four values are joined without separators: "M102" is edit status M, deletion mark 1,
        // approval 0 and editor 2.
        std::string w = " from VORPIX_PAGES_DESIGN where pageId = " + std::to_string(pageId);
        return text("select editStatus" + w) + text("select deleteStatus" + w) + text("select approveStatus" + w) +
               text("select editor" + w);
    }
    std::string body(int pageId, int bodyId) {
        std::string w = " from VORPIX_BODIES_DESIGN where pageId = " + std::to_string(pageId) +
                        " and bodyId = " + std::to_string(bodyId);
        // Tells a missing row from an empty body, which reads "1/0/": type 1, feed 0, no text.
        if (vb::CLng(scalar("select count(*)" + w)) == 0) return "<none>";
        return text("select bodyType" + w) + "/" + text("select feedId" + w) + "/" + text("select bodyText" + w);
    }
};

// The codes belong to the single methods. The unknown page 999 gives -3 from saveBody, -2 from
// saveBodySetup, -1 from clearBody and -99 from pasteBody, so a caller can't share one table of
// meanings.
TEST_P(BodiesTest, WritersAndTheirCodes) {
    auto m = manager();
    // Home (1): a published page, not approved; About (2): approved; Team (3): Bob's check-out.
    exec("update VORPIX_PAGES_DESIGN set deleteStatus = 1 where pageId in (1, 2)");
    EXPECT_EQ(m->saveBody("2", 1, "x"), "-2");        // approved
    EXPECT_EQ(m->saveBody("3", 1, "x"), "-1");        // Bob's
    EXPECT_EQ(m->saveBody("999", 1, "x"), "-3");
    // The page is named by its path here and read back by its id, which shows that both lead to
    // page 1. The new row starts as a text body without a feed.
    EXPECT_EQ(m->saveBody("01.en", 1, "<p>home</p>"), "0");
    EXPECT_EQ(body(1, 1), "1/0/<p>home</p>");
    EXPECT_EQ(marks(1), "M102");                      // saveBody keeps the deletion mark
    EXPECT_EQ(m->saveBodySetup("1", 1, 2, 5), "0");   // a text body turned into a feed keeps its text
    EXPECT_EQ(body(1, 1), "2/5/<p>home</p>");
    EXPECT_EQ(marks(1), "M002");                      // the other writers clear it
    EXPECT_EQ(m->saveBody("1", 1, "<p>again</p>"), "0");
    EXPECT_EQ(body(1, 1), "2/5/<p>again</p>");        // saving text keeps the feed
    EXPECT_EQ(m->saveBodySetup("999", 1, 1, 0), "-2");
    EXPECT_EQ(m->saveBodySetup("3", 1, 1, 0), "-1");
    // Page 2 refused saveBody above because of its approval; the setup goes through and takes the
    // approval away. Body 3 had no row and is created with empty text.
    EXPECT_EQ(m->saveBodySetup("2", 3, 3, 4), "0");   // an approved page: the approval goes
    EXPECT_EQ(body(2, 3), "3/4/");
    EXPECT_EQ(marks(2), "M002");

    EXPECT_EQ(m->clearBody("0", 1), "-99");
    EXPECT_EQ(m->clearBody("999", 1), "-1");
    // Login 3 holds the lock while the test works as login 2.
    exec("update VORPIX_PAGES_DESIGN set lockStatus = 1, lockedBy = 3 where pageId = 4");
    EXPECT_EQ(m->clearBody("4", 1), "-2");            // locked: -2 here
    exec("delete from VORPIX_PAGES_DESIGN where pageId = 11");
    EXPECT_EQ(m->clearBody("11", 1), "-1");           // no row: -1 here
    // Clearing removes the row itself instead of emptying its text.
    EXPECT_EQ(m->clearBody("2", 3), "0");
    EXPECT_EQ(body(2, 3), "<none>");

    // A page with a lock without holder is not locked by another.
    exec("update VORPIX_PAGES_DESIGN set lockStatus = 1, lockedBy = null where pageId = 5");
    EXPECT_EQ(m->saveBody("5", 1, "f"), "0");

    // The login is set to 0 before a new manager is made. Every writer then answers -10, though
    // the pages named exist.
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    auto nobody = manager();
    EXPECT_EQ(nobody->saveBody("1", 1, "x"), "-10");
    EXPECT_EQ(nobody->saveBodySetup("1", 1, 1, 0), "-10");
    EXPECT_EQ(nobody->clearBody("1", 1), "-10");
    EXPECT_EQ(nobody->pasteBody("1", "2", 1, 1), "-10");
}

// Only addresses that combine this host with the image folder are shortened, over http or https
// and in any case. The foreign host and the page link stay as they are, and the final apostrophe
// checks that the text is quoted for the database.
TEST_P(BodiesTest, SavingMakesThisHostsPicturesRootRelative) {
    session().SetValue("vorpix_dns", Variant("www.example.com"));
    auto m = manager();
    const std::string images = vb::TextOf(application().Value("vorpix_image_url"));
    // With an empty image folder the cases below could not tell a picture's address from a page
    // link on the same host.
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(m->saveBody("1", 1,
                          "<img src=\"HTTP://WWW.EXAMPLE.COM" + images + "a.gif\"><img src=\"https://www.example.com" +
                              images + "b.gif\"><img src=\"http://other.org" + images +
                              "c.gif\"><a href=\"http://www.example.com/page.html\">p</a>'"),
              "0");
    EXPECT_EQ(body(1, 1), "1/0/<img src=\"" + images + "a.gif\"><img src=\"" + images + "b.gif\"><img src=\"http://other.org" +
                              images + "c.gif\"><a href=\"http://www.example.com/page.html\">p</a>'");
}

TEST_P(BodiesTest, Pasting) {
    auto m = manager();
    // The design and live copies of body 1 hold different words, so the pasted text shows which
    // one was read.
    exec("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values "
         "(1, 1, 1, 0, N'text'), (1, 2, 2, 5, N'kept'), (4, 1, 1, 0, N'old')");
    exec("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values (1, 1, 1, 0, N'live')");
    // The arguments are source page, target page, source body and target body, then the copy to
    // read, accepted here with spaces and in lower case. The result lands in the target's design
    // copy.
    EXPECT_EQ(m->pasteBody("1", "4", 1, 2, " l "), "0");
    EXPECT_EQ(body(4, 2), "1/0/live");
    // Only type and feed travel with a feed body; the source's text "kept" is left behind.
    EXPECT_EQ(m->pasteBody("1", "4", 2, 3), "0");     // a feed body, same website: the feed
    EXPECT_EQ(body(4, 3), "2/5/");
    EXPECT_EQ(m->pasteBody("1", "4", 9, 1), "0");     // a missing source empties the target
    EXPECT_EQ(body(4, 1), "1/0/");
    EXPECT_EQ(m->pasteBody("1", "4", 9, 8), "0");     // neither exists: nothing but the mark
    EXPECT_EQ(body(4, 8), "<none>");
    EXPECT_EQ(marks(4), "M002");
    EXPECT_EQ(m->pasteBody("4", "1", 1, 1, "L"), "-2");  // never published
    EXPECT_EQ(m->pasteBody("1", "999", 1, 1), "-99");
    EXPECT_EQ(m->pasteBody("1", "3", 1, 1), "-1");
    exec("delete from VORPIX_PAGES_DESIGN where pageId = 6");
    EXPECT_EQ(m->pasteBody("1", "6", 1, 1), "-99");   // a page id without a path does not resolve

    // Into another website a feed body becomes an empty text body.
    exec("insert into VORPIX_SITES (site, name, description, lock) values ('02', N'Other', N'', '')");
    exec("insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Type, Title, editStatus, lockStatus, "
         "deleteStatus, approveStatus) values ('02', 'en', '02.en', '', 1, 'P', N'Other', 'P', 0, 0, 0)");
    // The new page's id is given by the database, so the page is addressed by path and its id
    // looked up for the comparison.
    EXPECT_EQ(m->pasteBody("1", "02.en", 2, 1), "0");
    EXPECT_EQ(body(vb::CInt(scalar("select pageId from VORPIX_PAGES_DESIGN where nodeId = '02.en'")), 1), "1/0/");
    // The first number is the target body, the last the source body. Filtering by path keeps out
    // the entries of the earlier pastes.
    EXPECT_EQ(text("select description from VORPIX_AUDIT_TRAIL where nodeId = '02.en'"),
              "Body content 1 copied from page 1, body 2");
}

TEST_P(BodiesTest, CountingPlaceholders) {
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("vorpix-bodies-" + std::to_string(::getpid()));
    fs::create_directories(folder / "01/en");
    application().SetValue("vorpix_contentTemplates_dir", Variant(folder.string() + "/"));
    // The result is the highest body number and not a count: a.html has bodies 1, 2 and 4 and
    // gives 4. A number followed by a letter, or an end mark without its start, does not count.
    struct Case {
        const char* file;
        const char* content;
        int want;
    } cases[] = {
        {"a.html", "<!--!vorpix_body_1!--><!--!VORPIX_BODY_2_start!-->x<!--!vorpix_body_2_end!--><!--!vorpix_body_4!-->", 4},
        // Body 1 is not read into body 10, which page setup would then drop.
        {"b.html", "<!--!vorpix_body_10!-->", 10},
        {"d.html", "<!--!vorpix_body_3x!--><!--!vorpix_body_2_end!-->", 0},
        {"c.html", "no bodies", 0},
    };
    auto m = manager();
    // Ids follow the order of the array: a is 10, b 11, d 12 and c 13. The checks after the loop
    // rely on this.
    int id = 10;
    for (const auto& c : cases) {
        std::ofstream(folder / "01/en" / c.file) << c.content;
        exec("set identity_insert VORPIX_TEMPLATES on; insert into VORPIX_TEMPLATES (tpl_id, tpl_site, tpl_lang, tpl_name, "
             "tpl_description, tpl_filename, tpl_system, lock) values (" + std::to_string(id) + ", '01', 'en', N'x', N'', N'" +
             c.file + "', 0, ''); set identity_insert VORPIX_TEMPLATES off");
        EXPECT_EQ(m->getNumberOfBodies(id), c.want) << c.file;
        ++id;
    }
    exec("update VORPIX_TEMPLATES set tpl_filename = N'' where tpl_id = 10");
    EXPECT_EQ(m->getNumberOfBodies(10), -1);
    EXPECT_EQ(m->getNumberOfBodies(11 + 50), -1);
    // Template 13 gave 0 while its file was there and gives -1 without it, so 0 means a readable
    // template without bodies.
    fs::remove(folder / "01/en/c.html");
    EXPECT_EQ(m->getNumberOfBodies(13), -1);
    fs::remove_all(folder);
}

VORPIX_DATABASE_TEST_SUITE(BodiesTest);
