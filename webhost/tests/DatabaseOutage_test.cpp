// DatabaseOutage_test.cpp - a database that is away for a moment is answered 503, not 500, and
// nothing is refused once it answers again: the engines' messages of an outage told from other
// failures, and, over HTTP against the real vorpix-web on PostgreSQL, the sessions killed under a
// running host and a server of the test's own stopped and started under load.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "OwnPostgres.h"

#include "ServerProcess.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "webhost/DatabaseOutage.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

TEST(DatabaseOutage, TheEnginesWordsForAnOutageAreToldFromOtherFailures) {
    struct Case {
        const char* text;
        bool outage;
        bool silent = false;  // every request would wait as long: the host answers the rest at once
    } cases[] = {
        {"PostgreSQL: connection to server at \"127.0.0.1\", port 5432 failed: Connection refused", true},
        {"Error in function getPage !\r\nPostgreSQL: server closed the connection unexpectedly", true},
        {"PostgreSQL: terminating connection due to administrator command", true},
        {"PostgreSQL: terminating connection due to idle-in-transaction timeout", true},
        {"PostgreSQL: FATAL:  sorry, too many clients already", true},
        {"PostgreSQL: the database system is shutting down", true},
        {"PostgreSQL: could not extend file \"base/16384/2619\": No space left on device", true},
        {"PostgreSQL: the connection to server was lost: the server said nothing for 5 s and takes no connection either", true, true},
        {"Error in function getPage !\r\nPostgreSQL: the connection to server was lost: the server said nothing for 2 s "
         "and takes no connection either", true, true},
        {"PostgreSQL: connection to server at \"10.0.0.7\", port 5432 failed: timeout expired", true, true},
        {"PostgreSQL: canceling statement due to statement timeout", true},
        {"PostgreSQL: canceling statement due to lock timeout", true},
        {"SQLite: database or disk is full", true},
        {"SQLite: database is locked", true},
        {"SQLite: unable to open database file", true},
        {"PostgreSQL: syntax error at or near \"form\"", false},
        {"SQLite: no such table: VORPIX_PAGES", false},
        {"PostgreSQL: duplicate key value violates unique constraint", false},
        {"Permission denied", false},
        {"the page's template says: connection refused", false},  // not the engine's words
        {"the page's template says: timeout expired", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(webhost::isDatabaseOutage(c.text), c.outage) << c.text;
        EXPECT_EQ(webhost::isDatabaseSilent(c.text), c.silent) << c.text;
    }
}

// Every session of the host's database ended by the server (as an administrator's kill does) while
// the server goes on answering: the host lends none of them again, and no request is refused.
TEST(DatabaseOutageRoad, SessionsKilledUnderTheHostAreNotLentAgainAndNoRequestIsRefused) {
    const char* base = std::getenv("VORPIX_PG_CONN");
    if (!base || !*base) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    if (std::string(base).find("://") != std::string::npos) GTEST_SKIP() << "needs a key=value connection text";
    const std::string name = "vorpix_outage_" + std::to_string(::getpid());
    auto admin = std::make_shared<platform::ado::Connection>();
    admin->Open(base);
    admin->Execute("drop database if exists " + name);
    admin->Execute("create database " + name);
    const std::string text = std::string(base) + " dbname=" + name;
    const fs::path folder = fs::temp_directory_path() / ("vorpix-outage-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    {
        webhost::demo::prepareDemoInstallation(folder);
        auto own = std::make_shared<platform::ado::Connection>();
        own->Open(text);
        own->Execute("create extension if not exists citext");
        webhost::demo::copyDatabase(folder / "vorpix.db", own);
        own->Close();
        setStartupValues(folder, {{"vorpix_odbc", text}});
        ServerProcess server(folder);
        ASSERT_TRUE(server.started()) << server.log();
        httplib::Client c("127.0.0.1", server.port());
        c.set_read_timeout(30, 0);
        auto before = c.Get("/vrx.asp?pageId=2");
        ASSERT_TRUE(before);
        ASSERT_EQ(before->status, 200);

        admin->Execute("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + name + "'");
        // Until the sessions have ended (each has said so on its connection).
        for (int turn = 0;; ++turn) {
            platform::ado::Recordset rs;
            rs.Open("select count(*) from pg_stat_activity where datname = '" + name + "'", admin);
            if (platform::vb::CLng(rs.Fields(std::size_t(0)).Value()) == 0) break;
            ASSERT_LT(turn, 600000) << "the sessions were never ended";
        }
        for (int i = 0; i < 16; ++i) {
            auto after = c.Get("/vrx.asp?pageId=2");
            ASSERT_TRUE(after);
            EXPECT_EQ(after->status, 200) << after->body << server.log();
        }
        EXPECT_EQ(server.log().find("database unavailable"), std::string::npos) << server.log();
    }
    fs::remove_all(folder);
    admin->Execute("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + name + "'");
    admin->Execute("drop database if exists " + name);
    admin->Close();
}

// The host's database server stopped and started again under load: while it is down a visitor is
// told to come back later, and once it answers again not one request is refused, whatever sessions
// of the host's pool the stop ended (each would fail once if it were lent again).
TEST(DatabaseOutageRoad, AServerStoppedAndStartedUnderLoadRefusesNoRequestOnceItAnswers) {
    if (OwnPostgres::programs().empty()) GTEST_SKIP() << "the postgresql package is not installed (scripts/install-deps)";
    OwnPostgres pg;
    ASSERT_TRUE(pg.started()) << pg.log();
    const std::string text = pg.connection("vorpix_outage");
    {
        platform::ado::Connection admin;
        admin.Open(pg.connection("postgres"));
        admin.Execute("create database vorpix_outage");
    }
    const fs::path folder = fs::temp_directory_path() / ("vorpix-restart-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    webhost::demo::prepareDemoInstallation(folder);
    {
        auto own = std::make_shared<platform::ado::Connection>();
        own->Open(text);
        webhost::demo::copyDatabase(folder / "vorpix.db", own);
    }
    setStartupValues(folder, {{"vorpix_odbc", text}});
    {
        ServerProcess server(folder);
        ASSERT_TRUE(server.started()) << server.log();
        // Visitors at once, each asking for a page: the answers' statuses and the first words of
        // any other answer than 200.
        constexpr int kVisitors = 12;
        auto burst = [&] {
            std::vector<std::string> refused;
            std::mutex mutex;
            std::vector<std::thread> visitors;
            for (int i = 0; i < kVisitors; ++i)
                visitors.emplace_back([&] {
                    httplib::Client c("127.0.0.1", server.port());
                    c.set_read_timeout(60, 0);
                    auto res = c.Get("/vrx.asp?pageId=2");
                    if (res && res->status == 200) return;
                    std::lock_guard lock(mutex);
                    refused.push_back(res ? std::to_string(res->status) + " " + res->body.substr(0, 120) : "no answer");
                });
            for (auto& v : visitors) v.join();
            return refused;
        };
        // The host's pool fills with sessions, all of which the stop ends.
        for (int round = 0; round < 3; ++round) ASSERT_EQ(burst(), std::vector<std::string>{}) << server.log();
        ASSERT_TRUE(pg.stop()) << pg.log();
        httplib::Client c("127.0.0.1", server.port());
        c.set_read_timeout(60, 0);
        auto away = c.Get("/vrx.asp?pageId=2");
        ASSERT_TRUE(away);
        EXPECT_EQ(away->status, 503) << away->body;
        EXPECT_NE(away->body.find("not available right now"), std::string::npos) << away->body;
        EXPECT_FALSE(away->get_header_value("Retry-After").empty());
        EXPECT_TRUE(server.waitForLog("database unavailable")) << server.log();
        ASSERT_TRUE(pg.start()) << pg.log();
        std::vector<std::string> refusedAfter;
        for (int round = 0; round < 6; ++round)
            for (auto& r : burst()) refusedAfter.push_back(r);
        EXPECT_TRUE(refusedAfter.empty()) << refusedAfter.size() << " refused after the restart, first: "
                                          << (refusedAfter.empty() ? "" : refusedAfter.front()) << "\n" << server.log();
        EXPECT_EQ(server.log().find("pipeline"), std::string::npos) << server.log();
        EXPECT_EQ(server.log().find("\" 500 "), std::string::npos) << server.log();
    }
    fs::remove_all(folder);
}

// The host's database server frozen (its own processes stopped, as a hung machine or a cut cable
// leaves it: connections are taken and nothing answers) under a crowd of visitors, on a host of
// few threads: the first requests find it silent within their waits (twice vorpix_odbc_timeout:
// a silent server is asked whether it still answers before it is given up), the host knows it
// from then on, and every other page is answered 503 at once; the style sheets and pictures of
// the site's design never wait for a thread that waits for the database; once the server goes on
// again the host finds it answering by itself, and a crowd as large is answered whole, none on a
// session given up during the freeze.
TEST(DatabaseOutageRoad, AFrozenServerIsAnswered503WithinItsWaitFilesAreServedMeanwhileAndAllAnswerAtOnceAfter) {
    if (OwnPostgres::programs().empty()) GTEST_SKIP() << "the postgresql package is not installed (scripts/install-deps)";
    OwnPostgres pg;
    ASSERT_TRUE(pg.started()) << pg.log();
    const std::string text = pg.connection("vorpix_freeze");
    {
        platform::ado::Connection admin;
        admin.Open(pg.connection("postgres"));
        admin.Execute("create database vorpix_freeze");
    }
    const fs::path folder = fs::temp_directory_path() / ("vorpix-freeze-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    webhost::demo::prepareDemoInstallation(folder);
    {
        auto own = std::make_shared<platform::ado::Connection>();
        own->Open(text);
        webhost::demo::copyDatabase(folder / "vorpix.db", own);
    }
    constexpr auto kTimeout = std::chrono::seconds(2);
    setStartupValues(folder, {{"vorpix_odbc", text}, {"vorpix_odbc_timeout", std::to_string(kTimeout.count())}});
    // The bounds the README states: a page within twice the wait and a few seconds more, a file
    // of the design within a second.
    const auto pageBound = 2 * kTimeout + std::chrono::seconds(3);
    const auto fileBound = std::chrono::seconds(1);
    constexpr int kCrowd = 200;
    {
        ServerProcess server(folder, {"--threads", "8"});
        ASSERT_TRUE(server.started()) << server.log();
        struct Asked {
            int status = 0;  // 0: no answer
            std::chrono::steady_clock::duration took{};
            std::string body;
        };
        auto ask = [&](const std::string& target, const std::string& cookie = {}) {
            httplib::Client c("127.0.0.1", server.port());
            c.set_read_timeout(120, 0);
            httplib::Headers headers;
            if (!cookie.empty()) headers.emplace("Cookie", cookie);
            const auto start = std::chrono::steady_clock::now();
            auto res = c.Get(target, headers);
            Asked a;
            a.took = std::chrono::steady_clock::now() - start;
            if (res) a.status = res->status, a.body = res->body.substr(0, 200);
            return a;
        };
        // The crowd at once, new visitors and a known one by turns, answering into `answers`.
        auto crowd = [&](std::vector<Asked>& answers, const std::string& cookie) {
            answers.assign(kCrowd, {});
            std::vector<std::thread> visitors;
            for (int i = 0; i < kCrowd; ++i)
                visitors.emplace_back([&answers, &ask, cookie, i] {
                    answers[i] = ask(i % 3 ? "/vrx.asp?pageId=2" : "/vrx.asp?pageId=3", i % 2 ? cookie : std::string());
                });
            return visitors;
        };
        // A visitor whose session is started, and the host's pools filled with sessions.
        std::string cookie;
        {
            httplib::Client c("127.0.0.1", server.port());
            auto res = c.Get("/vrx.asp?pageId=2");
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200);
            const std::string set = res->get_header_value("Set-Cookie");
            cookie = set.substr(0, set.find(';'));
        }
        for (int i = 0; i < 8; ++i) ASSERT_EQ(ask("/vrx.asp?pageId=2").status, 200);

        ASSERT_TRUE(pg.freeze()) << "the server's processes could not be stopped\n" << pg.log();
        std::vector<Asked> answers;
        auto visitors = crowd(answers, cookie);
        // Meanwhile the design's files, which need no database, for new visitors and known ones.
        for (const std::string& who : {std::string(), cookie})
            for (const char* file : {"/stylesheets/01/en/demo.css", "/vorpix/images/spacer.gif", "/favicon.ico"}) {
                const Asked a = ask(file, who);
                EXPECT_EQ(a.status, 200) << file << ": " << a.body;
                EXPECT_LT(a.took, fileBound) << file;
            }
        // A picture of the images folder goes through the visitors' folder rights, which the
        // database holds: it is answered within the pages' bound.
        const Asked picture = ask("/images/01/harbour.png", cookie);
        EXPECT_NE(picture.status, 0);
        EXPECT_LT(picture.took, pageBound);
        for (auto& v : visitors) v.join();
        int late = 0;
        for (const Asked& a : answers) {
            EXPECT_EQ(a.status, 503) << a.body;
            late += a.took >= pageBound;
        }
        EXPECT_EQ(late, 0) << "pages answered after " << pageBound.count() << " s\n" << server.log();
        // Asked later, while the server stays frozen: at once.
        for (int i = 0; i < 3; ++i) {
            const Asked a = ask("/vrx.asp?pageId=2", cookie);
            EXPECT_EQ(a.status, 503) << a.body;
            EXPECT_LT(a.took, fileBound);
            EXPECT_LT(ask("/stylesheets/01/en/demo.css").took, fileBound);
        }

        ASSERT_TRUE(pg.thaw()) << pg.log();
        // Until the host has found the server answering again (it asks by itself).
        for (int turn = 0; ask("/vrx.asp?pageId=2", cookie).status != 200; ++turn) {
            ASSERT_LT(turn, 2000) << "the host never found the server again\n" << server.log();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::vector<Asked> after;
        auto afterVisitors = crowd(after, cookie);
        for (auto& v : afterVisitors) v.join();
        std::vector<std::string> refused;
        for (const Asked& a : after)
            if (a.status != 200) refused.push_back(std::to_string(a.status) + " " + a.body);
        EXPECT_TRUE(refused.empty()) << refused.size() << " refused after the thaw, first: "
                                     << (refused.empty() ? "" : refused.front()) << "\n" << server.log();
        EXPECT_EQ(server.log().find("\" 500 "), std::string::npos) << server.log();
    }
    fs::remove_all(folder);
}
