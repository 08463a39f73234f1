// LoginGuessing_test.cpp - password guessing at the host's logins, over HTTP against the real
// vorpix-web on the demo, on each database engine, the guesses sent from other loopback
// addresses: past the free guesses an address waits and its guesses are not checked, while the
// owner of the name, coming from elsewhere, logs in; strangers guessing from many addresses at
// once never keep his login from its check; every spelling of a login the check reads is counted;
// an IPv6 client counts with its /64 (forwarded by the trusted proxy, and over a [::1] listener).
#include <gtest/gtest.h>
#include <httplib.h>

#include <array>
#include <cstdio>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "EngineDemo.h"
#include "Visitor.h"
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

// Strangers guess sa's password from forty addresses of one network, more of them at once than
// there are checks and places to wait: the owner's every login from another network is checked
// and let in, none refused as too many.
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
        auto res = adminPost("127.1.0.3", "sa", "demo");
        EXPECT_TRUE(res && res->status == 303) << i << " " << (res ? res->status : -1) << " " << (res ? res->body : "");
    }
    stop = true;
    for (auto& t : strangers) t.join();
    EXPECT_EQ(unanswered, 0);
}

namespace {
// One spelling of a login post: where its fields go, and what the host makes of the right
// password so spelt from an address that never guessed.
struct Spelling {
    const char* what;
    std::string path, body, contentType, cookie;
    bool counted;      // the library checks what it brings, so the guard counts it
    int rightStatus;   // of the right password so spelt (the administrators' login)
    bool rightLogsIn;  // the right password so spelt logs in
};
const std::string formType = "application/x-www-form-urlencoded";

httplib::Result send(httplib::Client&& c, const Spelling& s) {
    httplib::Headers headers;
    if (!s.cookie.empty()) headers.emplace("Cookie", s.cookie);
    if (s.contentType.rfind("multipart/", 0) == 0) {
        httplib::MultipartFormDataItems items;
        // The body holds name=value lines, one a field, made into parts here.
        std::string rest = s.body;
        while (!rest.empty()) {
            std::string line = rest.substr(0, rest.find('&'));
            rest = rest.size() > line.size() ? rest.substr(line.size() + 1) : "";
            items.push_back({line.substr(0, line.find('=')), line.substr(line.find('=') + 1), "", ""});
        }
        return c.Post(s.path, headers, items);
    }
    return c.Post(s.path, headers, s.body, s.contentType);
}

// The administrators' login, each road by which a name and a password may be sent.
std::vector<Spelling> adminSpellings(const std::string& p) {
    return {
        {"as the form writes it", "/vorpix/login.asp", "username=sa&password=" + p, formType, "", true, 303, true},
        {"names in capitals", "/vorpix/login.asp", "USERNAME=sa&PASSWORD=" + p, formType, "", true, 303, true},
        {"names in mixed case", "/vorpix/login.asp", "UserName=sa&PassWord=" + p, formType, "", true, 303, true},
        {"%-encoded names", "/vorpix/login.asp", "%75sername=sa&pass%77%6Frd=" + p, formType, "", true, 303, true},
        {"the name in capitals between blanks", "/vorpix/login.asp", "username=+SA+&password=" + p, formType, "", true, 303,
         true},
        {"the password repeated", "/vorpix/login.asp", "username=sa&password=" + p + "&password=" + p, formType, "", true,
         403, false},
        {"the name repeated", "/vorpix/login.asp", "username=sa&username=sa&password=" + p, formType, "", true, 403, false},
        {"the form's type in capitals with a charset", "/vorpix/login.asp", "username=sa&password=" + p,
         "Application/X-WWW-Form-Urlencoded; charset=UTF-8", "", true, 303, true},
        {"in the query string", "/vorpix/login.asp?username=sa&password=" + p, "", formType, "", false, 403, false},
        {"in the query string in capitals", "/vorpix/login.asp?USERNAME=sa&PASSWORD=" + p, "x=1", formType, "", false, 403,
         false},
        {"in cookies", "/vorpix/login.asp", "x=1", formType, "username=sa; password=" + p, false, 403, false},
        {"a multipart form", "/vorpix/login.asp", "username=sa&password=" + p, "multipart/form-data", "", false, 403, false},
        {"a plain text body", "/vorpix/login.asp", "username=sa&password=" + p, "text/plain", "", false, 403, false},
    };
}

// The members' login: the page server reads its fields from the query string, the form and the
// cookies alike.
std::vector<Spelling> memberSpellings(const std::string& p) {
    const std::string page = "vorpix_pageId=6&vorpix_loginTarget=current";
    return {
        {"as the form writes it", "/vrxLogin.asp", page + "&vorpix_username=ann&vorpix_password=" + p, formType, "", true,
         302, true},
        {"names in capitals", "/vrxLogin.asp", page + "&VORPIX_USERNAME=ann&VORPIX_PASSWORD=" + p, formType, "", true, 302,
         true},
        {"%-encoded names", "/vrxLogin.asp", page + "&vorpix%5Fusername=ann&vorpix_pass%77ord=" + p, formType, "", true,
         302, true},
        {"the password repeated", "/vrxLogin.asp",
         page + "&vorpix_username=ann&vorpix_password=" + p + "&vorpix_password=" + p, formType, "", true, 302, false},
        {"the password in the query string", "/vrxLogin.asp?vorpix_password=" + p, page + "&vorpix_username=ann",
         formType, "", true, 302, true},
        {"everything in the query string", "/vrxLogin.asp?" + page + "&vorpix_username=ann&VORPIX_Password=" + p, "",
         formType, "", true, 302, true},
        {"the password in a cookie", "/vrxLogin.asp", page + "&vorpix_username=ann", formType, "vorpix_password=" + p,
         true, 302, true},
        {"name and password in cookies", "/vrxLogin.asp", page, formType,
         "vorpix_username=ann; vorpix_password=" + p, true, 302, true},
        {"a multipart form", "/vrxLogin.asp", page + "&vorpix_username=ann&vorpix_password=" + p, "multipart/form-data",
         "", false, 400, false},
    };
}
}  // namespace

// Whatever road a password takes to the check (names in any case or %-encoded, fields repeated,
// the query string, cookies, another type of body), the guard counts the guess the check is given
// and makes its address wait; a road the check never reads logs nobody in.
TEST_P(LoginGuessing, EverySpellingOfALoginThatIsCheckedIsCounted) {
    prepare();
    start();
    struct Kind {
        const char* what;
        std::vector<Spelling> (*spellings)(const std::string& password);
        int wrongStatus;
    } kinds[] = {{"administrator", adminSpellings, 403}, {"member", memberSpellings, 302}};
    int next = 10;
    for (const auto& kind : kinds) {
        const std::size_t count = kind.spellings("x").size();
        for (std::size_t i = 0; i < count; ++i) {
            const Spelling right = kind.spellings("demo")[i];
            SCOPED_TRACE(std::string(kind.what) + ": " + right.what);
            // Each spelling from a network of its own: a name's checks from new places are shared out
            // by network, and the spellings' guesses come within one minute.
            const std::string network = "127." + std::to_string(next++) + ".0.";
            const std::string guesser = network + "1", fresh = network + "2";
            auto loggedIn = [&](const std::string& address, const httplib::Result& res) {
                if (!res) return false;
                if (std::string(kind.what) == "administrator") return res->status == 303;
                return memberIsIn(address, res);
            };
            for (int g = 0; g < webhost::LoginGuard::freeFailures; ++g) {
                auto res = send(from(guesser), kind.spellings("guess" + std::to_string(g))[i]);
                ASSERT_TRUE(res);
                ASSERT_EQ(res->status, right.counted || right.rightStatus != 400 ? kind.wrongStatus : 400) << g;
            }
            auto res = send(from(guesser), right);
            ASSERT_TRUE(res);
            if (right.counted) {
                EXPECT_EQ(res->status, 429);
                // The wait holds for the address whatever spelling comes next.
                for (const auto& other : kind.spellings("demo")) {
                    if (!other.counted) continue;
                    auto again = send(from(guesser), other);
                    ASSERT_TRUE(again);
                    EXPECT_EQ(again->status, 429) << other.what;
                }
            } else {
                EXPECT_FALSE(loggedIn(guesser, res));
            }
            auto first = send(from(fresh), right);
            ASSERT_TRUE(first);
            EXPECT_EQ(first->status, right.rightStatus);
            EXPECT_EQ(loggedIn(fresh, first), right.rightLogsIn);
        }
    }
}

// An IPv6 client is counted with its /64, behind the trusted proxy as it forwards the visitor's
// address: thirty addresses of one network wait together, while the owner, from another network
// or an IPv4 address, logs in.
TEST_P(LoginGuessing, AnIPv6ClientIsCountedWithItsNetwork) {
    prepare();
    start({"--trusted-proxy", "127.0.0.4"});
    auto forwarded = [&](const std::string& visitor, const Spelling& s) {
        httplib::Client c = from("127.0.0.4");
        httplib::Headers headers{{"X-Forwarded-For", visitor}};
        return c.Post(s.path, headers, s.body, s.contentType);
    };
    struct Kind {
        const char* what;
        std::vector<Spelling> (*spellings)(const std::string& password);
        const char* network;
        const char* owner;
    } kinds[] = {{"administrator", adminSpellings, "2001:db8:1:2:", "2001:db8:1:3::1"},
                 {"member", memberSpellings, "2001:db8:5:6:", "2001:db8:5:7::1"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const Spelling right = kind.spellings("demo")[0];
        auto address = [&](int i) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "%x:%x:%x:%x", (i * 7919 + 1) & 0xffff, i, 0xffff - i, i * 31);
            return std::string(kind.network) + suffix;
        };
        for (int i = 0; i < webhost::LoginGuard::freeFailures; ++i) {
            auto res = forwarded(address(i), kind.spellings("guess" + std::to_string(i))[0]);
            ASSERT_TRUE(res);
            ASSERT_NE(res->status, 429) << i;
        }
        // Each further address of the network waits; a guess checked once a wait is over (the
        // waits double) makes the next wait longer, so few of twenty are checked at all.
        int waited = 0;
        for (int i = webhost::LoginGuard::freeFailures; i < 30; ++i) {
            auto res = forwarded(address(i), kind.spellings("guess" + std::to_string(i))[0]);
            ASSERT_TRUE(res);
            if (i == webhost::LoginGuard::freeFailures) {
                EXPECT_EQ(res->status, 429);
            }
            if (res->status == 429) ++waited;
        }
        EXPECT_GE(waited, 15);
        auto owner = forwarded(kind.owner, right);
        ASSERT_TRUE(owner);
        EXPECT_NE(owner->status, 429);
        if (std::string(kind.what) == "administrator") {
            EXPECT_EQ(owner->status, 303);
        }
    }
}

// Strangers guess sa's password from fresh addresses of one /64, more at once than there are
// checks and places to wait: the owner, logging in from a new place, is checked and let in every
// time.
TEST_P(LoginGuessing, FreshAddressesOfOneNetworkNeverTakeTheOwnersCheck) {
    prepare();
    start({"--threads", "8", "--trusted-proxy", "127.0.0.4"});
    std::atomic<bool> stop{false};
    std::atomic<int> next{0}, unanswered{0}, answered{0};
    std::vector<std::thread> strangers;
    for (int t = 0; t < 12; ++t)
        strangers.emplace_back([&] {
            while (!stop) {
                char address[64];
                std::snprintf(address, sizeof address, "2001:db8:9:9:%x::%x", next.load() & 0xffff, ++next);
                httplib::Client c = from("127.0.0.4");
                auto res = c.Post("/vorpix/login.asp", httplib::Headers{{"X-Forwarded-For", address}},
                                  "username=sa&password=guess", formType);
                if (!res) ++unanswered;
                else ++answered;
            }
        });
    for (int i = 0; i < 120000 && answered < 60; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(answered, 60);
    for (int i = 0; i < 8; ++i) {
        httplib::Client c = from("127.0.0.4");
        auto res = c.Post("/vorpix/login.asp", httplib::Headers{{"X-Forwarded-For", "2001:db8:4:4::" + std::to_string(i + 1)}},
                          "username=sa&password=demo", formType);
        EXPECT_TRUE(res && res->status == 303) << i << " " << (res ? res->status : -1);
    }
    stop = true;
    for (auto& t : strangers) t.join();
    EXPECT_EQ(unanswered, 0);
}

// A host listening on the IPv6 loopback counts the guesses that reach it there alike, where the
// machine has one.
TEST_P(LoginGuessing, GuessesOverTheIPv6LoopbackWait) {
    prepare();
    ServerProcess v6(folder(), {"--listen", "[::1]:0"});
    if (!v6.started() && has(v6.log(), "cannot listen")) GTEST_SKIP() << "this machine has no IPv6 loopback to listen on";
    ASSERT_TRUE(v6.started()) << v6.log();
    struct Kind {
        const char* what;
        std::vector<Spelling> (*spellings)(const std::string& password);
        int wrongStatus;
    } kinds[] = {{"administrator", adminSpellings, 403}, {"member", memberSpellings, 302}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        for (int g = 0; g < webhost::LoginGuard::freeFailures; ++g) {
            httplib::Client c("::1", v6.port());
            auto res = send(std::move(c), kind.spellings("guess" + std::to_string(g))[0]);
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, kind.wrongStatus) << g;
        }
        httplib::Client c("::1", v6.port());
        auto res = send(std::move(c), kind.spellings("demo")[0]);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 429);
    }
    EXPECT_TRUE(has(v6.log(), "::1 ")) << v6.log();
}

VORPIX_ENGINE_DEMO_SUITE(LoginGuessing);
