// Modules_test.cpp - the dynamic menu and the newsflash of the test installation, rendered from
// their module templates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cms/modules/DynMenu.h"
#include "cms/modules/Newsflash.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/StatementObserver.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

using vorpix::DynMenu;
using vorpix::Newsflash;
using platform::com::Variant;

namespace {

const std::string kOn1 = "<li class=\"on\" id=\"m01en01\">About us</li>";
const std::string kTeamOn = "<li class=\"on sub\"><img src=\"/vorpix/vorpix_dynMenu/images/spacer.gif\" width=\"7\" "
                            "height=\"1\" border=\"0\">TEAM</li>";
const std::string kShopOff = "<li id=\"m01en03\"><a href=\"page(7)\">Shop</a></li>";
const std::string kSep = "<li class=\"sep\"></li>";

}  // namespace

class ModulesTest : public vorpix::testsupport::InstallationTest {
protected:
    void SetUp() override {
        InstallationTest::SetUp();
        clock_ = std::make_unique<platform::vb::ScopedClock>(platform::vb::DateSerial(2024, 3, 15));
    }
    void TearDown() override {
        clock_.reset();
        std::error_code ignored;
        if (!templates_.empty()) std::filesystem::remove_all(templates_, ignored);
        InstallationTest::TearDown();
    }
    // A module template of the test's own as the site's file `name`: a folder per process, the
    // engines' cases run side by side.
    void ownTemplate(const std::string& name, const std::string& text) {
        templates_ = std::filesystem::temp_directory_path() / ("vorpix-module-" + std::to_string(::getpid()));
        std::filesystem::create_directories(templates_ / "01/en");
        std::ofstream(templates_ / "01/en" / name) << text;
        application().SetValue("vorpix_contentTemplates_dir", Variant(templates_.string() + "/"));
    }
    std::unique_ptr<DynMenu> menu() {
        auto m = std::make_unique<DynMenu>(context());
        m->connect(connVar());
        return m;
    }
    std::unique_ptr<Newsflash> news() {
        auto n = std::make_unique<Newsflash>(context());
        n->connect(connVar());
        return n;
    }
    std::unique_ptr<platform::vb::ScopedClock> clock_;
    std::filesystem::path templates_;
};

TEST_P(ModulesTest, MenuOfAPageBelowTheMenuRoot) {
    auto m = menu();
    ASSERT_TRUE(m->load("3"));  // the root's menu applies: Team has no row of its own
    EXPECT_EQ(m->dmHeader(), "<style type=\"text/css\">ul.menu li.on { font-weight: bold }</style>");
    EXPECT_EQ(m->dmContent(), "<!--!dynMenu_start!--><ul class=\"menu\">\r" + kOn1 + "\r" + kTeamOn + "\r" + kSep +
                                  "\r" + kShopOff + "</ul><!--!dynMenu_end!-->");
    EXPECT_EQ(m->dmTemplate().find("menu preview"), std::string::npos);  // vorpix_admin blocks go in public view

    // display 0: only the nearest menu item on the path is on; Team is hidden from menus.
    exec("update VORPIX_DYNMENU_LIVE set display = 0");
    exec("update VORPIX_PAGES_LIVE set dynMenu = 0 where pageId = 3");
    ASSERT_TRUE(m->load("01.en.01.01", ""));
    EXPECT_EQ(m->dmContent(), "<!--!dynMenu_start!--><ul class=\"menu\">\r" + kOn1 + "\r" + kSep + "\r" + kShopOff +
                                  "</ul><!--!dynMenu_end!-->");

    // An administration view of the design copy, from the shop: the Products folder is listed (its
    // page's online state does not count there), the pages below About are hidden off the path.
    ASSERT_TRUE(m->load("7", " d "));
    EXPECT_NE(m->dmTemplate().find("menu preview"), std::string::npos);
    EXPECT_EQ(m->dmContent(), "<!--!dynMenu_start!--><ul class=\"menu\">\r<li id=\"m01en01\"><a href=\"page(2)\">About</a>"
                              "</li>\r\r\r" + kSep + "\r<li id=\"m01en02\"><a href=\"page(5)\">Products</a></li>\r\r" + kSep +
                                  "\r<li class=\"on\" id=\"m01en03\">Shop</li></ul><!--!dynMenu_end!-->");
    // From History: About and History lie on the path, Team beside it shows off, in small letters.
    ASSERT_TRUE(m->load("01.en.01.02", "D"));
    EXPECT_NE(m->dmContent().find("<a href=\"page(3)\">team</a>"), std::string::npos) << m->dmContent();
    EXPECT_NE(m->dmContent().find("border=\"0\">HISTORY</li>"), std::string::npos) << m->dmContent();
}

TEST_P(ModulesTest, MenuThatDoesNotApply) {
    auto m = menu();
    m->setDmContent("left over");
    EXPECT_FALSE(m->load("01.en.77"));
    EXPECT_EQ(m->dmContent(), "");
    EXPECT_FALSE(m->load("0"));
    exec("update VORPIX_DYNMENU_DESIGN set deleted = 1");
    EXPECT_FALSE(m->load("3", "D"));  // the design row is marked deleted
    exec("update VORPIX_TEMPLATES set tpl_system = 0 where tpl_id = 3");
    EXPECT_FALSE(m->load("3"));  // not a module template
    EXPECT_EQ(m->dmHeader(), "");
    exec("update VORPIX_TEMPLATES set tpl_system = 1, tpl_filename = N'gone.html' where tpl_id = 3");
    EXPECT_FALSE(m->load("3"));
    exec("delete from VORPIX_DYNMENU_LIVE");
    EXPECT_FALSE(m->load("3"));
}

TEST_P(ModulesTest, MenuEntriesUnderTheVisitorsRules) {
    exec("update VORPIX_DYNMENU_LIVE set extranet = 0");
    exec("update VORPIX_PAGES_GROUPS_LIVE set groupId = 2 where pageId = 7");  // the shop is for Staff
    exec("insert into VORPIX_USERS (userId, username, password, validFrom, validTo, lock) values "
         "(1, 'mia', 'secret', '', '', '')");
    exec("insert into VORPIX_GROUPS_USERS (groupId, userId) values (2, 1)");
    auto m = menu();
    ASSERT_TRUE(m->load("2"));
    EXPECT_EQ(m->dmContent().find("m01en03"), std::string::npos);  // nobody logged in
    session().SetValue("vrx_username", Variant("mia"));
    session().SetValue("vrx_password", Variant("secret"));
    ASSERT_TRUE(m->load("2"));
    EXPECT_NE(m->dmContent().find("m01en03"), std::string::npos);
    exec("update VORPIX_USERS set validTo = '20240301'");
    ASSERT_TRUE(m->load("2"));
    EXPECT_EQ(m->dmContent().find("m01en03"), std::string::npos);  // her access has ended
    EXPECT_TRUE(m->isPage("01.en.03"));
    EXPECT_FALSE(m->isPage("5"));  // a folder whose first page is off line
    exec("update VORPIX_PAGES_LIVE set online = 0 where pageId = 2");
    EXPECT_FALSE(m->isPage("2"));
    EXPECT_TRUE(m->isPage("2", "D"));  // the design copy has no online switch
}

// A page whose online or menu flag is NULL is neither on line nor a menu item; the menu is
// built all the same.
TEST_P(ModulesTest, MenuFlagsThatAreNullCountAsNotSet) {
    exec("update VORPIX_PAGES_LIVE set online = NULL where pageId = 7");
    exec("update VORPIX_PAGES_LIVE set dynMenu = NULL where pageId = 3");
    exec("update VORPIX_DYNMENU_LIVE set display = 0");
    auto m = menu();
    EXPECT_FALSE(m->isPage("7"));
    // From Team: its menu flag is not set, so About, on its path, is the active entry; Team and
    // the shop that is not on line are left out.
    ASSERT_TRUE(m->load("3"));
    EXPECT_EQ(m->dmContent(), "<!--!dynMenu_start!--><ul class=\"menu\">\r" + kOn1 + "</ul><!--!dynMenu_end!-->");
}

// A public request takes the reads of a menu's entries at once; the menu is the same as when every
// entry asks for itself, whatever state the pages are in.
TEST_P(ModulesTest, MenuIsTheSameWhenTheRequestKeepsItsReads) {
    exec("insert into VORPIX_USERS (userId, username, password, validFrom, validTo, lock) values "
         "(1, 'mia', 'secret', '', '', '')");
    exec("insert into VORPIX_GROUPS_USERS (groupId, userId) values (2, 1)");
    // Each case changes the installed rows and puts them back afterwards.
    struct Case {
        const char* what;
        const char* change;
        const char* undo;
        const char* page;
        bool loggedIn;
        bool shopShown;
        bool productsShown = false;  // the folder, shown when its first page is
    } cases[] = {
        {"as installed", "", "", "3", false, true},
        {"display 0 below the root", "update VORPIX_DYNMENU_LIVE set display = 0",
         "update VORPIX_DYNMENU_LIVE set display = 1", "01.en.01.01", false, true},
        {"an entry off line", "update VORPIX_PAGES_LIVE set online = 0 where pageId = 7",
         "update VORPIX_PAGES_LIVE set online = 1 where pageId = 7", "2", false, false},
        {"an entry out of its window", "update VORPIX_PAGES_LIVE set onlineTo = '20240301' where pageId = 3",
         "update VORPIX_PAGES_LIVE set onlineTo = null where pageId = 3", "2", false, true},
        {"an entry hidden from menus", "update VORPIX_PAGES_LIVE set dynMenu = 0 where pageId = 3",
         "update VORPIX_PAGES_LIVE set dynMenu = 1 where pageId = 3", "3", false, true},
        {"a folder whose first page is online", "update VORPIX_PAGES_LIVE set onlineTo = null where pageId = 6",
         "update VORPIX_PAGES_LIVE set onlineTo = '20000101' where pageId = 6", "2", false, true, true},
        {"a folder whose first page is a folder without pages",
         "update VORPIX_PAGES_LIVE set onlineTo = null, Type = 'F' where pageId = 6",
         "update VORPIX_PAGES_LIVE set onlineTo = '20000101', Type = 'P' where pageId = 6", "2", false, true, false},
        {"a folder without pages", "update VORPIX_PAGES_LIVE set Parent = '01.en.01' where pageId = 6",
         "update VORPIX_PAGES_LIVE set Parent = '01.en.02' where pageId = 6", "2", false, true, false},
        {"visitors' rules: a page for members, nobody logged in", "update VORPIX_DYNMENU_LIVE set extranet = 0", "", "2",
         false, false},
        {"visitors' rules: a member logged in", "", "", "2", true, true},
        {"visitors' rules: groups inherited from the parent",
         "insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (7, 0)",  // its first group is 0
         "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 7 and groupId = 0", "2", false, true},
        {"visitors' rules: a folder and its first page inheriting their groups",
         "update VORPIX_PAGES_LIVE set onlineTo = null where pageId = 6",
         "update VORPIX_PAGES_LIVE set onlineTo = '20000101' where pageId = 6", "2", false, false, true},
        {"visitors' rules: a folder whose first page is for members",
         "update VORPIX_PAGES_LIVE set onlineTo = null where pageId = 6; "
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 2 where pageId = 6",
         "update VORPIX_PAGES_LIVE set onlineTo = '20000101' where pageId = 6; "
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 0 where pageId = 6",
         "2", false, false, false},
        {"visitors' rules: a folder for members, nobody logged in",
         "update VORPIX_PAGES_LIVE set onlineTo = null where pageId = 6; "
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 2 where pageId = 5",
         "update VORPIX_PAGES_LIVE set onlineTo = '20000101' where pageId = 6; "
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 0 where pageId = 5",
         "2", false, false, false},
        {"visitors' rules: a folder for members, a member logged in",
         "update VORPIX_PAGES_LIVE set onlineTo = null where pageId = 6; "
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 2 where pageId = 5",
         "update VORPIX_PAGES_LIVE set onlineTo = '20000101' where pageId = 6; "
         "update VORPIX_PAGES_GROUPS_LIVE set groupId = 0 where pageId = 5",
         "2", true, true, true},
        {"visitors' rules: a folder whose first page is a folder",
         "update VORPIX_PAGES_LIVE set onlineTo = null, Type = 'F' where pageId = 6",
         "update VORPIX_PAGES_LIVE set onlineTo = '20000101', Type = 'P' where pageId = 6", "2", false, false, false},
        {"visitors' rules: an entry without groups", "delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 2", "", "7",
         false, false},
    };
    exec("update VORPIX_PAGES_GROUPS_LIVE set groupId = 2 where pageId = 7");  // the shop is for Staff
    auto count = std::make_shared<int>(0);
    platform::ado::ScopedStatementObserver observer([count](const platform::ado::StatementEvent& e) {
        if (e.kind == platform::ado::StatementEvent::Kind::Statement) ++*count;
    });
    auto run = [&](std::string sql) {  // statements apart by "; "
        for (std::size_t at; (at = sql.find("; ")) != std::string::npos; sql.erase(0, at + 2)) exec(sql.substr(0, at));
        if (!sql.empty()) exec(sql);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.change);
        auto render = [&](bool keep) {
            std::shared_ptr<platform::asp::MemorySession> visitor;
            auto request = otherVisitor(keep ? "kept" : "plain", &visitor);
            if (c.loggedIn) {
                visitor->SetValue("vrx_username", Variant("mia"));
                visitor->SetValue("vrx_password", Variant("secret"));
            }
            platform::asp::ObjectContext::Scope bound(request);
            if (keep) request->keepReads();
            auto conn = db().connect();
            platform::ado::ReadSnapshot snapshot(*conn);
            if (!keep) snapshot.end();
            *count = 0;
            DynMenu m(request);
            m.connect(Variant(conn));
            EXPECT_TRUE(m.load(c.page));
            return std::make_pair(m.dmContent(), *count);
        };
        auto [plain, asked] = render(false);
        auto [kept, keptAsked] = render(true);
        EXPECT_EQ(kept, plain);
        EXPECT_LT(keptAsked, asked);
        EXPECT_EQ(plain.find("m01en03") != std::string::npos, c.shopShown) << plain;
        EXPECT_EQ(plain.find("m01en02") != std::string::npos, c.productsShown) << plain;
        run(c.undo);
    }
}

// An entry's tags are filled in their order, so a tag that a replacement completes is filled too;
// tag names match in any letter case.
TEST_P(ModulesTest, MenuEntryTagMadeByAnEarlierReplacement) {
    ownTemplate("menu.html",
        "<!--!vorpix_head_start!--><!--!vorpix_head_end!-->"
        "<!--!vorpix_content_start!--><!--!dynMenu_start!--><!--!dynMenu_levels_start!--><!--!dynMenu_level1_start!-->"
        "<!--!dynMenu_itemOn_start!-->[<!--!spa<!--!dynMenu_pageTitle!-->e!-->]<!--!dynMenu_itemOn_end!-->"
        "<!--!dynMenu_itemOff_start!--><!--!dynMenu_pageTitle!-->:<!--!UCASE(dynmenu_PAGEtitle)!-->"
        "<!--!dynMenu_itemOff_end!--><!--!dynMenu_level1_end!--><!--!dynMenu_levels_end!--><!--!dynMenu_end!-->"
        "<!--!vorpix_content_end!-->");
    exec("update VORPIX_PAGES_LIVE set Title = N'c' where pageId = 2");
    auto m = menu();
    ASSERT_TRUE(m->load("2"));
    EXPECT_EQ(m->dmContent(),
              "<!--!dynMenu_start!-->\r[<img src=\"/vorpix/vorpix_dynMenu/images/spacer.gif\" width=\"0\" height=\"1\" "
              "border=\"0\">]\rTEAM:TEAM\r\rShop:SHOP<!--!dynMenu_end!-->");
}

TEST_P(ModulesTest, NewsflashDigest) {
    auto n = news();
    ASSERT_TRUE(n->load(" 01 ", "EN", 1));
    EXPECT_EQ(n->nfHeader(), "<style type=\"text/css\">div.news p { margin: 0 }</style>");
    EXPECT_EQ(n->nfContent(),
              "<div class=\"news\"><p>05.03.2024 Mar <!--!nfTitleLink_start!--><a href=\"page(7)\">Shop &amp; more</a>"
              "<!--!nfTitleLink_end!--> The shop is open for...&nbsp;<!--!nfMore_start!--> <a href=\"page(7)\">Read more"
              "</a><!--!nfMore_end!--></p>\r<hr><p>01.02.2024 Feb <!--!nfTitle_start!--><b>Old news</b><!--!nfTitle_end!"
              "--> Short.&nbsp;</p></div>");
    EXPECT_NE(n->nfTemplate().find("<!-- public view -->"), std::string::npos);

    ASSERT_TRUE(n->load("01", "en", 1, "L"));  // an administration view drops the public blocks
    EXPECT_EQ(n->nfTemplate().find("<!-- public view -->"), std::string::npos);

    exec("update VORPIX_NEWSFLASH_LIVE set numberOfItems = 0");
    ASSERT_TRUE(n->load("01", "en", 1));
    EXPECT_EQ(n->nfContent(), "<div class=\"news\"></div>");

    exec("update VORPIX_MSGB_ITEMS_LIVE set msgB_itemOnline = 0");
    ASSERT_TRUE(n->load("01", "en", 1));
    EXPECT_EQ(n->nfContent(), "<div class=\"news\"><!--!nfEmpty_start!--><p>No news today.</p><!--!nfEmpty_end!--></div>");

    exec("update VORPIX_NEWSFLASH_DESIGN set itemLength = -1, mode = 'm'");
    ASSERT_TRUE(n->load("01", "en", 1, "d"));
    EXPECT_NE(n->nfContent().find("likes widgets.&nbsp;"), std::string::npos) << n->nfContent();
    EXPECT_EQ(n->nfContent().find("Old news"), std::string::npos);  // not marked for the newsflash
}

// Only the items of the newsflash's own categories, each once however often its category is
// named, newest first.
TEST_P(ModulesTest, NewsflashListsTheItemsOfItsCategoriesOnce) {
    ownTemplate("newsflash.html", "<!--!vorpix_content_start!--><!--!nfItem_start!--><!--!nfNoImage_start!-->["
                                  "<!--!nfTitle!-->]<!--!nfNoImage_end!--><!--!nfItem_end!--><!--!vorpix_content_end!-->");
    exec("update VORPIX_NEWSFLASH_LIVE set numberOfItems = 10");
    exec("insert into VORPIX_NEWSFLASH_CATEGORIES_LIVE (nf_Id, msgB_id) values (1, 1), (2, 2)");
    exec("insert into VORPIX_MSGB_CATEGORIES_LIVE (msgB_id, msgB_site, msgB_lang, msgB_catId) values (2, '01', 'en', '002')");
    exec("insert into VORPIX_MSGB_ITEMS_LIVE (msgB_itemId, msgB_site, msgB_lang, msgB_catId, msgB_id, msgB_itemTitle, "
         "msgB_itemLink, msgB_itemLinkText, msgB_itemImage, msgB_itemDate, msgB_onlineDate, msgB_archiveDate, "
         "msgB_itemNewsflash, msgB_itemOnline, msgB_itemDesc) values (4, '01', 'en', '001', 1, N'Newest', N'', N'', "
         "N'', '20240310', '20000101', '29991231', 1, 1, N''), (5, '01', 'en', '002', 2, N'Elsewhere', N'', N'', N'', "
         "'20240311', '20000101', '29991231', 1, 1, N'')");
    auto n = news();
    ASSERT_TRUE(n->load("01", "en", 1));
    EXPECT_EQ(n->nfContent(), "[Newest]\r[Shop &amp; more]\r[Old news]");
}

TEST_P(ModulesTest, NewsflashThatDoesNotLoad) {
    auto n = news();
    EXPECT_FALSE(n->load("01", "en", 2));
    exec("update VORPIX_NEWSFLASH_DESIGN set deleted = 1");
    EXPECT_FALSE(n->load("01", "en", 1, "D"));
    EXPECT_EQ(n->nfContent(), "");
    exec("update VORPIX_TEMPLATES set tpl_filename = N'gone.html' where tpl_id = 4");
    EXPECT_FALSE(n->load("01", "en", 1));
    exec("update VORPIX_TEMPLATES set tpl_filename = N'newsflash.html' where tpl_id = 4");
    exec("update VORPIX_NEWSFLASH_LIVE set itemOrder = 9");
    try {
        n->load("01", "en", 1);
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.description().rfind("Error in function Load (newsflash) !\r\nError in function fillItems (newsflash) !",
                                        0),
                  0u);
    }
}

TEST_P(ModulesTest, NewsflashPicturesAlternateLeftAndRight) {
    ownTemplate("newsflash.html",
        "<!--!vorpix_content_start!--><!--!nfItem_start!--><!--!nfNoImage_start!-->[<!--!nfTitle!-->]"
        "<!--!nfNoImage_end!--><!--!nfImageLeft_start!-->L<!--!nfImage!-->:<!--!nfImageWidth!-->x"
        "<!--!nfImageHeight!--><!--!nfImageLeft_end!--><!--!nfImageRight_start!-->R<!--!nfImage!-->:"
        "<!--!nfImageColWidth!--><!--!nfImageRight_end!--><!--!nfItem_end!--><!--!nfSpacer_start!-->|"
        "<!--!nfSpacer_end!--><!--!vorpix_content_end!-->");
    exec("update VORPIX_NEWSFLASH_LIVE set imageAlignment = 3, imageWidth = 200, numberOfItems = 5");
    exec("update VORPIX_MSGB_ITEMS_LIVE set msgB_itemImage = N'a.gif' where msgB_itemId = 1");
    exec("insert into VORPIX_MSGB_ITEMS_LIVE (msgB_itemId, msgB_site, msgB_lang, msgB_catId, msgB_id, msgB_itemTitle, "
         "msgB_itemLink, msgB_itemLinkText, msgB_itemImage, msgB_itemDate, msgB_onlineDate, msgB_archiveDate, "
         "msgB_itemNewsflash, msgB_itemOnline, msgB_itemDesc) values (4, '01', 'en', '001', 1, N'Third', N'', N'', "
         "N'b.gif', '20240101', '20000101', '29991231', 1, 1, N'')");
    exec("insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, img_height, img_fldId) "
         "values ('01', N'A', N'a.gif', 1, 800, 600, '')");
    auto n = news();
    ASSERT_TRUE(n->load("01", "en", 1));
    const std::string url = platform::vb::TextOf(application().Value("vorpix_image_url"));
    // Left, the item without picture, then right; a picture the library does not know keeps its
    // layout with no address and no sizes.
    EXPECT_EQ(n->nfContent(), "L" + url + "01/a.gif:200x150\r|[Old news]\r|R:0");

    // A stored name that would end the attribute its address goes into is escaped for it.
    exec("update VORPIX_MSGB_ITEMS_LIVE set msgB_itemImage = N'a\"><b>.gif' where msgB_itemId = 1");
    exec("update VORPIX_IMAGES set img_filename = N'a\"><b>.gif' where img_filename = N'a.gif'");
    auto again = news();
    ASSERT_TRUE(again->load("01", "en", 1));
    EXPECT_EQ(again->nfContent(), "L" + url + "01/a&quot;&gt;&lt;b&gt;.gif:200x150\r|[Old news]\r|R:0");
}

VORPIX_DATABASE_TEST_SUITE(ModulesTest);
