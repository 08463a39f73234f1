// MenuMap_test.cpp - the administration menu map: records, depths, close counts and trailer,
// programs by right, titles encoded, the site lock and the current website.
#include <gtest/gtest.h>

#include "cms/rights/tests/RightsFixture.h"

using namespace vorpix;
using namespace vorpix::testing;

// Builds a tree of three functions and compares the whole text that getAdvancedMap returns for it.
// Each record holds id, path, title, icon, program, a has-children flag, depth and the number of
// levels to close before it, and ends in "###"; the trailer gives the depth still open at the end.
// A successful call also stores the website in the login's currentSite.
class MenuMapTest : public RightsFixture {
protected:
    void SetUp() override {
        RightsFixture::SetUp();
        // A skip in the base SetUp only leaves that function, so without this return the inserts
        // would run without a database.
        if (IsSkipped()) return;
        // The three functions of the example: paths 00.01 (with a child), 00.01.01 and 01.01.
        exec("delete from VORPIX_ADVANCED");
        // The path is the level in two digits followed by the reference: level 0 with '01.01'
        // becomes 000101.
        exec("insert into VORPIX_ADVANCED (advId, advLevel, advReference, advTitle, advIcon, advProgram, advView, "
             "advEdit, advAudit) values "
             "(31, 0, '01', 3101, 'folder.gif', 'top.asp', 1, 1, 0),"
             "(32, 0, '01.01', 3102, '', 'logins.asp', 1, 1, 0),"
             "(33, 1, '01', 3103, ' site.gif ', ' sites.asp ', 0, 0, 0)");
        // Label 3103 gets no text, which yields "[no title]". The "#" in a title comes out as
        // "-@-" because "#" separates the fields.
        exec("insert into VORPIX_INTERFACE_VOCAB (id, lang_label, lang_vocab1) values "
             "(101, 3101, N'Settings & more'), (102, 3102, N'Logins #1 <all>')");
    }
};

TEST_P(MenuMapTest, TheExampleComesOutExactly) {
    auto sa = managerOf(1);
    // Going from 32 at depth 2 to 33 at depth 1 closes one level, hence the 1 in the last field of
    // 33.
    EXPECT_EQ(sa->getAdvancedMap("01", "en"),
              "31#0001#Settings &amp; more#folder.gif# #1#1#0###"
              "32#000101#Logins -@-1 &lt;all&gt;# #logins.asp#0#2#0###"
              "33#0101#[no title]#site.gif#sites.asp#0#1#1###"
              "1###");
    EXPECT_EQ(text("select currentSite from VORPIX_LOGINS where loginId = 1"), "01.en");
    // Level 1 first.
    EXPECT_EQ(sa->getAdvancedMap("01", "en", 1),
              "33#0101#[no title]#site.gif#sites.asp#0#1#0###"
              "31#0001#Settings &amp; more#folder.gif# #1#1#0###"
              "32#000101#Logins -@-1 &lt;all&gt;# #logins.asp#0#2#0###"
              "2###");

    // Another administrator sees the programs of the functions he may use only.
    auto ann = managerOf(2);
    // Functions without a right keep their record, so the tree stays whole; only the program is
    // blanked.
    EXPECT_EQ(ann->getAdvancedMap("01", "en"),
              "31#0001#Settings &amp; more#folder.gif# #1#1#0###"
              "32#000101#Logins -@-1 &lt;all&gt;# # #0#2#0###"
              "33#0101#[no title]#site.gif# #0#1#1###"
              "1###");
    exec("insert into VORPIX_ADVANCED_RIGHTS (advId, roleId, site, lang, viewAccess, editAccess) values "
         "(32, 1, '', '', 1, 0), (33, 1, '01', '', 1, 1)");
    EXPECT_EQ(ann->getAdvancedMap("01", "en"),
              "31#0001#Settings &amp; more#folder.gif# #1#1#0###"
              "32#000101#Logins -@-1 &lt;all&gt;# #logins.asp#0#2#0###"
              "33#0101#[no title]#site.gif# #0#1#1###"  // neither view nor edit: nothing to open
              "1###");
    EXPECT_EQ(text("select currentSite from VORPIX_LOGINS where loginId = 2"), "01.en");
}

TEST_P(MenuMapTest, SiteLocksNobodyAndEmptyTrees) {
    auto ann = managerOf(2);
    // The lock is compared without regard to case, and even ann's own lock refuses her. A refused
    // call leaves currentSite untouched.
    exec("update VORPIX_LOGINS set siteLock = '01.EN' where loginId = 2");
    EXPECT_EQ(ann->getAdvancedMap("01", "en"), "-1");
    EXPECT_EQ(text("select currentSite from VORPIX_LOGINS where loginId = 2"), "");
    EXPECT_NE(ann->getAdvancedMap("01", "fr"), "-1");
    exec("update VORPIX_LOGINS set siteLock = '01.en', sessionId = '' where loginId = 3");
    exec("update VORPIX_LOGINS set siteLock = '' where loginId = 2");
    EXPECT_NE(ann->getAdvancedMap("01", "en"), "-1");  // a lock of a login nobody holds

    auto nobody = at(browser("S-NOBODY"), "10.0.0.1");
    EXPECT_NE(raised([&] { nobody->getAdvancedMap("01", "en"); }).find("Error in function getAdvancedMap  !\r\n"),
              std::string::npos);

    exec("delete from VORPIX_ADVANCED where advId <> 31");
    // With its child gone, 31 loses the has-children flag, and the trailer closes its single
    // level.
    EXPECT_EQ(ann->getAdvancedMap("01", "en"), "31#0001#Settings &amp; more#folder.gif# #0#1#0###1###");
    exec("delete from VORPIX_ADVANCED");
    EXPECT_EQ(ann->getAdvancedMap("01", "en"), "");
}

VORPIX_DATABASE_TEST_SUITE(MenuMapTest);
