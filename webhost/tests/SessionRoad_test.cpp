// SessionRoad_test.cpp - the visitors' sessions against hostile visitors, over HTTP against the
// real vorpix-web on the demo, on each database engine: a login never keeps an id from before it,
// and a flood of strangers logs nobody out.
#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <string>

#include "EngineDemo.h"
#include "Visitor.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace page = webhost::demo::page;

namespace {

class SessionRoad : public EngineDemo {
protected:
    static std::string vrx(int id) { return "/vrx.asp?pageId=" + std::to_string(id); }
    std::string self() const { return "http://127.0.0.1:" + std::to_string(port()); }
    // Logs the member "ann" in through the visitors' login form, in the visitor's session.
    Visitor::Visit memberLogin(Visitor& v) {
        return v.post("/vrxLogin.asp",
                      {{"vorpix_pageId", "6"}, {"vorpix_username", "ann"}, {"vorpix_password", "demo"},
                       {"vorpix_loginTarget", "current"}},
                      self() + vrx(page::login));
    }
    static constexpr const char* members = "/myDocuments/01/001/members.txt";
};

}  // namespace

// Session fixation: the id someone planted (or read) before the login is worth nothing after it.
TEST_P(SessionRoad, TheMemberLoginMovesTheSessionToAFreshId) {
    prepare();
    start();
    Visitor ann(port());
    ASSERT_EQ(ann.get(vrx(page::login)).status, 200);
    const std::string planted = ann.cookie();
    ASSERT_FALSE(planted.empty());
    Visitor planter(port());
    planter.useCookie(planted);

    memberLogin(ann);
    EXPECT_NE(ann.cookie(), planted);
    auto granted = ann.get(members);
    EXPECT_EQ(granted.status, 200);
    EXPECT_TRUE(has(granted.body, "Members only"));
    auto refused = planter.get(members);
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(has(refused.body, "Members only"));
}

// Each request sees what the one before it changed, though the reads of a view may be answered
// from what the host kept of the views before: a login and a logout at once, and a page that
// another host takes off line.
TEST_P(SessionRoad, ALoginALogoutAndAPageTakenOffLineAreSeenByTheNextRequest) {
    prepare();
    start();
    Visitor ann(port());
    ann.get(vrx(page::login));
    for (int view = 0; view < 2; ++view) EXPECT_FALSE(has(ann.get(vrx(page::members)).body, "Only members"));
    memberLogin(ann);
    EXPECT_TRUE(has(ann.get(vrx(page::members)).body, "Only members"));
    EXPECT_EQ(ann.get(members).status, 200);
    ann.post("/vrxLogin.asp", {{"vorpix_pageId", "1"}, {"vorpix_logoutTarget", "current"}}, self() + vrx(page::home));
    EXPECT_FALSE(has(ann.get(vrx(page::members)).body, "Only members"));
    EXPECT_EQ(ann.get(members).status, 403);

    for (int view = 0; view < 2; ++view) EXPECT_EQ(ann.get(vrx(page::about)).status, 200);
    connection().Execute("update VORPIX_PAGES_LIVE set online = 0 where pageId = " + std::to_string(page::about));
    auto gone = ann.get(vrx(page::about));
    EXPECT_EQ(gone.status, 404);
    ASSERT_GE(gone.trail.size(), 2u);
    EXPECT_TRUE(has(gone.trail[1], "error=page_offline")) << gone.trail[1];
}

// Strangers who never send a cookie back fill only the part of the store without a login: the
// member and the administrator stay logged in, and the host still stops cleanly.
TEST_P(SessionRoad, AFloodOfStrangersLogsNobodyOut) {
    prepare();
    start({"--max-sessions", "4"});
    Visitor ann(port());
    ann.get(vrx(page::login));
    memberLogin(ann);
    ASSERT_EQ(ann.get(members).status, 200);
    const std::string admin = adminLogin("sa", "demo");
    ASSERT_FALSE(admin.empty());

    httplib::Client stranger("127.0.0.1", port());
    stranger.set_read_timeout(30, 0);
    for (int i = 0; i < 60; ++i) {
        auto res = stranger.Get(vrx(page::home).c_str());
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        ASSERT_FALSE(res->get_header_value("Set-Cookie").empty());  // a new session each time
    }

    EXPECT_EQ(ann.get(members).status, 200);
    auto shown = stranger.Get("/vorpix/login.asp", {{"Cookie", admin}});
    ASSERT_TRUE(shown);
    EXPECT_TRUE(has(shown->body, "Logged in as")) << shown->body;
    EXPECT_EQ(server().stop(SIGTERM), 0) << server().log();
}

// One member logging in again and again (here past the bound of logged-in sessions) pushes out
// only her own older sessions: the administrator stays logged in.
TEST_P(SessionRoad, OneMembersManyLoginsLogNobodyElseOut) {
    prepare();
    start({"--max-sessions", "10"});
    const std::string admin = adminLogin("sa", "demo");
    ASSERT_FALSE(admin.empty());
    Visitor first(port());
    memberLogin(first);
    ASSERT_EQ(first.get(members).status, 200);
    Visitor latest(port());
    for (int i = 0; i < 11; ++i) {
        latest = Visitor(port());
        ASSERT_EQ(memberLogin(latest).status, 200) << i;
    }
    EXPECT_EQ(latest.get(members).status, 200);
    EXPECT_EQ(first.get(members).status, 403);  // her own, idle longest

    httplib::Client c("127.0.0.1", port());
    auto shown = c.Get("/vorpix/login.asp", {{"Cookie", admin}});
    ASSERT_TRUE(shown);
    EXPECT_TRUE(has(shown->body, "Logged in as")) << shown->body;
}

// Behind a TLS proxy the session cookie never travels over plain HTTP; and no answer, a
// document least of all, is read as another type than the one it names.
TEST_P(SessionRoad, TheCookieIsSecureWhenTheSiteIsServedOverHttpsAndNothingIsSniffed) {
    prepare();
    for (const char* secure : {"off", "on"}) {
        SCOPED_TRACE(secure);
        start({"--secure-cookie", secure});
        httplib::Client c("127.0.0.1", port());
        auto page = c.Get(vrx(page::home).c_str());
        ASSERT_TRUE(page);
        const std::string cookie = page->get_header_value("Set-Cookie");
        EXPECT_EQ(cookie.find("; Secure") != std::string::npos, std::string(secure) == "on") << cookie;
        EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
        for (const char* target : {"/vrx.asp?pageId=1", "/myDocuments/01/welcome.txt", "/stylesheets/01/en/demo.css",
                                   "/no/such/file.txt"}) {
            auto res = c.Get(target);
            ASSERT_TRUE(res) << target;
            EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff") << target;
        }
        EXPECT_EQ(server().stop(SIGTERM), 0);
    }
}

VORPIX_ENGINE_DEMO_SUITE(SessionRoad);
