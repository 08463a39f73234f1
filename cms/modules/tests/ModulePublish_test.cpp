// ModulePublish_test.cpp - publishing of the dynamic menu and the newsflash definitions, the
// menu clean-up, the newsflash definitions' administration members and the publishing right.
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

#include "cms/core/VariantTable.h"
#include "cms/modules/DynMenu.h"
#include "cms/modules/Forum.h"
#include "cms/modules/Newsflash.h"
#include "cms/modules/tests/ModuleTestSupport.h"
#include "cms/testsupport/FaultInjector.h"
#include "platform/com/ComError.h"

using namespace vorpix;
using platform::com::Variant;

namespace {

// Serves as both insert list and select list, so values and the expected "|" strings follow this
// order: "01|en|2|0|1|3|0|0|0|0" is page 2, levels 0 to 1, template 3, and ends with deleted 0,
// modified 0.
const std::string kMenuCols = "site, lang, pageId, minLevels, maxLevels, templateId, display, extranet, deleted, modified";
const std::string kNfCols = "nf_Id, id, title, site, lang, itemOrder, itemLength, numberOfItems, mode, templateId, "
                            "imageAlignment, imageWidth, imageHeight, deleted, modified";

// Gives the description of the ComError the call raises, or "" when it raises nothing, so
// comparing with "" tells whether it failed. An exception of another type passes through and fails
// the test.
std::string raisedText(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 40000);
        return e.description();
    }
    return "";
}

}  // namespace

class ModulePublishTest : public testsupport::ModuleTest {};

TEST_P(ModulePublishTest, MenuPublishMakesLiveEqualDesign) {
    // Page 2 is new, page 7 is marked deleted in design but still has a live row. The German rows
    // differ between the copies (levels 0 to 1 against 9 to 9), so a publish that reached them
    // would show.
    exec("insert into VORPIX_DYNMENU_DESIGN (" + kMenuCols + ") values ('01', 'en', 2, 0, 1, 3, 0, 0, 0, 1), "
         "('01', 'en', 7, 0, 1, 3, 0, 0, 1, 1), ('01', 'de', 1, 0, 1, 3, 0, 0, 0, 1)");
    exec("insert into VORPIX_DYNMENU_LIVE (" + kMenuCols + ") values ('01', 'en', 7, 0, 1, 3, 0, 0, 0, 0), "
         "('01', 'de', 1, 9, 9, 3, 0, 0, 0, 0)");
    logIn(2);
    auto m = module<DynMenu>();
    // The stored values are '01' and 'en', so the blanks and capitals here need trimming and a
    // match in any letter case.
    m->publish(" 01 ", " EN ");
    const std::string q = "select " + kMenuCols + " from VORPIX_DYNMENU_";
    const std::string en = " where site = '01' and lang = 'en' order by pageId";
    EXPECT_EQ(rows(q + "LIVE" + en), rows(q + "DESIGN" + en));
    // The literal rows catch two copies that are equal but wrong. Page 7 has left both, and page
    // 2, inserted in design with modified 1, now has 0 there as well as in live.
    EXPECT_EQ(rows(q + "LIVE" + en), (std::vector<std::string>{"01|en|1|1|2|3|1|1|0|0", "01|en|2|0|1|3|0|0|0|0"}));
    // Another language of the site is left as it was.
    EXPECT_EQ(rows(q + "LIVE where lang = 'de'"), std::vector<std::string>{"01|de|1|9|9|3|0|0|0|0"});
    EXPECT_EQ(rows(q + "DESIGN where lang = 'de'"), std::vector<std::string>{"01|de|1|0|1|3|0|0|0|1"});

    // A site and language without design rows: their live rows go.
    exec("delete from VORPIX_DYNMENU_DESIGN where lang = 'de'");
    m->publish("01", "de");
    EXPECT_TRUE(rows(q + "LIVE where lang = 'de'").empty());
}

TEST_P(ModulePublishTest, MenuCleanUpDropsRowsOfPagesAndTemplatesThatAreGone) {
    // Each copy gets one row to lose: this design row names template 77, and the live row of page
    // 5 loses its page below. The live row of page 2 has both page and template 3, and has to
    // stay.
    exec("insert into VORPIX_DYNMENU_DESIGN (" + kMenuCols + ") values ('01', 'en', 2, 0, 1, 77, 0, 0, 0, 0)");
    exec("insert into VORPIX_DYNMENU_LIVE (" + kMenuCols + ") values ('01', 'en', 2, 0, 1, 3, 0, 0, 0, 0), "
         "('01', 'en', 5, 0, 1, 3, 0, 0, 0, 0)");
    exec("delete from VORPIX_PAGES_LIVE where pageId = 5");
    exec("update VORPIX_TEMPLATES set tpl_system = 0 where tpl_id = 3");  // still a template row: kept
    logIn(2);
    module<DynMenu>()->CleanUpDB();
    EXPECT_EQ(rows("select pageId from VORPIX_DYNMENU_DESIGN order by pageId"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows("select pageId from VORPIX_DYNMENU_LIVE order by pageId"), (std::vector<std::string>{"1", "2"}));
}

TEST_P(ModulePublishTest, PublishingAsksForTheEditRight) {
    struct Case {
        int login;  // 0 nobody
        const char* inner;
    };
    // The case without a login has to come first: nothing logs out between the cases, so after
    // login 3 it would no longer stand for nobody.
    const Case cases[] = {{0, "No administrator is logged in."},
                          {3, "The administrator may not publish this module."}};
    // Design is made to differ from live, so a publish that went through in spite of the error
    // would change the live values read at the end.
    exec("update VORPIX_DYNMENU_DESIGN set minLevels = 5");
    exec("update VORPIX_NEWSFLASH_DESIGN set title = N'Changed'");
    for (const auto& c : cases) {
        if (c.login) logIn(static_cast<std::int16_t>(c.login));
        auto m = module<DynMenu>();
        EXPECT_EQ(raisedText([&] { m->publish("01", "en"); }),
                  std::string("Error in function Publish (DynMenu module) !\r\n") + c.inner);
        EXPECT_EQ(raisedText([&] { m->CleanUpDB(); }),
                  std::string("Error in function CleanUpDB (DynMenu module) !\r\n") + c.inner);
        auto n = module<Newsflash>();
        EXPECT_EQ(raisedText([&] { n->publish("01", "en"); }),
                  std::string("Error in function Publish (Newsflash module) !\r\n") + c.inner);
    }
    EXPECT_EQ(rows("select minLevels from VORPIX_DYNMENU_LIVE"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows("select title from VORPIX_NEWSFLASH_LIVE"), std::vector<std::string>{"News"});
}

TEST_P(ModulePublishTest, FailedPublishLeavesBothCopiesAsTheyWere) {
    // With new values and modified set, a publish has both the live rows and the design flags to
    // change; a half-done one would therefore show in the snapshots.
    exec("update VORPIX_DYNMENU_DESIGN set minLevels = 5, modified = 1");
    exec("update VORPIX_NEWSFLASH_DESIGN set title = N'Changed', modified = 1");
    logIn(2);
    // Union all keeps a design row and an equal live row as two rows; a plain union would merge
    // them and could hide a lost or doubled one.
    const auto menusBefore = rows("select " + kMenuCols + " from VORPIX_DYNMENU_DESIGN union all select " + kMenuCols +
                                  " from VORPIX_DYNMENU_LIVE");
    const auto newsBefore = rows("select " + kNfCols + " from VORPIX_NEWSFLASH_DESIGN union all select " + kNfCols +
                                 " from VORPIX_NEWSFLASH_LIVE");
    // Both modules must raise at each of these steps and leave the rows untouched, so the next
    // step starts from the same state and the snapshots taken before the loop stay valid.
    for (int step : {2, 3, 4}) {
        {
            // The block ends the injector's life before the tables are read again, so the
            // comparing queries run without it.
            testsupport::FaultInjector fault(step);
            EXPECT_NE(raisedText([&] { module<DynMenu>()->publish("01", "en"); }), "");
        }
        {
            testsupport::FaultInjector fault(step);
            EXPECT_NE(raisedText([&] { module<Newsflash>()->publish("01", "en"); }), "");
        }
        EXPECT_EQ(rows("select " + kMenuCols + " from VORPIX_DYNMENU_DESIGN union all select " + kMenuCols +
                       " from VORPIX_DYNMENU_LIVE"),
                  menusBefore);
        EXPECT_EQ(rows("select " + kNfCols + " from VORPIX_NEWSFLASH_DESIGN union all select " + kNfCols +
                       " from VORPIX_NEWSFLASH_LIVE"),
                  newsBefore);
    }
}

TEST_P(ModulePublishTest, NewsflashPublishPurgesDeletedDefinitions) {
    // An explicit nf_Id in this identity column needs the switch. Transact-SQL lets a session have
    // it on for one table at a time, so it is turned off right after the insert.
    exec("set identity_insert VORPIX_NEWSFLASH_DESIGN on");
    // Both definitions are marked deleted, but 3 belongs to site 02. Publishing site 01 must purge
    // 2 and leave 3 for a publish of its own site.
    exec("insert into VORPIX_NEWSFLASH_DESIGN (" + kNfCols + ") values (2, 2, N'Gone', '01', 'en', 1, 20, 3, 'A', 4, "
         "4, 0, 0, 1, 1), (3, 3, N'Other', '02', 'en', 1, 20, 3, 'A', 4, 4, 0, 0, 1, 1)");
    exec("set identity_insert VORPIX_NEWSFLASH_DESIGN off");
    exec("insert into VORPIX_NEWSFLASH_LIVE (" + kNfCols + ") values (2, 2, N'Gone', '01', 'en', 1, 20, 3, 'A', 4, 4, "
         "0, 0, 0, 0)");
    exec("insert into VORPIX_NEWSFLASH_CATEGORIES_DESIGN (nf_Id, msgB_id) values (2, 1)");
    exec("insert into VORPIX_NEWSFLASH_CATEGORIES_LIVE (nf_Id, msgB_id) values (2, 1)");
    exec("update VORPIX_NEWSFLASH_DESIGN set itemLength = 40, modified = 1 where nf_Id = 1");
    logIn(2);
    // The first run purges definition 2 and carries itemLength 40 over to live; the second finds
    // nothing deleted or modified and must still end with the same rows.
    for (int run = 0; run < 2; ++run) {  // publishing twice gives the same copy
        module<Newsflash>()->publish(" 01", "En ");
        const std::string web = " where site = '01' and lang = 'en' order by nf_Id";
        EXPECT_EQ(rows("select " + kNfCols + " from VORPIX_NEWSFLASH_LIVE" + web),
                  std::vector<std::string>{"1|1|News|01|en|1|40|3|A|4|4|0|0|0|0"});
        EXPECT_EQ(rows("select " + kNfCols + " from VORPIX_NEWSFLASH_DESIGN" + web),
                  rows("select " + kNfCols + " from VORPIX_NEWSFLASH_LIVE" + web));
        // The category rows of definition 2 have to go along with it in both copies, while the one
        // of definition 1 stays.
        EXPECT_EQ(rows("select nf_Id, msgB_id from VORPIX_NEWSFLASH_CATEGORIES_DESIGN"), std::vector<std::string>{"1|1"});
        EXPECT_EQ(rows("select nf_Id, msgB_id from VORPIX_NEWSFLASH_CATEGORIES_LIVE"), std::vector<std::string>{"1|1"});
        EXPECT_EQ(rows("select nf_Id from VORPIX_NEWSFLASH_DESIGN where site = '02'"), std::vector<std::string>{"3"});
    }
}

TEST_P(ModulePublishTest, NewsflashDefinitionsOfTheAdministration) {
    exec("set identity_insert VORPIX_NEWSFLASH_DESIGN on");
    exec("insert into VORPIX_NEWSFLASH_DESIGN (" + kNfCols + ") values (2, 5, N'Alpha', '01', 'en', 1, 20, 3, 'A', 4, "
         "4, 0, 0, 1, 1)");
    exec("set identity_insert VORPIX_NEWSFLASH_DESIGN off");
    auto n = module<Newsflash>();
    // The view letter is taken with blanks and in lower case. The design view also lists Alpha,
    // though it is marked deleted, which makes two rows; the live view below has one.
    const Variant design = n->getNewsflashList(" 01 ", "EN", 1, " d ");
    ASSERT_EQ(tableRows(design), 2u);
    EXPECT_EQ(tableColumns(design), 6u);
    // The first index is the column, the second the row: Alpha, inserted last, stands in row 0
    // because the list is sorted.
    EXPECT_EQ(platform::vb::TextOf(tableAt(design, 2, 0)), "Alpha");  // by title
    EXPECT_EQ(platform::vb::TextOf(tableAt(design, 4, 0)), "1");
    EXPECT_TRUE(tableAt(design, 5, 1).isEmpty());
    const Variant live = n->getNewsflashList("01", "en", 0, " ");
    ASSERT_EQ(tableRows(live), 1u);
    EXPECT_EQ(platform::vb::TextOf(tableAt(live, 1, 0)), "1");
    // Without the last two arguments, a site that has no definitions answers with empty text.
    EXPECT_EQ(platform::vb::TextOf(n->getNewsflashList("02", "en")), "");
    EXPECT_NE(raisedText([&] { n->getNewsflashList("01", "en", 0, "X"); }).find("Error in function getNewsflashList !"),
              std::string::npos);

    struct Case {
        std::int16_t nfId, id;
        const char* title;
        const char* answer;
    };
    // The answer is "1" for an id in use, "2" for a title in use and "" for no clash. The id is
    // decided first: id 5 with title News clashes on both and gives "1". Titles match without
    // regard to blanks around them or letter case, and nfId 0 stands for a definition not stored
    // yet.
    const Case cases[] = {{0, 1, "New", "1"},        {0, 5, "News", "1"},  // a deleted definition still blocks
                          {0, 9, " news ", "2"},     {1, 1, "News", ""},   // its own row never clashes
                          {1, 9, "Alpha", "2"},      {0, 9, "Fresh", ""}};
    for (const auto& c : cases) EXPECT_EQ(n->isNewsflash("01", "EN", c.nfId, c.id, c.title), c.answer) << c.title;

    n->addCategory(1, 7);
    // Adding the same category again must neither raise nor leave a second row.
    n->addCategory(1, 7);
    EXPECT_EQ(rows("select nf_Id, msgB_id from VORPIX_NEWSFLASH_CATEGORIES_DESIGN order by msgB_id"),
              (std::vector<std::string>{"1|1", "1|7"}));
}

// Two administrators publish the same lists at the same moment, each in a request of his own over
// a connection of his own: every design row has one live row after, and a category added twice at
// once is there once.
TEST_P(ModulePublishTest, PublishesAtOnceLeaveOneLiveRowForEachDesignRow) {
    constexpr int kEach = 12;
    // Login 3 has role 2, which the fixture only lets view; without this its publishes would
    // raise.
    exec("update VORPIX_ADVANCED_RIGHTS set editAccess = 1 where roleId = 2");  // bob may publish too
    exec("insert into VORPIX_DYNMENU_DESIGN (" + kMenuCols + ") values ('01', 'en', 2, 0, 1, 3, 0, 0, 0, 1), "
         "('01', 'en', 7, 0, 1, 3, 0, 0, 0, 1)");
    exec("set identity_insert VORPIX_FORUM_DESIGN on; insert into VORPIX_FORUM_DESIGN (forum_id, forum_site, forum_lang, "
         "forum_name, forum_modified, forum_deleted) values (1, '01', 'en', N'One', 1, 0), (2, '01', 'en', N'Two', 1, 0); "
         "set identity_insert VORPIX_FORUM_DESIGN off");
    std::vector<std::thread> threads;
    // Each thread writes only to its own list, so no lock is needed; the lists are read after the
    // joins.
    std::vector<std::string> failures[2];
    std::barrier together(2);
    for (int who = 0; who < 2; ++who) {
        std::shared_ptr<platform::asp::MemorySession> session;
        auto ctx = otherVisitor(who ? "BOB-SESSION" : "ANN-SESSION", &session);
        logIn(who ? 3 : 2, *session);
        auto conn = db().connect();
        // The loop's own variables are captured by value because they end with each pass, while
        // the threads run on. What is captured by reference lives until the joins.
        threads.emplace_back([&, who, ctx, conn] {
            platform::asp::ObjectContext::Scope scope(ctx);
            DynMenu menu(ctx);
            Newsflash news(ctx);
            Forum forums(ctx);
            for (auto* m : std::initializer_list<ModuleFrame*>{&menu, &news, &forums}) m->connect(Variant(conn));
            try {
                for (int k = 0; k < kEach; ++k) {
                    menu.publish("01", "en");
                    news.publish("01", "en");
                    // The forums report a failure as returned text, where the other two raise, so
                    // both ways have to be collected.
                    if (const std::string a = forums.publish(0, "01", "en"); !a.empty())
                        failures[who].push_back("forums " + a);
                }
                // Both add each category at the same moment.
                for (int k = 0; k < kEach; ++k) {
                    // Neither thread goes on until both have arrived, so each round has the two
                    // inserts of the same category, 10 to 21, compete.
                    together.arrive_and_wait();
                    news.addCategory(1, static_cast<std::int16_t>(10 + k));
                }
            } catch (const platform::com::ComError& e) {
                // Caught inside the thread, since an exception that leaves a thread's function
                // ends the whole process.
                failures[who].push_back(e.description());
            }
            // A thread that failed early leaves the barrier here, which lowers the number waited
            // for. Otherwise the other one would wait forever at its next round.
            together.arrive_and_drop();
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_TRUE(failures[0].empty() && failures[1].empty()) << (failures[0].empty() ? "" : failures[0][0])
                                                            << (failures[1].empty() ? "" : failures[1][0]);
    struct Case {
        const char* what;
        std::string design, live;
    } cases[] = {
        {"menus", "select " + kMenuCols + " from VORPIX_DYNMENU_DESIGN order by pageId",
         "select " + kMenuCols + " from VORPIX_DYNMENU_LIVE order by pageId"},
        {"newsflashes", "select " + kNfCols + " from VORPIX_NEWSFLASH_DESIGN order by nf_Id",
         "select " + kNfCols + " from VORPIX_NEWSFLASH_LIVE order by nf_Id"},
        {"forums", "select forum_id, forum_name from VORPIX_FORUM_DESIGN order by forum_id",
         "select forum_id, forum_name from VORPIX_FORUM_LIVE order by forum_id"},
    };
    // A doubled live row makes the live list longer than the design list, and a lost one makes it
    // shorter. Forums are compared by id and name only.
    for (const auto& c : cases) EXPECT_EQ(rows(c.live), rows(c.design)) << c.what;
    // The installed category and the 12 added ones make "13|13"; a category stored twice would
    // raise the first number above the second.
    EXPECT_EQ(rows("select count(*), count(distinct msgB_id) from VORPIX_NEWSFLASH_CATEGORIES_DESIGN where nf_Id = 1"),
              std::vector<std::string>{std::to_string(kEach + 1) + "|" + std::to_string(kEach + 1)});
}

VORPIX_DATABASE_TEST_SUITE(ModulePublishTest);
