// replace_all.cpp - Replace All through the standard feature's search on pages of 75, 150 and
// 300 KB with one occurrence in every paragraph (about 3,200 on the 300 KB page), searching down
// from the top and up from the bottom, beside a plain replace of the same text in the page's
// markup: the cost of the feature's series grows with the page, as the plain replace's does, not
// with the page times the occurrences.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/commands/Standard.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"

namespace {

using namespace scrivane;

// Paragraphs of about 100 bytes, each with one "lantern", until the page holds `bytes`.
std::string Page(std::size_t bytes) {
    std::string body;
    for (std::size_t n = 0; body.size() < bytes; ++n)
        body += "<p>Paragraph " + std::to_string(n) +
                " of the club's notes, where the lantern stands by the door of the old hall.</p>\n";
    return "<html><body>" + body + "</body></html>";
}

struct Rig {
    platform::ui::TestMessageLoop loop;
    CFramework fw;
    std::shared_ptr<platform::dom::EditingComponent> component = std::make_shared<platform::dom::EditingComponent>();
    CStandard standard;

    // The caret at the top of the page, or at its bottom for a search up.
    Rig(const std::string& html, bool up) {
        fw.Loop(&loop);
        fw.Prompt(std::make_shared<platform::ui::ScriptedPrompt>());
        fw.Config()->OpenConfiguration("<editor><features><standard/></features></editor>");
        component->setDocumentHTML(html);
        fw.Editor()->Init(&fw.SurfaceFace(), component, nullptr, nullptr);
        standard.AttachFramework(&fw);
        auto doc = component->DOM();
        const platform::dom::BoundaryPoint caret{doc->body()->shared_from_this(), up ? doc->body()->childNodes().size() : 0};
        doc->selection().setRange(caret, caret);
    }
    ~Rig() { standard.TerminateReferences(); }
    std::int32_t replaceAll(bool up) {
        std::string name = "cmdfindreplace", text = up ? "/lantern/lamp/gqu" : "/lantern/lamp/gq";
        std::int32_t data = 0;
        standard.ExecCommand(name, text, data);
        return data;
    }
};

void ReplaceAllInTheEditor(benchmark::State& state, bool up) {
    const std::string html = Page(static_cast<std::size_t>(state.range(0)));
    std::int32_t replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>(html, up);
        state.ResumeTiming();
        replaced = rig->replaceAll(up);
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["replaced"] = replaced;
    state.SetComplexityN(state.range(0));
}

void BM_ReplaceAllInTheEditor(benchmark::State& state) { ReplaceAllInTheEditor(state, false); }
BENCHMARK(BM_ReplaceAllInTheEditor)->Arg(75 << 10)->Arg(150 << 10)->Arg(300 << 10)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReplaceAllUpwardsInTheEditor(benchmark::State& state) { ReplaceAllInTheEditor(state, true); }
BENCHMARK(BM_ReplaceAllUpwardsInTheEditor)->Arg(75 << 10)->Arg(150 << 10)->Arg(300 << 10)->Unit(benchmark::kMillisecond)->Complexity();

void BM_PlainReplaceOfTheSameText(benchmark::State& state) {
    const std::string html = Page(static_cast<std::size_t>(state.range(0)));
    std::int32_t replaced = 0;
    for (auto _ : state) {
        std::string text;
        text.reserve(html.size());
        replaced = 0;
        std::size_t from = 0;
        for (std::size_t at = html.find("lantern"); at != std::string::npos; at = html.find("lantern", from)) {
            text.append(html, from, at - from).append("lamp");
            from = at + 7;
            ++replaced;
        }
        text.append(html, from);
        benchmark::DoNotOptimize(text);
    }
    state.counters["replaced"] = replaced;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PlainReplaceOfTheSameText)->Arg(75 << 10)->Arg(150 << 10)->Arg(300 << 10)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
