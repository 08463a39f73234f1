// SessionStore_test.cpp - session ids, lookup and the idle time-out on an injected clock.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "webhost/SessionId.h"
#include "webhost/SessionStore.h"

using namespace webhost;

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
    using namespace std::chrono_literals;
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
    using namespace std::chrono_literals;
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

TEST(SessionStore, AFloodOfNewVisitorsDisplacesTheLeastRecentlyUsed) {
    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    SessionStore store(20min, [&] { return now; }, 3);
    auto a = store.create();
    auto b = store.create();
    auto c = store.create();
    now += 1s;
    EXPECT_EQ(store.find(a->id), a);  // a is used again: b is now the one idle longest
    for (int i = 0; i < 5; ++i) store.create();
    EXPECT_EQ(store.size(), 3u);
    EXPECT_EQ(store.find(b->id), nullptr);
    EXPECT_EQ(store.find(c->id), nullptr);

    SessionStore kept(20min, [&] { return now; }, 3);
    auto d = kept.create();
    auto e = kept.create();
    kept.create();
    EXPECT_EQ(kept.find(d->id), d);
    kept.create();
    EXPECT_EQ(kept.find(d->id), d);
    EXPECT_EQ(kept.find(e->id), nullptr);
}

TEST(SessionStore, AFullStoreDropsTheExpiredFirst) {
    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    SessionStore store(20min, [&] { return now; }, 3);
    for (int i = 0; i < 3; ++i) store.create();
    now += 30min;  // all three expired: the next visitor finds room without displacing anyone live
    auto d = store.create();
    EXPECT_EQ(store.size(), 1u);
    auto e = store.create();
    auto f = store.create();
    auto g = store.create();  // full again within the second: the one idle longest makes room
    EXPECT_EQ(store.size(), 3u);
    EXPECT_EQ(store.find(d->id), nullptr);
    for (const auto& live : {e, f, g}) EXPECT_EQ(store.find(live->id), live);
}

TEST(SessionStore, RenewalMovesTheSessionToAFreshId) {
    using namespace std::chrono_literals;
    SessionStore store(20min);
    auto s = store.create();
    std::string old = s->id;
    std::string fresh = store.renew(*s);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(s->id, fresh);
    EXPECT_TRUE(isSessionIdText(fresh));
    EXPECT_EQ(store.find(old), nullptr);
    EXPECT_EQ(store.find(fresh), s);
    EXPECT_EQ(store.size(), 1u);
}

TEST(SessionStore, AFloodOfNewVisitorsNeverDisplacesALoggedInSession) {
    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    SessionStore store(20min, [&] { return now; }, 3, 2);
    auto admin = store.create();
    auto member = store.create();
    store.settle(*admin, "a:sa");
    store.settle(*member, "m:ann");
    now += 10min;  // both idle longer than every visitor of the flood
    for (int i = 0; i < 1000; ++i) store.create();
    EXPECT_EQ(store.size(), 5u);  // each part within its bound
    EXPECT_EQ(store.find(admin->id), admin);
    EXPECT_EQ(store.find(member->id), member);

    // A renewed login stays a login; a third login makes the one idle longest give way.
    store.renew(*admin);
    now += 1s;
    EXPECT_EQ(store.find(admin->id), admin);
    auto third = store.create();
    store.settle(*third, "m:bob");
    EXPECT_EQ(store.find(member->id), nullptr);
    EXPECT_EQ(store.find(admin->id), admin);
    EXPECT_EQ(store.find(third->id), third);

    // A session that logs out is a visitor's again and may then give way to the flood.
    store.settle(*third, "");
    for (int i = 0; i < 3; ++i) store.create();
    EXPECT_EQ(store.find(third->id), nullptr);
    EXPECT_EQ(store.find(admin->id), admin);
}

// With the logins' part full, a new login pushes out its own login's session idle longest; a
// login's first session takes the place of one of whoever holds the most. So one login's
// sessions never end other people's.
TEST(SessionStore, OneLoginsManySessionsPushOutOnlyItsOwn) {
    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    SessionStore store(20min, [&] { return now; }, 100, 4);
    std::map<std::string, std::vector<std::shared_ptr<VisitorSession>>> held;
    auto login = [&](const std::string& who) {
        now += 1s;
        auto s = store.create();
        store.settle(*s, who);
        held[who].push_back(s);
    };
    auto live = [&](const std::string& who) {
        std::size_t n = 0;
        for (const auto& s : held[who]) n += store.find(s->id) == s;
        return n;
    };
    login("a:sa");
    for (int i = 0; i < 11; ++i) login("m:ann");
    EXPECT_EQ(live("a:sa"), 1u);
    EXPECT_EQ(live("m:ann"), 3u);
    EXPECT_EQ(store.find(held["m:ann"].back()->id), held["m:ann"].back());  // her newest stays

    login("m:bob");  // his first: from the one holding the most
    EXPECT_EQ(live("m:ann"), 2u);
    for (const char* who : {"m:bob", "m:ann", "m:bob"}) login(who);
    EXPECT_EQ(live("a:sa"), 1u);
    EXPECT_EQ(live("m:ann"), 2u);
    EXPECT_EQ(live("m:bob"), 1u);

    // A renewed session is still its login's; one that logs out leaves the part to others.
    store.renew(*held["a:sa"].front());
    for (int i = 0; i < 3; ++i) login("m:ann");
    EXPECT_EQ(live("a:sa"), 1u);
    EXPECT_EQ(live("m:bob"), 1u);
    store.settle(*held["a:sa"].front(), "");
    login("m:carl");
    login("m:carl");
    EXPECT_EQ(live("m:ann"), 2u);
    EXPECT_EQ(live("m:bob"), 1u);
    EXPECT_EQ(live("m:carl"), 1u);
    EXPECT_EQ(store.find(held["a:sa"].front()->id), held["a:sa"].front());  // now a visitor's
}
