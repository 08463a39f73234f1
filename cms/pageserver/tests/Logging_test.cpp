// Logging_test.cpp - hits and unique hits per page and day, per session, and the address filter;
// the views' turns of writing them, alone, with other hosts and at a host's clean stop.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cms/core/Setup.h"
#include "cms/pageserver/HitBacklog.h"
#include "cms/pageserver/HitWriting.h"
#include "cms/pageserver/tests/PageServerFixture.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

class Logging : public PageServerTest {
protected:
    std::string store() { return platform::vb::TextOf(current_->application()->Value("vorpix_odbc")); }
    // What the process keeps for the test's database, written as the host's own turn writes it.
    void written() {
        auto conn = db().connect();
        EXPECT_TRUE(writeWaitingHits(HitBacklog::process(), *conn, store(), HitBacklog::Turn::Now));
    }
    // The day's counts as the database holds them, without writing what waits.
    std::pair<int, int> storedToday(const char* node) {
        auto rows = platform::vb::CLng(scalar(std::string("select count(*) from VORPIX_LOGGING where nodeId = '") + node +
                                              "' and yyyymmdd = '20240305'"));
        EXPECT_LE(rows, 1) << "one row per page and day";
        if (rows == 0) return {0, 0};
        return {platform::vb::CLng(scalar(std::string("select hits from VORPIX_LOGGING where nodeId = '") + node +
                                          "' and yyyymmdd = '20240305'")),
                platform::vb::CLng(scalar(std::string("select uniqueHits from VORPIX_LOGGING where nodeId = '") + node +
                                          "' and yyyymmdd = '20240305'"))};
    }
    // The day's counts once what this process keeps is written.
    std::pair<int, int> hitsToday(const char* node) {
        written();
        return storedToday(node);
    }
    void view(const char* ident, std::shared_ptr<platform::asp::Session> session = nullptr,
              const char* address = "127.0.0.1") {
        platform::asp::RequestData data;
        data.remoteAddress = address;
        request(std::move(data), std::move(session));
        server()->logPage(ident);
    }
};

TEST_P(Logging, HitsAndUniqueHitsPerSession) {
    view("2");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(1, 1));
    EXPECT_EQ(sessionText("vorpix_visited_pages"), ",01.en.01,");
    view("01.en.01");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(2, 1));
    auto other = std::make_shared<platform::asp::MemorySession>("SESSION-B");
    view("2", other);
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(3, 2));
    view("1");
    EXPECT_EQ(sessionText("vorpix_visited_pages"), ",01.en.01,,01.en,");
    EXPECT_EQ(hitsToday("01.en"), std::make_pair(1, 1));
    // The row of the day stands beside the rows of other days.
    EXPECT_EQ(platform::vb::CLng(scalar("select hits from VORPIX_LOGGING where nodeId = '01.en.01' and "
                                        "yyyymmdd = '20240301'")),
              4);
    EXPECT_EQ(platform::vb::CLng(scalar("select yyyy + mm + dd from VORPIX_LOGGING where nodeId = '01.en' and "
                                        "yyyymmdd = '20240305'")),
              2024 + 3 + 5);
    // Nothing to count for an identifier that names no page.
    view("999");
    EXPECT_EQ(platform::vb::CLng(scalar("select count(*) from VORPIX_LOGGING where nodeId = ''")), 0);
}

TEST_P(Logging, FilteredAddressesAreNotCounted) {
    setApp("vrx_log_IP_filter", Variant("10.0.0.1-10.0.0.20, 10.0.0.12"));
    view("2", nullptr, "10.0.0.7");
    view("2", nullptr, "10.0.0.12");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(0, 0));
    view("2", nullptr, "10.0.0.21");
    view("2", nullptr, "10.0.0.2 ");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(1, 1));
    setApp("vrx_log_IP_filter", Variant("10.0.0.12"));
    view("2", nullptr, "10.0.0.1");  // contained in the entry, but not the entry
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(2, 1));
}

TEST_P(Logging, ConcurrentViewsAreAllCounted) {
    // Each request has its own connection, as the web host's pool gives them.
    constexpr int threads = 4, views = 10;
    std::vector<std::thread> workers;
    auto app = current_->application();
    auto serverObject = current_->server();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            auto conn = db().connect();
            auto session = std::make_shared<platform::asp::MemorySession>("S" + std::to_string(t));
            for (int i = 0; i < views; ++i) {
                auto ctx = std::make_shared<platform::asp::ObjectContext>(
                    session, app, std::make_shared<platform::asp::MemoryRequest>(platform::asp::RequestData{}),
                    std::make_shared<platform::asp::MemoryResponse>(session), serverObject);
                cServer s(ctx);
                s.connect(Variant(conn));
                s.logPage("01.en.01");
            }
        });
    }
    for (auto& w : workers) w.join();
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(threads * views, threads));
}

TEST_P(Logging, ViewsWhileTheHitStoreIsLockedWaitAndAreCountedByALaterTurn) {
    view("2");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(1, 1));
    // Another writer holds what the hit counts are written to: their file on SQLite, the rows
    // of the day on PostgreSQL. The views neither wait for it nor fail.
    auto other = db().connect();
    other->BeginTrans();
    other->Execute("update VORPIX_LOGGING set hits = hits");
    const std::int64_t before = HitBacklog::process().waiting();
    auto second = std::make_shared<platform::asp::MemorySession>("SESSION-B");
    EXPECT_NO_THROW(view("2"));
    EXPECT_NO_THROW(view("2", second));
    EXPECT_NO_THROW(view("1"));  // the first view of its day, whose row is still to be made
    EXPECT_EQ(storedToday("01.en.01"), std::make_pair(1, 1));
    EXPECT_EQ(storedToday("01.en"), std::make_pair(0, 0));
    EXPECT_EQ(HitBacklog::process().waiting(), before + 3);
    // The session's memory of what it saw is kept as if counted: the next view is no unique one.
    EXPECT_EQ(sessionText("vorpix_visited_pages"), ",01.en.01,,01.en,");
    other->RollbackTrans();
    view("2", std::make_shared<platform::asp::MemorySession>("SESSION-C"));
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(4, 3));
    EXPECT_EQ(hitsToday("01.en"), std::make_pair(1, 1));
    EXPECT_EQ(HitBacklog::process().waiting(), before);
}

// A backlog of a host of its own, whose clock the test moves: each call a little later.
struct HostBacklog {
    std::atomic<int> ticks{0};
    HitBacklog backlog{[this] {
        return std::chrono::steady_clock::time_point{} + HitBacklog::kTurnEvery * 10 +
               ticks.fetch_add(1) * (HitBacklog::kTurnEvery / 2);
    }};
};

TEST_P(Logging, AViewsTurnIsSpacedAndWholeOrNothingWhenALockRefusesIt) {
    view("2");
    view("1");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(1, 1));
    HostBacklog host;
    auto conn = db().connect();
    auto take = [&] { return writeWaitingHits(host.backlog, *conn, store(), HitBacklog::Turn::Spaced); };
    // One of the turn's two rows is held: on SQLite the whole file, on PostgreSQL that row only,
    // after the row of 01.en that the turn writes first. Nothing of the turn is written.
    auto other = db().connect();
    other->BeginTrans();
    other->Execute("update VORPIX_LOGGING set hits = hits where nodeId = '01.en.01'");
    ASSERT_TRUE(host.backlog.add({store(), "01.en", "20240305"}, false));
    ASSERT_TRUE(host.backlog.add({store(), "01.en.01", "20240305"}, true));
    ASSERT_TRUE(host.backlog.add({store(), "01.en.01", "20240305"}, false));
    EXPECT_FALSE(take());
    EXPECT_EQ(storedToday("01.en"), std::make_pair(1, 1));
    EXPECT_EQ(storedToday("01.en.01"), std::make_pair(1, 1));
    EXPECT_EQ(host.backlog.waiting(), 3);
    other->RollbackTrans();
    // The next turn comes only once the last one is old enough: the clock moves half the spacing
    // a look.
    EXPECT_TRUE(take());
    EXPECT_EQ(host.backlog.waiting(), 3);
    EXPECT_TRUE(take());
    EXPECT_EQ(host.backlog.waiting(), 0);
    EXPECT_EQ(storedToday("01.en"), std::make_pair(2, 1));
    EXPECT_EQ(storedToday("01.en.01"), std::make_pair(3, 2));
}

TEST_P(Logging, ManyHostsWritingAtOnceCountEveryViewOnce) {
    // Hosts of one database, each with threads of its own that add views and take turns on their
    // own connections; their turns meet on the same rows, some of which are still to be made.
    constexpr int hosts = 3, threadsPerHost = 2, views = 30;
    const char* pages[] = {"01.en", "01.en.01", "01.en.02", "01.en.03"};
    std::vector<std::unique_ptr<HostBacklog>> backlogs;
    for (int h = 0; h < hosts; ++h) backlogs.push_back(std::make_unique<HostBacklog>());
    std::vector<std::thread> workers;
    const std::string target = store();
    for (int h = 0; h < hosts; ++h)
        for (int t = 0; t < threadsPerHost; ++t)
            workers.emplace_back([&, h, t] {
                auto conn = db().connect();
                for (int i = 0; i < views; ++i) {
                    const char* page = pages[(i + t + h) % 4];
                    ASSERT_TRUE(backlogs[h]->backlog.add({target, page, "20240305"}, i < 4));
                    writeWaitingHits(backlogs[h]->backlog, *conn, target, HitBacklog::Turn::Spaced);
                }
            });
    for (auto& w : workers) w.join();
    // Each host's clean stop: its turn waits for the others' locks; what one still refuses (a
    // database deadlock breaking the tie) waits for its next turn, and nothing is left over.
    auto conn = db().connect();
    for (auto& host : backlogs) {
        for (int turn = 0; turn < 20 && host->backlog.waiting() > 0; ++turn)
            writeWaitingHits(host->backlog, *conn, store(), HitBacklog::Turn::Now);
        EXPECT_EQ(host->backlog.waiting(), 0);
    }
    int hits = 0, uniques = 0;
    for (const char* page : pages) {
        auto [h, u] = storedToday(page);
        hits += h;
        uniques += u;
    }
    EXPECT_EQ(hits, hosts * threadsPerHost * views);
    EXPECT_EQ(uniques, hosts * threadsPerHost * 4);
}

TEST_P(Logging, AHostsCleanStopWritesTheViewsItStillKeeps) {
    view("2");
    written();
    // Views that came within the spacing of the last turn are kept, not written.
    auto other = std::make_shared<platform::asp::MemorySession>("SESSION-B");
    for (int i = 0; i < 3; ++i) view("2", other);
    view("1", other);
    vorpix::Setup(current_).endApplication();
    EXPECT_EQ(storedToday("01.en.01"), std::make_pair(4, 2));
    EXPECT_EQ(storedToday("01.en"), std::make_pair(1, 1));
}

VORPIX_DATABASE_TEST_SUITE(Logging);

}  // namespace
}  // namespace vorpix::pageserver::tests
