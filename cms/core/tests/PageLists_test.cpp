// PageLists_test.cpp - page counts and lists, page titles, types and states, the breadcrumb, the
// system folders and the sitemap of the test installation's three-level tree.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/core/cManager.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
using platform::com::Variant;
namespace vb = platform::vb;

// Reads the seeded page tree through cManager and compares whole answers, mostly as text, so that
// the order of rows counts as much as their content. manager() hands out a connected object bound
// to the fixture's context, and paths() flattens a page list into one line. The login and the
// session settings belong to the fixture, not to the manager, so the tests set them there. Rows
// changed with exec stay changed for the steps that follow in the same test, which makes the order
// of the expectations matter.
class PageListsTest : public testsupport::InstallationTest {
protected:
    std::unique_ptr<cManager> manager() {
        auto m = std::make_unique<cManager>(context());
        m->connect(connVar());
        return m;
    }
    // Column 1 (the tree paths) of a page list, joined by blanks.
    static std::string paths(const Variant& list) {
        std::string out;
        for (std::size_t r = 0; r < tableRows(list); ++r) out += (r ? " " : "") + vb::TextOf(tableAt(list, 1, r));
        return out;
    }
};

TEST_P(PageListsTest, CountsAndLists) {
    auto m = manager();
    // The design copy holds eleven pages; without the true its three folders (01.en.02, 01.en.99
    // and 01.en.99.01) drop out and 8 are left. The live copy holds ten, lacking 01.en.01.02, and
    // so comes to 7.
    EXPECT_EQ(m->getPageCount("D", true), 11);
    EXPECT_EQ(m->getPageCount("D"), 8);  // pages and application pages
    EXPECT_EQ(m->getPageCount(), 7);
    EXPECT_EQ(m->getPageCount("design"), 7);  // the whole mode decides here

    Variant all = m->getPageList("01", " EN ");
    ASSERT_EQ(tableColumns(all), 5u);
    EXPECT_EQ(paths(all), "01.en 01.en.01 01.en.01.01 01.en.02 01.en.02.01 01.en.03 01.en.99 01.en.99.01 "
                          "01.en.99.01.01 01.en.99.01.02");
    // Row 2 is the third path, 01.en.01.01. Its title is TEAM in the live copy and Team in the
    // design copy, so this also shows that a call without a mode reads the live one.
    EXPECT_EQ(vb::CDbl(tableAt(all, 0, 2)), 3);
    EXPECT_EQ(vb::TextOf(tableAt(all, 2, 2)), "TEAM");
    EXPECT_EQ(vb::TextOf(tableAt(all, 3, 3)), "F");
    EXPECT_EQ(tableAt(all, 4, 5), Variant(std::int16_t(0)));
    EXPECT_EQ(tableAt(all, 4, 6), Variant(std::int16_t(1)));  // the system branch

    struct Case {
        const char* mode;
        const char* parent;
        const char* type;
        bool system;
        const char* want;
    } cases[] = {
        {"Design", "01.en.01", "", true, "01.en.01.01 01.en.01.02"},  // the first letter decides here
        {"D", "2", "", true, "01.en.01.01 01.en.01.02"},
        {"D", "", "", false, "01.en 01.en.01 01.en.01.01 01.en.01.02 01.en.02 01.en.02.01 01.en.03"},
        {"D", "", " f ", true, "01.en.02 01.en.99 01.en.99.01"},
        {"D", "01.en.99", "", true, "01.en.99.01 01.en.99.01.01 01.en.99.01.02"},
        {"D", "01.e", "p", false, "01.en 01.en.01 01.en.01.01 01.en.01.02 01.en.02.01"},  // too short: no parent
    };
    // A parent may be given as a path or as a page id (2 is 01.en.01), and its own row is not part
    // of the answer. With system false the whole 01.en.99 branch goes.
    for (const auto& c : cases)
        EXPECT_EQ(paths(m->getPageList("01", "en", c.mode, c.parent, c.type, c.system)), c.want) << c.parent;
    // With no row to give, the answer is an empty text and not a table, so a caller has to test
    // for that before indexing.
    EXPECT_EQ(m->getPageList("02", "en"), Variant(""));
    EXPECT_EQ(m->getPageList("01", "en", "D", "01.en.02.01"), Variant(""));

    Variant folders = m->getSystemFolders(" 01", "EN");
    ASSERT_EQ(tableRows(folders), 1u);
    EXPECT_EQ(tableColumns(folders), 3u);
    EXPECT_EQ(vb::TextOf(tableAt(folders, 2, 0)), "Shop templates");
    EXPECT_EQ(m->getSystemFolders("02", "en"), Variant(""));
}

TEST_P(PageListsTest, TitlesTypesStatesAndBreadcrumbs) {
    logIn(2);
    auto m = manager();
    EXPECT_EQ(m->getPageTitle("5"), "Products");
    // Page 4 has no live row, which gives an empty title; a live row whose title is empty gives
    // "[no title]" instead, as page 5 shows below.
    EXPECT_EQ(m->getPageTitle("4"), "");
    EXPECT_EQ(m->getPageTitle("4", "Design"), "History");
    EXPECT_EQ(m->getPageTitle("01.en.77", "D"), "");
    exec("update VORPIX_PAGES_LIVE set Title = N'' where pageId = 5");
    EXPECT_EQ(m->getPageTitle("5"), "[no title]");
    EXPECT_EQ(m->getPageType("5"), "F");
    EXPECT_EQ(m->getPageType("4", "Design"), "");  // the whole mode: the live copy
    EXPECT_EQ(m->getPageType("4", "d"), "P");

    EXPECT_EQ(m->getPageParameters("3"), "PP1001");  // checked out by Bob
    EXPECT_EQ(m->getPageParameters("01.en.01"), "PM0010");
    EXPECT_EQ(m->getPageParameters("01.en.77"), "");
    EXPECT_EQ(m->getPageParameters("01.e"), "");
    exec("update VORPIX_PAGES_DESIGN set lockedBy = null where pageId = 3");
    // Only the last digit moves: 1 while another login holds the page, 0 when nobody or the caller
    // does.
    EXPECT_EQ(m->getPageParameters("3"), "PP1000");
    exec("update VORPIX_PAGES_DESIGN set lockedBy = 2 where pageId = 3");
    EXPECT_EQ(m->getPageParameters("3"), "PP1000");  // the caller's own check-out

    // One level is counted by default: 01, 02, 03 and 99 make 4. Depth 2 adds their four children,
    // the unpublished 01.en.01.02 among them. A leaf gives 0, but a depth of 0 or a malformed path
    // gives -1.
    EXPECT_EQ(m->countPages("01.en"), 4);
    EXPECT_EQ(m->countPages("1", 2), 8);
    EXPECT_EQ(m->countPages("01.en.01.01"), 0);
    EXPECT_EQ(m->countPages("01.en", 0), -1);
    EXPECT_EQ(m->countPages("01.e"), -1);

    EXPECT_EQ(m->getBreadcrumb("3"), "Home > About us > TEAM");
    EXPECT_EQ(m->getBreadcrumb("01.en.01.01", "D"), "Home > About > Team");
    EXPECT_EQ(m->getBreadcrumb("01.EN"), "Home");
    EXPECT_EQ(m->getBreadcrumb("4"), "Home > About us");  // levels without a live row are skipped
    EXPECT_EQ(m->getBreadcrumb("01.en.01.02"), "Home > About us");
    EXPECT_EQ(m->getBreadcrumb("0"), "");
}

TEST_P(PageListsTest, SitemapOfTheThreeLevelTree) {
    platform::vb::ScopedClock clock(platform::vb::DateSerial(2024, 3, 15));
    logIn(2);
    // Level 2 is the deepest one drawn, so the two pages under 01.en.99.01 are absent below.
    session().SetValue("vorpix_sitemap_loadLevel", Variant(std::int16_t(2)));
    exec("update VORPIX_PAGES_DESIGN set Title = N'Shop & #1' where pageId = 7");
    auto m = manager();
    // Fields are parted by # and rows end in ###, so a # inside a title has to be swapped for -@-.
    // The sixth field is the live title: [*idem*] if it equals the design title in any letter case
    // (Team and TEAM), [*null*] if there is no live row.
    EXPECT_EQ(m->getSitemap("01", "en"),
              "1#01.en#0#Home#1PP0000#[*idem*]#1P001###"
              "2#01.en.01#1#About#1PM0010#About us#1P011###"
              "3#01.en.01.01#2#Team#0PP1001#[*idem*]#0P001###"
              "4#01.en.01.02#2#History#0PN0000#[*null*]# ###"
              "5#01.en.02#1#Products#1FP0000#[*idem*]#1F003###"
              "6#01.en.02.01#2#Widget#0PP0000#[*idem*]#0P002###"
              "7#01.en.03#1#Shop &amp; -@-1#0AP0000#Shop#0A001###"
              "8#01.en.99#1#System#1FP0000#[*idem*]#1F003###"
              "9#01.en.99.01#2#Shop templates#1FP0000#[*idem*]#1F003###");
    EXPECT_EQ(scalar("select currentSite from VORPIX_LOGINS where loginId = 2"), Variant("01.en"));

    // Flag 1 draws only what lies below the start path, without the start row itself.
    EXPECT_EQ(m->getSitemap("01", "en", "01.en.01", 1),
              "3#01.en.01.01#2#Team#0PP1001#[*idem*]#0P001###"
              "4#01.en.01.02#2#History#0PN0000#[*null*]# ###");
    EXPECT_EQ(m->getSitemap("01", "en", "01.en.01", 0).substr(0, 11), "1#01.en#0#H");  // flag 0: from the root

    session().SetValue("vorpix_sitemap_loadLevel", Variant(std::int16_t(0)));
    exec("update VORPIX_PAGES_DESIGN set Title = N'' where pageId = 1");
    // At level 0 only the root row remains. Its design title is now empty, so the live title no
    // longer matches and is written out as Home.
    EXPECT_EQ(manager()->getSitemap("01", "en"), "1#01.en#0#[no title]#1PP0000#Home#1P001###");

    // A website locked by a logged-in administrator, the caller included.
    exec("update VORPIX_LOGINS set currentSite = '', siteLock = '01.EN' where loginId = 2");
    EXPECT_EQ(m->getSitemap("01", "en"), "-1");
    // currentSite was emptied together with setting the lock, so a refused sitemap that still
    // recorded the site would show here.
    EXPECT_EQ(scalar("select currentSite from VORPIX_LOGINS where loginId = 2"), Variant(""));
}

TEST_P(PageListsTest, SitemapWithNobodyLoggedInFails) {
    auto m = manager();
    try {
        m->getSitemap("01", "en");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.description().rfind("Error in function getSitemap !\r\n", 0), 0u);
    }
}

VORPIX_DATABASE_TEST_SUITE(PageListsTest);
