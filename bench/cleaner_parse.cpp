// cleaner_parse.cpp - a corpus of real HTML through the cleaner against libxml2's HTML parser.
//
// The corpus is every *.html file under $CLEANER_BENCH_CORPUS (bench/cleaner_corpus fetches one
// from a Debian documentation package) plus the cleaner's test fixtures, read once into memory.
// Two pairs run on the same bytes in the same run, bytes per second reported for each:
//   parse only: ParseDocument against htmlReadMemory;
//   whole run: RunCleaner (parse, repair, clean-up with clean on, XHTML printed into memory with
//   the editor's settings) against htmlReadMemory followed by htmlDocDumpMemory.
// On a shared machine the two sides of a pair see different loads when each runs its repetitions
// in a block: compare them with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cleaner/engine/ParseSession.h"
#include "cleaner/engine/RunDriver.h"

namespace {

std::vector<std::string> loadCorpus() {
    std::vector<std::string> docs;
    std::vector<std::filesystem::path> roots;
    if (const char* dir = std::getenv("CLEANER_BENCH_CORPUS")) roots.emplace_back(dir);
    roots.emplace_back(std::filesystem::path(VORPIX_SOURCE_DIR) / "cleaner/tests/data");
    for (const auto& root : roots) {
        std::error_code ec;
        if (!std::filesystem::exists(root, ec)) continue;
        for (const auto& e : std::filesystem::recursive_directory_iterator(root, ec)) {
            auto ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".html" && ext != ".htm")) continue;
            std::ifstream f(e.path(), std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            docs.push_back(std::move(s).str());
        }
    }
    return docs;
}

const std::vector<std::string>& corpus() {
    static const std::vector<std::string> docs = [] {
        auto d = loadCorpus();
        std::size_t bytes = 0;
        for (const auto& s : d) bytes += s.size();
        std::cerr << "corpus: " << d.size() << " documents, " << bytes / (1024.0 * 1024.0) << " MB\n";
        if (bytes < 5u * 1024 * 1024) std::cerr << "corpus is below 5 MB: run bench/cleaner_corpus first\n";
        return d;
    }();
    return docs;
}

std::size_t corpusBytes() {
    std::size_t n = 0;
    for (const auto& s : corpus()) n += s.size();
    return n;
}

void CleanerParse(benchmark::State& state) {
    scrivane::cleaner::ParseRequest request;
    request.options.showWarnings = false;  // both sides parse; neither formats diagnostics
    std::size_t nodes = 0;
    for (auto _ : state) {
        for (const auto& doc : corpus()) {
            auto parsed = scrivane::cleaner::ParseDocument(doc, request, nullptr);
            if (parsed.failed) state.SkipWithError(parsed.failure.c_str());
            nodes += parsed.lexer->store.liveNodes();
            benchmark::DoNotOptimize(parsed.root);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpusBytes()));
    state.counters["nodes"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
}

void Libxml2HtmlReadMemory(benchmark::State& state) {
    const int flags = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    for (auto _ : state) {
        for (const auto& doc : corpus()) {
            htmlDocPtr d = htmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.html", "UTF-8", flags);
            benchmark::DoNotOptimize(d);
            xmlFreeDoc(d);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpusBytes()));
}

void CleanerWholeRun(benchmark::State& state) {
    scrivane::cleaner::RunRequest request;
    scrivane::cleaner::Options& o = request.options;
    o.showWarnings = false;
    o.quiet = true;
    o.clean = true;
    o.outputXhtml = true;
    o.wrap = 0;  // as the editor cleans
    request.inputName = "bench.html";
    std::size_t out = 0;
    for (auto _ : state) {
        for (const auto& doc : corpus()) {
            request.inputBytes = std::string_view(doc);
            scrivane::cleaner::RunState run;
            auto result = scrivane::cleaner::RunCleaner(request, run);
            if (result.outcome != scrivane::cleaner::RunOutcome::RunCompleted) state.SkipWithError("run failed");
            out += run.DocumentOutputText.size();
            benchmark::DoNotOptimize(run.DocumentOutputText.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpusBytes()));
    state.counters["out_bytes"] = static_cast<double>(out) / static_cast<double>(state.iterations());
}

void Libxml2ReadAndDump(benchmark::State& state) {
    const int flags = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    std::size_t out = 0;
    for (auto _ : state) {
        for (const auto& doc : corpus()) {
            htmlDocPtr d = htmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.html", "UTF-8", flags);
            xmlChar* text = nullptr;
            int size = 0;
            if (d) htmlDocDumpMemory(d, &text, &size);
            out += static_cast<std::size_t>(size);
            benchmark::DoNotOptimize(text);
            xmlFree(text);
            xmlFreeDoc(d);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * corpusBytes()));
    state.counters["out_bytes"] = static_cast<double>(out) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(CleanerParse)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Libxml2HtmlReadMemory)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(CleanerWholeRun)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Libxml2ReadAndDump)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
