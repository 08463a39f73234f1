// LoginGuessing_test.cpp - password guessing at the host's logins, over HTTP against the real
// vorpix-web on the demo, on each database engine, the guesses sent from other loopback
// addresses: past the free guesses an address waits and its guesses are not checked, while the
// owner of the name, coming from elsewhere, logs in; strangers guessing from many addresses at
// once never keep his login from its check.
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "EngineDemo.h"
#include "webhost/LoginGuard.h"

using namespace webhost::testing;

namespace {
class LoginGuessing : public EngineDemo {
protected:
    httplib::Client from(const std::string& address) const {
        httplib::Client c("127.0.0.1", port());
        c.set_interface(address);
        c.set_read_timeout(60, 0);
        return c;
    }
    httplib::Result adminPost(const std::string& address, const std::string& user, const std::string& password) {
        return from(address).Post("/vorpix/login.asp", httplib::Params{{"username", user}, {"password", password}});
    }
    httplib::Result memberPost(const std::string& address, const std::string& user, const std::string& password) {
        return from(address).Post("/vrxLogin.asp", httplib::Params{{"vorpix_pageId", "6"},
                                                                   {"vorpix_username", user},
                                                                   {"vorpix_password", password},
                                                                   {"vorpix_loginTarget", "current"}});
    }
    // Whether the session a login answered with reads the members' document: the member is in.
    bool memberIsIn(const std::string& address, const httplib::Result& login) {
        if (!login) return false;
        const std::string set = login->get_header_value("Set-Cookie");
        auto res = from(address).Get("/myDocuments/01/001/members.txt", {{"Cookie", set.substr(0, set.find(';'))}});
        return res && res->status == 200;
    }
};
}  // namespace

TEST_P(LoginGuessing, PastTheFreeGuessesAnAddressWaitsWhileTheOwnerLogsInFromElsewhere) {
    prepare();
    start();
    const std::string stranger = "127.0.0.2", owner = "127.0.0.3";
    struct Case {
        const char* what;
        std::function<httplib::Result(const std::string& address, const std::string& password)> post;
        int refusedStatus;  // of a wrong guess
        std::function<bool(const std::string& address, const httplib::Result&)> loggedIn;
    } cases[] = {
        {"administrator", [&](auto& a, auto& p) { return adminPost(a, "sa", p); }, 403,
         [](auto&, const httplib::Result& r) { return r && r->status == 303; }},
        {"member", [&](auto& a, auto& p) { return memberPost(a, "ann", p); }, 302,
         [&](auto& a, const httplib::Result& r) { return memberIsIn(a, r); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < webhost::LoginGuard::freeFailures; ++i) {
            auto res = c.post(stranger, "guess" + std::to_string(i));
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, c.refusedStatus) << i;
        }
        for (const char* password : {"guess", "demo"}) {
            auto res = c.post(stranger, password);
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 429) << password;
            EXPECT_FALSE(res->get_header_value("Retry-After").empty());
            EXPECT_TRUE(res->get_header_value("Set-Cookie").empty());
        }
        EXPECT_TRUE(c.loggedIn(owner, c.post(owner, "demo")));
    }
    // A public page is served meanwhile, to the guessing address too.
    auto page = from(stranger).Get("/vrx.asp?pageId=1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
}

// Strangers guess sa's password from forty addresses, more of them at once than there are checks
// and places to wait: the owner's every login is checked and let in, none refused as too many.
TEST_P(LoginGuessing, StrangersGuessingFromManyAddressesNeverTakeTheOwnersCheck) {
    prepare();
    start({"--threads", "8"});  // two checks at once and two waiting, on any machine
    constexpr int pool = 40;
    std::atomic<bool> stop{false};
    std::atomic<int> next{0}, unanswered{0};
    std::array<std::atomic<bool>, pool> answered{};
    std::vector<std::thread> strangers;
    for (int t = 0; t < 12; ++t)
        strangers.emplace_back([&] {
            while (!stop) {
                const int k = next++ % pool;
                auto res = adminPost("127.0.0." + std::to_string(10 + k), "sa", "guess");
                if (!res) ++unanswered;
                else answered[k] = true;
            }
        });
    // Every stranger's address has been turned away or found wrong before the owner comes.
    auto allAnswered = [&] {
        for (const auto& a : answered)
            if (!a) return false;
        return true;
    };
    for (int i = 0; i < 120000 && !allAnswered(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(allAnswered());
    for (int i = 0; i < 8; ++i) {
        auto res = adminPost("127.0.0.3", "sa", "demo");
        EXPECT_TRUE(res && res->status == 303) << i << " " << (res ? res->status : -1) << " " << (res ? res->body : "");
    }
    stop = true;
    for (auto& t : strangers) t.join();
    EXPECT_EQ(unanswered, 0);
}

VORPIX_ENGINE_DEMO_SUITE(LoginGuessing);
