// States_test.cpp - the editorial state table: check-out, check-in, approval and its withdrawal,
// deletion marks and unlocking, each from a prepared state of one page, as a table of cases.
#include "WorkflowFixture.h"

#include "cms/core/VariantTable.h"

using namespace vorpix;
using vorpix::testing::WorkflowTest;
namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// Two operations pass a state other than 0 or 1: ApproveTwo expects approval state 2 to be refused
// with "-99", while MarkFive expects deletion state 5 to mark the page just as 1 does. A new
// enumerator needs its own branch in StateTable's switch, or no member is called for it.
enum class Op { CheckOut, CheckIn, Approve, Unapprove, ApproveTwo, Mark, Unmark, MarkFive, Unlock };

// One row of the table: the state written before the call, the call, and what must be found
// afterwards. In the first case "M", 0, 0, 1, 0 is a modified, unlocked page with a deletion mark;
// check-out must turn it into "M100" (locked, mark gone) with holder 2.
struct StateCase {
    const char* what;
    // History (page 4) before: editStatus, lockStatus, lockedBy (0 = null), deleteStatus, approveStatus
    const char* edit;
    // Holder 2 is Ann, who makes every call, so her lock is the caller's own; holder 3 is Bob,
    // another's lock. Lock 1 with holder 0 gives a locked row whose lockedBy is null.
    int lock, holder, marked, approved;
    bool holderLoggedIn;  // Bob's web session
    bool autoApprove;
    Op op;
    // A successful member other than unlockPages answers with the new state, in the same form as
    // the next field. Refusals are negative codes, and their cases expect the row as it was
    // prepared and no audit entry.
    const char* answer;   // the member's answer (unlockPages: the items left)
    const char* after;    // editStatus lockStatus deleteStatus approveStatus afterwards
    int holderAfter;      // lockedBy afterwards (0 = null)
    const char* audit;    // the action word written, "" for none
};

// The cases don't build on one another, so they can be reordered or extended freely. Pairs that
// differ in one field show what decides: check-in with automatic approval gives "M001" for a
// modified page, but "N000" for a new one and "P000" for a published one.
const StateCase kCases[] = {
    {"check-out takes the lock and drops the mark", "M", 0, 0, 1, 0, false, false, Op::CheckOut, "M100", "M100", 2, "check out"},
    {"check-out by the holder writes nothing", "M", 1, 2, 0, 0, false, false, Op::CheckOut, "M100", "M100", 2, "check out"},
    {"check-out of an approved page", "M", 0, 0, 0, 1, false, false, Op::CheckOut, "-2", "M001", 0, ""},
    {"check-out of another's lock", "M", 1, 3, 0, 0, true, false, Op::CheckOut, "-1", "M100", 3, ""},
    {"check-out of a logged-out holder's lock", "M", 1, 3, 0, 0, false, false, Op::CheckOut, "-1", "M100", 3, ""},
    {"check-in", "M", 1, 2, 0, 0, false, false, Op::CheckIn, "M000", "M000", 0, "check in"},
    {"check-in approves a modified page", "M", 1, 2, 0, 0, false, true, Op::CheckIn, "M001", "M001", 0, "check in - approve"},
    {"check-in leaves a new page unapproved", "N", 1, 2, 0, 0, false, true, Op::CheckIn, "N000", "N000", 0, "check in"},
    {"check-in leaves a published page unapproved", "P", 0, 0, 0, 0, false, true, Op::CheckIn, "P000", "P000", 0, "check in"},
    {"check-in of a page not checked out clears the mark", "M", 0, 0, 1, 0, false, false, Op::CheckIn, "M000", "M000", 0, "check in"},
    {"check-in of an approved page", "M", 0, 0, 0, 1, false, false, Op::CheckIn, "-99", "M001", 0, ""},
    {"check-in of another's lock", "M", 1, 3, 0, 0, false, false, Op::CheckIn, "-1", "M100", 3, ""},
    {"approval of a modified page", "M", 0, 0, 0, 0, false, false, Op::Approve, "M001", "M001", 0, "approve"},
    {"approval of a deletion", "P", 0, 0, 1, 0, false, false, Op::Approve, "P011", "P011", 0, "approve"},
    {"approval of an unchanged page", "P", 0, 0, 0, 0, false, false, Op::Approve, "-2", "P000", 0, ""},
    {"approval of a new page", "N", 0, 0, 0, 0, false, false, Op::Approve, "-2", "N000", 0, ""},
    {"approval of the caller's own check-out", "M", 1, 2, 0, 0, false, false, Op::Approve, "-1", "M100", 2, ""},
    {"withdrawal of an approval", "M", 0, 0, 0, 1, false, false, Op::Unapprove, "M000", "M000", 0, "unapprove"},
    {"withdrawal of a page never approved", "N", 0, 0, 0, 0, false, false, Op::Unapprove, "N000", "N000", 0, "unapprove"},
    {"withdrawal while checked out", "M", 1, 3, 0, 1, false, false, Op::Unapprove, "-1", "M101", 3, ""},
    {"an approval state of 2 is refused", "P", 0, 0, 0, 0, false, false, Op::ApproveTwo, "-99", "P000", 0, ""},
    {"marking the caller's check-out releases it", "M", 1, 2, 0, 0, false, false, Op::Mark, "M010", "M010", 0, "delete"},
    {"marking another's lock", "M", 1, 3, 0, 0, false, false, Op::Mark, "-1", "M100", 3, ""},
    {"marking an approved page", "M", 0, 0, 0, 1, false, false, Op::Mark, "-2", "M001", 0, ""},
    // A lock without holder counts as taken against a deletion mark, though not against check-out.
    {"marking a lock without holder", "M", 1, 0, 0, 0, false, false, Op::Mark, "-1", "M100", 0, ""},
    {"check-out of a lock without holder", "M", 1, 0, 0, 0, false, false, Op::CheckOut, "M100", "M100", 0, "check out"},
    {"any state but 0 marks", "P", 0, 0, 0, 0, false, false, Op::MarkFive, "P010", "P010", 0, "delete"},
    {"unmarking keeps the holder's name", "M", 1, 2, 0, 0, false, false, Op::Unmark, "M000", "M000", 2, "undelete"},
    {"unmarking an approved page", "M", 0, 0, 1, 1, false, false, Op::Unmark, "-2", "M011", 0, ""},
    {"unlocking a logged-out holder's lock", "M", 1, 3, 0, 0, false, false, Op::Unlock, "", "M000", 0, "unlock"},
    {"unlocking approves at once", "M", 1, 3, 1, 0, false, true, Op::Unlock, "", "M011", 0, "unlock"},
    {"unlocking a logged-in holder's lock", "M", 1, 3, 0, 0, true, false, Op::Unlock, "4", "M100", 3, ""},
    {"unlocking the caller's lock", "N", 1, 2, 0, 0, false, true, Op::Unlock, "", "N000", 0, "unlock"},
    {"unlocking a page that is not locked", "M", 0, 0, 0, 0, false, false, Op::Unlock, "", "M000", 0, ""},
};

class StatesTest : public WorkflowTest {};

}  // namespace

// All cases share one database and one SetUp, so the loop itself must rewrite everything a case
// depends on: the page row, Bob's session, the approval setting and the audit trail.
TEST_P(StatesTest, StateTable) {
    for (const auto& c : kCases) {
        // Names the case in any failure below, since the expectations are the same lines for every
        // case.
        SCOPED_TRACE(c.what);
        // All five columns are written each time, so nothing the previous case did to them
        // remains. Holder 0 becomes null rather than the number 0, which is how the cases without
        // a holder are made.
        exec(std::string("update VORPIX_PAGES_DESIGN set editStatus = '") + c.edit +
             "', lockStatus = " + std::to_string(c.lock) +
             ", lockedBy = " + (c.holder ? std::to_string(c.holder) : "null") +
             ", deleteStatus = " + std::to_string(c.marked) + ", approveStatus = " + std::to_string(c.approved) +
             " where pageId = 4");
        // Written even when Bob is logged out, to end a session an earlier case gave him. This
        // decides unlocking: his lock goes when he has no session and stays, with answer "4", when
        // he has one. Check-out is refused with "-1" either way.
        exec(std::string("update VORPIX_LOGINS set sessionId = '") + (c.holderLoggedIn ? "SESSION-B" : "") +
             "' where loginId = 3");
        application().SetValue("vorpix_autoApprove", Variant(c.autoApprove));
        // The audit query below has no filter, so the trail must be empty before the call for the
        // action read to be this case's own.
        exec("delete from VORPIX_AUDIT_TRAIL");
        auto m = manager();
        std::string answer;
        switch (c.op) {
            case Op::CheckOut: answer = m->checkOut("4"); break;
            // The page is named by its path here, with blanks around it and capitals in it, so
            // each check-in case also needs the identifier to be trimmed and matched regardless of
            // case.
            case Op::CheckIn: answer = m->checkIn(" 01.EN.01.02 "); break;
            case Op::Approve: answer = m->approvePage("4", 1); break;
            case Op::Unapprove: answer = m->approvePage("4", 0); break;
            case Op::ApproveTwo: answer = m->approvePage("4", 2); break;
            case Op::Mark: answer = m->deletePage("4", 1); break;
            case Op::MarkFive: answer = m->deletePage("4", 5); break;
            case Op::Unmark: answer = m->deletePage("4", 0); break;
            // Returns the items it could not unlock, so an empty answer means none were left. A
            // page that was not locked also gives an empty answer, but no audit entry.
            case Op::Unlock: answer = m->unlockPages("4"); break;
        }
        EXPECT_EQ(answer, c.answer);
        // Joins the four columns in the order the members use in their answers. After Ann marks
        // her own check-out, "M", "0", "1" and "0" make "M010".
        EXPECT_EQ(text("select editStatus from VORPIX_PAGES_DESIGN where pageId = 4") +
                      text("select lockStatus from VORPIX_PAGES_DESIGN where pageId = 4") +
                      text("select deleteStatus from VORPIX_PAGES_DESIGN where pageId = 4") +
                      text("select approveStatus from VORPIX_PAGES_DESIGN where pageId = 4"),
                  c.after);
        // The coalesce turns a null holder into 0, the table's notation; without it number() would
        // return -12345 for null. The holder is checked apart from the state because unmarking
        // Ann's check-out gives "M000" yet leaves 2 in lockedBy.
        EXPECT_EQ(number("select coalesce(lockedBy, 0) from VORPIX_PAGES_DESIGN where pageId = 4"), c.holderAfter);
        EXPECT_EQ(text("select action from VORPIX_AUDIT_TRAIL"), c.audit);
    }
}

// Takes one manager through check-out, deletion mark and approval, and checks the page record it
// holds after each step.
TEST_P(StatesTest, TheRecordFollowsTheRow) {
    auto m = manager();
    // The only read of the page in this test. Later getters show the new state only if the members
    // keep the loaded record in step with the row they write.
    m->getPage("4", "D");
    EXPECT_EQ(m->checkOut("4"), "N100");
    EXPECT_EQ(m->pgLockStatus(), 1);
    EXPECT_EQ(m->pgLockedBy(), "Ann Editor");
    // The fixture's clock stands at 10:00 on 5 March 2024, so the lock date must come from that
    // clock and can be compared exactly.
    EXPECT_EQ(m->pgLockingDate().serial, at(2024, 3, 5, 10).serial);
    EXPECT_EQ(m->pgDeletingDate().serial, kNoDate.serial);
    // Marking releases Ann's own lock in the same call, taking the page from "N100" to "N010"; the
    // record's lock status and holder name must clear with it.
    EXPECT_EQ(m->deletePage("4", 1), "N010");
    EXPECT_EQ(m->pgLockStatus(), 0);
    EXPECT_EQ(m->pgLockedBy(), "");
    EXPECT_EQ(m->pgDeleteStatus(), 1);
    EXPECT_EQ(m->pgDeletedBy(), "Ann Editor");
    // A new page without a mark can't be approved (the table expects "-2"), but here the approval
    // is of the deletion, so "N010" becomes "N011".
    EXPECT_EQ(m->approvePage("4", 1), "N011");
    EXPECT_EQ(m->pgApproveStatus(), 1);
    // The deletion mark was approved: the editors' lock dates and the approver stay in the row.
    EXPECT_EQ(number("select approvedBy from VORPIX_PAGES_DESIGN where pageId = 4"), kAnn);
}

// With the setting at "1", the flag is expected after checking in a modified page or marking a
// deletion. A new page's check-in, an unmarking and a check-out leave it 0, as do the cases with
// another setting.
TEST_P(StatesTest, NotificationFlag) {
    struct Case {
        const char* setting;
        const char* edit;
        // Calls the member and returns 0 if it gave the expected answer, 1 if not, so that a wrong
        // answer and a wrong flag fail on separate lines. The lambdas must capture nothing to
        // convert to this plain function pointer.
        int (*op)(cManager&);
        int flag;
    } cases[] = {
        {"1", "M", [](cManager& m) { return m.checkIn("4") == "M000" ? 0 : 1; }, 1},
        {"1", "N", [](cManager& m) { return m.checkIn("4") == "N000" ? 0 : 1; }, 0},
        {"1", "P", [](cManager& m) { return m.deletePage("4", 1) == "P010" ? 0 : 1; }, 1},
        {"1", "P", [](cManager& m) { return m.deletePage("4", 0) == "P000" ? 0 : 1; }, 0},
        {"1", "M", [](cManager& m) { return m.checkOut("4") == "M100" ? 0 : 1; }, 0},
        {"0", "M", [](cManager& m) { return m.approvePage("4", 1) == "M001" ? 0 : 1; }, 0},
        {"", "M", [](cManager& m) { return m.deletePage("4", 1) == "M010" ? 0 : 1; }, 0},
    };
    for (const auto& c : cases) {
        // The flag starts at 1, so a case expecting 0 passes only if the member cleared it. The
        // lock, mark and approval are reset too, since the previous case changed them.
        exec(std::string("update VORPIX_PAGES_DESIGN set editStatus = '") + c.edit +
             "', lockStatus = 0, lockedBy = null, deleteStatus = 0, approveStatus = 0, Heraldon = 1 where pageId = 4");
        application().SetValue("vorpix_Heraldon", Variant(std::string(c.setting)));
        auto m = manager();
        EXPECT_EQ(c.op(*m), 0) << c.setting << c.edit;
        EXPECT_EQ(number("select Heraldon from VORPIX_PAGES_DESIGN where pageId = 4"), c.flag) << c.setting << c.edit;
    }
}

TEST_P(StatesTest, ListsAndLogins) {
    auto m = manager();
    // Approval needs a modified or marked page, so both pages are set to "M" and unapproved;
    // otherwise they could be refused for their state rather than for how the list was read.
    exec("update VORPIX_PAGES_DESIGN set editStatus = 'M', approveStatus = 0 where pageId in (4, 6)");
    // Blanks, a dash, an empty item and a path in capitals; Team (3) is checked out, 77 unknown.
    EXPECT_EQ(m->approvePages(" 4 - 3 ,, 01.EN.02.01 , 77"), "3,77");
    // A count of 2 shows that both ways of naming a page worked: 4 by its number and 6 by the path
    // 01.EN.02.01.
    EXPECT_EQ(number("select count(*) from VORPIX_PAGES_DESIGN where pageId in (4, 6) and approveStatus = 1"), 2);
    EXPECT_EQ(m->approvePages(" , - "), "");

    // Nobody logged in: every member refuses and lists come back whole.
    session().SetValue("vorpix_loginId", Variant(std::int16_t(0)));
    // Created after the session's login became 0, keeping the fixture's order of login first,
    // manager second.
    auto nobody = manager();
    EXPECT_EQ(nobody->checkOut("4"), "-10");
    EXPECT_EQ(nobody->checkIn("4"), "-10");
    EXPECT_EQ(nobody->approvePage("4", 1), "-10");
    EXPECT_EQ(nobody->deletePage("4", 1), "-10");
    // A dash separates items and does not span a range: "4-6" comes back as "4,6", without 5.
    // Refused items are returned joined by commas, whatever separated them before.
    EXPECT_EQ(nobody->approvePages("4-6"), "4,6");
    EXPECT_EQ(nobody->unlockPages("3, 4"), "3,4");
    // The lock list is a table when it succeeds, but a refusal is a string in the same Variant.
    EXPECT_EQ(nobody->getLockList("01", "en"), Variant("-10"));
    // Zero, a negative number, an unknown number, an unknown path and an empty identifier all get
    // the same "-99", and this time from Ann's manager, so the missing login is not the reason.
    for (const char* ident : {"0", "-4", "999", "01.en.77", ""}) EXPECT_EQ(m->checkOut(ident), "-99") << ident;
}

TEST_P(StatesTest, LockList) {
    auto m = manager();
    // Callers must check what kind of value came back before indexing it, as this website yields a
    // string and not a table.
    EXPECT_TRUE(m->getLockList("02", "en").isString());
    // Login 9 has no row of its own. The page must still be listed, with a placeholder as the
    // holder's name, and not dropped for want of a matching login.
    exec("update VORPIX_PAGES_DESIGN set lockStatus = 1, lockedBy = 9, lockingDate = '2024-03-04 08:00:00' "
         "where pageId = 4");
    exec("update VORPIX_INTERFACE_VOCAB set lang_label = 2583 where lang_label = 2582");
    auto list = m->getLockList(" 01 ", "EN");
    // ASSERT stops the test here if the size is wrong, because the reads below index two rows and
    // columns up to 5. In tableAt the column comes before the row.
    ASSERT_EQ(tableRows(list), 2u);
    ASSERT_EQ(tableColumns(list), 6u);
    // Ordered by title: History (holder without login row), then Team (Bob).
    EXPECT_EQ(platform::vb::CDbl(tableAt(list, 0, 0)), 4);
    EXPECT_EQ(platform::vb::TextOf(tableAt(list, 1, 0)), "01.en.01.02");
    EXPECT_EQ(platform::vb::TextOf(tableAt(list, 2, 0)), "History");
    EXPECT_EQ(platform::vb::TextOf(tableAt(list, 3, 0)), "[unknown login]");
    EXPECT_EQ(platform::vb::TextOf(tableAt(list, 3, 1)), "Bob Author");
    EXPECT_TRUE(tableAt(list, 5, 1).isEmpty());
}

// GoogleTest runs a TEST_P body only for parameters supplied by an instantiation, so without this
// line none of the tests above would run.
VORPIX_DATABASE_TEST_SUITE(StatesTest);
