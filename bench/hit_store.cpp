// hit_store.cpp - a public page's time while the store of the hit counts is locked by another
// writer, beside its time while the store is free, in one run: the real host (in this process,
// over HTTP on 127.0.0.1) serving the demo installation on SQLite.
//   BM_Page/free     the demo's about page, one visitor after another, the hit store free
//   BM_Page/locked   the same while another connection holds the write lock of the hit counts'
//                    file (vorpix-audit.db) for the whole run
// After the runs it prints how many views waited to be counted when the lock went, and how many
// still wait after one more view with the store free, a turn's spacing later (none: the later
// view's turn wrote them).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "cms/core/Registration.h"
#include "cms/pageserver/HitBacklog.h"
#include "webhost/Startup.h"
#include "webhost/WebHost.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/handlers/SiteHandlers.h"

namespace {

namespace fs = std::filesystem;

struct Site {
    fs::path folder = fs::temp_directory_path() / ("vorpix-bench-hits-" + std::to_string(::getpid()));
    std::FILE* logFile = std::tmpfile();
    std::unique_ptr<webhost::RequestLog> log = std::make_unique<webhost::RequestLog>(logFile);
    std::unique_ptr<webhost::WebApplication> app;
    std::unique_ptr<webhost::WebHost> host;
    std::thread serving;
    int port = 0;

    Site() {
        webhost::demo::prepareDemoInstallation(folder);
        webhost::HostOptions options;
        options.install = folder;
        options.listenPort = 0;
        app = std::make_unique<webhost::WebApplication>(options, *log);
        app->registerLibrary = [] { vorpix::registerClasses(); };
        const std::string failure = webhost::startWebApplication(*app);
        if (!failure.empty()) throw std::runtime_error("the demo does not start: " + failure);
        webhost::registerSiteHandlers(app->handlers);
        host = std::make_unique<webhost::WebHost>(*app);
        port = host->bind();
        app->options.listenPort = port;
        serving = std::thread([this] { host->serve(); });
    }
    ~Site() {
        host->stop();
        serving.join();
        std::fclose(logFile);
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(folder, ec);
    }
};

Site& site() {
    static Site s;
    return s;
}

// Another program's write transaction on the hit counts' file, held while it lives.
class HeldHitStore {
public:
    explicit HeldHitStore(const fs::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot lock " + file.string());
    }
    ~HeldHitStore() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

void page(benchmark::State& state, bool locked) {
    Site& s = site();
    std::unique_ptr<HeldHitStore> held;
    if (locked) held = std::make_unique<HeldHitStore>(s.folder / "vorpix-audit.db");
    httplib::Client client("127.0.0.1", s.port);
    client.set_keep_alive(true);
    client.set_read_timeout(30);
    const std::string target = "/vrx.asp?pageId=" + std::to_string(webhost::demo::page::about);
    for (auto _ : state) {
        auto answer = client.Get(target);  // no cookie: a new visitor every time
        if (!answer || answer->status != 200) {
            state.SkipWithError("the page was not served");
            break;
        }
        benchmark::DoNotOptimize(answer->body.data());
    }
    if (locked) {
        const auto waiting = vorpix::pageserver::HitBacklog::process().waiting();
        held.reset();
        std::this_thread::sleep_for(vorpix::pageserver::HitBacklog::kTurnEvery);  // the next turn's due
        client.Get(target);
        std::printf("views waiting to be counted when the lock went: %lld; after one more view: %lld\n",
                    static_cast<long long>(waiting),
                    static_cast<long long>(vorpix::pageserver::HitBacklog::process().waiting()));
    }
}

BENCHMARK_CAPTURE(page, free, false)->Name("BM_Page/free")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page, locked, true)->Name("BM_Page/locked")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
