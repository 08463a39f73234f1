// attributes.cpp - one element with many attributes: 10^3, 10^4 and 10^5 on one tag, through the
// cleaner (a whole run: parse, checks, clean-up, XHTML printed into memory) and the document model
// (read and write), in one run. Time per attribute stays flat when attribute handling is linear;
// the fitted complexity of each family is printed after it.
#include <benchmark/benchmark.h>

#include <string>

#include "cleaner/engine/RunDriver.h"
#include "platform/dom/Document.h"

namespace {

// A paragraph whose tag holds `n` distinct attributes and, last, one that repeats the first.
std::string page(std::int64_t n) {
    std::string tag = "<p";
    for (std::int64_t i = 0; i < n; ++i) tag += " a" + std::to_string(i) + "=\"v" + std::to_string(i) + "\"";
    tag += " A0=again>";
    return "<html><head><title>Attributes</title></head><body>" + tag + "text</p></body></html>";
}

void CleanerManyAttributes(benchmark::State& state) {
    const std::string html = page(state.range(0));
    scrivane::cleaner::RunRequest request;
    scrivane::cleaner::Options& o = request.options;
    o.showWarnings = false;
    o.quiet = true;
    o.clean = true;
    o.outputXhtml = true;
    o.wrap = 0;
    request.inputName = "attributes.html";
    request.inputBytes = std::string_view(html);
    for (auto _ : state) {
        scrivane::cleaner::RunState run;
        auto result = scrivane::cleaner::RunCleaner(request, run);
        if (result.outcome != scrivane::cleaner::RunOutcome::RunCompleted) state.SkipWithError("run failed");
        benchmark::DoNotOptimize(run.DocumentOutputText.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void DomManyAttributes(benchmark::State& state) {
    const std::string html = page(state.range(0));
    auto doc = platform::dom::Document::create();
    for (auto _ : state) {
        doc->setDocumentHTML(html);
        std::string out = doc->documentHTML();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

}  // namespace

BENCHMARK(CleanerManyAttributes)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(DomManyAttributes)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
