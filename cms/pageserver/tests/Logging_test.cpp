// Logging_test.cpp - hits and unique hits per page and day, per session, and the address filter.
#include <gtest/gtest.h>

#include <thread>

#include "cms/pageserver/HitBacklog.h"
#include "cms/pageserver/tests/PageServerFixture.h"

namespace vorpix::pageserver::tests {
namespace {

using platform::com::Variant;

class Logging : public PageServerTest {
protected:
    std::pair<int, int> hitsToday(const char* node) {
        auto rows = platform::vb::CLng(scalar(std::string("select count(*) from VORPIX_LOGGING where nodeId = '") + node +
                                              "' and yyyymmdd = '20240305'"));
        EXPECT_LE(rows, 1) << "one row per page and day";
        if (rows == 0) return {0, 0};
        return {platform::vb::CLng(scalar(std::string("select hits from VORPIX_LOGGING where nodeId = '") + node +
                                          "' and yyyymmdd = '20240305'")),
                platform::vb::CLng(scalar(std::string("select uniqueHits from VORPIX_LOGGING where nodeId = '") + node +
                                          "' and yyyymmdd = '20240305'"))};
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

TEST_P(Logging, ViewsWhileTheHitStoreIsLockedAreCountedByALaterView) {
    view("2");
    // Another writer holds what the hit counts are written to: their file on SQLite, the rows
    // of the day on PostgreSQL. The views neither wait for it nor fail.
    auto other = db().connect();
    other->BeginTrans();
    other->Execute("update VORPIX_LOGGING set hits = hits");
    auto second = std::make_shared<platform::asp::MemorySession>("SESSION-B");
    EXPECT_NO_THROW(view("2"));
    EXPECT_NO_THROW(view("2", second));
    EXPECT_NO_THROW(view("1"));  // the first view of its day, whose row is still to be made
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(1, 1));
    EXPECT_EQ(hitsToday("01.en"), std::make_pair(0, 0));
    EXPECT_EQ(pageserver::HitBacklog::process().waiting(), 3);
    // The session's memory of what it saw is kept as if counted: the next view is no unique one.
    EXPECT_EQ(sessionText("vorpix_visited_pages"), ",01.en.01,,01.en,");
    other->RollbackTrans();
    // The next view, of any page, writes what waited, each to its own row.
    view("2", std::make_shared<platform::asp::MemorySession>("SESSION-C"));
    EXPECT_EQ(pageserver::HitBacklog::process().waiting(), 0);
    EXPECT_EQ(hitsToday("01.en.01"), std::make_pair(4, 3));
    EXPECT_EQ(hitsToday("01.en"), std::make_pair(1, 1));
}

VORPIX_DATABASE_TEST_SUITE(Logging);

}  // namespace
}  // namespace vorpix::pageserver::tests
