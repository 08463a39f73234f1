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

TEST_P(Logging, ASessionVisitingManyPagesCountsEachOnceAsUnique) {
    // Hundreds of pages seen by one session, each again in other letters; another session sees
    // some of them once. Every row is counted exactly, and the session's list reads as it always did.
    constexpr int pages = 240;
    auto pathOf = [](int i, bool capitals) {
        return std::string(capitals ? "01.EN.P" : "01.en.p") + std::to_string(1000 + i);
    };
    std::string list;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < pages; ++i) {
            view(pathOf(i, round == 1).c_str());
            if (round == 0) list += "," + pathOf(i, false) + ",";
        }
    EXPECT_EQ(sessionText("vorpix_visited_pages"), list);
    auto other = std::make_shared<platform::asp::MemorySession>("SESSION-B");
    for (int i = 0; i < pages; i += 7) view(pathOf(i, false).c_str(), other);
    written();
    EXPECT_EQ(platform::vb::CLng(scalar("select count(*) from VORPIX_LOGGING where yyyymmdd = '20240305' and "
                                        "nodeId like '01.en.p%'")),
              pages);
    EXPECT_EQ(platform::vb::CLng(scalar("select sum(hits) from VORPIX_LOGGING where yyyymmdd = '20240305' and "
                                        "nodeId like '01.en.p%'")),
              2 * pages + (pages + 6) / 7);
    EXPECT_EQ(platform::vb::CLng(scalar("select sum(uniqueHits) from VORPIX_LOGGING where yyyymmdd = '20240305' and "
                                        "nodeId like '01.en.p%'")),
              pages + (pages + 6) / 7);
    EXPECT_EQ(storedToday("01.en.p1007"), std::make_pair(3, 2));
    EXPECT_EQ(storedToday("01.en.p1008"), std::make_pair(2, 1));
}

TEST_P(Logging, TheSessionsListAsAPageRewroteItDecidesWhatIsUnique) {
    view("2");
    view("1");
    // A page's own code empties the list, then names a page in other letters.
    session().SetValue("vorpix_visited_pages", Variant(""));
    view("2");
    EXPECT_EQ(sessionText("vorpix_visited_pages"), ",01.en.01,");
    session().SetValue("vorpix_visited_pages", Variant(",01.EN,"));
    view("1");
    view("2");
    EXPECT_EQ(sessionText("vorpix_visited_pages"), ",01.EN,,01.en.01,");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(3, 3));
    EXPECT_EQ(hitsToday("01.en"), std::make_pair(2, 1));
}

TEST_P(Logging, APagesFirstViewOfANewDayMakesItsRow) {
    view("2");
    view("2");
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(2, 1));
    {
        // The next day the session that saw the page comes again, first, then another one.
        platform::vb::ScopedClock nextDay(platform::com::DateValue{platform::vb::DateSerial(2024, 3, 6).serial + 0.5});
        view("2");
        view("2");
        view("2", std::make_shared<platform::asp::MemorySession>("SESSION-B"));
        view("1");
        written();
    }
    auto counts = [&](const char* node, const char* day) {
        const std::string where = std::string(" from VORPIX_LOGGING where nodeId = '") + node + "' and yyyymmdd = '" +
                                  day + "'";
        return std::vector<int>{platform::vb::CLng(scalar("select count(*)" + where)),
                                platform::vb::CLng(scalar("select max(hits)" + where)),
                                platform::vb::CLng(scalar("select max(uniqueHits)" + where)),
                                platform::vb::CLng(scalar("select max(yyyy * 10000 + mm * 100 + dd)" + where))};
    };
    EXPECT_EQ(counts("01.en.01", "20240306"), (std::vector<int>{1, 3, 2, 20240306}));
    EXPECT_EQ(counts("01.en", "20240306"), (std::vector<int>{1, 1, 1, 20240306}));
    EXPECT_EQ(storedToday("01.en.01"), std::make_pair(2, 1));
    EXPECT_EQ(platform::vb::TextOf(scalar("select max(site) from VORPIX_LOGGING where yyyymmdd = '20240306'")), "01");
    EXPECT_EQ(platform::vb::TextOf(scalar("select min(lang) from VORPIX_LOGGING where yyyymmdd = '20240306'")), "en");
    EXPECT_EQ(sessionText("vorpix_visited_pages"), ",01.en.01,,01.en,");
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

TEST_P(Logging, ATurnOverManyPagesAddsToTheRowsThereAndMakesTheOthers) {
    // Pages of two days, every third one with its row already there; the turn holds them all.
    constexpr int pages = 40;
    auto node = [](int p) { return "01.en." + std::to_string(10 + p); };
    auto day = [](int p) { return p % 2 ? std::string("20240305") : std::string("20240306"); };
    for (int p = 0; p < pages; p += 3)
        exec("insert into VORPIX_LOGGING (site, lang, nodeId, yyyymmdd, yyyy, mm, dd, hits, uniqueHits) values "
                "('01', 'en', '" + node(p) + "', '" + day(p) + "', 2024, 3, " + day(p).substr(6) + ", 5, 2)");
    HostBacklog host;
    for (int p = 0; p < pages; ++p)
        for (int v = 0; v <= p % 4; ++v) ASSERT_TRUE(host.backlog.add({store(), node(p), day(p)}, v == 1));
    auto conn = db().connect();
    EXPECT_TRUE(writeWaitingHits(host.backlog, *conn, store(), HitBacklog::Turn::Now));
    EXPECT_EQ(host.backlog.waiting(), 0);
    for (int p = 0; p < pages; ++p) {
        const std::string where = " from VORPIX_LOGGING where nodeId = '" + node(p) + "' and yyyymmdd = '" + day(p) + "'";
        const int views = p % 4 + 1, uniques = views > 1 ? 1 : 0;
        // A row made by the turn counts its first view as unique unless that view was one anyway.
        const std::vector<int> expected = p % 3 == 0 ? std::vector<int>{1, 5 + views, 2 + uniques}
                                                     : std::vector<int>{1, views, uniques + 1};
        EXPECT_EQ((std::vector<int>{platform::vb::CLng(scalar("select count(*)" + where)),
                                    platform::vb::CLng(scalar("select max(hits)" + where)),
                                    platform::vb::CLng(scalar("select max(uniqueHits)" + where))}),
                  expected)
            << node(p);
        EXPECT_EQ(platform::vb::CLng(scalar("select max(yyyy * 10000 + mm * 100 + dd)" + where)), std::stoi(day(p)));
        EXPECT_EQ(platform::vb::TextOf(scalar("select max(site)" + where)) +
                      platform::vb::TextOf(scalar("select max(lang)" + where)),
                  "01en");
    }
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

TEST(HitBacklogEnd, ViewsLeftAtTheEndAreReportedWhereTheirDatabaseRefusedThem) {
    // What the process says when it ends with views of two databases waiting: only those whose
    // last turn their database refused are lost to it; the others no turn was taken for (a
    // program without a host, over a database of its own).
    struct Case {
        const char* what;
        bool refusedThenWritten;
        bool refusedLast;
        const char* said;
    };
    const Case cases[] = {
        {"no turn taken", false, false, ""},
        {"the last turn refused", false, true,
         "vorpix: 2 page views were not counted, the hit store having refused them until the end: 01.en.01 (20240305)\n"},
        {"a refused turn written later", true, false, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        {
            HitBacklog backlog;
            ASSERT_TRUE(backlog.add({"other", "01.en", "20240305"}, true));
            HitCounts batch;
            if (c.refusedThenWritten) {
                ASSERT_TRUE(backlog.add({"store", "01.en.02", "20240305"}, true));
                ASSERT_TRUE(backlog.take("store", batch));
                backlog.giveBack(batch);
                ASSERT_TRUE(backlog.take("store", batch));
                backlog.giveBack({});
            }
            ASSERT_TRUE(backlog.add({"store", "01.en.01", "20240305"}, true));
            ASSERT_TRUE(backlog.add({"store", "01.en.01", "20240305"}, false));
            if (c.refusedLast) {
                ASSERT_TRUE(backlog.take("store", batch));
                backlog.giveBack(batch);
            }
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said) << c.what;
    }
}

VORPIX_DATABASE_TEST_SUITE(Logging);

}  // namespace
}  // namespace vorpix::pageserver::tests
