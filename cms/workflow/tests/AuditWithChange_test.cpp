// AuditWithChange_test.cpp - a change and its audit entry together, with the audit trail refusing
// rows (as a full disk makes it): on PostgreSQL the entry goes in the change's own transaction, so
// the change is refused with it and nothing of it stands; on SQLite, whose trail is a file of its
// own, the change stands and is answered as done, and its entry waits, due, until the trail takes
// it, never lost.
#include "WorkflowFixture.h"

#include "cms/testsupport/TestDatabase.h"

using vorpix::testing::WorkflowTest;
using platform::com::Variant;

namespace {

class AuditWithChangeTest : public WorkflowTest {
protected:
    std::string raised(const std::function<std::string()>& change) {
        try {
            return change();
        } catch (const platform::com::ComError& e) {
            return "raised " + e.description();
        }
    }
};

}  // namespace

TEST_P(AuditWithChangeTest, AChangeAndItsEntryStandTogetherOrTheEntryIsKeptDue) {
    struct Case {
        const char* what;
        std::function<void(vorpix::cManager&)> before;  // with the trail taking rows
        std::function<std::string(vorpix::cManager&)> change;
        const char* answer;   // when it stands
        const char* failed;   // the start of the failure's text when it does not
        std::function<bool()> stands;
        const char* entry;  // "action|description" of its entry
    } cases[] = {
        {"a body saved", [](vorpix::cManager&) {}, [](vorpix::cManager& m) { return m.saveBody("4", 1, "<p>heron</p>"); },
         "0", "Error in function saveBody !",
         [&] { return text("select bodyText from VORPIX_BODIES_DESIGN where pageId = 4 and bodyId = 1") == "<p>heron</p>"; },
         "save body|Body content 1 has been updated"},
        {"a body's setup saved", [](vorpix::cManager&) {},
         [](vorpix::cManager& m) { return m.saveBodySetup("4", 7, 1, 0); }, "0", "Error in function saveBodySetup !",
         [&] { return count("VORPIX_BODIES_DESIGN", "pageId = 4 and bodyId = 7") == 1; },
         "save body|Body setup 7 has been updated"},
        {"a body cleared", [](vorpix::cManager& m) { ASSERT_EQ(m.saveBody("4", 1, "<p>gone</p>"), "0"); },
         [](vorpix::cManager& m) { return m.clearBody("4", 1); }, "0", "Error in function clearBody !",
         [&] { return count("VORPIX_BODIES_DESIGN", "pageId = 4 and bodyId = 1") == 0; }, "save|Body 1 has been cleared"},
        {"a page published",
         [](vorpix::cManager& m) {
             ASSERT_EQ(m.saveBody("4", 1, "<p>heron</p>"), "0");
             ASSERT_NE(m.approvePage("4", 1), "");
         },
         [](vorpix::cManager& m) { return m.publishPage("4"); }, "1", "Error in function publishPage !",
         [&] { return text("select bodyText from VORPIX_BODIES_LIVE where pageId = 4 and bodyId = 1") == "<p>heron</p>"; },
         "publish|"},
        {"a subtree published",
         [](vorpix::cManager& m) {
             ASSERT_EQ(m.saveBody("4", 1, "<p>heron</p>"), "0");
             ASSERT_NE(m.approvePage("4", 1), "");
         },
         [](vorpix::cManager& m) { return m.publishPageCascading("4"); }, "1", "Error in function publishPageCascading !",
         [&] { return text("select bodyText from VORPIX_BODIES_LIVE where pageId = 4 and bodyId = 1") == "<p>heron</p>"; },
         "publish|"},
        {"a page removed by publishing",
         [&](vorpix::cManager&) { exec("update VORPIX_PAGES_DESIGN set deleteStatus = 1, approveStatus = 1 where pageId = 4"); },
         [](vorpix::cManager& m) { return m.publishPage("4"); }, "0", "Error in function publishPage !",
         [&] { return count("VORPIX_PAGES_DESIGN", "pageId = 4") == 0; }, "publish (delete)|The page has been removed"},
    };
    const bool apart = engine() == platform::ado::Engine::SQLite;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto m = manager();
            c.before(*m);
            exec("delete from VORPIX_AUDIT_TRAIL");
            const std::string action = std::string(c.entry).substr(0, std::string(c.entry).find('|'));
            const std::string description = std::string(c.entry).substr(action.size() + 1);
            const std::string entry = "action = '" + action + "' and description = '" + description + "' and pageId = 4";

            vorpix::testsupport::refuseAuditEntries(conn(), true);
            const std::string answer = raised([&] { return c.change(*m); });
            if (apart) {
                EXPECT_EQ(answer, c.answer);
                EXPECT_TRUE(c.stands());
                EXPECT_EQ(count("VORPIX_AUDIT_DUE", entry), 1);
                EXPECT_FALSE(manager()->writeDueAudit());  // still refused: it stays
                EXPECT_EQ(count("VORPIX_AUDIT_DUE", entry), 1);
            } else {
                EXPECT_EQ(answer.rfind(std::string("raised ") + c.failed, 0), 0u) << answer;
                EXPECT_NE(answer.find("no room"), std::string::npos) << answer;
                EXPECT_FALSE(c.stands());
                EXPECT_EQ(count("VORPIX_AUDIT_DUE"), 0);
            }
            vorpix::testsupport::refuseAuditEntries(conn(), false);
            EXPECT_EQ(count("VORPIX_AUDIT_TRAIL"), 0);
            // Once the trail takes rows, the next look at the due work writes the entry, once.
            manager()->followDueWork();
            EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", entry), apart ? 1 : 0);
            EXPECT_EQ(count("VORPIX_AUDIT_DUE"), 0);
            manager()->followDueWork();
            EXPECT_EQ(count("VORPIX_AUDIT_TRAIL"), apart ? 1 : 0);
            // On PostgreSQL the change goes through with its entry once the trail takes it.
            if (!apart) {
                EXPECT_EQ(raised([&] { return c.change(*m); }), c.answer);
                EXPECT_TRUE(c.stands());
                EXPECT_EQ(count("VORPIX_AUDIT_TRAIL", entry), 1);
            }
        }
        // The next case starts from the seed's rows.
        TearDown();
        SetUp();
    }
}

VORPIX_DATABASE_TEST_SUITE(AuditWithChangeTest);
