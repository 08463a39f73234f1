// search.cpp - the site search's catalog layer over 10,000 generated mirror pages, against the same
// queries run straight against Xapian, and the same catalog asked on its catalog server, in the
// same run and on the same catalog.
//
// BM_Index times cataloging the pages (read from disk, parsed, written). The query pairs run one
// query text through the layer (parse, scope filter, every match as a row, then the first ten rows
// read by column, as a results page reads them) and the same query built by hand with Xapian's
// API, fetching the same matches and the same ten documents. The ratio of a pair is the cost of
// the layer. BM_Local and BM_Remote run the layer's queries in the rank order and in the search
// pages' default order (rank, then title) on this machine's catalog and through xapian-tcpsrv on
// 127.0.0.1 serving it: their ratio is the cost of a catalog on another server (a real network
// adds its round trips).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xapian.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/search/Catalog.h"
#include "platform/search/Query.h"
#include "platform/search/tests/CatalogServer.h"
#include "platform/vb/Conversions.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 10'000;

const char* const kWords[] = {"annual", "report", "widget", "garden", "river", "market", "station", "winter",
                              "summer", "library", "concert", "museum", "bridge", "harbour", "festival", "school",
                              "kitchen", "bicycle", "forest", "island", "meeting", "budget", "council", "theatre"};

struct Installation {
    Installation() {
        root = fs::temp_directory_path() / ("vorpix-bench-search-" + std::to_string(::getpid()));
        fs::create_directories(root / "search/html/en/01");
        std::mt19937 random(7);
        for (int i = 0; i < kPages; ++i) {
            std::string text;
            for (int w = 0; w < 120; ++w) text += std::string(kWords[random() % std::size(kWords)]) + " ";
            char name[64];
            std::snprintf(name, sizeof name, "01.en.%02d.%02d.html", i / 98 + 1, i % 98 + 1);
            std::ofstream(root / "search/html/en/01" / name)
                << "<html><head><title>Page " << i << " " << kWords[i % std::size(kWords)] << "</title></head><body>"
                << text << "</body></html>";
        }
    }
    ~Installation() { fs::remove_all(root); }
    std::string catalog() const { return (root / "catalog").string(); }
    std::string mirror() const { return (root / "search/html").string(); }
    fs::path root;
};

Installation& installation() {
    static Installation i;
    static bool indexed = [] {
        platform::search::CatalogOptions options;
        options.root = i.root.string();
        platform::search::Catalog(i.catalog(), options).rebuild({i.mirror()});
        return true;
    }();
    (void)indexed;
    return i;
}

void BM_Index(benchmark::State& state) {
    auto& i = installation();
    for (auto _ : state) {
        const std::string folder = i.catalog() + "-again";
        fs::remove_all(folder);
        platform::search::CatalogOptions options;
        options.root = i.root.string();
        auto report = platform::search::Catalog(folder, options).rebuild({i.mirror()});
        benchmark::DoNotOptimize(report);
        fs::remove_all(folder);
    }
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_Index)->Unit(benchmark::kMillisecond)->Iterations(1);

struct Pair {
    const char* text;                  // the query text of the layer
    Xapian::Query (*raw)();            // the same query by hand
};

Xapian::Query rawTwoWords() {
    return Xapian::Query(Xapian::Query::OP_OR, Xapian::Query("bridge"), Xapian::Query("harbour"));
}
Xapian::Query rawAllWords() {
    return Xapian::Query(Xapian::Query::OP_AND, Xapian::Query("bridge"), Xapian::Query("festival"));
}
Xapian::Query rawTitle() { return Xapian::Query("XDOCTITLE:widget"); }

const Pair kPairs[] = {{"((@all bridge OR harbour))", rawTwoWords},
                       {"((@all bridge AND festival))", rawAllWords},
                       {"((@doctitle widget))", rawTitle}};

void readRows(platform::search::ResultSet& rs) {
    for (int n = 0; n < 10 && !rs.Eof(); ++n, rs.MoveNext()) {
        benchmark::DoNotOptimize(rs.Field("path"));
        benchmark::DoNotOptimize(rs.Field("doctitle"));
        benchmark::DoNotOptimize(rs.Field("rank"));
    }
}

void BM_Layer(benchmark::State& state) {
    auto& i = installation();
    const Pair& pair = kPairs[state.range(0)];
    std::size_t rows = 0;
    for (auto _ : state) {
        platform::search::Query q(i.catalog(), i.root.string());
        q.Catalog = "web";
        q.Columns = "doctitle,path,rank";
        q.QueryText = pair.text;
        platform::search::Util::AddScopeToQuery(q, (i.root / "search/html/en").string(), "DEEP");
        auto rs = q.CreateRecordset("nonsequential");
        rows = rs->RecordCount();
        readRows(*rs);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(pair.text);
}
BENCHMARK(BM_Layer)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Xapian(benchmark::State& state) {
    auto& i = installation();
    const Pair& pair = kPairs[state.range(0)];
    std::size_t rows = 0;
    for (auto _ : state) {
        Xapian::Database db(i.catalog());
        Xapian::Enquire enquire(db);
        const std::string scope = "Psearch/html/en";
        enquire.set_query(Xapian::Query(Xapian::Query::OP_FILTER, pair.raw(), Xapian::Query(scope)));
        Xapian::MSet m = enquire.get_mset(0, db.get_doccount());
        rows = m.size();
        int n = 0;
        for (auto it = m.begin(); it != m.end() && n < 10; ++it, ++n) {
            benchmark::DoNotOptimize(it.get_document().get_data());
            benchmark::DoNotOptimize(it.get_percent());
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(pair.text);
}
BENCHMARK(BM_Xapian)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The catalog server over the benchmark's catalog, for the whole run.
platform::search::testsupport::CatalogServer& catalogServer() {
    static platform::search::testsupport::CatalogServer server(installation().catalog());
    static bool started = server.start();
    if (!started) std::fprintf(stderr, "search: xapian-tcpsrv did not start\n");
    return server;
}

// One pair's query through the layer, on the catalog named `catalog`, in rank order (order 0) or
// rank then title (order 1).
void runLayer(benchmark::State& state, const std::string& catalog, const platform::search::CatalogServers& servers) {
    auto& i = installation();
    const Pair& pair = kPairs[state.range(0)];
    const bool byTitle = state.range(1) == 1;
    std::size_t rows = 0;
    for (auto _ : state) {
        platform::search::Query q(i.catalog(), "\\\\bench\\site\\", servers);
        q.Catalog = catalog;
        q.Columns = "doctitle,path,rank";
        q.SortBy = byTitle ? "rank[d],doctitle" : "";
        q.QueryText = pair.text;
        platform::search::Util::AddScopeToQuery(q, "\\\\bench\\site\\search\\html\\en", "DEEP");
        auto rs = q.CreateRecordset("nonsequential");
        rows = rs->RecordCount();
        readRows(*rs);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(pair.text) + (byTitle ? " by rank, title" : " by rank"));
}

void BM_Local(benchmark::State& state) { runLayer(state, "web", {}); }
BENCHMARK(BM_Local)->ArgsProduct({{0, 1, 2}, {0, 1}})->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_Remote(benchmark::State& state) {
    const auto servers = platform::search::readCatalogServers(catalogServer().setting("bench"));
    runLayer(state, "query://bench/web", servers);
}
BENCHMARK(BM_Remote)->ArgsProduct({{0, 1, 2}, {0, 1}})->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
