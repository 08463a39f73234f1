// AdminLogin_test.cpp - the administrators' login page of the real vorpix-web over the demo:
// refusals, a new session id at login, the upload route opened to that session only, logout.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>

#include "DemoSuite.h"
#include "ServerProcess.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

namespace {
// Cuts the Set-Cookie value at its first semicolon, so "vorpix_session=abc; path=/" gives
// "vorpix_session=abc", which can go back unchanged as a Cookie header. A value without a
// semicolon is taken whole. A missing header, or one that sets another cookie, gives "".
std::string sessionCookieOf(const httplib::Response& res) {
    std::string set = res.get_header_value("Set-Cookie");
    std::size_t end = set.find(';');
    return set.rfind("vorpix_session=", 0) == 0 ? set.substr(0, end) : "";
}

class AdminLogin : public DemoSuite<AdminLogin> {
protected:
    // Every request goes through a new client, so no connection or cookie carries over: the
    // session a request belongs to is decided by the cookie argument alone.
    static httplib::Client client() {
        httplib::Client c("127.0.0.1", server->port());
        c.set_read_timeout(10, 0);
        return c;
    }
    static httplib::Result post(const std::string& cookie, const httplib::Params& form) {
        httplib::Headers h;
        // With an empty cookie no Cookie header is sent at all, which makes the request that of a
        // visitor without a session.
        if (!cookie.empty()) h.emplace("Cookie", cookie);
        return client().Post("/vorpix/login.asp", h, form);
    }
    static httplib::Result get(const std::string& path, const std::string& cookie) {
        httplib::Headers h;
        if (!cookie.empty()) h.emplace("Cookie", cookie);
        return client().Get(path.c_str(), h);
    }
    // Posts an empty body, so what is measured is whether the route lets the session in, not
    // whether an upload works. The tests compare the result with 403, the refusal; 0 means that no
    // answer came.
    static int uploadStatus(const std::string& cookie) {
        httplib::Headers h{{"Cookie", cookie}};
        auto res = client().Post("/scrivane3/scrvreceive.asp", h, "", "multipart/form-data; boundary=x");
        return res ? res->status : 0;
    }

};
}  // namespace

TEST_F(AdminLogin, TheFormIsAPageOfTheSite) {
    auto res = get("/vorpix/login.asp", "");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("name=\"username\""), std::string::npos) << res->body;
    // The stylesheet link shows that the form comes inside the site's own page layout.
    EXPECT_NE(res->body.find("/stylesheets/01/en/demo.css"), std::string::npos) << res->body;
}

TEST_F(AdminLogin, RefusalsSayWhyAndGrantNothing) {
    struct Case {
        httplib::Params form;
        const char* what;
    } cases[] = {
        {{{"username", "sa"}, {"password", "wrong"}}, "a wrong password"},
        {{{"username", "nobody"}, {"password", "demo"}}, "an unknown name"},
        {{{"username", ""}, {"password", ""}}, "nothing"},
        {{{"username", "sa' or '1'='1"}, {"password", "x' or '1'='1"}}, "quotes"},
    };
    // Each case posts without a cookie, so it gets a session of its own and no earlier attempt can
    // influence it.
    for (const auto& c : cases) {
        auto res = post("", c.form);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 403) << c.what;
        EXPECT_NE(res->body.find("The name or the password was not right."), std::string::npos) << c.what;
        std::string cookie = sessionCookieOf(*res);
        // This has to stop the test: with an empty cookie the upload check below would be refused
        // for lack of a session and would prove nothing about the failed login.
        ASSERT_NE(cookie, "") << c.what;
        EXPECT_EQ(uploadStatus(cookie), 403) << c.what;
    }
}

TEST_F(AdminLogin, ALoginGetsAFreshSessionIdThatOpensTheUploadRouteUntilLogout) {
    // An ordinary page view starts a session first, so that the login has an existing id to
    // replace.
    auto visit = get("/vrx.asp?pageId=1", "");
    ASSERT_TRUE(visit);
    std::string before = sessionCookieOf(*visit);
    ASSERT_NE(before, "");

    auto login = post(before, {{"username", "sa"}, {"password", "demo"}});
    ASSERT_TRUE(login);
    // A 303 makes the browser fetch the Location with GET, so reloading the page afterwards does
    // not send the password again.
    EXPECT_EQ(login->status, 303);
    EXPECT_EQ(login->reason, "See Other");
    EXPECT_EQ(login->get_header_value("Location"), "/vorpix/login.asp");
    std::string after = sessionCookieOf(*login);
    ASSERT_NE(after, "");
    EXPECT_NE(after, before);

    auto shown = get("/vorpix/login.asp", after);
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->body.find("Logged in as System Administrator."), std::string::npos) << shown->body;
    // Only "not 403" is asked, because the empty body is no real upload and the status it gets
    // past the login check does not matter here.
    EXPECT_NE(uploadStatus(after), 403);
    EXPECT_EQ(uploadStatus(before), 403);  // the id from before the login is worth nothing
    auto old = get("/vorpix/login.asp", before);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->body.find("Logged in as"), std::string::npos);

    auto logout = post(after, {{"logout", "1"}});
    ASSERT_TRUE(logout);
    EXPECT_EQ(logout->status, 303);
    // The old cookie is sent again on purpose: the logout must take effect on the server, not
    // merely in the browser's copy of the cookie.
    EXPECT_EQ(uploadStatus(after), 403);
    auto gone = get("/vorpix/login.asp", after);
    ASSERT_TRUE(gone);
    EXPECT_NE(gone->body.find("name=\"username\""), std::string::npos);
}
