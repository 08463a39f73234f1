// SessionStore_test.cpp - session ids, lookup and the idle time-out on an injected clock.
#include <gtest/gtest.h>

#include <set>

#include "webhost/SessionId.h"
#include "webhost/SessionStore.h"

using namespace webhost;
using namespace std::chrono_literals;

TEST(SessionId, RandomHexOf128Bits) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string id = newSessionId();
        EXPECT_TRUE(isSessionIdText(id)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200u);
    EXPECT_FALSE(isSessionIdText("0123456789abcdef0123456789abcdeF"));
    EXPECT_FALSE(isSessionIdText("0123456789abcdef0123456789abcde"));
    EXPECT_FALSE(isSessionIdText("0123456789abcdef0123456789abcdeg"));
}

TEST(SessionStore, IdleTimeOutEndsASession) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    SessionStore store(20min, [&] { return now; });
    auto s = store.create();
    ASSERT_TRUE(s);
    now += 19min;
    EXPECT_EQ(store.find(s->id), s);  // use restarts the idle time
    now += 19min;
    EXPECT_EQ(store.find(s->id), s);
    now += 21min;
    EXPECT_EQ(store.find(s->id), nullptr);
    EXPECT_EQ(store.size(), 0u);
    EXPECT_EQ(store.find("unknown"), nullptr);
}

TEST(SessionStore, SweepDropsOnlyExpired) {
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    SessionStore store(20min, [&] { return now; });
    auto old1 = store.create();
    auto old2 = store.create();
    now += 15min;
    auto fresh = store.create();
    now += 10min;
    EXPECT_EQ(store.sweep(), 2u);
    EXPECT_EQ(store.size(), 1u);
    EXPECT_EQ(store.find(fresh->id), fresh);
    store.remove(fresh->id);
    EXPECT_EQ(store.size(), 0u);
}
