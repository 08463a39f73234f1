// Security_test.cpp - the security check's redirects and the visitor login and logout flow.
#include <gtest/gtest.h>

#include "cms/pageserver/tests/PageServerFixture.h"
#include "cms/rights/PasswordHash.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

class Security : public PageServerTest {
protected:
    std::string check(const char* ident, const char* applicationDir = "") {
        auto s = server();
        s->getPage(ident);
        return s->securityCheck(applicationDir);
    }
    std::string login(const std::string& fields, const std::string& referer = "http://www.example.com/vrx.asp?pageId=3") {
        post(fields, referer);
        return server()->getLoginURL();
    }
    std::string logout(const std::string& fields, const std::string& referer = "http://www.example.com/vrx.asp?pageId=3") {
        post(fields, referer);
        return server()->getLogoutURL();
    }
    int trials() { return platform::vb::CInt(session().Value("vrx_loginTrials")); }
};

TEST_P(Security, RedirectsByAccessState) {
    exec("update VORPIX_PAGES_LIVE set onlineFrom = '20240401' where pageId = 2");
    EXPECT_EQ(check("999"), "/error.asp?pageId=-1&error=page_not_found");
    EXPECT_TRUE(session().Value("vrx_pageAppliedFor").isEmpty() ||
                sessionText("vrx_pageAppliedFor").empty());
    EXPECT_EQ(check("6"), "/error.asp?pageId=6&error=page_offline");
    EXPECT_EQ(check("2"), "/error.asp?pageId=2&error=page_offline&onlineFrom=20240401");
    exec("delete from VORPIX_PAGES_GROUPS_LIVE where pageId = 1");
    EXPECT_EQ(check("1"), "/error.asp?pageId=1&error=no_login");  // no group rows up the tree
    exec("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) values (1, 1)");
    EXPECT_EQ(check("1"), "");
    EXPECT_EQ(check("7", "APP/"), "");  // found in the application's address, in any case
    EXPECT_EQ(check("7", "/other/"), "/error.asp?pageId=7&error=no_login");
    exec("update VORPIX_APPLICATIONS set app_href_public = '' where app_id = 1");
    EXPECT_EQ(check("7"), "/error.asp?pageId=7&error=no_application");
    // A page of the system branch is not found, whatever its access.
    setApp("vorpix_extranet", Variant(false));
    exec("update VORPIX_PAGES_LIVE set online = 1 where pageId = 10");
    EXPECT_EQ(check("10"), "/error.asp?pageId=10&error=page_not_found");
}

TEST_P(Security, LoginRedirectRemembersThePageForOneRequest) {
    EXPECT_EQ(check("3"), "/vrx.asp?pageId=4");
    EXPECT_EQ(sessionText("vrx_pageAppliedFor"), "3");
    EXPECT_EQ(platform::vb::CLng(session().Value("vrx_counter")), -1);
    EXPECT_EQ(check("1"), "");  // the login page's own request keeps it
    EXPECT_EQ(sessionText("vrx_pageAppliedFor"), "3");
    EXPECT_EQ(check("1"), "");  // the next one forgets it
    EXPECT_EQ(sessionText("vrx_pageAppliedFor"), "");
    // Without a login page up the tree a secured page is refused.
    exec("update VORPIX_PAGES_LIVE set loginPage = -1 where pageId = 3");
    EXPECT_EQ(check("3"), "/error.asp?pageId=3&error=no_login");
}

TEST_P(Security, ProtocolSwitch) {
    setApp("vrx_extranet_ssl", Variant(true));
    session().SetValue("vrx_username", Variant("anna"));
    session().SetValue("vrx_password", Variant("t"));
    auto served = [&](const char* query, bool https, const char* user, const char* password) {
        platform::asp::RequestData data;
        data.path = "/vrx.asp";
        data.query = query;
        data.https = https;
        data.headers = {{"Host", "www.example.com"}};
        request(std::move(data));
        auto s = server();
        s->getPage(platform::vb::TextOf(current_->request()->QueryString("pageId")), user, password);
        return s->securityCheck();
    };
    EXPECT_EQ(served("pageId=3", false, "anna", "t"), "https://www.example.com/vrx.asp?pageId=3");
    EXPECT_EQ(served("pageId=3", true, "anna", "t"), "");
    EXPECT_EQ(served("pageId=1&x=2", true, "", ""), "http://www.example.com/vrx.asp?pageId=1&x=2");
    EXPECT_EQ(served("pageId=1", false, "", ""), "");
    // Frames: the session's own https flag decides, and the frame set is asked for again.
    setApp("vorpix_frames", Variant(true));
    EXPECT_EQ(served("pageId=3", true, "anna", "t"), "https://www.example.com/redirect.asp?pageId=3");
    session().SetValue("ssl", Variant(true));
    EXPECT_EQ(served("pageId=3", false, "anna", "t"), "");
}

TEST_P(Security, LoginRefusedCountedAndAccepted) {
    const std::string wrong = "vorpix_pageId=3&vorpix_username=anna&vorpix_password=wrong";
    EXPECT_EQ(login(wrong), "/vrx.asp?pageId=3");  // back where the visitor came from
    EXPECT_EQ(trials(), 1);
    EXPECT_EQ(session().Value("vrx_loginError"), Variant(true));
    EXPECT_EQ(sessionText("vrx_username"), "");
    for (int i = 2; i <= 4; ++i) login(wrong);
    EXPECT_EQ(trials(), 4);

    // The right password logs in: the session holds a token, never the password.
    EXPECT_EQ(login("vorpix_pageId=3&vorpix_username=Anna&vorpix_password=ANNA-PW"), "/vrx.asp?pageId=3");
    EXPECT_EQ(sessionText("vrx_username"), "anna");
    std::string token = sessionText("vrx_password");
    EXPECT_EQ(token.size(), 32u);
    EXPECT_NE(token, "anna-pw");
    EXPECT_EQ(trials(), 0);
    EXPECT_EQ(sessionText("vrx_target"), "current");
    auto s = server();
    s->getPage("3", sessionText("vrx_username"), token);
    EXPECT_EQ(s->pgAccess(), 1);

    // Five failures lock the session out, and later posts are not checked at all.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(login(wrong), "/vrx.asp?pageId=3");
    EXPECT_EQ(login(wrong), "/error.asp?pageId=3&error=no_login");
    EXPECT_EQ(session().Value("vrx_loginError"), Variant(false));
    EXPECT_EQ(login("vorpix_pageId=3&vorpix_username=anna&vorpix_password=anna-pw"),
              "/error.asp?pageId=3&error=no_login");
    EXPECT_EQ(trials(), 6);
}

TEST_P(Security, LoginTargets) {
    exec("update VORPIX_USERGROUPS set entryPage = 2 where groupId = 2");
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=anna&vorpix_password=anna-pw&vorpix_loginTarget=group"),
              "/vrx.asp?pageId=2");
    EXPECT_EQ(sessionText("vrx_target"), "group");
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=anna&vorpix_password=anna-pw&vorpix_loginTarget=sitemap"),
              "/vrx.asp?pageId=2");
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=anna&vorpix_password=anna-pw&vorpix_loginTarget=01.en.01.01"),
              "/vrx.asp?pageId=3");
    EXPECT_EQ(sessionText("vrx_target"), "");
    // The page asked for before the login wins, unless the form's target is enforced.
    session().SetValue("vrx_pageAppliedFor", Variant("3"));
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=anna&vorpix_password=anna-pw&vorpix_loginTarget=group"),
              "/vrx.asp?pageId=3");
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=anna&vorpix_password=anna-pw&vorpix_loginTarget=group&"
                    "vorpix_loginTargetEnforced=TRUE"),
              "/vrx.asp?pageId=2");
    // A visitor who may not see the target page fails with the page as the destination.
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=dora&vorpix_password=dora-pw&vorpix_loginTarget=3&"
                    "vorpix_loginTargetEnforced=true"),
              "/vrx.asp?pageId=3");
    EXPECT_EQ(session().Value("vrx_loginError"), Variant(true));
    // Frames mode answers the frame set's redirect page.
    setApp("vorpix_frames", Variant(true));
    session().SetValue("vrx_pageAppliedFor", Variant(""));
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=anna&vorpix_password=anna-pw"), "/redirect.asp?pageId=1");
    // Extranet off: nothing to log in to.
    setApp("vorpix_extranet", Variant(false));
    EXPECT_EQ(login("vorpix_pageId=1&vorpix_username=anna&vorpix_password=anna-pw"), "");
}

TEST_P(Security, TheWayBackStaysOnThisSite) {
    setApp("vrx_default_pageId", Variant(std::int16_t(1)));
    const std::string ok = "vorpix_pageId=3&vorpix_username=anna&vorpix_password=anna-pw";
    struct Case {
        const char* referer;
        const char* expected;
    } cases[] = {
        {"http://www.example.com/vrx.asp?pageId=2", "/vrx.asp?pageId=2"},
        {"https://WWW.EXAMPLE.COM/x.asp", "/x.asp"},
        {"http://www.example.com", "/"},
        {"/vrx.asp?pageId=2", "/vrx.asp?pageId=2"},
        {"http://evil.example/vrx.asp?pageId=2", "/vrx.asp?pageId=1"},
        {"http://www.example.com.evil.example/", "/vrx.asp?pageId=1"},
        {"//evil.example/", "/vrx.asp?pageId=1"},
        {"/\\evil.example/", "/vrx.asp?pageId=1"},
        {"javascript:alert(1)", "/vrx.asp?pageId=1"},
        {"", "/vrx.asp?pageId=1"},
    };
    for (const auto& c : cases) EXPECT_EQ(login(ok, c.referer), c.expected) << c.referer;
    // From the administration's preview nothing is tried or changed.
    session().SetValue("vrx_username", Variant(""));
    EXPECT_EQ(login(ok, "http://www.example.com/vorpix/VIEW.asp?pageId=3"), "/vorpix/VIEW.asp?pageId=3");
    EXPECT_EQ(sessionText("vrx_username"), "");
}

TEST_P(Security, Logout) {
    setApp("vrx_default_pageId", Variant(std::int16_t(1)));
    ASSERT_EQ(login("vorpix_pageId=3&vorpix_username=anna&vorpix_password=anna-pw"), "/vrx.asp?pageId=3");
    // Team is not open to anonymous visitors: current, then group (no exit page), then the
    // nearest page up the tree they may see.
    EXPECT_EQ(logout("vorpix_pageId=3"), "/vrx.asp?pageId=2");
    EXPECT_EQ(sessionText("vrx_username"), "");
    EXPECT_EQ(sessionText("vrx_password"), "");
    // Nobody logged in: back.
    EXPECT_EQ(logout("vorpix_pageId=3", "/vrx.asp?pageId=1"), "/vrx.asp?pageId=1");
    ASSERT_EQ(login("vorpix_pageId=3&vorpix_username=anna&vorpix_password=anna-pw"), "/vrx.asp?pageId=3");
    exec("update VORPIX_USERGROUPS set exitPage = 7 where groupId = 2");
    EXPECT_EQ(logout("vorpix_pageId=3&vorpix_logoutTarget=group"), "/vrx.asp?pageId=7");
}

VORPIX_DATABASE_TEST_SUITE(Security);

}  // namespace
}  // namespace vorpix::pageserver::tests
