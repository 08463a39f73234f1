// dom.cpp - the document model on a 1 MB page against libxml2's HTML parser, on the same bytes in
// the same run: read and write (setDocumentHTML + documentHTML against htmlReadMemory +
// htmlDocDumpMemory), and one command on the whole page (select all, bold) through the editing
// component. The page is the model's golden input pages repeated inside one body. On a shared
// machine compare the pair with --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true,
// so that both sides see the same loads.
// DomKeysAndUndo: the keys that make undo steps (Enter, then Backspace joining the paragraphs
// again) and the undo of both, in the first paragraph of pages of 10 KB to 5 MB of paragraphs: a
// key's cost, undo included, is to stay what the change is, whatever the page holds (at 5 MB
// within twice its cost at 10 KB). DomLetter: one letter typed there, and its undo, the same way.
// The view's share of the same keys is bench/editing_view.cpp's.
// After the runs it prints the read and write's processor time against libxml2's, the median of
// each one's repetitions (with --benchmark_repetitions=N), and their ratio.
// DomListOfParagraphs: the numbered-list command over every paragraph of a page of 10,000 and
// 100,000 paragraphs, and its undo: linear in the paragraphs, so the second within 15 times the
// first.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"

namespace {

const std::string& page() {
    static const std::string html = [] {
        std::string body;
        std::filesystem::path dir = std::filesystem::path(VORPIX_SOURCE_DIR) / "platform/dom/tests/data";
        std::string parts;
        for (const char* name : {"word2000", "tables", "forms"}) {
            std::ifstream f(dir / (std::string(name) + ".in.html"), std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            std::string text = s.str();
            // Only the body's content of each page, so that the copies stand in one body.
            auto open = text.find("<body");
            if (open == std::string::npos) open = text.find("<BODY");
            auto start = open == std::string::npos ? 0 : text.find('>', open) + 1;
            auto end = text.rfind("</body>");
            if (end == std::string::npos) end = text.size();
            parts += text.substr(start, end - start);
        }
        while (body.size() < 1024 * 1024) body += parts;
        return "<html><head><title>Bench</title></head><body>" + body + "</body></html>";
    }();
    return html;
}

void DomReadWrite(benchmark::State& state) {
    const std::string& html = page();
    auto doc = platform::dom::Document::create();
    for (auto _ : state) {
        doc->setDocumentHTML(html);
        std::string out = doc->documentHTML();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void Libxml2ParseDump(benchmark::State& state) {
    const std::string& html = page();
    for (auto _ : state) {
        htmlDocPtr doc = htmlReadMemory(html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
                                        HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                            HTML_PARSE_NONET);
        xmlChar* out = nullptr;
        int length = 0;
        htmlDocDumpMemory(doc, &out, &length);
        benchmark::DoNotOptimize(out);
        xmlFree(out);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void DomBoldWholePage(benchmark::State& state) {
    const std::string& html = page();
    platform::dom::EditingComponent component;
    for (auto _ : state) {
        state.PauseTiming();
        component.setDocumentHTML(html);
        component.ExecCommand(platform::dom::decmd::SelectAll);
        state.ResumeTiming();
        component.ExecCommand(platform::dom::decmd::Bold);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

std::string paragraphs(std::size_t bytes) {
    std::string body;
    for (int i = 0; body.size() < bytes; ++i)
        body += "<P>Paragraph " + std::to_string(i) + " of a long page, with <B>some bold</B> words in it.</P>";
    return body;
}

// Runs `keys` once an iteration at offset 10 of the first paragraph of a page of
// state.range(0) KB of paragraphs; the keys end where they began (their undo included).
void keysInFirstParagraph(benchmark::State& state, const std::function<void(platform::dom::EditingComponent&)>& keys) {
    using namespace platform::dom;
    const std::string body = paragraphs(static_cast<std::size_t>(state.range(0)) * 1024);
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY>" + body + "</BODY></HTML>");
    auto first = std::static_pointer_cast<Text>(component.DOM()->body()->firstChild()->firstChild()->shared_from_this());
    for (auto _ : state) {
        component.DOM()->selection().setRange({first, 10}, {first, 10});
        keys(component);
    }
    if (component.DOM()->body()->innerHTML() != body) state.SkipWithError("the undo did not bring the page back");
}

void DomKeysAndUndo(benchmark::State& state) {
    using namespace platform::dom;
    keysInFirstParagraph(state, [](EditingComponent& component) {
        KeyEvent key;
        key.keyCode = 13;
        component.pressKey(key);
        key.keyCode = 8;
        component.pressKey(key);
        component.ExecCommand(decmd::Undo);
        component.ExecCommand(decmd::Undo);
    });
}

void DomLetter(benchmark::State& state) {
    using namespace platform::dom;
    keysInFirstParagraph(state, [](EditingComponent& component) {
        component.typeText("a");
        component.ExecCommand(decmd::Undo);
    });
}

void DomListOfParagraphs(benchmark::State& state) {
    using namespace platform::dom;
    std::string body;
    for (long i = 0; i < state.range(0); ++i) body += "<P>Paragraph " + std::to_string(i) + "</P>";
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY>" + body + "</BODY></HTML>");
    for (auto _ : state) {
        component.ExecCommand(decmd::SelectAll);
        component.ExecCommand(decmd::OrderList);
        state.PauseTiming();
        const bool listed = component.DOM()->body()->firstChild()->nodeName() == "OL" &&
                            component.DOM()->body()->firstChild()->childNodes().size() == static_cast<std::size_t>(state.range(0));
        state.ResumeTiming();
        component.ExecCommand(decmd::Undo);
        if (!listed) state.SkipWithError("the paragraphs did not become one list");
    }
    if (component.DOM()->body()->innerHTML() != body) state.SkipWithError("the undo did not bring the page back");
}

}  // namespace

BENCHMARK(DomReadWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(Libxml2ParseDump)->Unit(benchmark::kMillisecond);
BENCHMARK(DomBoldWholePage)->Unit(benchmark::kMillisecond);
BENCHMARK(DomKeysAndUndo)->Arg(10)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DomLetter)->Arg(10)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(DomListOfParagraphs)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
namespace {

// Keeps the processor time of every repetition of a run, by the run's name (or the median the
// library gives, when it reports only that).
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration) cpu[run.run_name.str()].push_back(run.GetAdjustedCPUTime());
            else if (run.aggregate_name == "median") cpu[run.run_name.str()] = {run.GetAdjustedCPUTime()};
        }
    }
    double median(const std::string& name) const {
        auto it = cpu.find(name);
        if (it == cpu.end() || it->second.empty()) return 0;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t n = t.size();
        return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
    }
    std::map<std::string, std::vector<double>> cpu;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double ours = reporter.median("DomReadWrite"), theirs = reporter.median("Libxml2ParseDump");
    if (ours > 0 && theirs > 0)
        std::printf("read and write: %.2f ms against libxml2's %.2f ms, %.2fx\n", ours, theirs, ours / theirs);
    return 0;
}
