// LoginGuessing_test.cpp - password guessing at the host's logins, over HTTP against the real
// vorpix-web on the demo, on each database engine: past the free guesses a name and an address
// wait, and a guess that comes too early is refused without a check, the right password too.
#include <gtest/gtest.h>
#include <httplib.h>

#include <functional>

#include "EngineDemo.h"
#include "webhost/LoginGuard.h"

using namespace webhost::testing;

namespace {
class LoginGuessing : public EngineDemo {
protected:
    httplib::Result adminPost(const std::string& user, const std::string& password) {
        httplib::Client c("127.0.0.1", port());
        c.set_read_timeout(60, 0);
        return c.Post("/vorpix/login.asp", httplib::Params{{"username", user}, {"password", password}});
    }
    httplib::Result memberPost(const std::string& user, const std::string& password) {
        httplib::Client c("127.0.0.1", port());
        c.set_read_timeout(60, 0);
        return c.Post("/vrxLogin.asp", httplib::Params{{"vorpix_pageId", "6"},
                                                       {"vorpix_username", user},
                                                       {"vorpix_password", password},
                                                       {"vorpix_loginTarget", "current"}});
    }
};
}  // namespace

TEST_P(LoginGuessing, PastTheFreeGuessesANameWaitsAndIsNotChecked) {
    prepare();
    start();
    struct Case {
        const char* what;
        std::function<httplib::Result(const std::string&)> post;  // with this password
        int refusedStatus;                                          // of a wrong guess
        int grantedStatus;
    } cases[] = {
        {"administrator", [&](const std::string& p) { return adminPost("sa", p); }, 403, 303},
        {"member", [&](const std::string& p) { return memberPost("ann", p); }, 302, 302},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < webhost::LoginGuard::freeFailures; ++i) {
            auto res = c.post("guess" + std::to_string(i));
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, c.refusedStatus) << i;
        }
        for (const char* password : {"guess", "demo"}) {
            auto res = c.post(password);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 429) << password;
            EXPECT_FALSE(res->get_header_value("Retry-After").empty());
            EXPECT_TRUE(res->get_header_value("Set-Cookie").empty());
        }
    }
    // A public page is served meanwhile, to the guessing address too.
    httplib::Client c("127.0.0.1", port());
    auto page = c.Get("/vrx.asp?pageId=1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

VORPIX_ENGINE_DEMO_SUITE(LoginGuessing);
