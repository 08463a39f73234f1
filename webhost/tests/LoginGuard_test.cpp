// LoginGuard_test.cpp - the waits between wrong guesses over an injected clock, and the turns of
// checks at once between threads.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "webhost/LoginGuard.h"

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
        auto a = guard.admit(Kind::Member, client, "name");
        if (a.turn) guard.failed(Kind::Member, client, "name");
        for (int j = 0; j < LoginGuard::freeFailures; ++j) guard.failed(Kind::Member, client, "name");
    }
    // The first address was forgotten long ago, its wait with it: it may guess again.
    EXPECT_TRUE(guard.admit(Kind::Member, "10.1.0.0", "name").turn);
    EXPECT_EQ(guard.admit(Kind::Member, "10.1.39.15", "name").status, 429);
}

namespace {
// Logins that wait for a place of checks, each on a thread of its own, as request threads do;
// two places, both taken, and room for three to wait.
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
        for (const char* client : {"10.0.9.1", "10.0.9.2"}) {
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
    guard.succeeded(Kind::Administrator, "10.0.0.7", "sa");  // the owner, some time ago
    failures("10.0.1.1", 3);
    failures("10.0.1.2", 1);
    failures("10.0.1.3", 2);
    const int most = login("10.0.1.1"), fewest = login("10.0.1.2"), some = login("10.0.1.3");
    ASSERT_EQ(guard.waiting(), 3u);
    // Full: a stranger with more failures than any is refused at once; a fresh address takes the
    // place of the one with the most, and the owner that of the next.
    failures("10.0.1.4", 5);
    EXPECT_EQ(status(login("10.0.1.4")), 503);
    const int fresh = login("10.0.0.8");
    EXPECT_EQ(status(most), 503);
    const int owner = login("10.0.0.7");
    EXPECT_EQ(status(some), 503);
    EXPECT_EQ(guard.waiting(), 3u);
    EXPECT_EQ(next(), owner);
    EXPECT_EQ(next(), fresh);
    EXPECT_EQ(next(), fewest);
}

TEST_F(Turns, AnAddressRefusedForWantOfAPlaceComesAfterOnesThatWereNot) {
    const int a = login("10.0.4.1"), b = login("10.0.4.2"), c = login("10.0.4.3");
    EXPECT_EQ(status(login("10.0.4.9")), 503);  // full, and it came last
    EXPECT_EQ(next(), a);
    const int again = login("10.0.4.9");
    const int fresh = login("10.0.4.4");
    EXPECT_EQ(status(again), 503);  // it gave way to the address that had not been refused
    EXPECT_EQ(next(), b);
    EXPECT_EQ(next(), c);
    EXPECT_EQ(next(), fresh);
}

TEST_F(Turns, AnAddressThatCameToWaitMeanwhileIsRefusedAndPassesItsTurnOn) {
    guard.succeeded(Kind::Administrator, "10.0.2.1", "sa");
    const int first = login("10.0.2.1"), second = login("10.0.2.2");
    failures("10.0.2.1", LoginGuard::freeFailures);  // its other guesses failed while it waited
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
