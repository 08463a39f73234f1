// pageserver_road.cpp - the library's share of the public road: setCodePage, getPage,
// securityCheck, vorpix_preparePage, buildLinks and logPage for pages of the demo installation
// (webhost/demo), one request after another, on SQLite and, when VORPIX_PG_CONN names a server, on
// PostgreSQL (a schema of its own, as the database tests make).
//
// Every request reads its rows and template files again, as the system demands; the numbers show
// where a request's time goes (bench/web/road.sh measures the whole host under load):
//   BM_Road/<engine>/<lockwait>  the demo's home page, with the statements and round trips of one
//                                request as the engine's driver sends them (set VORPIX_BENCH_SQL=1
//                                to print them); lockwait 0 as the layer switches the hit count's
//                                wait for locks now (carried by the statements that write), 1 as it
//                                did before (a statement of its own at every switch), in one run
//   BM_LogPage/<engine>/<lockwait> the hit count alone, both ways
//   BM_<step>/<engine>           each step of it on its own
//   BM_Links/<engine>/<n>/<m>    a page whose body holds n links (pages by path and by id, page
//                                addresses, a document, an outside address, in turn)
//   BM_Menu/<engine>/<n>/<m>     a page whose dynamic menu has n entries (each checked for access)
//   BM_Spread/<engine>/<mix>     views spread over the pages of a generated site of 400 pages (mix 1
//                                every page in turn, 2 a skewed mix) beside one page repeated (mix 0)
//                                and beside the same pages each repeated (mix 3),
//                                printed as a ratio after the runs, with the server's processor time
//                                a view on PostgreSQL and the shared buffer pages its sessions
//                                touched a view; keys 1 (PostgreSQL) with the tree paths' and the
//                                system codes' columns case-blind, as a database made before holds
//                                them until the upgrade turns them plain (keys 0)
//   BM_Site/<engine>/<pages>/<p> the home page (p 0) and a page four levels deep (p 1) of the demo
//                                grown by a generated tree of 100, 10,000 and 100,000 pages
//                                (webhost/demo/GeneratedPages.h), each size an installation of its own
// BM_Links and BM_Menu run first with the C library's own memory settings (memory:0), and again at
// the end with the memory kept for reuse as vorpix-web keeps it (memory:1), as every other run does.
// After the runs it prints the processor time each link and each menu entry adds to a request, and
// each site size's time of a request (real time: on PostgreSQL most of it is the server's) beside
// the 100-page site's; with --benchmark_repetitions=N it takes the lowest processor time and the
// median real time of each run's repetitions.
//
// Instructions a view: with --instructions it also runs itself under callgrind (valgrind), once per
// engine and view (the home page and the page four levels deep of the 100-page site), and prints
// the instructions of one view beside its statements and round trips; --instructions-before=PATH
// counts another build's pageserver_road the same way in the same run and prints the ratio. A view
// is counted from the page server's construction to the end of its hit count, five views one after
// another on one connection, and the median of the last four taken (their statements prepared,
// their files seen); callgrind counts instructions alike from run to run, where times vary with
// the machine's load. With --instructions-host-allocator the counted runs take the allocator
// vorpix-web links (jemalloc, preloaded), both builds alike; else the C library's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cms/core/GlobalAsa.h"
#include "cms/core/Schema.h"
#include "cms/core/Setup.h"
#include "cms/pageserver/cServer.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/StatementObserver.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "webhost/MemoryReuse.h"
#include "webhost/demo/DemoInstallation.h"
#include "webhost/demo/GeneratedPages.h"
#ifdef VORPIX_BENCH_POSTGRESQL
#include "cms/testsupport/TestDatabase.h"
#endif

namespace {

namespace asp = platform::asp;
namespace ado = platform::ado;
namespace fs = std::filesystem;
using platform::com::Variant;

// The generated pages, below the demo's website 01.en (none of them in its own menu):
//   100 01.en.10 with a menu of its 10 pages 101-110, 200 01.en.11 with a menu of its 90 pages
//   201-290; 300-302 01.en.12-14 with a body of 10, 100 and 1,000 links to the pages below 200.
constexpr int kMenuOf10 = 100, kMenuOf90 = 200, kLinks10 = 300;
constexpr int kLinkCounts[] = {10, 100, 1000};

std::string linkBody(int links) {
    std::string body = "<p>Links:</p>\r\n";
    for (int i = 0; i < links; ++i) {
        const int target = i % 90 + 1;
        char path[16];
        std::snprintf(path, sizeof path, "01.en.11.%02d", target);
        const std::string id = std::to_string(kMenuOf90 + target);
        switch (i % 5) {
        case 0: body += "<a href=\"page(" + std::string(path) + ")\">by path</a> "; break;
        case 1: body += "<a href=\"page(" + id + ")\">by id</a> "; break;
        case 2: body += "<a href=\"vrx.asp?pageId=" + id + "\">an address</a> "; break;
        case 3: body += "<a href=\"file(welcome.txt)\" target=\"_blank\">a document</a> "; break;
        default: body += "<a href=\"http://www.example.org/" + std::to_string(i) + "\">outside</a> "; break;
        }
    }
    return body;
}

void addGeneratedPages(ado::Connection& c) {
    c.BeginTrans();
    webhost::demo::PageBatch pages(c);
    // The bench's pages show no breadcrumb; those of a menu are its entries.
    auto add = [&](int id, const std::string& nodeId, int order, bool inMenu, const std::string& body) {
        pages.add({.id = id, .nodeId = nodeId, .orderId = order, .title = "Page " + std::to_string(id),
                   .inMenu = inMenu, .breadcrumb = false, .body = body});
    };
    for (auto [root, entries] : {std::pair{kMenuOf10, 10}, std::pair{kMenuOf90, 90}}) {
        char path[16];
        std::snprintf(path, sizeof path, "01.en.%02d", root == kMenuOf10 ? 10 : 11);
        add(root, path, root / 10, false, "<p>A page with a menu.</p>");
        for (int n = 1; n <= entries; ++n) {
            char child[40];
            std::snprintf(child, sizeof child, "%s.%02d", path, n);
            add(root + n, child, n, true, "");
        }
        c.Execute("insert into VORPIX_DYNMENU_LIVE (site, lang, pageId, minLevels, maxLevels, templateId, display, "
                  "deleted, modified, extranet) values ('01', 'en', " + std::to_string(root) + ", 1, 1, 3, 1, 0, 0, 0)");
    }
    for (int k = 0; k < 3; ++k) add(kLinks10 + k, "01.en." + std::to_string(12 + k), 30 + k, false, linkBody(kLinkCounts[k]));
    pages.flush();
    c.CommitTrans();
}

struct Installation {
    fs::path folder;
    std::string connectionText;
    std::shared_ptr<ado::Connection> conn;
    std::shared_ptr<asp::MemoryApplication> app = std::make_shared<asp::MemoryApplication>();
    std::shared_ptr<asp::MemoryServer> server;
    webhost::demo::GeneratedTree tree;
#ifdef VORPIX_BENCH_POSTGRESQL
    std::unique_ptr<vorpix::testsupport::TestDatabase> pg;
#endif

    // The demo with the bench's own pages, or (`sitePages` above 0) with a generated tree of that
    // many pages instead; on PostgreSQL with the key columns case-blind when `caseBlindKeys`.
    Installation(ado::Engine engine, int sitePages, bool caseBlindKeys = false) {
        folder = fs::temp_directory_path() / ("vorpix-road-bench-" + std::to_string(getpid()) + "-" +
                                              std::string(ado::engineName(engine)) + "-" + std::to_string(sitePages) +
                                              (caseBlindKeys ? "-caseblind" : ""));
        fs::remove_all(folder);
        webhost::demo::prepareDemoInstallation(folder);
        connectionText = "sqlite:" + (folder / "vorpix.db").string();
#ifdef VORPIX_BENCH_POSTGRESQL
        if (engine == ado::Engine::PostgreSQL) {
            pg = std::make_unique<vorpix::testsupport::TestDatabase>(ado::Engine::PostgreSQL, false);
            webhost::demo::copyDatabase(folder / "vorpix.db", pg->connect());
            connectionText = pg->connectionText();
        }
#endif
        conn = std::make_shared<ado::Connection>();
        conn->Open(connectionText);
        if (caseBlindKeys && engine == ado::Engine::PostgreSQL)
            for (const auto& t : vorpix::Schema::tables())
                for (const auto& c : t.columns)
                    if (c.kind == vorpix::ColumnKind::Key || c.kind == vorpix::ColumnKind::SystemCode)
                        conn->Execute("ALTER TABLE " + t.name + " ALTER COLUMN " + c.name + " TYPE citext");
        if (sitePages > 0)
            tree = webhost::demo::addGeneratedTree(*conn, sitePages);
        else
            addGeneratedPages(*conn);
        for (const auto& s : vorpix::readGlobalAsa((folder / "global.asa").string())) app->SetValue(s.key, s.value);
        app->SetValue("vorpix_odbc", Variant(connectionText));
        app->SetValue("vorpix_install_path", Variant(folder.string() + "/"));
        server = std::make_shared<asp::MemoryServer>(folder / "wwwroot");
        auto ctx = context(std::make_shared<asp::MemorySession>("setup"), 1);
        asp::ObjectContext::Scope scope(ctx);
        vorpix::Setup(ctx).initApplication();
    }
    ~Installation() {
        conn->Close();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::shared_ptr<asp::ObjectContext> context(std::shared_ptr<asp::MemorySession> session, int page) {
        asp::RequestData data;
        data.path = "/vrx.asp";
        data.query = "pageId=" + std::to_string(page);
        data.headers = {{"Host", "www.example.com"}, {"User-Agent", "Mozilla/5.0"}};
        return std::make_shared<asp::ObjectContext>(session, app, std::make_shared<asp::MemoryRequest>(data),
                                                    std::make_shared<asp::MemoryResponse>(session), server);
    }
};

bool engineAvailable(ado::Engine engine) {
#ifdef VORPIX_BENCH_POSTGRESQL
    return vorpix::testsupport::engineAvailable(engine);
#else
    return engine == ado::Engine::SQLite;
#endif
}

Installation& installation(ado::Engine engine, int sitePages = 0, bool caseBlindKeys = false) {
    static std::map<std::tuple<ado::Engine, int, bool>, std::unique_ptr<Installation>> made;
    auto& one = made[{engine, sitePages, caseBlindKeys}];
    if (!one) one = std::make_unique<Installation>(engine, sitePages, caseBlindKeys);
    return *one;
}

ado::Engine engineOf(benchmark::State& state) { return static_cast<ado::Engine>(state.range(0)); }

// One visitor's request of a page, as the web host's public page runs it.
std::string request(Installation& inst, int page, const std::shared_ptr<asp::MemorySession>& session,
                    const std::shared_ptr<ado::Connection>& conn, benchmark::State& state) {
    auto ctx = inst.context(session, page);
    ctx->keepReads();  // as the web host's public page does
    asp::ObjectContext::Scope scope(ctx);
    // Everything up to the hit count seen as of one moment, as there.
    ado::ReadSnapshot snapshot(*conn);
    vorpix::cServer s(ctx);
    s.connect(Variant(conn));
    s.setCodePage();
    s.getPage(std::to_string(page));
    if (!s.securityCheck().empty()) state.SkipWithError("redirected");
    std::string html = s.buildLinks(s.vorpix_preparePage(), "01");
    snapshot.end();
    s.logPage(std::to_string(page));
    return html;
}

// The process's memory as vorpix-web sets it, from the first run that asks for it on.
void asTheHost() {
    static const bool kept = (webhost::keepFreedMemoryForReuse(), true);
    (void)kept;
}

// The requests of one page, one after another, each in a session of its own that has seen it
// before (its hits count, its unique hit not).
void serve(benchmark::State& state, int page, bool hostMemory = true, int sitePages = 0) {
    if (hostMemory) asTheHost();
    const ado::Engine engine = engineOf(state);
    if (!engineAvailable(engine)) return state.SkipWithError("VORPIX_PG_CONN is not set");
    auto& inst = installation(engine, sitePages);
    if (page < 0) page = inst.tree.deepPageId;
    auto session = std::make_shared<asp::MemorySession>("visitor");
    std::size_t bytes = 0;
    for (auto _ : state) bytes += request(inst, page, session, inst.conn, state).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The way the hit count's wait for locks is switched for the run: state.range(1) 1 as before.
struct LockWaitWay {
    explicit LockWaitWay(const benchmark::State& state) { ado::switchLockWaitByStatements(state.range(1) != 0); }
    ~LockWaitWay() { ado::switchLockWaitByStatements(false); }
};

// The statements and round trips of one request of `page`, counted on a connection opened under
// an observer: a first visit, once the connection has served the page before (on PostgreSQL its
// statements are prepared then). With VORPIX_BENCH_SQL set, each run's statements are printed
// once ("->" opens a round trip, "+" goes along in it).
void countStatements(benchmark::State& state, Installation& inst, int page, const std::string& printedAs) {
    // Under callgrind (the instruction count's run) only the served views run.
    if (std::getenv("VORPIX_BENCH_VIEWS_ONLY") != nullptr) return;
    static std::map<std::string, bool> printed;  // the function runs again for each measurement
    const bool print = std::getenv("VORPIX_BENCH_SQL") != nullptr && !std::exchange(printed[printedAs], true);
    int statements = 0, trips = 0;
    {
        ado::ScopedStatementObserver count([&](const ado::StatementEvent& e) {
            ++statements;
            if (!e.together) ++trips;
            if (print)
                std::fprintf(stderr, "%s %s\n", e.together ? "  +" : "->",
                             e.kind == ado::StatementEvent::Kind::Statement ? std::string(e.sql).c_str()
                             : e.kind == ado::StatementEvent::Kind::Begin   ? "begin"
                                                                            : "commit");
        });
        auto counted = std::make_shared<ado::Connection>();
        counted->Open(inst.connectionText);
        for (int visit = 0; visit < 3; ++visit) {
            statements = trips = 0;
            if (print) std::fprintf(stderr, "--- %s, request %d\n", printedAs.c_str(), visit + 1);
            request(inst, page, std::make_shared<asp::MemorySession>("counted"), counted, state);
        }
        counted->Close();
    }
    state.counters["statements"] = statements;
    state.counters["round_trips"] = trips;
}

void BM_Road(benchmark::State& state) {
    const ado::Engine engine = engineOf(state);
    if (!engineAvailable(engine)) return state.SkipWithError("VORPIX_PG_CONN is not set");
    const LockWaitWay way(state);
    auto& inst = installation(engine);
    countStatements(state, inst, webhost::demo::page::home,
                    std::string(ado::engineName(engine)) + ", lockwait " + std::to_string(state.range(1)));
    serve(state, webhost::demo::page::home);
}

void BM_Links(benchmark::State& state) {
    int k = 0;
    while (kLinkCounts[k] != state.range(1)) ++k;
    serve(state, kLinks10 + k, state.range(2) != 0);
}
void BM_Menu(benchmark::State& state) {
    serve(state, state.range(1) == 10 ? kMenuOf10 : kMenuOf90, state.range(2) != 0);
}
// The site's size: the home page, or (-1) the generated tree's page four levels deep.
constexpr int kSiteSizes[] = {100, 10000, 100000};
void BM_Site(benchmark::State& state) {
    const ado::Engine engine = engineOf(state);
    if (!engineAvailable(engine)) return state.SkipWithError("VORPIX_PG_CONN is not set");
    const int pages = static_cast<int>(state.range(1));
    auto& inst = installation(engine, pages);
    const bool deep = state.range(2) != 0;
    countStatements(state, inst, deep ? inst.tree.deepPageId : webhost::demo::page::home,
                    std::string(ado::engineName(engine)) + ", " + std::to_string(pages) + " pages, " +
                        (deep ? "deep page" : "home page"));
    serve(state, deep ? -1 : webhost::demo::page::home, true, pages);
}

// Views spread over a site's pages beside one page asked again and again, on the generated site
// of kSpreadPages pages: mix 0 the page four levels deep alone, 1 every page of the tree in turn,
// 2 a skewed mix as real traffic has (a page's share falls with its rank, the tree's first pages
// the most asked), 3 every page in turn asked kRepeatedEach times at once (the pages of mix 1,
// each served as one page repeated: what mix 1 costs beyond it is the spreading alone, the pages
// themselves differing from the deep page in what they show). On PostgreSQL the server's processor time a view (its session's process, read
// from /proc: the server runs on this machine) is counted beside.
constexpr int kSpreadPages = 400;
constexpr int kRepeatedEach = 16;  // mix 3: the same pages as mix 1, each asked again at once
std::vector<int> spreadPages(const Installation& inst, int mix) {
    if (mix == 0) return {inst.tree.deepPageId};
    std::vector<int> all;
    for (int id = webhost::demo::kFirstGeneratedPageId; id < webhost::demo::kFirstGeneratedPageId + inst.tree.pages; ++id)
        all.push_back(id);
    if (mix == 1) return all;
    if (mix == 3) {
        std::vector<int> repeated;
        for (int id : all) repeated.insert(repeated.end(), kRepeatedEach, id);
        return repeated;
    }
    std::vector<double> weights;
    for (std::size_t rank = 1; rank <= all.size(); ++rank) weights.push_back(1.0 / static_cast<double>(rank));
    std::mt19937 random(127);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
    std::vector<int> mixed;
    for (int n = 0; n < 4000; ++n) mixed.push_back(all[pick(random)]);
    return mixed;
}

// The processor time (user and system) the process `pid` has had, in seconds; none where unread.
std::optional<double> processorSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::strtod(field.c_str(), nullptr);
        if (n == 15) {
            stime = std::strtod(field.c_str(), nullptr);
            return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return std::nullopt;
}

// The shared buffer pages the database's sessions have touched so far (found in the server's
// buffers or read into them), as the server counts them; none where unread. The bench's session
// hands its counts over first, as it would only once a second when idle.
std::optional<double> bufferPages(Installation& inst) {
    try {
        inst.conn->Execute("select pg_stat_force_next_flush()");
        ado::Recordset rs;
        rs.Open("select (blks_hit + blks_read)::float8 as pages from pg_stat_database where datname = current_database()",
                inst.conn);
        return rs["pages"].Value().asDouble();
    } catch (const platform::com::ComError&) {
        return std::nullopt;  // a server before 15 hands its counts over only as it sees fit
    }
}

void BM_Spread(benchmark::State& state) {
    asTheHost();
    const ado::Engine engine = engineOf(state);
    if (!engineAvailable(engine)) return state.SkipWithError("VORPIX_PG_CONN is not set");
    if (state.range(2) && engine != ado::Engine::PostgreSQL) return state.SkipWithError("keys are case-blind on SQLite");
    auto& inst = installation(engine, kSpreadPages, state.range(2) != 0);
    const std::vector<int> pages = spreadPages(inst, static_cast<int>(state.range(1)));
    auto session = std::make_shared<asp::MemorySession>("visitor");
    long backend = 0;
    // The server's processes that serve the views: the bench's session, and the session that
    // listens for changes (and answers the views' pings) once the first view has begun it.
    std::vector<long> serving;
    if (engine == ado::Engine::PostgreSQL) {
        request(inst, pages[0], session, inst.conn, state);
        ado::Recordset rs;
        rs.Open("select pg_backend_pid() as pid union all select pid from pg_stat_activity where application_name = "
                "'vorpix changes' and datname = current_database()",
                inst.conn);
        for (; !rs.Eof(); rs.MoveNext()) serving.push_back(rs["pid"].Value().asLong());
        backend = serving.front();
    }
    auto serverSeconds = [&]() -> std::optional<double> {
        double sum = 0;
        for (long pid : serving) {
            const auto s = processorSeconds(pid);
            if (!s) return std::nullopt;
            sum += *s;
        }
        return sum;
    };
    const auto pagesBefore = backend ? bufferPages(inst) : std::nullopt;
    const auto serverBefore = backend ? serverSeconds() : std::nullopt;
    std::size_t next = 0, bytes = 0;
    for (auto _ : state) {
        bytes += request(inst, pages[next], session, inst.conn, state).size();
        next = (next + 1) % pages.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    if (const auto serverAfter = backend ? serverSeconds() : std::nullopt; serverBefore && serverAfter)
        state.counters["server_us"] = benchmark::Counter((*serverAfter - *serverBefore) * 1e6 /
                                                         static_cast<double>(state.iterations()));
    if (const auto pagesAfter = backend ? bufferPages(inst) : std::nullopt; pagesBefore && pagesAfter)
        state.counters["buffer_pages"] =
            benchmark::Counter((*pagesAfter - *pagesBefore) / static_cast<double>(state.iterations()));
}

// A reading step runs in a read snapshot of its own each time, as within a request; the hit count
// after it, as there.
template <typename Step>
void step(benchmark::State& state, Step&& run, bool reads = true) {
    const ado::Engine engine = engineOf(state);
    if (!engineAvailable(engine)) return state.SkipWithError("VORPIX_PG_CONN is not set");
    asTheHost();
    auto& inst = installation(engine);
    auto session = std::make_shared<asp::MemorySession>("visitor");
    auto ctx = inst.context(session, webhost::demo::page::home);
    asp::ObjectContext::Scope scope(ctx);
    vorpix::cServer s(ctx);
    s.connect(Variant(inst.conn));
    s.getPage("1");
    std::string html = s.vorpix_preparePage();
    for (auto _ : state) {
        std::optional<ado::ReadSnapshot> snapshot;
        if (reads) snapshot.emplace(*inst.conn);
        run(s, html);
    }
}

void BM_GetPage(benchmark::State& state) {
    step(state, [](vorpix::cServer& s, const std::string&) { s.getPage("1"); });
}
void BM_PreparePage(benchmark::State& state) {
    step(state, [](vorpix::cServer& s, const std::string&) { benchmark::DoNotOptimize(s.vorpix_preparePage()); });
}
void BM_BuildLinks(benchmark::State& state) {
    step(state, [](vorpix::cServer& s, const std::string& html) { benchmark::DoNotOptimize(s.buildLinks(html, "01")); });
}
void BM_LogPage(benchmark::State& state) {
    const LockWaitWay way(state);
    step(state, [](vorpix::cServer& s, const std::string&) { s.logPage("1"); }, false);
}

void engines(benchmark::internal::Benchmark* b) {
    b->ArgName("engine");
    for (auto e : {ado::Engine::SQLite, ado::Engine::PostgreSQL}) b->Arg(static_cast<int>(e));
}

// The page's size with the C library's own memory settings: registered first, so that they run
// before any run keeps memory as the host does.
void links(benchmark::internal::Benchmark* b, int memory) {
    b->ArgNames({"engine", "links", "memory"})
        ->ArgsProduct({{0, 1}, {kLinkCounts[0], kLinkCounts[1], kLinkCounts[2]}, {memory}})
        ->Unit(benchmark::kMicrosecond);
}
void menu(benchmark::internal::Benchmark* b, int memory) {
    b->ArgNames({"engine", "entries", "memory"})->ArgsProduct({{0, 1}, {10, 90}, {memory}})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Links)->Apply([](auto* b) { links(b, 0); });
BENCHMARK(BM_Menu)->Apply([](auto* b) { menu(b, 0); });
// Both ways of switching the hit count's wait for locks, side by side.
void lockWaits(benchmark::internal::Benchmark* b) {
    b->ArgNames({"engine", "lockwait"})->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_Road)->Apply(lockWaits);
BENCHMARK(BM_GetPage)->Apply(engines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreparePage)->Apply(engines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLinks)->Apply(engines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogPage)->Apply(lockWaits);
BENCHMARK(BM_Links)->Apply([](auto* b) { links(b, 1); });
BENCHMARK(BM_Menu)->Apply([](auto* b) { menu(b, 1); });
BENCHMARK(BM_Spread)
    ->ArgNames({"engine", "mix", "keys"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}, {0}})
    ->ArgsProduct({{1}, {0, 1, 2}, {1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Site)
    ->ArgNames({"engine", "pages", "page"})
    ->ArgsProduct({{0, 1}, {kSiteSizes[0], kSiteSizes[1], kSiteSizes[2]}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Keeps the processor time of every run, to print what one link and one menu entry add.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
                auto [it, first] = cpu.emplace(run.run_name.str(), run.GetAdjustedCPUTime());
                if (!first) it->second = std::min(it->second, run.GetAdjustedCPUTime());
                real[run.run_name.str()].push_back(run.GetAdjustedRealTime());
                for (const char* c : {"statements", "round_trips", "server_us", "buffer_pages"})
                    if (auto k = run.counters.find(c); k != run.counters.end()) counters[run.run_name.str()][c] = k->second;
            }
    }
    // By name, the counters a run reported.
    std::map<std::string, std::map<std::string, double>> counters;
    // By name, in the runs' time unit (microseconds): the lowest of the repetitions, the one that
    // others' work on a loaded machine disturbed least.
    std::map<std::string, double> cpu;
    // By name, the real time of every repetition.
    std::map<std::string, std::vector<double>> real;
};

std::optional<double> median(std::vector<double> times) {
    if (times.empty()) return std::nullopt;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// Each size's real time of a request beside the smallest site's, engine by engine.
void printSizes(const Reporter& r) {
    for (auto e : {ado::Engine::SQLite, ado::Engine::PostgreSQL})
        for (int page : {0, 1}) {
            auto name = [&](int pages) {
                return "BM_Site/engine:" + std::to_string(static_cast<int>(e)) + "/pages:" + std::to_string(pages) +
                       "/page:" + std::to_string(page);
            };
            auto at = [&](int pages) -> std::optional<double> {
                auto it = r.real.find(name(pages));
                return it == r.real.end() ? std::nullopt : median(it->second);
            };
            const auto base = at(kSiteSizes[0]);
            if (!base) continue;
            std::printf("%s, %s:", std::string(ado::engineName(e)).c_str(), page ? "page four levels deep" : "home page");
            for (int pages : kSiteSizes)
                if (auto t = at(pages)) {
                    std::printf("  %d pages %.0f us (%.2fx", pages, *t, *t / *base);
                    if (auto c = r.counters.find(name(pages)); c != r.counters.end() && c->second.count("statements"))
                        std::printf(", %.0f statements in %.0f round trips", c->second.at("statements"),
                                    c->second.at("round_trips"));
                    std::printf(")");
                }
            std::printf("\n");
        }
}

// Views spread over the site's pages beside one page repeated: the host's processor time a view
// and, on PostgreSQL, the server's beside it.
void printSpread(const Reporter& r) {
    for (auto [e, keys] : {std::pair{ado::Engine::SQLite, 0}, std::pair{ado::Engine::PostgreSQL, 0},
                           std::pair{ado::Engine::PostgreSQL, 1}}) {
        auto name = [&](int mix) {
            return "BM_Spread/engine:" + std::to_string(static_cast<int>(e)) + "/mix:" + std::to_string(mix) +
                   "/keys:" + std::to_string(keys);
        };
        auto cpu = [&](int mix) -> std::optional<double> {
            auto it = r.cpu.find(name(mix));
            return it == r.cpu.end() ? std::nullopt : std::optional<double>(it->second);
        };
        auto counter = [&](int mix, const char* what) -> std::optional<double> {
            auto it = r.counters.find(name(mix));
            if (it == r.counters.end() || !it->second.count(what)) return std::nullopt;
            return it->second.at(what);
        };
        auto server = [&](int mix) { return counter(mix, "server_us"); };
        // The server's part of a view: its processor time beside the host's, and its buffer pages.
        auto printServer = [&](int mix, double host) {
            if (!server(mix)) return;
            std::printf(" (server %.0f us, %.2fx the host's", *server(mix), *server(mix) / host);
            if (const auto pages = counter(mix, "buffer_pages")) std::printf(", %.0f buffer pages", *pages);
            std::printf(")");
        };
        const auto one = cpu(0);
        if (!one) continue;
        std::printf("%s%s, %d pages: one page repeated %.0f us a view", std::string(ado::engineName(e)).c_str(),
                    keys ? " (keys and codes case-blind)" : "", kSpreadPages, *one);
        printServer(0, *one);
        for (auto [mix, what] : {std::pair{1, "every page in turn"}, std::pair{2, "a skewed mix"},
                                 std::pair{3, "every page, each repeated"}})
            if (const auto t = cpu(mix)) {
                std::printf("; %s %.0f us, %.2fx of one page", what, *t, *t / *one);
                printServer(mix, *t);
            }
        if (cpu(1) && cpu(3))
            std::printf("; every page in turn %.2fx of the same pages each repeated", *cpu(1) / *cpu(3));
        std::printf("\n");
    }
}

// A page view's statements and round trips, and the hit count's processor time, each engine's
// two ways of switching the wait for locks side by side.
void printLockWaits(const Reporter& r) {
    for (auto e : {ado::Engine::SQLite, ado::Engine::PostgreSQL}) {
        const std::string engine = std::to_string(static_cast<int>(e));
        auto road = [&](int way, const char* counter) -> std::optional<double> {
            auto it = r.counters.find("BM_Road/engine:" + engine + "/lockwait:" + std::to_string(way));
            if (it == r.counters.end() || !it->second.count(counter)) return std::nullopt;
            return it->second.at(counter);
        };
        auto hits = [&](int way) -> std::optional<double> {
            auto it = r.cpu.find("BM_LogPage/engine:" + engine + "/lockwait:" + std::to_string(way));
            return it == r.cpu.end() ? std::nullopt : std::optional<double>(it->second);
        };
        if (!road(0, "statements") || !road(1, "statements")) continue;
        std::printf("%s, a page view: %.0f statements in %.0f round trips (before: %.0f in %.0f)",
                    std::string(ado::engineName(e)).c_str(), *road(0, "statements"), *road(0, "round_trips"),
                    *road(1, "statements"), *road(1, "round_trips"));
        if (hits(0) && hits(1))
            std::printf("; the hit count %.1f us of processor time (before: %.1f us)", *hits(0), *hits(1));
        std::printf("\n");
    }
}

void printAdded(const Reporter& r) {
    auto at = [&](const std::string& name) -> std::optional<double> {
        auto it = r.cpu.find(name);
        return it == r.cpu.end() ? std::nullopt : std::optional<double>(it->second);
    };
    auto print = [&](ado::Engine e, int memory) {
        const std::string engine = std::to_string(static_cast<int>(e));
        const std::string name = std::string(ado::engineName(e)) + (memory ? ", memory kept" : ", memory by default");
        const std::string m = "/memory:" + std::to_string(memory);
        auto base = at("BM_Links/engine:" + engine + "/links:" + std::to_string(kLinkCounts[0]) + m);
        for (int k = 1; k < 3; ++k) {
            auto more = at("BM_Links/engine:" + engine + "/links:" + std::to_string(kLinkCounts[k]) + m);
            if (base && more)
                std::printf("%s: %.2f us of processor time per link (10 -> %d links)\n", name.c_str(),
                            (*more - *base) / (kLinkCounts[k] - kLinkCounts[0]), kLinkCounts[k]);
        }
        auto menu10 = at("BM_Menu/engine:" + engine + "/entries:10" + m);
        auto menu90 = at("BM_Menu/engine:" + engine + "/entries:90" + m);
        if (menu10 && menu90)
            std::printf("%s: %.2f us of processor time per menu entry (10 -> 90 entries)\n", name.c_str(),
                        (*menu90 - *menu10) / 80);
    };
    for (int memory : {0, 1})
        for (auto e : {ado::Engine::SQLite, ado::Engine::PostgreSQL}) print(e, memory);
}


// The instructions of one view of `page` (0 home, 1 deep) of the 100-page site on `engine`, as
// callgrind counts them in a run of `program`: a dump as a page server is made and another as its
// hit count ends, each view's parts summed (a page server made within the view, by a module, dumps
// in its midst).
constexpr int kCountedRuns = 5;  // one view each
bool hostAllocator = false;      // --instructions-host-allocator
std::optional<double> viewInstructions(const std::string& program, int engine, int page) {
    static std::atomic<int> counts;  // a folder of its own for each count
    const fs::path dir =
        fs::temp_directory_path() / ("vorpix-road-callgrind-" + std::to_string(getpid()) + "-" + std::to_string(++counts));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto quoted = [](const std::string& text) {
        std::string q = "'";
        for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string preload;
#ifdef VORPIX_HOST_ALLOCATOR
    if (hostAllocator) preload = "LD_PRELOAD=" + quoted(VORPIX_HOST_ALLOCATOR) + " ";
#endif
    const std::string command =
        "VORPIX_BENCH_VIEWS_ONLY=1 " + preload + "valgrind --tool=callgrind --callgrind-out-file=" + quoted((dir / "view").string()) +
         " '--dump-before=vorpix::cServer::cServer(*)' '--dump-after=vorpix::cServer::logPage(*)' " + quoted(program) +
        " '--benchmark_filter=^BM_Site/engine:" + std::to_string(engine) + "/pages:" + std::to_string(kSiteSizes[0]) +
        "/page:" + std::to_string(page) + "$' --benchmark_repetitions=" + std::to_string(kCountedRuns) + " --benchmark_min_time=0.000001 >" +
        quoted((dir / "log").string()) + " 2>&1";
    const int status = std::system(command.c_str());
    // The parts in the order they were dumped, each with what made it and its instructions.
    std::vector<std::pair<std::string, double>> parts;
    for (int n = 1;; ++n) {
        std::ifstream in(dir / ("view." + std::to_string(n)));
        if (!in) break;
        std::string line, trigger;
        double total = 0;
        while (std::getline(in, line)) {
            if (line.starts_with("desc: Trigger: ")) trigger = line.substr(std::strlen("desc: Trigger: "));
            if (line.starts_with("totals: ")) total = std::strtod(line.c_str() + std::strlen("totals: "), nullptr);
        }
        parts.emplace_back(trigger, total);
    }
    // A view opens with the first page server made after the view before it ended.
    std::vector<double> views;
    std::optional<double> open;
    for (const auto& [trigger, total] : parts) {
        if (trigger.starts_with("--dump-before=")) {
            if (open) *open += total;  // the part before a module's page server, within the view
            else open = 0.0;           // the part before the view
        } else if (trigger.starts_with("--dump-after=") && open) {
            views.push_back(*open + total);
            open.reset();
        }
    }
    std::optional<double> view;
    // The first view reads and prepares what the others find ready; of the others the median,
    // since now and then the engine does work of its own within a view (a log checkpoint).
    if (status == 0 && views.size() >= 2) view = median({views.begin() + 1, views.end()});
    if (!view) std::fprintf(stderr, "callgrind counted no view of %s (see %s)\n", program.c_str(), dir.c_str());
    else fs::remove_all(dir);
    return view;
}

// A view's instructions as counted now and, when another build is given, as counted in it.
struct CountedView {
    ado::Engine engine;
    int page;
    std::future<std::optional<double>> now, before;
};

// Each engine's home page and deep page: statements and round trips as BM_Site counted them, and
// the instructions of a view, beside another build's when one is given. An engine's counts run at
// once, each under callgrind in a process of its own.
void printViews(const Reporter& r, const std::string& before) {
    std::error_code ec;
    const std::string self = fs::read_symlink("/proc/self/exe", ec).string();
#ifndef VORPIX_HOST_ALLOCATOR
    if (hostAllocator) std::fprintf(stderr, "the host's allocator was not found at build time: the C library's counts\n");
    hostAllocator = false;
#endif
    std::printf("Instructions a view (callgrind), with %s:\n",
                hostAllocator ? "the allocator vorpix-web links" : "the C library's allocator");
    for (auto e : {ado::Engine::SQLite, ado::Engine::PostgreSQL}) {
        if (!engineAvailable(e)) continue;
        const int engine = static_cast<int>(e);
        std::vector<CountedView> views;
        for (int page : {0, 1}) {
            CountedView v{e, page, std::async(std::launch::async, viewInstructions, self, engine, page), {}};
            if (!before.empty()) v.before = std::async(std::launch::async, viewInstructions, before, engine, page);
            views.push_back(std::move(v));
        }
        for (auto& v : views) {
            std::printf("%s, %s:", std::string(ado::engineName(e)).c_str(), v.page ? "page four levels deep" : "home page");
            auto c = r.counters.find("BM_Site/engine:" + std::to_string(engine) + "/pages:" +
                                     std::to_string(kSiteSizes[0]) + "/page:" + std::to_string(v.page));
            if (c != r.counters.end() && c->second.count("statements"))
                std::printf(" %.0f statements in %.0f round trips,", c->second.at("statements"),
                            c->second.at("round_trips"));
            const auto now = v.now.get();
            if (now) std::printf(" %.0f instructions a view", *now);
            if (v.before.valid())
                if (const auto then = v.before.get()) {
                    std::printf(" (%s: %.0f", before.c_str(), *then);
                    if (now) std::printf(", %.2fx", *now / *then);
                    std::printf(")");
                }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The bench's own options, taken out before the benchmark library reads the rest.
    bool instructions = false;
    std::string before;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--instructions") {
            instructions = true;
        } else if (arg == "--instructions-host-allocator") {
            instructions = hostAllocator = true;
        } else if (arg.starts_with("--instructions-before=")) {
            instructions = true;
            before = arg.substr(std::strlen("--instructions-before="));
        } else {
            if (arg == "--help" || arg == "-h")
                std::printf("%s",
                            "pageserver_road [--instructions] [--instructions-before=PATH] [benchmark options]\n"
                            "  --instructions              also count the instructions of one view of the home page and\n"
                            "                              of the deep page, on each engine, under callgrind (valgrind)\n"
                            "  --instructions-before=PATH  count them also for PATH, another build's pageserver_road\n"
                            "  --instructions-host-allocator  count them with the allocator vorpix-web links (jemalloc)\n"
                            "  VORPIX_PG_CONN              runs PostgreSQL too; VORPIX_BENCH_SQL=1 prints the statements\n\n");
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printAdded(reporter);
    printSizes(reporter);
    printLockWaits(reporter);
    printSpread(reporter);
    if (instructions) printViews(reporter, before);
    benchmark::Shutdown();
    return 0;
}
