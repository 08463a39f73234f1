// LoginGuard_test.cpp - the waits between wrong guesses over an injected clock, and the turns of
// checks at once between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <tuple>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "webhost/LoginGuard.h"
#include "webhost/VisitorOrigin.h"

using namespace webhost;
using namespace std::chrono_literals;
using Kind = LoginGuard::Kind;

namespace {
struct Guessing : ::testing::Test {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
    LoginGuard guard{4, 0, [this] { return now; }};

    // Answers the status of a guess (0 admitted) and records it as wrong when admitted.
    int wrong(std::string_view client, std::string_view name) {
        auto a = guard.admit(Kind::Administrator, client, name);
        if (!a.turn) return a.status;
        guard.failed(Kind::Administrator, client, name);
        return 0;
    }
    void right(std::string_view client, std::string_view name) {
        auto a = guard.admit(Kind::Administrator, client, name);
        ASSERT_TRUE(a.turn);
        guard.succeeded(Kind::Administrator, client, name);
    }
};
}  // namespace

TEST_F(Guessing, EachWrongGuessPastTheFreeOnesDoublesTheWaitOfThatAddressOnly) {
    for (int i = 0; i < LoginGuard::freeFailures; ++i) ASSERT_EQ(wrong("10.0.0.1", "sa"), 0) << i;
    // The free guesses are spent: one second, then two, four, eight...
    std::chrono::seconds wait = LoginGuard::firstWait;
    for (int round = 0; round < 4; ++round, wait *= 2) {
        auto early = guard.admit(Kind::Administrator, "10.0.0.1", "sa");
        EXPECT_EQ(early.status, 429) << round;
        EXPECT_EQ(early.retryAfter, wait.count()) << round;
        now += wait - 1ms;
        EXPECT_EQ(wrong("10.0.0.1", "sa"), 429) << round;
        now += 1ms;
        EXPECT_EQ(wrong("10.0.0.1", "sa"), 0) << round;
    }
    // The address waits for any other name; the name is tried from any other address, and the
    // members' login of that address is not the administrators'.
    EXPECT_EQ(wrong("10.0.0.1", "ann"), 429);
    EXPECT_TRUE(guard.admit(Kind::Administrator, "10.0.0.2", " SA ").turn);
    EXPECT_TRUE(guard.admit(Kind::Member, "10.0.0.1", "sa").turn);
    // Many checks that failed at once never make the wait longer than its bound.
    for (int i = 0; i < 40; ++i) guard.failed(Kind::Administrator, "10.0.0.1", "sa");
    EXPECT_EQ(guard.admit(Kind::Administrator, "10.0.0.1", "sa").retryAfter, LoginGuard::longestWait.count());
}

// A client is one address of IPv4 (however written) and one /64 network of IPv6: the guesses of
// every address of a network count together, and a right password from another network or
// address is let in.
TEST_F(Guessing, AnIPv6ClientGuessesWithItsWholeNetwork) {
    struct Case {
        const char* what;
        const char* guessing[3];
        const char* waits;   // another address of the same client
        const char* elsewhere;
    } cases[] = {
        {"IPv6", {"2001:db8:1:2::1", "2001:db8:1:2:ffff::9", "2001:DB8:1:2:0:0:0:3"}, "2001:db8:1:2:aaaa:bbbb:cccc:dddd",
         "2001:db8:1:3::1"},
        {"IPv4 over IPv6", {"::ffff:10.0.0.7", "10.0.0.7", "::ffff:10.0.0.7"}, "10.0.0.7", "10.0.0.8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < LoginGuard::freeFailures; ++i) ASSERT_EQ(wrong(c.guessing[i % 3], "sa"), 0) << i;
        EXPECT_EQ(wrong(c.waits, "sa"), 429);
        right(c.elsewhere, "sa");
    }
}

TEST_F(Guessing, OneGuessAtTheEndOfEachWaitDoesNotKeepTheWaitUp) {
    for (int i = 0; i < LoginGuard::freeFailures + 10; ++i) guard.failed(Kind::Administrator, "10.0.0.1", "sa");
    ASSERT_EQ(guard.admit(Kind::Administrator, "10.0.0.1", "sa").retryAfter, LoginGuard::longestWait.count());
    // A guess every quarter of an hour, each as soon as its wait is over: the guesses are
    // forgotten faster than they come, so before long a guess leaves no wait behind.
    int rounds = 0;
    while (guard.admit(Kind::Administrator, "10.0.0.1", "sa").status == 429) {
        ASSERT_LT(++rounds, 20) << "the wait is kept up";
        now += LoginGuard::longestWait;
        ASSERT_EQ(wrong("10.0.0.1", "sa"), 0) << rounds;
    }
    // And it stays so: such a guesser gets a guess each quarter of an hour and no more.
    for (int i = 0; i < 20; ++i) {
        now += LoginGuard::longestWait;
        ASSERT_EQ(wrong("10.0.0.1", "sa"), 0) << i;
        EXPECT_TRUE(guard.admit(Kind::Administrator, "10.0.0.1", "sa").turn) << i;
    }
}

TEST_F(Guessing, ARightPasswordBuysNoFurtherGuesses) {
    for (int i = 0; i < LoginGuard::freeFailures - 1; ++i) wrong("10.0.0.1", "bob");
    right("10.0.0.1", "eve");  // a login of one's own
    EXPECT_EQ(wrong("10.0.0.1", "bob"), 0);
    EXPECT_EQ(wrong("10.0.0.1", "bob"), 429);
}

TEST(LoginGuardMemory, WhatItRemembersIsBounded) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    LoginGuard guard(1, 0, [&] { return now; }, 100);
    for (int i = 0; i < 10000; ++i) {
        const std::string client = "10.1." + std::to_string(i / 256) + "." + std::to_string(i % 256);
        const std::string name = "name" + std::to_string(i);
        auto a = guard.admit(Kind::Member, client, name);
        if (a.turn) guard.failed(Kind::Member, client, name);
        for (int j = 0; j < LoginGuard::freeFailures; ++j) guard.failed(Kind::Member, client, name);
    }
    // The first address was forgotten long ago, its wait with it: it may guess again.
    EXPECT_TRUE(guard.admit(Kind::Member, "10.1.0.0", "name0").turn);
    EXPECT_EQ(guard.admit(Kind::Member, "10.1.39.15", "name9999").status, 429);
}

namespace {
// Logins that wait for a place of checks, each on a thread of its own, as request threads do;
// two places, both taken, and room for three to wait. Each client is in a network of its own
// unless a test says otherwise, so the networks' shares of the places decide nothing there.
struct Turns : ::testing::Test {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
    LoginGuard guard{2, 3, [this] { return now; }, LoginGuard::defaultMaxKeys, 60s};
    std::vector<LoginGuard::Turn> held;
    struct Login {
        std::future<LoginGuard::Admission> answer;
        std::thread thread;
        bool taken = false;
    };
    std::vector<std::unique_ptr<Login>> logins;
    std::atomic<int> answers{0};

    static void waitFor(const std::function<bool()>& state) {
        for (int i = 0; i < 30000 && !state(); ++i) std::this_thread::sleep_for(1ms);
    }
    void SetUp() override {
        for (const char* client : {"10.91.0.1", "10.92.0.1"}) {
            auto a = guard.admit(Kind::Administrator, client, "sa");
            ASSERT_TRUE(a.turn);
            held.push_back(std::move(*a.turn));
        }
    }
    void TearDown() override {
        held.clear();
        // Each place handed on is given back at once, until every login has its answer.
        waitFor([&] {
            bool all = true;
            for (auto& l : logins)
                if (!l->taken && l->answer.wait_for(0s) == std::future_status::ready)
                    answer(*l);
                else
                    all = all && l->taken;
            return all;
        });
        for (auto& l : logins) l->thread.join();
    }
    // Starts a login of "sa" from `client` on its own thread; returns once the guard has queued
    // it or answered a login.
    int login(const std::string& client) {
        auto& l = *logins.emplace_back(std::make_unique<Login>());
        const std::size_t queued = guard.waiting();
        const int before = answers;
        auto promise = std::make_shared<std::promise<LoginGuard::Admission>>();
        l.answer = promise->get_future();
        l.thread = std::thread([this, promise, client] {
            promise->set_value(guard.admit(Kind::Administrator, client, "sa"));
            ++answers;
        });
        waitFor([&] { return guard.waiting() != queued || answers != before; });
        return static_cast<int>(logins.size() - 1);
    }
    LoginGuard::Admission answer(Login& l) {
        l.answer.wait_for(30s);
        l.taken = true;
        return l.answer.get();
    }
    int status(int k) { return answer(*logins[k]).status; }
    // Frees a place; answers which waiting login took it.
    int next() {
        held.erase(held.begin());
        int granted = -1;
        waitFor([&] {
            for (std::size_t k = 0; k < logins.size(); ++k)
                if (!logins[k]->taken && logins[k]->answer.wait_for(0s) == std::future_status::ready) {
                    auto a = answer(*logins[k]);
                    if (a.turn) held.push_back(std::move(*a.turn));
                    granted = a.turn ? static_cast<int>(k) : -a.status;
                    return true;
                }
            return false;
        });
        return granted;
    }
    void failures(const std::string& client, int n) {
        for (int i = 0; i < n; ++i) guard.failed(Kind::Administrator, client, "sa");
    }
};
}  // namespace

// The queue serves first an address that logged in to the name before, then the address with the
// fewest wrong guesses, then the earliest; a full queue makes room for a login that comes first.
TEST_F(Turns, TheOwnerComesBeforeStrangersAndAFullQueueMakesRoomForHim) {
    guard.succeeded(Kind::Administrator, "10.7.0.7", "sa");  // the owner, some time ago
    failures("10.11.0.1", 3);
    failures("10.12.0.1", 1);
    failures("10.13.0.1", 2);
    const int most = login("10.11.0.1"), fewest = login("10.12.0.1"), some = login("10.13.0.1");
    ASSERT_EQ(guard.waiting(), 3u);
    // Full: a stranger with more failures than any is refused at once; a fresh address takes the
    // place of the one with the most, and the owner that of the next.
    failures("10.14.0.1", 5);
    EXPECT_EQ(status(login("10.14.0.1")), 503);
    const int fresh = login("10.8.0.8");
    EXPECT_EQ(status(most), 503);
    const int owner = login("10.7.0.7");
    EXPECT_EQ(status(some), 503);
    EXPECT_EQ(guard.waiting(), 3u);
    EXPECT_EQ(next(), owner);
    EXPECT_EQ(next(), fresh);
    EXPECT_EQ(next(), fewest);
}

TEST_F(Turns, AnAddressRefusedForWantOfAPlaceComesAfterOnesThatWereNot) {
    const int a = login("10.41.0.1"), b = login("10.42.0.1"), c = login("10.43.0.1");
    EXPECT_EQ(status(login("10.49.0.1")), 503);  // full, and it came last
    EXPECT_EQ(next(), a);
    const int again = login("10.49.0.1");
    const int fresh = login("10.44.0.1");
    EXPECT_EQ(status(again), 503);  // it gave way to the address that had not been refused
    EXPECT_EQ(next(), b);
    EXPECT_EQ(next(), c);
    EXPECT_EQ(next(), fresh);
}

TEST_F(Turns, AnAddressThatCameToWaitMeanwhileIsRefusedAndPassesItsTurnOn) {
    guard.succeeded(Kind::Administrator, "10.21.0.1", "sa");
    const int first = login("10.21.0.1"), second = login("10.22.0.1");
    failures("10.21.0.1", LoginGuard::freeFailures);  // its other guesses failed while it waited
    held.erase(held.begin());
    EXPECT_EQ(status(first), 429);
    auto a = answer(*logins[second]);
    EXPECT_TRUE(a.turn);
}

TEST(LoginGuardQueue, ALoginWaitsOnlySoLongForItsTurn) {
    LoginGuard guard(1, 1, [] { return std::chrono::steady_clock::now(); }, LoginGuard::defaultMaxKeys, 10ms);
    auto first = guard.admit(Kind::Member, "10.0.3.1", "ann");
    ASSERT_TRUE(first.turn);
    auto second = guard.admit(Kind::Member, "10.0.3.2", "ann");
    EXPECT_EQ(second.status, 503);
    EXPECT_EQ(guard.waiting(), 0u);
    first.turn.reset();
    EXPECT_TRUE(guard.admit(Kind::Member, "10.0.3.2", "ann").turn);
}

namespace {
// A stranger's address for the k-th guess of a case.
using Stranger = std::function<std::string(int k)>;

std::string hex(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", n & 0xffff);
    return text;
}

// The visitor's client as the host reads it behind its trusted proxy 10.0.0.1.
std::string behindTheProxy(const std::string& forwardedFor) {
    TrustedProxies trusted;
    trusted.add("10.0.0.1");
    HttpRequest r;
    r.remoteAddress = "10.0.0.1";
    if (!forwardedFor.empty()) r.headers.push_back({"X-Forwarded-For", forwardedFor});
    return visitorOrigin(r, trusted, ProxyHeaders::XForwarded).client;
}
}  // namespace

// The guard as the host sizes it (a quarter of 64 threads checking, as many waiting), against
// strangers guessing sa's password all minute long from one /64, one /48, many /48s of one
// provider, behind a hop the proxy could not name, and from 110,000 fresh /64s guessing any names
// at all: the names' owners log in at the places they logged in from before and from new ones, and
// a stranger takes no more of sa's checks a minute than its networks' share.
TEST(LoginGuardOwnersFirst, StrangersOfAnyNetworkNeverKeepTheOwnersOut) {
    struct Case {
        const char* what;
        Stranger stranger;
        int guesses;       // in the minute
        bool anyName;      // each guess at a name of its own, not at sa
        int mostChecked;   // of sa's checks the strangers may take in the minute
    } cases[] = {
        {"one /64", [](int k) { return "2a00:1450:4001:8::" + hex(k); }, 3000, false, LoginGuard::newPlaceShares[0]},
        {"one /48, a fresh /64 each guess", [](int k) { return "2a00:1450:4001:" + hex(k) + "::1"; }, 3000, false,
         LoginGuard::newPlaceShares[1]},
        {"many /48s of one provider", [](int k) { return "2a00:1450:" + hex(k) + ":" + hex(k / 7) + "::1"; }, 3000,
         false, LoginGuard::newPlaceShares[2]},
        {"one network of IPv4 addresses", [](int k) { return "198.18." + std::to_string(k % 256) + "." + std::to_string(k / 256 % 256); },
         3000, false, LoginGuard::newPlaceShares[2]},
        {"a hop the proxy could not name", [](int k) { return behindTheProxy(k % 2 ? "unknown" : "198.51.100." + std::to_string(k % 200) + ", unknown"); }, 3000,
         false, LoginGuard::newPlaceShares[0]},
        {"110,000 fresh /64s at any names",
         [](int k) { return "2a0" + std::to_string(k % 9) + ":" + hex(k / 65536) + ":" + hex(k) + ":" + hex(k * 7) + "::1"; },
         110000, true, LoginGuard::newPlaceShares[2]},
    };
    const std::string knownV6 = "2001:db8:aaaa:1::5", knownV4 = "203.0.113.9";
    const std::string newV6 = "2001:db9:bbbb:7::9", newV4 = "192.0.2.77";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto now = std::chrono::steady_clock::time_point{} + 1h;
        LoginGuard guard(16, 16, [&] { return now; });
        guard.succeeded(Kind::Administrator, knownV6, "sa");
        guard.succeeded(Kind::Member, knownV4, "ann");
        // A guesser that must wait before the crowd comes, to see whether the crowd frees it.
        for (int i = 0; i < LoginGuard::freeFailures + 10; ++i) guard.failed(Kind::Administrator, "198.51.100.3", "sa");
        int checked = 0;
        const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(59s) / c.guesses;
        for (int k = 0; k < c.guesses; ++k, now += step) {
            const std::string client = c.stranger(k);
            const std::string name = c.anyName ? "user" + std::to_string(k % 5000) : "sa";
            auto a = guard.admit(Kind::Administrator, client, name);
            if (!a.turn) continue;
            if (name == "sa") ++checked;
            guard.failed(Kind::Administrator, client, name);
            guard.failed(Kind::Member, client, "ann");
        }
        EXPECT_LE(checked, c.mostChecked);
        // Within the same minute: the owners, at new places and at their known ones; once the rest
        // of the name's minute is spent from everywhere else, only the known places come in, so
        // they were not forgotten for the strangers.
        for (const auto& [kind, name, known, fresh] : {std::tuple{Kind::Administrator, "sa", knownV6, newV6},
                                                       std::tuple{Kind::Member, "ann", knownV4, newV4}}) {
            EXPECT_TRUE(guard.admit(kind, fresh, name).turn) << fresh << " " << name;
            for (int i = 0; i < LoginGuard::newPlaceGuesses; ++i) guard.admit(kind, "100." + std::to_string(i) + ".0.1", name);
            EXPECT_EQ(guard.admit(kind, "2001:db9:cccc::1", name).status, 429) << name;
            EXPECT_TRUE(guard.admit(kind, known, name).turn) << known << " " << name;
        }
        EXPECT_EQ(guard.admit(Kind::Administrator, "198.51.100.3", "sa").status, 429) << "the crowd freed a guesser";
        // Behind the proxy, the visitors it names and the proxy's own requests are not held for a
        // hop it could not name.
        EXPECT_TRUE(guard.admit(Kind::Administrator, behindTheProxy("203.0.113.50"), "bob").turn);
        EXPECT_TRUE(guard.admit(Kind::Administrator, behindTheProxy(""), "bob").turn);
    }
}

// A name's checks from new places: past a client's share it waits for the minute to move on, and
// so does a network's once its share is spent, while other networks' owners come in.
TEST(LoginGuardOwnersFirst, ANamesNewPlacesAreSharedOutByNetwork) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    LoginGuard guard(16, 16, [&] { return now; });
    int k = 0;
    auto fresh64 = [&] { return "2a00:1450:4001:" + hex(++k) + "::1"; };
    for (int i = 0; i < LoginGuard::newPlaceShares[1]; ++i) EXPECT_TRUE(guard.admit(Kind::Member, fresh64(), "ann").turn) << i;
    auto refused = guard.admit(Kind::Member, fresh64(), "ann");
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.retryAfter, LoginGuard::newPlaceWindow.count());
    // Another name, and another network, are not held by it.
    EXPECT_TRUE(guard.admit(Kind::Member, fresh64(), "bob").turn);
    EXPECT_TRUE(guard.admit(Kind::Member, "2a00:1450:4002::1", "ann").turn);
    // The minute moves on.
    now += LoginGuard::newPlaceWindow;
    EXPECT_TRUE(guard.admit(Kind::Member, fresh64(), "ann").turn);
}

// Strangers of one /48, a fresh /64 each, take every place to wait: past its share (half of the
// five places) their network comes after any other, so one more of them is refused at once, and a
// login from a new place elsewhere takes the place of the last of them and waits its turn.
TEST_F(Turns, AStrangersNetworkHoldsNoMoreThanItsShareOfThePlaces) {
    const int a = login("2001:db8:6666:1::1"), b = login("2001:db8:6666:2::1"), c = login("2001:db8:6666:3::1");
    ASSERT_EQ(guard.waiting(), 3u);
    EXPECT_EQ(status(login("2001:db8:6666:4::1")), 503);
    const int elsewhere = login("2a01:4f8:1::1");
    EXPECT_EQ(status(c), 503);
    EXPECT_EQ(guard.waiting(), 3u);
    EXPECT_EQ(next(), a);
    EXPECT_EQ(next(), b);
    EXPECT_EQ(next(), elsewhere);
}
