// ado_read.cpp - reading 10,000 page rows through Recordset field access by name, against the
// same query through the raw sqlite3 API, in the same run and on the same file.
//
// Both read every row of the query per iteration (statement preparation included) and copy each
// value out: the layer into Variants (the date column as a Date), the raw API into numbers and
// std::strings. The layer should stay within 1.5 times the raw time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cms/core/Schema.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

namespace {

namespace ado = platform::ado;
using platform::com::Variant;

constexpr int kRows = 10'000;
const char* kQuery =
    "select pageId, nodeId, Parent, orderId, Title, editingDate from VORPIX_PAGES_DESIGN order by pageId";

// One database of page rows for the whole run, removed at exit.
struct PageFile {
    PageFile() {
        folder = (std::filesystem::temp_directory_path() / ("vorpix-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        path = folder + "/bench.db";
        ado::Connection c;
        c.Open("sqlite:" + path, "", "", ado::OpenMode::CreateIfMissing);
        vorpix::Schema::create(c);
        c.BeginTrans();
        for (int i = 1; i <= kRows; ++i) {
            char sql[512];
            std::snprintf(sql, sizeof sql,
                          "insert into VORPIX_PAGES_DESIGN (nodeId, Parent, orderId, Type, Title, editingDate) "
                          "values ('01.en.%02d.%02d', '01.en.%02d', %d, 'P', N'Page number %d of the benchmark site', "
                          "'2024-03-07 09:05:%02d')",
                          i / 98 % 98 + 1, i % 98 + 1, i / 98 % 98 + 1, i % 98 + 1, i, i % 60);
            c.Execute(sql);
        }
        c.CommitTrans();
    }
    ~PageFile() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder, path;
};

const PageFile& pages() {
    static PageFile file;
    return file;
}

void RecordsetByName(benchmark::State& state) {
    auto conn = std::make_shared<ado::Connection>();
    conn->Open("sqlite:" + pages().path);
    for (auto _ : state) {
        ado::Recordset rs;
        rs.Open(kQuery, conn);
        std::size_t n = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const Variant& id = rs["pageId"].Value();
            const Variant& node = rs["nodeId"].Value();
            const Variant& parent = rs["Parent"].Value();
            const Variant& order = rs["orderId"].Value();
            const Variant& title = rs["Title"].Value();
            const Variant& edited = rs["editingDate"].Value();
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(node);
            benchmark::DoNotOptimize(parent);
            benchmark::DoNotOptimize(order);
            benchmark::DoNotOptimize(title);
            benchmark::DoNotOptimize(edited);
            ++n;
        }
        if (n != kRows) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(pages().path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto text = [](sqlite3_stmt* st, int i) {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
    };
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kQuery, -1, &st, nullptr);
        std::size_t n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::int64_t id = sqlite3_column_int64(st, 0);
            std::string node = text(st, 1);
            std::string parent = text(st, 2);
            int order = sqlite3_column_int(st, 3);
            std::string title = text(st, 4);
            std::string edited = text(st, 5);
            benchmark::DoNotOptimize(id);
            benchmark::DoNotOptimize(node);
            benchmark::DoNotOptimize(parent);
            benchmark::DoNotOptimize(order);
            benchmark::DoNotOptimize(title);
            benchmark::DoNotOptimize(edited);
            ++n;
        }
        sqlite3_finalize(st);
        if (n != kRows) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_close_v2(db);
}

BENCHMARK(RawSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsetByName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
