// cleaner_parse.cpp - parsing a corpus of real HTML with the cleaner against libxml2's HTML parser.
//
// The corpus is every *.html file under $CLEANER_BENCH_CORPUS (bench/cleaner_corpus fetches one
// from a Debian documentation package) plus the cleaner's test fixtures, read once into memory.
// Both parsers take the same bytes in the same run; bytes per second are reported for each.
#include <benchmark/benchmark.h>
#include <libxml/HTMLparser.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cleaner/engine/ParseSession.h"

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

}  // namespace

BENCHMARK(CleanerParse)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(Libxml2HtmlReadMemory)->Unit(benchmark::kMillisecond)->MinTime(3.0);

int main(int argc, char** argv) {
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xmlCleanupParser();
    return 0;
}
