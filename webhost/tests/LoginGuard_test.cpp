// LoginGuard_test.cpp - the waits between wrong guesses and the bound on checks at once, over an
// injected clock.
#include <gtest/gtest.h>

#include "webhost/LoginGuard.h"

using namespace webhost;
using namespace std::chrono_literals;
using Kind = LoginGuard::Kind;

namespace {
struct Guessing : ::testing::Test {
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + 1h;
    LoginGuard guard{4, [this] { return now; }};

    // Answers the status of a guess (0 admitted) and records it as wrong when admitted.
    int wrong(std::string_view client, std::string_view name) {
        auto a = guard.admit(Kind::Administrator, client, name);
        if (!a.turn) return a.status;
        guard.failed(Kind::Administrator, client, name);
        return 0;
    }
};
}  // namespace

TEST_F(Guessing, EachWrongGuessPastTheFreeOnesDoublesTheWait) {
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
    // The name waits from any other address, in any letter case; the address for any other name.
    EXPECT_EQ(wrong("10.0.0.2", " SA "), 429);
    EXPECT_EQ(wrong("10.0.0.1", "ann"), 429);
    // A member's name of the same spelling is another name.
    EXPECT_TRUE(guard.admit(Kind::Member, "10.0.0.3", "sa").turn);
    // The wait never grows past its bound.
    for (int i = 0; i < 40; ++i) {
        now += LoginGuard::longestWait;
        wrong("10.0.0.1", "sa");
    }
    EXPECT_EQ(guard.admit(Kind::Administrator, "10.0.0.1", "sa").retryAfter, LoginGuard::longestWait.count());
}

TEST_F(Guessing, ARightPasswordEndsTheWaitsOfItsNameAndAddress) {
    for (int i = 0; i < LoginGuard::freeFailures; ++i) wrong("10.0.0.1", "eve");
    now += 1s;
    {
        auto a = guard.admit(Kind::Administrator, "10.0.0.1", "eve");
        ASSERT_TRUE(a.turn);
        guard.succeeded(Kind::Administrator, "10.0.0.1", "eve");
    }
    for (int i = 0; i < LoginGuard::freeFailures; ++i) EXPECT_EQ(wrong("10.0.0.1", "eve"), 0) << i;
}

TEST_F(Guessing, ChecksBeyondTheBoundAreRefusedAtOnceAndTheirPlacesComeBack) {
    std::vector<LoginGuard::Turn> running;
    for (int i = 0; i < 4; ++i) {
        auto a = guard.admit(Kind::Member, "10.0.1." + std::to_string(i), "ann");
        ASSERT_TRUE(a.turn) << i;
        running.push_back(std::move(*a.turn));
    }
    auto over = guard.admit(Kind::Member, "10.0.1.9", "bob");
    EXPECT_FALSE(over.turn);
    EXPECT_EQ(over.status, 503);
    running.pop_back();
    EXPECT_TRUE(guard.admit(Kind::Member, "10.0.1.9", "bob").turn);
}

TEST(LoginGuardMemory, WhatItRemembersIsBounded) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    LoginGuard guard(1, [&] { return now; }, 100);
    for (int i = 0; i < 10000; ++i) {
        auto a = guard.admit(Kind::Member, "client", "name" + std::to_string(i));
        if (a.turn) guard.failed(Kind::Member, "client", "name" + std::to_string(i));
        now += 1h + 1s;  // every wait over, so each guess is admitted
    }
    // The first name was forgotten long ago: its guesses start free again.
    for (int i = 0; i < LoginGuard::freeFailures; ++i) {
        auto a = guard.admit(Kind::Member, "other", "name0");
        ASSERT_TRUE(a.turn) << i;
        guard.failed(Kind::Member, "other", "name0");
    }
}
