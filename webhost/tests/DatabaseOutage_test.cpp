// DatabaseOutage_test.cpp - a database that is away for a moment is answered 503, not 500: the
// engines' messages of an outage told from other failures, and, over HTTP against the real
// vorpix-web on PostgreSQL, the connections killed under a running host.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "ServerProcess.h"
#include "platform/ado/Connection.h"
#include "webhost/DatabaseOutage.h"
#include "webhost/demo/DemoInstallation.h"

using namespace webhost::testing;
namespace fs = std::filesystem;

TEST(DatabaseOutage, TheEnginesWordsForAnOutageAreToldFromOtherFailures) {
    struct Case {
        const char* text;
        bool outage;
    } cases[] = {
        {"PostgreSQL: connection to server at \"127.0.0.1\", port 5432 failed: Connection refused", true},
        {"Error in function getPage !\r\nPostgreSQL: server closed the connection unexpectedly", true},
        {"PostgreSQL: terminating connection due to administrator command", true},
        {"PostgreSQL: FATAL:  sorry, too many clients already", true},
        {"PostgreSQL: the database system is shutting down", true},
        {"PostgreSQL: could not extend file \"base/16384/2619\": No space left on device", true},
        {"SQLite: database or disk is full", true},
        {"SQLite: database is locked", true},
        {"SQLite: unable to open database file", true},
        {"PostgreSQL: syntax error at or near \"form\"", false},
        {"SQLite: no such table: VORPIX_PAGES", false},
        {"PostgreSQL: duplicate key value violates unique constraint", false},
        {"Permission denied", false},
        {"the page's template says: connection refused", false},  // not the engine's words
    };
    for (const auto& c : cases) EXPECT_EQ(webhost::isDatabaseOutage(c.text), c.outage) << c.text;
}

// Every connection of the host's database ended by the server (as a restart or a kill does): the
// next requests are told the site is unavailable for a moment, the log says why, and the host
// then serves again on fresh connections.
TEST(DatabaseOutageRoad, ConnectionsKilledUnderTheHostAre503AndTheHostRecovers) {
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
        auto during = c.Get("/vrx.asp?pageId=2");
        ASSERT_TRUE(during);
        EXPECT_EQ(during->status, 503) << during->body;
        EXPECT_NE(during->body.find("not available right now"), std::string::npos) << during->body;
        EXPECT_FALSE(during->get_header_value("Retry-After").empty());
        EXPECT_TRUE(server.waitForLog("database unavailable")) << server.log();
        EXPECT_EQ(server.log().find("\" 500 "), std::string::npos) << server.log();

        // Each dead connection is dropped when it fails; the pool then opens fresh ones.
        int status = 0;
        for (int i = 0; i < 64 && status != 200; ++i) {
            auto after = c.Get("/vrx.asp?pageId=2");
            ASSERT_TRUE(after);
            status = after->status;
            EXPECT_TRUE(status == 200 || status == 503) << status << after->body << server.log();
        }
        EXPECT_EQ(status, 200);
    }
    fs::remove_all(folder);
    admin->Execute("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" + name + "'");
    admin->Execute("drop database if exists " + name);
    admin->Close();
}
