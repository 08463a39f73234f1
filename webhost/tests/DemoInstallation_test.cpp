// DemoInstallation_test.cpp - the demo's rows, written with their own ids, leave the database to
// number the next rows past them, on each road the demo's database is made by.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "cms/testsupport/TestDatabase.h"
#include "platform/ado/Connection.h"
#include "webhost/demo/DemoInstallation.h"

namespace {

namespace fs = std::filesystem;
using platform::ado::Engine;
using vorpix::testsupport::TestDatabase;

struct Folder {
    static inline int made = 0;
    fs::path path = fs::temp_directory_path() /
                    ("vorpix-demo-ids-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
    Folder() { fs::remove_all(path); }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::shared_ptr<platform::ado::Connection> open(const std::string& text) {
    auto c = std::make_shared<platform::ado::Connection>();
    c->Open(text);
    return c;
}

}  // namespace

TEST(DemoInstallation, EveryRoadOfTheDemosRowsLeavesTheIdentitiesPastThem) {
    Folder demo;
    webhost::demo::prepareDemoInstallation(demo.path);
    const fs::path file = demo.path / "vorpix.db";
    vorpix::testsupport::expectFreshIdentities(*open("sqlite:" + file.string()), "the demo on SQLite");
    if (!vorpix::testsupport::engineAvailable(Engine::PostgreSQL)) GTEST_SKIP() << "VORPIX_PG_CONN is not set";
    // vorpix-demo --database: the wizard's run with the demo site, into a database of its own.
    {
        Folder served;
        TestDatabase db(Engine::PostgreSQL, false);
        webhost::demo::prepareDemoInstallation(served.path, webhost::demo::demoFiles(), db.connectionText());
        vorpix::testsupport::expectFreshIdentities(*db.connect(), "vorpix-demo --database");
    }
    // The demo's SQLite database copied into a server's.
    TestDatabase db(Engine::PostgreSQL, false);
    webhost::demo::copyDatabase(file, db.connect());
    vorpix::testsupport::expectFreshIdentities(*db.connect(), "the demo copied");
}
