// msgBoard_test.cpp - the message board: its page with trail, subcategories and a paged item
// list, the item texts and links, the category list and publishing.
#include <gtest/gtest.h>

#include "cms/core/VariantTable.h"
#include "cms/modules/msgBoard.h"
#include "cms/modules/tests/ModuleTestSupport.h"

using namespace vorpix;
using platform::com::Variant;

namespace {

// The order here is a contract with the value list built in category(): both insert by position,
// so a column added or moved here needs the same change there. The publishing test also cuts this
// list at msgB_newsflash, which makes the place of the last three columns matter.
const std::string kCategoryColumns =
    "msgB_id, msgB_site, msgB_lang, msgB_catId, msgB_catTitle, msgB_catDesc, msgB_parent, msgB_online, "
    "msgB_itemOrder, msgB_archiveAfter, msgB_archiveVisible, msgB_linkText, msgB_imageAlignment, msgB_imageWidth, "
    "msgB_imageHeight, msgB_newsflash, msgB_pageSize, msgB_nfDesc";
// item() fills these by position. msgB_catId takes the dotted path and msgB_id the numeric
// category id, and msgB_itemNewsflash comes before msgB_itemOnline; swapping either pair in only
// one of the two places would store wrong data.
const std::string kItemColumns =
    "msgB_itemId, msgB_site, msgB_lang, msgB_catId, msgB_id, msgB_itemTitle, msgB_itemLink, msgB_itemLinkText, "
    "msgB_itemImage, msgB_itemDate, msgB_onlineDate, msgB_archiveDate, msgB_itemNewsflash, msgB_itemOnline, "
    "msgB_itemDesc";

// The item area: counts, one title per item, and a navigation whose elements show their kind.
const std::string kItemArea =
    "<!--!vorpix_application_3_start!-->[<!--!msgB_firstItem!-->-<!--!msgB_lastItem!-->/<!--!msgB_totalItems!-->]"
    "<!--!msgB_item_start!--><!--!msgB_noImage_start!--><!--!msgB_itemTitle!--><!--!msgB_noImage_end!-->"
    "<!--!msgB_item_end!--><!--!msgB_empty_start!-->none<!--!msgB_empty_end!--><!--!msgB_paging_start!-->"
    "<!--!msgB_pPrevious_start!--><<!--!msgB_pageId!--><!--!msgB_pPrevious_end!--><!--!msgB_pNext_start!-->>"
    "<!--!msgB_pageId!--><!--!msgB_pNext_end!--><!--!msgB_pLink_start!-->(<!--!msgB_pageId!-->)<!--!msgB_pLink_end!-->"
    "<!--!msgB_pActive_start!-->[<!--!msgB_pageId!-->]<!--!msgB_pActive_end!--><!--!msgB_pDots_start!-->.."
    "<!--!msgB_pageId!--><!--!msgB_pDots_end!--><!--!msgB_paging_end!--><!--!vorpix_application_3_end!-->";

// Builds the run of plain page links for the expected texts: links(2, 4) gives "(2) | (3) | (4)".
// The separator goes only between entries, so callers add their own " | " around the run, and a
// range with from above to gives an empty text.
std::string links(int from, int to) {
    std::string out;
    for (int i = from; i <= to; ++i) out += (out.empty() ? "" : " | ") + std::string("(") + std::to_string(i) + ")";
    return out;
}

}  // namespace

// Fixture whose helpers write rows to the design copy first and to the live copy on request. Tests
// then render with an empty mode to read the live copy, or with "d" to read the design copy.
class MsgBoardTest : public testsupport::ModuleTest {
protected:
    // A category of website 01.de in both copies (live only when `live`).
    void category(int id, const std::string& catId, const std::string& parent, const std::string& title,
                  bool live = true, int pageSize = 5, int online = 1, int modified = 0) {
        // One value list serves both copies, so they start out identical. The fixed values are
        // item order 6, archive settings 0 and 1, image alignment 4 and image sizes 0. Text
        // arguments must hold no single quote, because they are joined between quotes as they
        // stand.
        const std::string values = std::to_string(id) + ", '01', 'de', '" + catId + "', N'" + title + "', N'', '" +
                                   parent + "', " + std::to_string(online) + ", 6, 0, 1, N'', 4, 0, 0, 0, " +
                                   std::to_string(pageSize) + ", 0";
        // The tests choose their own ids, and SQL Server accepts an explicit identity value only
        // while this switch is on. A session can have it on for one table at a time, so it is
        // turned off again right after the insert.
        exec("set identity_insert VORPIX_MSGB_CATEGORIES_DESIGN on");
        exec("insert into VORPIX_MSGB_CATEGORIES_DESIGN (" + kCategoryColumns + ", msgB_modified, msgB_deleted) values (" +
             values + ", " + std::to_string(modified) + ", 0)");
        exec("set identity_insert VORPIX_MSGB_CATEGORIES_DESIGN off");
        // The live table gets the same values without the modified and deleted marks, which only
        // the design insert names. With live false the category is a draft that has never been
        // published.
        if (live) exec("insert into VORPIX_MSGB_CATEGORIES_LIVE (" + kCategoryColumns + ") values (" + values + ")");
    }
    // catNumber and catId must describe the same category: 11 goes with "10-01", for example.
    // Nothing here checks that they match.
    void item(int id, int catNumber, const std::string& catId, const std::string& title, bool live = true,
              const std::string& link = "", const std::string& linkText = "", const std::string& desc = "",
              int modified = 0, int newsflash = 0) {
        // The day comes from the id and stays within 01 to 28, so it is valid in March: id 101
        // leaves 17 and gives 20240318, id 112 leaves 0 and gives 20240301. The leading zero is
        // added for remainders below 9. The on-line and archive dates lie far apart.
        const std::string values = std::to_string(id) + ", '01', 'de', '" + catId + "', " + std::to_string(catNumber) +
                                   ", N'" + title + "', N'" + link + "', N'" + linkText + "', N'', '202403" +
                                   (id % 28 < 9 ? "0" : "") + std::to_string(id % 28 + 1) + "', '20000101', '29991231', " +
                                   std::to_string(newsflash) + ", 1, N'" + desc + "'";
        exec("set identity_insert VORPIX_MSGB_ITEMS_DESIGN on");
        exec("insert into VORPIX_MSGB_ITEMS_DESIGN (" + kItemColumns + ", msgB_modified, msgB_deleted) values (" + values +
             ", " + std::to_string(modified) + ", 0)");
        exec("set identity_insert VORPIX_MSGB_ITEMS_DESIGN off");
        if (live) exec("insert into VORPIX_MSGB_ITEMS_LIVE (" + kItemColumns + ") values (" + values + ")");
    }
    // Renders the item area for root category "10" with no subcategory. The language is passed as
    // "DE" although the rows hold 'de', so each use also checks that the case of the language does
    // not matter.
    std::string items(std::int16_t pageTo, const std::string& mode = "") {
        return module<msgBoard>()->load("01", "DE", mode, "10", "", false, pageTo, kItemArea);
    }
};

TEST_P(MsgBoardTest, ItemListIsPagedWithItsNavigation) {
    category(10, "10", "", "Board");
    // The dates wrap within the run: item 11 gets 28 March and item 12 gets 1 March. The expected
    // lists still show them in number order, so item order 6 cannot be a sort by date.
    for (int i = 1; i <= 20; ++i) item(100 + i, 10, "10", "Item " + std::to_string(i));
    struct Case {
        int online;  // items 1..online are on line
        int pageSize;
        // Out-of-range pages are pulled to the nearest one: with 12 items in pages of 5, page 9
        // becomes 3 and page 0 becomes 1.
        std::int16_t pageTo;
        // Each item begins with a carriage return and another one separates two items, hence the
        // double "\r" between titles. With no item on line the count markers stay unfilled, and
        // the empty block keeps its own markers around "none".
        std::string expected;
    };
    // At most eleven page numbers show, the active one included: of 20 pages, page 1 shows 1 to
    // 11, page 10 shows 5 to 15 and page 20 shows 10 to 20. The dotted element jumps ten pages
    // from the active one, held to the first and last page, so page 10 offers 1 and 20. With 12
    // pages, page 7 shows 2 to 12 and no dotted element.
    const Case cases[] = {
        {12, 5, 3, "[11-12/12]\rItem 11\r\rItem 12<2 | (1) | (2) | [3]"},
        {12, 5, 9, "[11-12/12]\rItem 11\r\rItem 12<2 | (1) | (2) | [3]"},  // past the end: the last page
        {12, 5, 0, "[1-5/12]\rItem 1\r\rItem 2\r\rItem 3\r\rItem 4\r\rItem 5[1] | (2) | (3) | >2"},
        {3, 0, 2, "[1-3/3]\rItem 1\r\rItem 2\r\rItem 3"},   // size 0: one page, no navigation
        {3, -4, 2, "[1-3/3]\rItem 1\r\rItem 2\r\rItem 3"},  // a damaged size counts as 0
        {20, 1, 1, "[1-1/20]\rItem 1[1] | " + links(2, 11) + " | ..11 | >2"},
        {20, 1, 10, "[10-10/20]\rItem 10<9 | ..1 | " + links(5, 9) + " | [10] | " + links(11, 15) + " | ..20 | >11"},
        {20, 1, 20, "[20-20/20]\rItem 20<19 | ..10 | " + links(10, 19) + " | [20]"},
        {12, 1, 7, "[7-7/12]\rItem 7<6 | " + links(2, 6) + " | [7] | " + links(8, 12) + " | >8"},
        {0, 5, 1, "[<!--!msgB_firstItem!-->-<!--!msgB_lastItem!-->/<!--!msgB_totalItems!-->]<!--!msgB_empty_start!-->"
                  "none<!--!msgB_empty_end!-->"},
    };
    for (const auto& c : cases) {
        // Item ids start at 101, so 12 items on line means ids up to 112. Both outcomes are
        // written for every row, which keeps a case independent of the one before it.
        exec("update VORPIX_MSGB_ITEMS_LIVE set msgB_itemOnline = case when msgB_itemId <= " +
             std::to_string(100 + c.online) + " then 1 else 0 end");
        exec("update VORPIX_MSGB_CATEGORIES_LIVE set msgB_pageSize = " + std::to_string(c.pageSize));
        EXPECT_EQ(items(c.pageTo), c.expected) << c.online << " items, size " << c.pageSize << ", page " << c.pageTo;
    }
}

TEST_P(MsgBoardTest, CategoriesTrailAndSubcategories) {
    category(10, "10", "", "Top & Co");
    category(11, "10-01", "10", "Child");
    category(12, "10-01-01", "10-01", "Grand & Kids");
    // Title order and path order differ on purpose in this data: Beta is 10-02 but is expected
    // before Child, 10-01. A list sorted by path would fail.
    category(13, "10-02", "10", "Beta");
    category(14, "10-03", "10", "Draft", false);  // in the design copy only
    // The braces make an empty trail visible: when there is none, the whole first block must
    // vanish, braces included.
    const std::string page = "<!--!vorpix_application_1_start!-->{<!--!msgB_breadcrumb!-->}<!--!vorpix_application_1_end!-->"
                             "<!--!vorpix_application_2_start!--><!--!msgB_category_start!--><!--!msgB_catId!-->:"
                             "<!--!msgB_catTitle!--><!--!msgB_category_end!--><!--!msgB_spacer_start!-->|"
                             "<!--!msgB_spacer_end!--><!--!vorpix_application_2_end!-->";
    // The public rewriter keeps the status bar quiet over script links.
    const std::string kOver = " onmouseover=\"window.status=top.vorpix_empty;return true;\" ";
    const std::string root = "<a href=\"javascript:viewCat('10')\" class=\"msgB_breadcrumb\"" + kOver + ">Top &amp; Co</a>";
    const std::string child = "<a href=\"javascript:viewCat('10-01')\" class=\"msgB_breadcrumb\"" + kOver + ">Child</a>";
    // This entry is expected only when the board has no root category; its link passes an empty
    // category to return to the top level.
    const std::string top = "<a href=\"javascript:viewCat('')\" class=\"msgB_breadcrumb\"" + kOver + ">top</a>";
    struct Case {
        const char *mode, *catRoot, *subCat;
        std::string expected;
    };
    // The last trail entry is the current category and carries no link. An empty subcategory means
    // the root itself, so "10" with "" lists the children of 10. A category without children drops
    // the second block, and one that may not be shown leaves an empty page.
    const Case cases[] = {
        {"", "10", "10-01-01", "{" + root + " > " + child + " > Grand &amp; Kids}"},
        {"", "10", "", "\r10-02:Beta\r|\r10-01:Child"},       // the root alone: no trail
        {"d", "10", "10", "\r10-02:Beta\r|\r10-01:Child\r|\r10-03:Draft"},
        {"", "", "10", "{" + top + " > Top &amp; Co}\r10-02:Beta\r|\r10-01:Child"},
        {"", "", "", "\r10:Top &amp; Co"},
        {"", "10-02", "10-01-01", ""},                          // outside the root's subtree
        {"", "10", "10-03", ""},                                // not live: the board's blocks go
    };
    for (const auto& c : cases) {
        EXPECT_EQ(module<msgBoard>()->load("01", "de", c.mode, c.catRoot, c.subCat, false, 0, page), c.expected)
            << c.mode << "|" << c.catRoot << "|" << c.subCat;
    }

    // The blanks and capitals check that the arguments are normalised before the lookup.
    const Variant live = module<msgBoard>()->getCategoryList(" 01", "DE ", "");
    // An assertion that stops the test, because the cell read below needs a table with rows. Four
    // of the five categories are live.
    ASSERT_EQ(tableRows(live), 4u);
    EXPECT_EQ(tableColumns(live), 3u);
    // The list returns the title as stored, with a bare ampersand, while the page shows it as
    // &amp;.
    EXPECT_EQ(platform::vb::TextOf(tableAt(live, 1, 0)), "Top & Co");
    const Variant design = module<msgBoard>()->getCategoryList("01", "de", "design");
    EXPECT_EQ(tableRows(design), 5u);
    EXPECT_EQ(tableColumns(design), 4u);
    // A site without categories yields a value that reads as empty text, so callers must not
    // expect a table.
    EXPECT_EQ(platform::vb::TextOf(module<msgBoard>()->getCategoryList("02", "de", "")), "");
}

TEST_P(MsgBoardTest, ItemTextAndLinks) {
    category(10, "10", "", "Board");
    // Id 101 fixes the date at 18.03.2024. The text mixes tags that survive the default setting
    // with ones that do not, and adds a line break and a double space, so that one item covers
    // each conversion.
    item(101, 10, "10", "A <b>title</b>", true, "HTTP://Example.com/A", "More<BR>& <i>x</i>",
         "<B>bold</B> & <script>x</script>\r\nline  two");
    const std::string area =
        "<!--!vorpix_application_3_start!--><!--!msgB_item_start!--><!--!msgB_noImage_start!-->"
        "<!--!msgB_itemTitle_start!-->T:<!--!msgB_itemTitle!--><!--!msgB_itemTitle_end!-->"
        "<!--!msgB_itemLink_start!-->L:<!--!msgB_itemLink!-->|<!--!msgB_itemTitle!--><!--!msgB_itemLink_end!-->"
        "|<!--!msgB_itemText!--><!--!msgB_more_start!-->|M:<!--!msgB_more!--><!--!msgB_more_end!-->"
        "|<!--!msgB_DD!-->.<!--!msgB_MM!-->.<!--!msgB_YYYY!--><!--!msgB_noImage_end!--><!--!msgB_item_end!-->"
        "<!--!vorpix_application_3_end!-->";
    auto render = [&] { return module<msgBoard>()->load("01", "de", "", "10", "", false, 1, area); };
    // Blocks chosen inside an item keep their start and end markers in the output, whereas the
    // markers of the item and of its image layout are removed. The expected texts therefore have
    // to put them back.
    auto kept = [](const std::string& name, const std::string& inner) {
        return "<!--!" + name + "_start!-->" + inner + "<!--!" + name + "_end!-->";
    };
    // By default b and br pass in lower case and other tags are escaped. The line break becomes
    // <br>, and the first of two blanks becomes &nbsp; so that both show. The title gets no such
    // exception: its b tag is escaped too.
    EXPECT_EQ(render(), "\r" + kept("msgB_itemLink", "L:HTTP://Example.com/A|A &lt;b&gt;title&lt;/b&gt;") +
                            "|<b>bold</b> &amp; &lt;script&gt;x&lt;/script&gt;<br>line&nbsp; two&nbsp;" +
                            kept("msgB_more", "|M:More<br>&amp; &lt;i&gt;x&lt;/i&gt;") + "|18.03.2024");
    // The setting holds for the rest of this test. It lets the description and the link text
    // through unchanged, apart from the line break, but the title stays escaped.
    application().SetValue("vorpix_msgBoard_html_allowed", Variant(true));
    EXPECT_EQ(render(), "\r" + kept("msgB_itemLink", "L:HTTP://Example.com/A|A &lt;b&gt;title&lt;/b&gt;") +
                            "|<B>bold</B> & <script>x</script><br>line  two&nbsp;" +
                            kept("msgB_more", "|M:More<BR>& <i>x</i>") + "|18.03.2024");
    // No link: the linked title and the link text go; a link without its text loses only the text.
    exec("update VORPIX_MSGB_ITEMS_LIVE set msgB_itemLink = N'', msgB_itemDesc = N''");
    // The title block now takes the place of the link block. The two bars touch because text and
    // link text are both gone.
    EXPECT_EQ(render(), "\r" + kept("msgB_itemTitle", "T:A &lt;b&gt;title&lt;/b&gt;") + "||18.03.2024");
}

TEST_P(MsgBoardTest, PicturesFollowTheCategoryLayout) {
    category(10, "10", "", "Board");
    for (int i = 1; i <= 4; ++i) item(100 + i, 10, "10", "Item " + std::to_string(i));
    // Item 102 is left without a picture so that it falls between pictured ones.
    exec("update VORPIX_MSGB_ITEMS_LIVE set msgB_itemImage = N'p.gif' where msgB_itemId in (101, 103, 104)");
    exec("insert into VORPIX_IMAGES (img_site, img_title, img_filename, img_size, img_width, img_height, img_fldId) "
         "values ('01', N'P', N'p.gif', 1, 100, 50, '')");
    const std::string area =
        "<!--!vorpix_application_3_start!--><!--!msgB_item_start!--><!--!msgB_noImage_start!-->N"
        "<!--!msgB_noImage_end!--><!--!msgB_imageLeft_start!-->L<!--!msgB_imageColWidth!-->:<!--!msgB_imageWidth!-->x"
        "<!--!msgB_imageHeight!--><!--!msgB_imageLeft_end!--><!--!msgB_imageRight_start!-->R<!--!msgB_imageRight_end!-->"
        "<!--!msgB_default_start!-->D<!--!msgB_default_end!--><!--!msgB_item_end!--><!--!vorpix_application_3_end!-->";
    struct Case {
        int alignment;
        const char* expected;
    };
    // Alignment 3 alternates sides: item 1 goes left, item 2 has no picture, item 3 goes right and
    // item 4 left. Had item 2 used up a turn, items 3 and 4 would swap sides. The column is 300
    // wide, yet the picture keeps its stored 100x50 and is not enlarged. Alignment 4 shows no
    // pictures at all.
    const Case cases[] = {{3, "\rL300:100x50\r\rN\r\rR\r\rL300:100x50"},  // the item without picture keeps the turn
                          {4, "\rN\r\rN\r\rN\r\rN"},
                          {5, "\rD\r\rN\r\rD\r\rD"}};  // no top layout: the default one
    for (const auto& c : cases) {
        exec("update VORPIX_MSGB_CATEGORIES_LIVE set msgB_imageWidth = 300, msgB_imageAlignment = " +
             std::to_string(c.alignment));
        EXPECT_EQ(module<msgBoard>()->load("01", "de", "", "10", "", false, 1, area), c.expected) << c.alignment;
    }
}

TEST_P(MsgBoardTest, PublishingACategoryAndItsSubtree) {
    // On-line value 2 and the modified mark are set so that publishing has something to settle:
    // both must have changed afterwards.
    category(10, "10", "", "Top", false, 5, 2, 1);
    category(11, "10-01", "10", "Child", false, 5, 1, 1);
    item(201, 11, "10-01", "Flash", false, "", "", "", 1, 2);
    item(202, 11, "10-01", "Plain", false, "", "", "", 1, 1);
    exec("insert into VORPIX_NEWSFLASH_CATEGORIES_DESIGN (nf_Id, msgB_id) values (1, 10), (1, 11)");
    exec("insert into VORPIX_NEWSFLASH_CATEGORIES_LIVE (nf_Id, msgB_id) values (1, 99)");  // an orphan
    auto board = module<msgBoard>();
    // publish() answers with a text: empty for success, otherwise a code. The refused calls come
    // first, while nothing is live, so the empty live table below proves that none of them wrote
    // anything.
    EXPECT_EQ(board->publish("01", "de", "10-01", true, true), "-10");  // nobody logged in
    logIn(3);
    EXPECT_EQ(board->publish("01", "de", "10-01", true, true), "-3");   // bob may only view the board
    logIn(2);
    EXPECT_EQ(board->publish(" 01", "DE", "10-01", true, true), "1");   // its parent is not live yet
    EXPECT_TRUE(rows("select msgB_id from VORPIX_MSGB_CATEGORIES_LIVE where msgB_lang = 'de'").empty());

    // Publishing the parent first is what makes the child publishable later. With the first flag
    // false, the child and its items stay behind.
    EXPECT_EQ(board->publish("01", "de", "10", false, true), "");  // the category alone
    EXPECT_EQ(rows("select msgB_id, msgB_online from VORPIX_MSGB_CATEGORIES_LIVE where msgB_lang = 'de'"),
              std::vector<std::string>{"10|1"});
    EXPECT_EQ(rows("select msgB_online, msgB_modified from VORPIX_MSGB_CATEGORIES_DESIGN where msgB_id = 10"),
              std::vector<std::string>{"1|0"});
    EXPECT_TRUE(rows("select msgB_itemId from VORPIX_MSGB_ITEMS_LIVE where msgB_lang = 'de'").empty());
    // The link to category 11 is not copied, since 11 is not live yet, and the orphan for 99 is
    // removed. The 1|1 row was there before this test.
    EXPECT_EQ(rows("select nf_Id, msgB_id from VORPIX_NEWSFLASH_CATEGORIES_LIVE order by msgB_id"),
              (std::vector<std::string>{"1|1", "1|10"}));

    EXPECT_EQ(board->publish("01", "de", "10", true, true), "");
    // Publishing writes every category column but the newsflash ones.
    const std::string cats = "select " + kCategoryColumns.substr(0, kCategoryColumns.find(", msgB_newsflash")) +
                             ", msgB_pageSize from VORPIX_MSGB_CATEGORIES_";
    const std::string its = "select " + kItemColumns + " from VORPIX_MSGB_ITEMS_";
    // Sorting by the first column, the id, lets the two copies be compared row by row.
    const std::string de = " where msgB_lang = 'de' order by 1";
    EXPECT_EQ(rows(cats + "LIVE" + de), rows(cats + "DESIGN" + de));
    EXPECT_EQ(rows(its + "LIVE" + de), rows(its + "DESIGN" + de));
    // The comparison above would also hold if both copies still had 2, so the reset to 0 needs its
    // own check.
    EXPECT_EQ(rows("select msgB_itemNewsflash from VORPIX_MSGB_ITEMS_LIVE where msgB_itemId = 201"),
              std::vector<std::string>{"0"});

    // A deleted category takes its subtree and items with it from both copies.
    exec("update VORPIX_MSGB_CATEGORIES_DESIGN set msgB_deleted = 1 where msgB_id = 10");
    // The flag for the subtree is false and only category 10 is marked deleted, yet the child and
    // its items must go as well; otherwise they would be left without a parent.
    EXPECT_EQ(board->publish("01", "de", "10", false, false), "");
    for (const char* table : {"VORPIX_MSGB_CATEGORIES_LIVE", "VORPIX_MSGB_CATEGORIES_DESIGN", "VORPIX_MSGB_ITEMS_LIVE",
                              "VORPIX_MSGB_ITEMS_DESIGN"})
        EXPECT_TRUE(rows(std::string("select msgB_catId from ") + table + " where msgB_lang = 'de'").empty()) << table;
    // The newsflash links of 10 and 11 go with their categories, while the unrelated link to
    // category 1 stays.
    EXPECT_EQ(rows("select nf_Id, msgB_id from VORPIX_NEWSFLASH_CATEGORIES_DESIGN"), std::vector<std::string>{"1|1"});
}

// TEST_P bodies do not run on their own: googletest needs the suite instantiated with parameter
// values, and this line ties the fixture to them.
VORPIX_DATABASE_TEST_SUITE(MsgBoardTest);
