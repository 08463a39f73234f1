// AuditTrail_test.cpp - what addAuditTrail records, for whom, and that it stays when the caller's
// own unit of work is rolled back.
#include <gtest/gtest.h>

#include "cms/core/cManager.h"
#include "cms/testsupport/TestDatabase.h"
#include "cms/testsupport/TestInstallation.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
using platform::com::Variant;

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
    platform::vb::ScopedClock clock(
        platform::com::DateValue{platform::vb::DateSerial(2024, 3, 5).serial + platform::vb::TimeSerial(7, 8, 9).serial});
    logIn(2);
    exec("update VORPIX_ADVANCED set advReference = '04.01.02' where advId = 13");
    cManager m(context());
    m.connect(connVar());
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
    std::size_t expected = 0;
    for (const auto& c : cases) {
        m.addAuditTrail(c.page, c.adv, "save", "a change", c.loginId);
        auto got = rows();
        if (!c.written) {
            EXPECT_EQ(got.size(), expected) << c.page << "/" << c.adv << "/" << c.loginId;
            continue;
        }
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

    std::string longAction = "  " + std::string(60, 'a') + "  ";
    m.addAuditTrail("", "", longAction, " " + std::string(2100, 'd'));
    EXPECT_EQ(rows().back().action, std::string(50, 'a'));
    EXPECT_EQ(rows().back().description, std::string(2000, 'd'));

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
    caller.BeginTrans();
    caller.Execute("update VORPIX_PAGES_DESIGN set Title = N'Changed' where pageId = 3");
    m.addAuditTrail("", "", "publish", "during the caller's transaction");
    caller.RollbackTrans();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].action, "publish");

    application().SetValue("vorpix_odbc", Variant("sqlite:/nonexistent/vorpix.db"));
    try {
        m.addAuditTrail("", "", "save", "x");
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 40000);
        EXPECT_EQ(e.description().rfind("Error in function addAuditTrail !\r\n", 0), 0u);
    }
    EXPECT_EQ(rows().size(), 1u);
}

// The trail refusing an entry written on its own (the change it tells of stands already): it is
// kept due, and written once the trail takes rows again.
TEST_P(AuditTrailTest, AnEntryTheTrailRefusesIsKeptDueAndWrittenOnceItCan) {
    logIn(2);
    cManager m(context());
    m.connect(connVar());
    testsupport::refuseAuditEntries(conn(), true);
    EXPECT_NO_THROW(m.addAuditTrail("", "", "save", "kept for later"));
    EXPECT_FALSE(m.writeDueAudit());  // still refused
    testsupport::refuseAuditEntries(conn(), false);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(m.writeDueAudit());
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].loginId, 2);
    EXPECT_EQ(rows()[0].action, "save");
    EXPECT_EQ(rows()[0].description, "kept for later");
    EXPECT_EQ(platform::vb::CLng(scalar("select count(*) from VORPIX_AUDIT_DUE")), 0);
    EXPECT_TRUE(m.writeDueAudit());
    EXPECT_EQ(rows().size(), 1u);
}

VORPIX_DATABASE_TEST_SUITE(AuditTrailTest);
