// AuditTrail_test.cpp - what addAuditTrail records, for whom, that it stays when the caller's
// own unit of work is rolled back, and that an entry kept due reaches the trail exactly once
// whichever table refuses its writes and wherever its move is killed.
#include <gtest/gtest.h>

#include "cms/core/cManager.h"
#include "cms/core/Schema.h"
#include "cms/testsupport/KilledRun.h"
#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/ConnectionPool.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
using platform::com::Variant;

// Drives the audit trail through cManager and reads the tables back to see what arrived. The first
// tests call addAuditTrail directly, covering what is recorded, a rollback by the caller, a
// failing connection and a trail that refuses rows. DueAuditTest builds on this fixture: it puts
// two entries into the due table itself, makes one table refuse writes or stops the move midway,
// and then expects writeDueAudit to bring both entries over once. The rows() helper is shared by
// both classes.
class AuditTrailTest : public testsupport::InstallationTest {
protected:
    struct Row {
        int loginId;
        std::string loginName;
        double pageId;
        std::string pageTitle, nodeId;
        double advId;
        std::string action, description, date, time;
    };
    std::vector<Row> rows() {
        platform::ado::Recordset rs;
        // Sorting by trailId puts the newest entry last, which is why the tests can look at back()
        // for the call just made.
        rs.Open("select * from VORPIX_AUDIT_TRAIL order by trailId", connVar());
        std::vector<Row> out;
        auto t = [&](const char* c) { return platform::vb::TextOf(rs.Fields(c).Value()); };
        for (; !rs.Eof(); rs.MoveNext())
            out.push_back({platform::vb::CInt(rs.Fields("loginId").Value()), t("loginName"),
                           platform::vb::CDbl(rs.Fields("pageId").Value()), t("pageTitle"), t("nodeId"),
                           platform::vb::CDbl(rs.Fields("advId").Value()), t("action"), t("description"), t("date"),
                           t("time")});
        return out;
    }
};

TEST_P(AuditTrailTest, WhatEachCallRecords) {
    // Fixes the time at 2024-03-05 07:08:09, the day serial plus the fraction of the day, so the
    // stored date and time can be compared as exact texts.
    platform::vb::ScopedClock clock(
        platform::com::DateValue{platform::vb::DateSerial(2024, 3, 5).serial + platform::vb::TimeSerial(7, 8, 9).serial});
    logIn(2);
    // Gives function 13 the reference that one of the cases below uses in place of its id.
    exec("update VORPIX_ADVANCED set advReference = '04.01.02' where advId = 13");
    cManager m(context());
    m.connect(connVar());
    // The want fields matter only when written is true. In written rows, -1 stands for no page or
    // no function.
    struct Case {
        const char* page;
        const char* adv;
        std::int16_t loginId;
        bool written;
        int wantLogin;
        const char* wantName;
        double wantPage;
        const char* wantNode;
        const char* wantTitle;
        double wantAdv;
    } cases[] = {
        {"", "", 0, true, 2, "Ann Editor", -1, "", "", -1},                  // a login event
        {"3", "", 0, true, 2, "Ann Editor", 3, "01.en.01.01", "Team", -1},
        {" 01.EN.01.02 ", "", 0, true, 2, "Ann Editor", 4, "01.en.01.02", "History", -1},
        {"3", "10", 0, true, 2, "Ann Editor", 3, "01.en.01.01", "Team", -1},  // the function is dropped
        {"", "10", 0, true, 2, "Ann Editor", -1, "", "", 10},
        {"", "04.01.02", 0, true, 2, "Ann Editor", -1, "", "", 13},          // by its reference
        {"3", "10", -99, true, -99, "", -1, "", "", -1},                     // a refused login
        {"", "", 3, true, 2, "Ann Editor", -1, "", "", -1},                  // not in another login's name
        {"", "", -5, false, 0, "", 0, "", "", 0},
        {"999", "", 0, false, 0, "", 0, "", "", 0},
        {"01.en.77", "", 0, false, 0, "", 0, "", "", 0},
        {"", "zz", 0, false, 0, "", 0, "", "", 0},
        {"", "0", 0, false, 0, "", 0, "", "", 0},
    };
    // The table is not emptied between cases, so this running total is what shows whether a call
    // added a row.
    std::size_t expected = 0;
    for (const auto& c : cases) {
        m.addAuditTrail(c.page, c.adv, "save", "a change", c.loginId);
        auto got = rows();
        if (!c.written) {
            EXPECT_EQ(got.size(), expected) << c.page << "/" << c.adv << "/" << c.loginId;
            continue;
        }
        // The total is raised inside the check. It has to be an ASSERT, because back() on an empty
        // list would be undefined.
        ASSERT_EQ(got.size(), ++expected) << c.page << "/" << c.adv;
        const Row& r = got.back();
        EXPECT_EQ(r.loginId, c.wantLogin) << c.page << "/" << c.adv;
        EXPECT_EQ(r.loginName, c.wantName) << c.page << "/" << c.adv;
        EXPECT_EQ(r.pageId, c.wantPage) << c.page << "/" << c.adv;
        EXPECT_EQ(r.nodeId, c.wantNode) << c.page << "/" << c.adv;
        EXPECT_EQ(r.pageTitle, c.wantTitle) << c.page << "/" << c.adv;
        EXPECT_EQ(r.advId, c.wantAdv) << c.page << "/" << c.adv;
        EXPECT_EQ(r.date, "20240305");
        EXPECT_EQ(r.time, "07:08:09");
    }

    // Blanks have to go before the cut. Cutting the action to 50 first would keep two leading
    // blanks and leave 48 letters, and the description would end up with 1999.
    std::string longAction = "  " + std::string(60, 'a') + "  ";
    m.addAuditTrail("", "", longAction, " " + std::string(2100, 'd'));
    EXPECT_EQ(rows().back().action, std::string(50, 'a'));
    EXPECT_EQ(rows().back().description, std::string(2000, 'd'));

    // Without the session's login id and name the entry is still written, with login 0 and an
    // empty name.
    setRequest("");
    session().Remove("vorpix_loginId");
    session().Remove("vorpix_fullname");
    cManager nobody(context());
    nobody.addAuditTrail("", "", "logout", "");
    EXPECT_EQ(rows().back().loginId, 0);
    EXPECT_EQ(rows().back().loginName, "");
}

TEST_P(AuditTrailTest, StaysWhenTheCallersWorkIsRolledBackAndFailsWhole) {
    logIn(2);
    cManager m(context());
    m.connect(connVar());
    auto& caller = conn();
    // The caller's transaction is open on its own connection while the entry is written. The entry
    // survives the rollback only if it was not part of that transaction.
    caller.BeginTrans();
    caller.Execute("update VORPIX_PAGES_DESIGN set Title = N'Changed' where pageId = 3");
    m.addAuditTrail("", "", "publish", "during the caller's transaction");
    caller.RollbackTrans();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].action, "publish");

    // The manager still holds a working connection, so the failure shows that the entry depends on
    // the data source named in this setting.
    application().SetValue("vorpix_odbc", Variant("sqlite:/nonexistent/vorpix.db"));
    try {
        m.addAuditTrail("", "", "save", "x");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 40000);
        // rfind with position 0 tests just the start of the text; what follows the function's
        // heading is left open.
        EXPECT_EQ(e.description().rfind("Error in function addAuditTrail !\r\n", 0), 0u);
    }
    // The fixture's own connection still reads the first database, where the failed call has added
    // nothing.
    EXPECT_EQ(rows().size(), 1u);
}

// The trail refusing an entry written on its own (the change it tells of stands already): it is
// kept due, and written once the trail takes rows again.
TEST_P(AuditTrailTest, AnEntryTheTrailRefusesIsKeptDueAndWrittenOnceItCan) {
    logIn(2);
    cManager m(context());
    m.connect(connVar());
    // From here the trail rejects new rows, while other tables on the connection still take them.
    testsupport::refuseAuditEntries(conn(), true);
    EXPECT_NO_THROW(m.addAuditTrail("", "", "save", "kept for later"));
    // A false result tells the caller that entries are still due.
    EXPECT_FALSE(m.writeDueAudit());  // still refused
    testsupport::refuseAuditEntries(conn(), false);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(m.writeDueAudit());
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].loginId, 2);
    EXPECT_EQ(rows()[0].action, "save");
    EXPECT_EQ(rows()[0].description, "kept for later");
    EXPECT_EQ(platform::vb::CLng(scalar("select count(*) from VORPIX_AUDIT_DUE")), 0);
    // With nothing due the call succeeds too, and it must not write the same entry again.
    EXPECT_TRUE(m.writeDueAudit());
    EXPECT_EQ(rows().size(), 1u);
}

// Two entries a change committed with it and left due, as a unit of work on SQLite leaves them.
class DueAuditTest : public AuditTrailTest {
protected:
    // Empties the trail, due and taken tables first, so it can be called again for each case or
    // kill point. The two entries differ in description and by one second in time.
    void keepTwoDue() {
        for (const char* t : {"VORPIX_AUDIT_TRAIL", "VORPIX_AUDIT_DUE", "VORPIX_AUDIT_TAKEN"}) exec(std::string("delete from ") + t);
        exec("insert into VORPIX_AUDIT_DUE (loginId, loginName, pageId, pageTitle, nodeId, advId, action, description, "
             "date, time) values (2, N'Ann Editor', -1, N'', '', 10, N'save', N'first', '20240305', '07:08:09'), "
             "(2, N'Ann Editor', -1, N'', '', 10, N'save', N'second', '20240305', '07:08:10')");
    }
    int count(const std::string& sql) { return platform::vb::CLng(scalar(sql)); }
    // Each entry in the trail exactly once, in the order made, and nothing left due or taken.
    void expectEachOnce() {
        // The size check comes first because the lines after it index both rows. A failed ASSERT
        // leaves just this helper, and the calling test goes on.
        const auto got = rows();
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].description, "first");
        EXPECT_EQ(got[1].description, "second");
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE"), 0);
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TAKEN"), 0);
    }
    // The table takes no more writes (`refuse`), or takes them again: SQLite finds a view in
    // its place, PostgreSQL a trigger that raises.
    void refuseWrites(const std::string& table, bool refuse) {
        // Each refusal has to be lifted by a second call with the same table before the next one,
        // since the renamed table and the trigger use fixed names.
        if (conn().engine() == platform::ado::Engine::SQLite) {
            // Tables marked apart belong to the attached audit database, so the rename and the
            // view must name the right schema.
            const std::string schema = Schema::table(table)->apart ? "vorpix_audit." : "main.";
            if (refuse) {
                // SQLite rejects writes to a plain view but still reads through it, so the refused
                // table keeps showing its rows.
                exec("alter table " + schema + table + " rename to REFUSED_ROWS");
                exec("create view " + schema + table + " as select * from REFUSED_ROWS");
            } else {
                exec("drop view " + schema + table);
                exec("alter table " + schema + "REFUSED_ROWS rename to " + table);
            }
            // Empties the pool so that the next move does not run on a connection opened before
            // the swap.
            platform::ado::ConnectionPool::own().clear();
            return;
        }
        if (refuse) {
            // The function body is itself a quoted SQL text, hence the doubled quotes around the
            // message. "create or replace" lets the function stay behind when just the trigger is
            // dropped.
            exec("create or replace function refuse_write() returns trigger language plpgsql as "
                 "'begin raise exception ''no room left''; end'");
            exec("create trigger refuse_write before insert or update or delete on " + table +
                 " for each row execute function refuse_write()");
        } else {
            exec("drop trigger refuse_write on " + table);
        }
    }
};

TEST_P(DueAuditTest, AnEntryReachesTheTrailOnceWhicheverTableRefusesItsWrites) {
    cManager m(context());
    // In the third case the entries are already in the trail while the due table still lists them,
    // so a repeat has to recognise them as taken.
    const struct Case {
        const char* refused;
        int trailAfter, dueAfter;  // what the refused move leaves
    } cases[] = {
        {"VORPIX_AUDIT_TRAIL", 0, 2},  // the trail's file full
        {"VORPIX_AUDIT_TAKEN", 0, 2},
        {"VORPIX_AUDIT_DUE", 2, 2},  // taken, but the main file takes no removal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        keepTwoDue();
        refuseWrites(c.refused, true);
        EXPECT_FALSE(m.writeDueAudit());
        // The second attempt meets the state the first one left, which is where a move without
        // memory would write the entries twice.
        EXPECT_FALSE(m.writeDueAudit());  // tried again, still refused: nothing twice
        refuseWrites(c.refused, false);
        EXPECT_EQ(rows().size(), static_cast<std::size_t>(c.trailAfter));
        EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_DUE"), c.dueAfter);
        // Once writes are possible again, a single call has to finish the move from whichever
        // state the refusal left.
        EXPECT_TRUE(m.writeDueAudit());
        expectEachOnce();
        EXPECT_TRUE(m.writeDueAudit());
        expectEachOnce();
    }
}

TEST_P(DueAuditTest, AMoveKilledAtAnyStepLeavesEachEntryForTheTrailOnce) {
    keepTwoDue();
    const testsupport::ChildWork move{[] {}, [this] { return cManager(context()).writeDueAudit(); }};
    // This run is not cut short: it records the events of a complete move, and the check below
    // confirms that both entries arrived.
    const auto events = testsupport::eventsOf(move);
    ASSERT_FALSE(events.empty());
    expectEachOnce();
    for (int point : testsupport::killPoints(events)) {
        SCOPED_TRACE("killed before event " + std::to_string(point));
        keepTwoDue();
        // A kill is expected just for points within the recorded events. With 10 events, point 10
        // stops the move and point 11 lets it finish.
        EXPECT_EQ(testsupport::runKilledAt(point, move), point <= static_cast<int>(events.size()));
        // A new manager stands for the next run and has nothing but the tables to tell it how far
        // the killed one came.
        EXPECT_TRUE(cManager(context()).writeDueAudit());
        expectEachOnce();
    }
}

VORPIX_DATABASE_TEST_SUITE(AuditTrailTest);
VORPIX_DATABASE_TEST_SUITE(DueAuditTest);
