// pageserver_road.cpp - the library's share of the public road: getPage, securityCheck,
// vorpix_preparePage, buildLinks and logPage for one page of the shared test installation
// (testdata/), on SQLite, one request after another, each step also on its own.
//
// Every request reads its rows and template files again, as the system demands; the numbers show
// where a request's time goes (bench/web/road.sh measures the whole host under load).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cms/core/GlobalAsa.h"
#include "cms/core/Schema.h"
#include "cms/core/Setup.h"
#include "cms/pageserver/cServer.h"
#include "platform/ado/Connection.h"
#include "platform/ado/StatementObserver.h"
#include "platform/vb/Conversions.h"
#include "platform/asp/ObjectContext.h"

namespace {

namespace asp = platform::asp;
namespace fs = std::filesystem;
using platform::com::Variant;

struct Installation {
    fs::path folder;
    std::shared_ptr<platform::ado::Connection> conn;
    std::shared_ptr<asp::MemoryApplication> app = std::make_shared<asp::MemoryApplication>();
    std::shared_ptr<asp::MemoryServer> server;

    Installation() {
        folder = fs::temp_directory_path() / ("vorpix-road-bench-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::copy(fs::path(VORPIX_SOURCE_DIR) / "testdata", folder, fs::copy_options::recursive);
        const std::string db = "sqlite:" + (folder / "bench.db").string();
        conn = std::make_shared<platform::ado::Connection>();
        conn->Open(db, "", "", platform::ado::OpenMode::CreateIfMissing);
        vorpix::Schema::create(*conn);
        std::ifstream in(folder / "seed.sql");
        std::ostringstream seed;
        seed << in.rdbuf();
        conn->Execute(seed.str());
        conn->Execute("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) values "
                      "(2, 1, 1, 0, N'<p>About us: <a href=\"page(01.en.03)\">the shop</a>, "
                      "<a href=\"page(01.en.01.01)\">the team</a>.</p>')");
        for (const auto& s : vorpix::readGlobalAsa((folder / "global.asa").string())) app->SetValue(s.key, s.value);
        app->SetValue("vorpix_odbc", Variant(db));
        app->SetValue("vorpix_install_path", Variant(folder.string() + "/"));
        server = std::make_shared<asp::MemoryServer>(folder / "wwwroot");
        auto ctx = context(std::make_shared<asp::MemorySession>("setup"));
        asp::ObjectContext::Scope scope(ctx);
        vorpix::Setup(ctx).initApplication();
    }
    ~Installation() {
        conn->Close();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::shared_ptr<asp::ObjectContext> context(std::shared_ptr<asp::MemorySession> session) {
        asp::RequestData data;
        data.path = "/vrx.asp";
        data.query = "pageId=2";
        data.headers = {{"Host", "www.example.com"}, {"User-Agent", "Mozilla/5.0"}};
        return std::make_shared<asp::ObjectContext>(session, app, std::make_shared<asp::MemoryRequest>(data),
                                                    std::make_shared<asp::MemoryResponse>(session), server);
    }
};

Installation& installation() {
    static Installation one;
    return one;
}

// One visitor's request of page 2, as the web host's public page runs it.
std::string request(Installation& inst, const std::shared_ptr<asp::MemorySession>& session,
                    const std::shared_ptr<platform::ado::Connection>& conn, benchmark::State& state) {
    auto ctx = inst.context(session);
    ctx->keepReads();  // as the web host's public page does
    asp::ObjectContext::Scope scope(ctx);
    // Everything up to the hit count seen as of one moment, as there.
    platform::ado::ReadSnapshot snapshot(*conn);
    vorpix::cServer s(ctx);
    s.connect(Variant(conn));
    s.setCodePage();
    s.getPage("2");
    if (!s.securityCheck().empty()) state.SkipWithError("redirected");
    std::string html = s.buildLinks(s.vorpix_preparePage(), "01");
    snapshot.end();
    s.logPage("2");
    return html;
}

void BM_Road(benchmark::State& state) {
    auto& inst = installation();
    auto session = std::make_shared<asp::MemorySession>("visitor");
    // The statements of one request, counted on a connection opened under an observer.
    int statements = 0;
    {
        platform::ado::ScopedStatementObserver count([&](const platform::ado::StatementEvent& e) {
            if (e.kind == platform::ado::StatementEvent::Kind::Statement) ++statements;
        });
        auto counted = std::make_shared<platform::ado::Connection>();
        counted->Open(platform::vb::TextOf(inst.app->Value("vorpix_odbc")));
        request(inst, std::make_shared<asp::MemorySession>("counted"), counted, state);
        statements = 0;
        request(inst, std::make_shared<asp::MemorySession>("counted"), counted, state);  // a first visit, once warm
        counted->Close();
    }
    std::size_t bytes = 0;
    for (auto _ : state) bytes += request(inst, session, inst.conn, state).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["statements"] = statements;
}
BENCHMARK(BM_Road)->Unit(benchmark::kMicrosecond);

// A reading step runs in a read snapshot of its own each time, as within a request; the hit count
// after it, as there.
template <typename Step>
void step(benchmark::State& state, Step&& run, bool reads = true) {
    auto& inst = installation();
    auto session = std::make_shared<asp::MemorySession>("visitor");
    auto ctx = inst.context(session);
    asp::ObjectContext::Scope scope(ctx);
    vorpix::cServer s(ctx);
    s.connect(Variant(inst.conn));
    s.getPage("2");
    std::string html = s.vorpix_preparePage();
    for (auto _ : state) {
        std::optional<platform::ado::ReadSnapshot> snapshot;
        if (reads) snapshot.emplace(*inst.conn);
        run(s, html);
    }
}

void BM_GetPage(benchmark::State& state) {
    step(state, [](vorpix::cServer& s, const std::string&) { s.getPage("2"); });
}
void BM_PreparePage(benchmark::State& state) {
    step(state, [](vorpix::cServer& s, const std::string&) { benchmark::DoNotOptimize(s.vorpix_preparePage()); });
}
void BM_BuildLinks(benchmark::State& state) {
    step(state, [](vorpix::cServer& s, const std::string& html) { benchmark::DoNotOptimize(s.buildLinks(html, "01")); });
}
void BM_LogPage(benchmark::State& state) {
    step(state, [](vorpix::cServer& s, const std::string&) { s.logPage("2"); }, false);
}
BENCHMARK(BM_GetPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreparePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
