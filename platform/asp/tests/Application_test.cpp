// Application_test.cpp - the shared store's lock from two threads, and session values.
#include "platform/asp/Application.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/asp/Session.h"
#include "platform/asp/ValueStore.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

using namespace platform::asp;
using platform::com::ComError;
using platform::com::Variant;

TEST(Application, LockSerialisesReadModifyWriteAcrossThreads) {
    MemoryApplication app;
    app.SetValue("counter", Variant(0));
    constexpr int kRounds = 2000;
    auto work = [&] {
        for (int i = 0; i < kRounds; ++i) {
            ApplicationLock lock(app);
            int v = platform::vb::CLng(app.Value("COUNTER"));
            std::this_thread::yield();
            app.SetValue("counter", Variant(v + 1));
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(platform::vb::CLng(app.Value("counter")), 2 * kRounds);
}

TEST(Application, WriterWithoutTheLockWaitsForTheHolder) {
    MemoryApplication app;
    app.Lock();
    app.Lock();  // the holder may lock again
    std::atomic<bool> written{false};
    std::thread other([&] {
        app.UnLock();  // holds nothing: ignored
        app.SetValue("k", Variant("other"));
        written = true;
    });
    // The other thread cannot write while this one holds the lock; our own writes go through.
    app.SetValue("k", Variant("holder"));
    EXPECT_EQ(app.Value("k").asString(), "holder");
    app.UnLock();
    EXPECT_TRUE(app.HeldByThisThread());
    EXPECT_FALSE(written.load());
    app.UnLock();
    other.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(app.Value("K").asString(), "other");
}

TEST(Application, ReleaseLocksFreesAFailedRequestsHold) {
    MemoryApplication app;
    std::thread request([&] {
        app.Lock();
        app.Lock();
        app.ReleaseLocks();  // the host, after the request
    });
    request.join();
    app.SetValue("x", Variant(1));  // would wait for ever if the hold had stayed
    EXPECT_EQ(app.Value("x"), Variant(1));
    EXPECT_TRUE(app.Value("never set").isEmpty());
}

TEST(Application, LateBoundDefaultMemberReadsAndWrites) {
    auto app = std::make_shared<MemoryApplication>();
    std::vector<Variant> set{Variant("Vorpix_Frames"), Variant(true)};
    app->call("", set);
    std::vector<Variant> read{Variant("vorpix_frames")};
    EXPECT_EQ(app->call("Value", read), Variant(true));
    std::vector<Variant> none;
    app->call("Lock", none);
    app->call("UnLock", none);
    EXPECT_FALSE(app->HeldByThisThread());
}

TEST(Session, ValuesIdCodePageAndAbandon) {
    MemorySession s("abc123");
    EXPECT_TRUE(s.Value("vorpix_username").isEmpty());
    s.SetValue("vorpix_UserName", Variant("ann"));
    EXPECT_EQ(s.Value("VORPIX_USERNAME").asString(), "ann");
    s.SetValue("vrx_counter", Variant(std::int16_t(0)));
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"vorpix_UserName", "vrx_counter"}));
    s.Remove("VRX_COUNTER");
    EXPECT_EQ(s.Keys().size(), 1u);
    EXPECT_EQ(s.SessionID(), "abc123");
    EXPECT_EQ(s.CodePage(), 65001);
    s.SetCodePage(1252);
    EXPECT_EQ(s.CodePage(), 1252);
    EXPECT_THROW(s.SetCodePage(12345), ComError);
    EXPECT_EQ(s.Timeout(), 20);
    s.Abandon();
    EXPECT_TRUE(s.IsAbandoned());
    EXPECT_EQ(s.Value("vorpix_username").asString(), "ann");  // readable until the request ends
    EXPECT_EQ(s.get("SessionID").asString(), "abc123");
    s.put("CodePage", Variant("28591"));
    EXPECT_EQ(s.CodePage(), 28591);
}

// A key is found by any spelling that differs only in the letter case of ASCII letters, at every
// length around the eight-byte words keys are compared in; other bytes must match as they are.
TEST(ValueStore, KeysMatchWithoutRegardToAsciiCaseOnly) {
    struct Case {
        const char *set, *asked;
        bool found;
    };
    const Case cases[] = {
        {"a", "A", true},
        {"vorpix_d", "VORPIX_D", true},  // one whole word
        {"vorpix_di", "Vorpix_DI", true},  // a word and a byte
        {"vorpix_contentTemplates_dir", "VORPIX_CONTENTTEMPLATES_DIR", true},
        {"vorpix_contenttemplates_dir", "vorpix_contenttemplates_di", false},  // a shorter key
        {"vorpix_contenttemplates_dir", "vorpix_contenttemplates_dirx", false},
        {"key@", "KEY`", false},  // the bytes beside the capitals are not letters
        {"key[", "KEY{", false},
        {"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", false},  // letters outside ASCII keep their case
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9T\xc3\xa9", true},
        {"", "", true},
    };
    for (const auto& c : cases) {
        ValueStore store;
        store.set(c.set, Variant(std::string("v")));
        EXPECT_EQ(!store.get(c.asked).isEmpty(), c.found) << c.set << " / " << c.asked;
        store.set(c.asked, Variant(std::string("w")));
        EXPECT_EQ(store.keys().size(), c.found ? 1u : 2u) << c.set << " / " << c.asked;
    }
}
