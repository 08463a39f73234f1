// Login_test.cpp - administrators logging in and out over the database: the session values, the
// login row and the audit trail, refusals with their codes, logins held by other web sessions,
// the old digest's one-time upgrade, forced ends and the login state.
#include <gtest/gtest.h>

#include "cms/rights/AdminPassword.h"
#include "cms/rights/tests/RightsFixture.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Dates.h"

using namespace vorpix;
using namespace vorpix::testing;
using platform::com::Variant;
namespace vb = platform::vb;

class LoginTest : public RightsFixture {};

TEST_P(LoginTest, AGoodLoginWritesTheSessionTheRowAndAnAuditEntry) {
    vb::ScopedClock clock(platform::com::DateValue{vb::DateSerial(2024, 3, 5).serial + vb::TimeSerial(7, 8, 9).serial});
    application().SetValue("vorpix_ssl", Variant(true));
    auto m = at(testSession(), "10.0.0.5");
    EXPECT_EQ(m->login(" ANN ", "ann-pw"), 0);

    const std::string stored = text("select password from VORPIX_LOGINS where loginId = 2");
    EXPECT_EQ(session().Value("vorpix_loginId"), Variant(std::int16_t(2)));
    EXPECT_EQ(session().Value("vorpix_username"), Variant("ann"));
    EXPECT_EQ(session().Value("vorpix_fullname"), Variant("Ann Editor"));
    EXPECT_EQ(session().Value("vorpix_ssl"), Variant(true));
    // The session keeps a fingerprint of the stored hash: neither the password nor the hash.
    const std::string token = vb::TextOf(session().Value("vorpix_password"));
    EXPECT_EQ(token, rights::loginToken(stored));
    EXPECT_NE(token, stored);
    EXPECT_EQ(token.find("ann-pw"), std::string::npos);
    EXPECT_EQ(m->loginId(), 2);
    EXPECT_EQ(m->username(), "ann");
    EXPECT_EQ(m->password(), token);
    EXPECT_EQ(m->Fullname(), "Ann Editor");

    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "SESSION-A");
    EXPECT_EQ(text("select ipAddress from VORPIX_LOGINS where loginId = 2"), "10.0.0.5");
    EXPECT_EQ(text("select time from VORPIX_LOGINS where loginId = 2"), "07:08");
    EXPECT_EQ(vb::civilOf(scalar("select date from VORPIX_LOGINS where loginId = 2").asDate()).day, 5);
    EXPECT_EQ(lastAudit(), "login: Ann Editor - IP 10.0.0.5");
    EXPECT_TRUE(m->getLoginState());

    // Later requests revalidate without arguments.
    EXPECT_EQ(at(testSession(), "10.0.0.5")->login(), 0);
}

TEST_P(LoginTest, RefusalsAnswerTheirCodesAndLeaveAnAccessDeniedEntry) {
    exec("insert into VORPIX_LOGINS (username, password, Name, validFrom, validTo, sessionId, ipAddress, lock) values "
         "(N'later', N'" + rights::hashPassword("later-pw", kFewIterations) + "', N'Later', '20990101', '', '', '', ''),"
         "(N'gone', N'" + rights::hashPassword("gone-pw", kFewIterations) + "', N'Gone', '', '20000101', '', '', ''),"
         "(N'blank', N'', N'Blank', '', '', '', '', '')");
    struct Case {
        const char* user;
        const char* password;
        const char* filter;
        const char* address;
        std::int16_t want;
    } cases[] = {
        {"ann", "wrong", "", "10.0.0.5", 1},
        {"ann", "ANN-PW", "", "10.0.0.5", 1},        // letter case counts now
        {"ann", "ann-pw ", "", "10.0.0.5", 1},       // so does every character
        {"ann", "ann-pw-and-more-than-twenty-characters", "", "10.0.0.5", 1},
        {"ann", "", "", "10.0.0.5", 1},
        {"nobody", "ann-pw", "", "10.0.0.5", 1},
        {"", "ann-pw", "", "10.0.0.5", 1},
        {"blank", "", "", "10.0.0.5", 1},            // an empty stored password opens nothing
        {"blank", " ", "", "10.0.0.5", 1},
        {"later", "later-pw", "", "10.0.0.5", 1},    // window not yet open
        {"gone", "gone-pw", "", "10.0.0.5", 1},      // window closed
        {"ann", "ann-pw", "10.0.0.1-10.0.0.20,192.168.100.200", "10.0.0.21", 2},
        {"ann", "ann-pw", "10.0.0.15", "10.0.0.1", 2},
        {"ann", "ann-pw", "10.0.0.1", "", 2},        // a set filter refuses an empty address
        {"nobody", "x", "10.0.0.1", "10.0.0.2", 2},  // the filter answers first
    };
    for (const auto& c : cases) {
        application().SetValue("vorpix_access_IP_filter", Variant(c.filter));
        auto m = at(browser("S-REFUSED"), c.address);
        EXPECT_EQ(m->login(c.user, c.password), c.want) << c.user << " / " << c.password << " / " << c.address;
        EXPECT_EQ(lastAudit(), vb::Trim(std::string("Access denied: Unauthorized access - IP ") + c.address)) << c.user;
        EXPECT_EQ(m->loginId(), 0);
    }
    EXPECT_EQ(count("select count(*) from VORPIX_LOGINS where sessionId <> ''"), 0);
    EXPECT_EQ(count("select count(*) from VORPIX_AUDIT_TRAIL where loginId = -99"), std::int32_t(std::size(cases)));

    // The filter admits what its ranges and single addresses name.
    application().SetValue("vorpix_access_IP_filter", Variant("10.0.0.1-10.0.0.20, 192.168.100.200"));
    for (const char* address : {"10.0.0.9", "10.0.0.20", "192.168.100.200"})
        EXPECT_EQ(at(browser(std::string("S-") + address), address)->login("sa", "sa-pw"), 0) << address;
}

TEST_P(LoginTest, QuotesWildcardsLongAndNonLatinTextsNeverChangeTheQuery) {
    exec("insert into VORPIX_LOGINS (username, password, Name, validFrom, validTo, sessionId, ipAddress, lock) values "
         "(N'o''brien', N'" + rights::hashPassword("it's 100% _mine_", kFewIterations) + "', N'O''Brien', '', '', '', '', ''),"
         "(N'jürgen', N'" + rights::hashPassword("pässwörd-日本", kFewIterations) + "', N'Jürgen', '', '', '', '', '')");
    struct Case {
        std::string user;
        std::string password;
        std::int16_t want;
    } cases[] = {
        {"o'brien", "it's 100% _mine_", 0},
        {"O'BRIEN", "it's 100% _mine_", 0},
        {"o'brien", "it's 100% _MINE_", 1},
        {"o%", "it's 100% _mine_", 1},
        {"_nn", "ann-pw", 1},
        {"%", "ann-pw", 1},
        {"ann' or '1'='1", "x' or '1'='1", 1},
        {"ann'--", "x", 1},
        {"jürgen", "pässwörd-日本", 0},
        {"JÜRGEN", "pässwörd-日本", 0},
        {"jürgen", "PÄSSWÖRD-日本", 1},
        {std::string(5000, 'a'), std::string(100000, 'b'), 1},
        {"ann", std::string(100000, 'b'), 1},
    };
    for (const auto& c : cases) {
        auto m = at(browser("S-" + c.user.substr(0, 20)), "10.0.0.5");
        EXPECT_EQ(m->login(c.user, c.password), c.want) << c.user.substr(0, 20);
    }
    EXPECT_EQ(count("select count(*) from VORPIX_LOGINS"), 5);
    EXPECT_EQ(text("select Name from VORPIX_LOGINS where loginId = 2"), "Ann Editor");
}

TEST_P(LoginTest, ALoginHeldByAnotherWebSession) {
    auto a = browser("SESSION-1");
    auto b = browser("SESSION-2");
    EXPECT_EQ(at(a, "10.0.0.5")->login("ann", "ann-pw"), 0);
    EXPECT_EQ(at(b, "10.0.0.6")->login("ann", "ann-pw"), 3);  // from another address
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "SESSION-1");
    EXPECT_EQ(at(b, "10.0.0.5")->login("ann", "ann-pw"), 0);  // from the same address it is taken over
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "SESSION-2");
    // The displaced web session no longer holds the login, not even by revalidating.
    EXPECT_FALSE(at(a, "10.0.0.5")->getLoginState());
    EXPECT_EQ(at(a, "10.0.0.5")->login(), 1);

    // "sa" may be logged in from any number of web sessions and addresses.
    EXPECT_EQ(at(a, "10.0.0.7")->login("sa", "sa-pw"), 0);
    EXPECT_EQ(at(b, "10.0.0.8")->login("sa", "sa-pw"), 0);
    EXPECT_TRUE(at(a, "10.0.0.7")->getLoginState());
    EXPECT_EQ(at(a, "10.0.0.7")->login(), 0);
    // Logging in as sa in web session b freed ann's row there.
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "");
}

TEST_P(LoginTest, AnOldDigestIsCheckedByItsOldRuleOnceAndReplacedByAHash) {
    exec("update VORPIX_LOGINS set password = N'" + rights::legacyPasswordDigest("Bob-Secret") + "' where loginId = 3");
    EXPECT_EQ(at(browser("S-1"), "10.0.0.5")->login("bob", "wrong"), 1);
    EXPECT_TRUE(rights::isLegacyPasswordDigest(text("select password from VORPIX_LOGINS where loginId = 3")));

    // The old rule ignored case and surrounding blanks.
    auto s2 = browser("S-2");
    EXPECT_EQ(at(s2, "10.0.0.5")->login("bob", " BOB-SECRET"), 0);
    const std::string stored = text("select password from VORPIX_LOGINS where loginId = 3");
    EXPECT_TRUE(rights::isPasswordHash(stored));
    EXPECT_TRUE(rights::verifyPasswordHash(stored, " BOB-SECRET"));
    EXPECT_EQ(vb::TextOf(s2->Value("vorpix_password")), rights::loginToken(stored));
    EXPECT_EQ(at(s2, "10.0.0.5")->login(), 0);

    // From now on the exact password counts.
    EXPECT_EQ(at(browser("S-3"), "10.0.0.5")->login("bob", "Bob-Secret"), 1);
    EXPECT_EQ(at(browser("S-4"), "10.0.0.5")->login("bob", " BOB-SECRET"), 0);
}

TEST_P(LoginTest, AfterEndLoginTheSessionCountsAsLoggedOutEverywhere) {
    auto annSession = browser("SESSION-ANN");
    auto bobSession = browser("SESSION-BOB");
    ASSERT_EQ(at(annSession, "10.0.0.5")->login("ann", "ann-pw"), 0);
    ASSERT_EQ(at(bobSession, "10.0.0.6")->login("bob", "bob-pw"), 0);
    exec("insert into VORPIX_USERS (username, password, lastname, firstname, lock) values ('v', '', 'Visitor', '', '')");
    exec("insert into VORPIX_IMAGES_FOLDERS (fld_site, fld_id) values ('01', '01')");
    grant(1, 20);  // ann's Webmasters may manage logins, ...
    for (std::int16_t f : {21, 22, 23, 24}) grant(1, f);
    EXPECT_TRUE(at(annSession, "10.0.0.5")->checkAdvRights("edit", 10));

    // Bob may end his own session but not ann's.
    at(bobSession, "10.0.0.6")->endLogin(2);
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "SESSION-ANN");
    ASSERT_EQ(at(bobSession, "10.0.0.6")->login(), 0);

    // Ann, holding the right over logins, ends bob's session.
    at(annSession, "10.0.0.5")->endLogin(3);
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 3"), "");
    EXPECT_EQ(lastAudit(), "forced logout: Forced end of session of Bob Author");
    // The first entry is charged to the login that was ended, the second to the one who ended it.
    EXPECT_EQ(text("select loginId || ' ' || loginName from VORPIX_AUDIT_TRAIL where action = 'forced logout' and "
                   "description = 'Bob Author logged out by Ann Editor'"),
              "3 Bob Author");
    EXPECT_EQ(text("select loginId || ' ' || loginName from VORPIX_AUDIT_TRAIL where action = 'forced logout' and "
                   "description = 'Forced end of session of Bob Author'"),
              "2 Ann Editor");

    // Bob's web session keeps its values, but nothing takes it for a login any more.
    grant(2, 20);
    for (std::int16_t f : {21, 22, 23, 24}) grant(2, f);
    auto bob = [&] { return at(bobSession, "10.0.0.6"); };
    EXPECT_EQ(bob()->loginId(), 3);
    EXPECT_FALSE(bob()->getLoginState());
    EXPECT_FALSE(bob()->checkAdvRights("edit", 20));
    EXPECT_FALSE(bob()->checkAdvRights("view", 12, "01", "en"));
    EXPECT_EQ(bob()->saveLogin(0, 2, "", "", "Hijacked", ""), "-10");
    EXPECT_EQ(bob()->deleteLogin(2), "-10");
    EXPECT_EQ(bob()->deleteRole(1), "-10");
    EXPECT_EQ(bob()->deleteGroup(2), "1");
    EXPECT_EQ(bob()->deleteUser(1), "-10");
    EXPECT_NE(raised([&] { bob()->updateParam(3, "vorpix_editor_width", "9"); }), "");
    EXPECT_NE(raised([&] { bob()->setFolderGroup("images", "01", "01", 2, true); }), "");
    EXPECT_NE(raised([&] { bob()->getAdvancedMap("01", "en"); }), "");
    bob()->endLogin(2);
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "SESSION-ANN");
    EXPECT_EQ(bob()->login(), 1);  // revalidation does not take the row back
    EXPECT_EQ(text("select Name from VORPIX_LOGINS where loginId = 2"), "Ann Editor");
    EXPECT_EQ(count("select count(*) from VORPIX_ROLES"), 2);
    EXPECT_EQ(count("select count(*) from VORPIX_FOLDERS_GROUPS"), 0);

    // Logging in again with the password gives the rights back.
    EXPECT_EQ(bob()->login("bob", "bob-pw"), 0);
    EXPECT_TRUE(bob()->checkAdvRights("edit", 20));
    EXPECT_EQ(bob()->deleteUser(1), "");
}

TEST_P(LoginTest, LogoutFreesOnlyTheRowThisSessionHolds) {
    auto a = browser("SESSION-1");
    ASSERT_EQ(at(a, "10.0.0.5")->login("ann", "ann-pw"), 0);
    exec("update VORPIX_LOGINS set siteLock = '01.en', currentSite = '01.en' where loginId = 2");
    auto m = at(a, "10.0.0.5");
    m->logout();
    EXPECT_TRUE(a->IsAbandoned());
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "");
    EXPECT_EQ(text("select siteLock from VORPIX_LOGINS where loginId = 2"), "");
    EXPECT_EQ(lastAudit(), "logout: Ann Editor - IP 10.0.0.5");
    EXPECT_EQ(m->loginId(), 2);  // the rest of the request still sees who it was

    // A web session whose login another session took frees nothing.
    auto b = browser("SESSION-2");
    auto c = browser("SESSION-3");
    ASSERT_EQ(at(b, "10.0.0.5")->login("ann", "ann-pw"), 0);
    ASSERT_EQ(at(c, "10.0.0.5")->login("ann", "ann-pw"), 0);
    at(b, "10.0.0.5")->logout();
    EXPECT_EQ(text("select sessionId from VORPIX_LOGINS where loginId = 2"), "SESSION-3");

    auto nobody = browser("SESSION-4");
    at(nobody, "10.0.0.9")->logout();
    EXPECT_TRUE(nobody->IsAbandoned());
    EXPECT_EQ(lastAudit(), "Access denied: Unauthorized access - IP 10.0.0.9");
}

TEST_P(LoginTest, LoginState) {
    auto a = browser("SESSION-1");
    ASSERT_EQ(at(a, "10.0.0.5")->login("ann", "ann-pw"), 0);
    auto nobody = at(browser("SESSION-2"), "10.0.0.5");
    EXPECT_TRUE(nobody->getLoginState(2));
    EXPECT_FALSE(nobody->getLoginState(3));
    EXPECT_FALSE(nobody->getLoginState(99));
    EXPECT_FALSE(nobody->getLoginState());
    EXPECT_TRUE(at(a, "10.0.0.5")->getLoginState());

    auto sa = browser("SESSION-3");
    sa->SetValue("vorpix_username", Variant("SA"));
    EXPECT_TRUE(at(sa, "10.0.0.5")->getLoginState());  // without a look-up

    // A look-up that fails: true with an id, false without.
    auto unconnected = at(a, "10.0.0.5");
    unconnected->connect(Variant("sqlite:/nonexistent/folder/none.db"));
    EXPECT_TRUE(unconnected->getLoginState(2));
    EXPECT_FALSE(unconnected->getLoginState());
    // Without a connection the login fails at the row, after the address filter.
    EXPECT_NE(raised([&] { unconnected->login("ann", "ann-pw"); }).find("Error in function login !\r\n"),
              std::string::npos);
    application().SetValue("vorpix_access_IP_filter", Variant("10.0.0.1"));
    EXPECT_EQ(unconnected->login("ann", "ann-pw"), 2);
}

VORPIX_DATABASE_TEST_SUITE(LoginTest);
