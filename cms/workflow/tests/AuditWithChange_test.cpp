// AuditWithChange_test.cpp - a change and its audit entry together, with the audit trail refusing
// rows (as a full disk makes it): on PostgreSQL the entry goes in the change's own transaction, so
// the change is refused with it and nothing of it stands; on SQLite, whose trail is a file of its
// own, the change stands and is answered as done, and its entry waits, due, until the trail takes
// it, never lost.
#include "AnswerOrRaised.h"
#include "WorkflowFixture.h"

#include "cms/testsupport/TestDatabase.h"

using vorpix::testing::WorkflowTest;
using vorpix::testing::answerOrRaised;
using platform::com::Variant;

namespace {

// Adds nothing to the fixture. It gives the parameterized suite its own name, and the cases below
// reach text(), count(), exec() and manager() through it.
class AuditWithChangeTest : public WorkflowTest {};

}  // namespace

// Runs each table row through the same course: prepare with the trail open, clear the trail,
// refuse entries, make the change, check the engine's outcome, open the trail again and look at
// the due work twice. The row says what to do and what to find; the branch on the engine decides
// which of its two answers applies.
TEST_P(AuditWithChangeTest, AChangeAndItsEntryStandTogetherOrTheEntryIsKeptDue) {
    // A row is plain data plus callbacks. Those that query the database capture the fixture by
    // reference and run only when called, so they read the state of that moment.
    struct Case {
        const char* what;
        // Returns void because the ASSERT macros need it. A failed assertion in here leaves only
        // this callback, and the loop still goes on to the change.
        std::function<void(vorpix::cManager&)> before;  // with the trail taking rows
        std::function<std::string(vorpix::cManager&)> change;
        const char* answer;   // when it stands
        // Matched as a prefix, since a raised text goes on with its cause. Moving, pasting and
        // adding a page turn the failure into "-99" instead of raising.
        const char* failed;   // the start of its answer, or of what it raises, when it does not
        // Must be false once `before` has run, or the refused change would seem to stand. Clearing
        // a body therefore saves one first.
        std::function<bool()> stands;
        // Split at the first bar: "publish (delete)|The page has been removed" gives the action
        // "publish (delete)" and the rest as description, while "undelete|" expects an empty
        // description. Both halves go into SQL text as they are, so a single quote would have to
        // be doubled here.
        const char* entry;                // "action|description" of its entry
        // A condition that must hold for the due table and the trail alike. Pasted and added pages
        // are found by tree path, because their page ids are not known beforehand.
        const char* page = "pageId = 4";  // the page the entry names
        // Counts the rows of the whole table, not just those matching `entry`: pasting writes 2,
        // of which one is the "paste+" row.
        int entries = 1;                  // all it writes
    } cases[] = {
        {"a body saved", [](vorpix::cManager&) {}, [](vorpix::cManager& m) { return m.saveBody("4", 1, "<p>heron</p>"); },
         "0", "raised Error in function saveBody !",
         [&] { return text("select bodyText from VORPIX_BODIES_DESIGN where pageId = 4 and bodyId = 1") == "<p>heron</p>"; },
         "save body|Body content 1 has been updated"},
        {"a body's setup saved", [](vorpix::cManager&) {},
         [](vorpix::cManager& m) { return m.saveBodySetup("4", 7, 1, 0); }, "0", "raised Error in function saveBodySetup !",
         [&] { return count("VORPIX_BODIES_DESIGN", "pageId = 4 and bodyId = 7") == 1; },
         "save body|Body setup 7 has been updated"},
        {"a body cleared", [](vorpix::cManager& m) { ASSERT_EQ(m.saveBody("4", 1, "<p>gone</p>"), "0"); },
         [](vorpix::cManager& m) { return m.clearBody("4", 1); }, "0", "raised Error in function clearBody !",
         [&] { return count("VORPIX_BODIES_DESIGN", "pageId = 4 and bodyId = 1") == 0; }, "save|Body 1 has been cleared"},
        {"a page published",
         [](vorpix::cManager& m) {
             // approvePage answers "-2" for a page that is neither modified nor marked for
             // deletion, so there must be a change to approve.
             ASSERT_EQ(m.saveBody("4", 1, "<p>heron</p>"), "0");
             ASSERT_NE(m.approvePage("4", 1), "");
         },
         [](vorpix::cManager& m) { return m.publishPage("4"); }, "1", "raised Error in function publishPage !",
         [&] { return text("select bodyText from VORPIX_BODIES_LIVE where pageId = 4 and bodyId = 1") == "<p>heron</p>"; },
         "publish|"},
        {"a subtree published",
         [](vorpix::cManager& m) {
             // The entry count stays at 1 here, so the cascade may write no second row for what
             // lies below page 4.
             ASSERT_EQ(m.saveBody("4", 1, "<p>heron</p>"), "0");
             ASSERT_NE(m.approvePage("4", 1), "");
         },
         [](vorpix::cManager& m) { return m.publishPageCascading("4"); }, "1", "raised Error in function publishPageCascading !",
         [&] { return text("select bodyText from VORPIX_BODIES_LIVE where pageId = 4 and bodyId = 1") == "<p>heron</p>"; },
         "publish|"},
        {"a page removed by publishing",
         [&](vorpix::cManager&) { exec("update VORPIX_PAGES_DESIGN set deleteStatus = 1, approveStatus = 1 where pageId = 4"); },
         [](vorpix::cManager& m) { return m.publishPage("4"); }, "0", "raised Error in function publishPage !",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4") == 0; }, "publish (delete)|The page has been removed"},
        {"a page checked out", [](vorpix::cManager&) {}, [](vorpix::cManager& m) { return m.checkOut("4"); }, "N100",
         "raised Error in function checkOut !", [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4 and lockStatus = 1") == 1; },
         "check out|"},
        {"a page checked in", [](vorpix::cManager& m) { ASSERT_EQ(m.checkOut("4"), "N100"); },
         [](vorpix::cManager& m) { return m.checkIn("4"); }, "N000", "raised Error in function checkIn !",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4 and lockStatus = 0") == 1; }, "check in|"},
        {"a page approved", [](vorpix::cManager& m) { ASSERT_EQ(m.saveBody("4", 1, "<p>heron</p>"), "0"); },
         [](vorpix::cManager& m) { return m.approvePage("4", 1); }, "M001", "raised Error in function approvePage !",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4 and approveStatus = 1") == 1; }, "approve|"},
        {"a page unlocked",
         [&](vorpix::cManager&) { exec("update VORPIX_PAGES_DESIGN set lockStatus = 1, lockedBy = 2 where pageId = 4"); },
         [](vorpix::cManager& m) { return m.unlockPages("4"); }, "", "raised Error in function unlockPages !",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4 and lockStatus = 0") == 1; }, "unlock|"},
        {"a page marked for deletion", [](vorpix::cManager&) {}, [](vorpix::cManager& m) { return m.deletePage("4", 1); },
         "N010", "raised Error in function deletePage !",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4 and deleteStatus = 1") == 1; }, "delete|Marked for deletion"},
        {"a deletion mark taken back", [](vorpix::cManager& m) { ASSERT_EQ(m.deletePage("4", 1), "N010"); },
         [](vorpix::cManager& m) { return m.deletePage("4", 0); }, "N000", "raised Error in function deletePage !",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4 and deleteStatus = 0") == 1; }, "undelete|"},
        {"a page reset",
         [](vorpix::cManager& m) {
             // Publishing comes before the draft, so the draft exists in the design tables alone
             // and its absence afterwards shows that the reset took place.
             ASSERT_EQ(m.publishPage("2"), "1");
             ASSERT_EQ(m.saveBody("2", 1, "<p>draft</p>"), "0");
         },
         [](vorpix::cManager& m) { return m.resetPage("2"); }, "PP000", "raised Error in function resetPage !",
         [&] { return count("VORPIX_BODIES_DESIGN", "pageId = 2 and bodyText = '<p>draft</p>'") == 0; }, "reset|",
         "pageId = 2"},
        {"a page moved among its siblings", [](vorpix::cManager&) {},
         [](vorpix::cManager& m) { return m.moveNode("7", "01.en.01", "up"); }, "", "-99",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 7 and orderId = 1") == 1; }, "move up|", "pageId = 7"},
        {"a page moved", [](vorpix::cManager&) {}, [](vorpix::cManager& m) { return m.movePage("2", "5"); },
         "01.en.02.02", "-99", [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 2 and nodeId = '01.en.02.02'") == 1; },
         "move|Moved from node 01.en.01 to node 01.en.02.02", "pageId = 2 and nodeId = '01.en.02.02'"},
        {"a page switched off line",
         [&](vorpix::cManager&) { exec("update VORPIX_PAGES_LIVE set online = 1 where pageId = 2"); },
         [](vorpix::cManager& m) { return std::string(m.setOnOff("2", "off", false) ? "true" : "false"); }, "true",
         "raised Error in function setOnOff !",
         [&] { return count("VORPIX_PAGES_LIVE", "pageId = 2 and online = 0") == 1; }, "offline|", "pageId = 2"},
        {"a subtree pasted", [](vorpix::cManager&) {}, [](vorpix::cManager& m) { return m.pastePage("D", "2", "5", 1); },
         "01.en.02.02", "-99", [&] { return count("VORPIX_PAGES_DESIGN", "nodeId = '01.en.02.02'") == 1; },
         "paste+|Copied from page 2 (01.en.01)", "nodeId = '01.en.02.02'", 2},
        {"a page added", [](vorpix::cManager& m) { pageRecord(m, "Press"); },
         [](vorpix::cManager& m) { return m.saveNewPageSetup("01", "en", "01.en", ""); }, "01.en.04", "-99",
         [&] { return count("VORPIX_PAGES_DESIGN", "nodeId = '01.en.04' and Title = 'Press'") == 1; },
         "new|New page (node 01.en.04)", "nodeId = '01.en.04'"},
        {"a page's setup saved",
         [](vorpix::cManager& m) {
             // The page is loaded and changed in the manager's memory, and savePageSetup writes
             // that record. This works because `before` and `change` get the same manager.
             m.getPage("4", "D");
             m.setPgTitle("Annals");
             m.setPgTemplateId(1);
         },
         [](vorpix::cManager& m) { return m.savePageSetup("4"); }, "0", "",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4 and Title = 'Annals'") == 1; },
         "save|Page setup has been updated"},
    };
    // True when the trail cannot share the change's transaction, which turns every expectation
    // below.
    const bool apart = engine() == platform::ado::Engine::SQLite;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // One manager serves the preparation, the refused try and the repeat. The block ends
            // its life before the fixture is torn down.
            auto m = manager();
            c.before(*m);
            // Preparation writes entries too, such as those for saving and approving before a
            // publish. They must go before the refusal starts, so that the totals count the change
            // alone.
            exec("delete from VORPIX_AUDIT_TRAIL");
            const std::string action = std::string(c.entry).substr(0, std::string(c.entry).find('|'));
            const std::string description = std::string(c.entry).substr(action.size() + 1);
            const std::string entry = "action = '" + action + "' and description = '" + description + "' and " + c.page;

            vorpix::testsupport::refuseAuditEntries(conn(), true);
            const std::string answer = answerOrRaised([&] { return c.change(*m); });
            if (apart) {
                EXPECT_EQ(answer, c.answer);
                EXPECT_TRUE(c.stands());
                EXPECT_EQ(count("VORPIX_AUDIT_DUE", entry), 1);
                EXPECT_EQ(count("VORPIX_AUDIT_DUE"), c.entries);
                // A failed attempt must leave the due row where it is, for a later one to find.
                EXPECT_FALSE(manager()->writeDueAudit());  // still refused: it stays
                EXPECT_EQ(count("VORPIX_AUDIT_DUE", entry), 1);
            } else {
                EXPECT_EQ(answer.rfind(c.failed, 0), 0u) << answer;
                // The cause must be the refused entry and not some other error under the same
                // heading. A "-99" carries no cause to look at.
                if (answer.rfind("raised ", 0) == 0) {
                    EXPECT_NE(answer.find("no room"), std::string::npos) << answer;
                }
                EXPECT_FALSE(c.stands());
                // The due row would belong to the same transaction, so nothing may be left to
                // write later for a change that never happened.
                EXPECT_EQ(count("VORPIX_AUDIT_DUE"), 0);
            }
            vorpix::testsupport::refuseAuditEntries(conn(), false);
            // Lifting the refusal writes nothing by itself; the entry arrives only through
            // followDueWork.
            EXPECT_EQ(count("VORPIX_AUDIT_TRAIL"), 0);
            // Once the trail takes rows, the next look at the due work writes the entry, once.
            manager()->followDueWork();
            EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", entry), apart ? 1 : 0);
            EXPECT_EQ(count("VORPIX_AUDIT_DUE"), 0);
            // A second look must not write the entry again: a paste still has 2 rows in the trail,
            // not 4.
            manager()->followDueWork();
            EXPECT_EQ(count("VORPIX_AUDIT_TRAIL"), apart ? c.entries : 0);
            // On PostgreSQL the change goes through with its entry once the trail takes it.
            if (!apart) {
                // The same manager repeats the call and must give the full answer of an untroubled
                // first try. A moved page still lands on 01.en.02.02, so the refused attempt took
                // up no place in the tree.
                EXPECT_EQ(answerOrRaised([&] { return c.change(*m); }), c.answer);
                EXPECT_TRUE(c.stands());
                EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", entry), 1);
                EXPECT_EQ(count("VORPIX_AUDIT_TRAIL"), c.entries);
            }
        }
        // The next case starts from the seed's rows.
        TearDown();
        // GoogleTest calls these two only around the whole test, so the loop does it between rows.
        // Ending on SetUp leaves a live fixture for the framework's own final TearDown.
        SetUp();
    }
}

// A TEST_P body runs only for an instantiated suite, so the table above depends on this line.
VORPIX_DATABASE_TEST_SUITE(AuditWithChangeTest);
