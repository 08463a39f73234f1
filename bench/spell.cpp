// spell.cpp - check as you type over generated pages: the background walk over a 1 MB page in
// words per second beside the same words checked straight through the Hunspell layer, the time
// of one timer tick on a page of 10,000 words (the work typing may have to wait for), and on a
// page of 2 MB the time until the misspelt words of the window the view shows are marked, with
// the window at the page's top and in its middle.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/commands/SpellCheck.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/spell/Dictionary.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Prompt.h"

namespace {

using namespace scrivane;

const std::vector<std::string> kWords = {"the", "editor", "checks", "spelling", "while", "people", "type", "their",
                                         "pages", "and", "marks", "words", "it", "does", "not", "know", "teh",
                                         "documnet", "quickly", "enough"};

// Paragraphs of ten words until the page holds about `bytes` of text; one word in ten misspelled.
std::string Page(std::size_t bytes, std::vector<std::string>* words = nullptr) {
    std::string body;
    std::size_t n = 0;
    while (body.size() < bytes) {
        body += "<p>";
        for (int i = 0; i < 10; ++i, ++n) {
            const std::string& w = kWords[(n * 7) % kWords.size()];
            if (words) words->push_back(w);
            body += w;
            body += i == 9 ? "." : " ";
        }
        body += "</p>\n";
    }
    return "<html lang=\"en-US\"><body>" + body + "</body></html>";
}

// An editing surface over the page with the feature attached, on a test loop.
struct Rig {
    platform::ui::TestMessageLoop loop;
    CFramework fw;
    std::shared_ptr<platform::dom::EditingComponent> component = std::make_shared<platform::dom::EditingComponent>();
    CSpellCheck spell;

    // `shown` is the paragraph the view's window shows at its top-left corner.
    explicit Rig(const std::string& html, std::size_t shown = 0) {
        fw.Loop(&loop);
        fw.Prompt(std::make_shared<platform::ui::ScriptedPrompt>());
        fw.Config()->OpenConfiguration("<editor><features><spellcheck/></features></editor>");
        component->setDocumentHTML(html);
        fw.Editor()->Init(&fw.SurfaceFace(), component, nullptr, nullptr);
        spell.UserWordFile(std::filesystem::temp_directory_path() / "vorpix-bench-spell-words.dic");
        spell.AttachFramework(&fw);
        if (shown) {
            auto doc = component->DOM();
            doc->setWindowTopLeft({doc->body()->children()[shown], 0});
        }
        std::string name = "cmdspellayt", text;
        std::int32_t on = 1;
        spell.ExecCommand(name, text, on);
    }
    ~Rig() { spell.TerminateReferences(); }
    bool idle() { return !spell.Dialog()->tmrBackground.Running(); }
};

void BM_WalkWholePage(benchmark::State& state) {
    std::vector<std::string> words;
    const std::string html = Page(static_cast<std::size_t>(state.range(0)), &words);
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>(html);
        state.ResumeTiming();
        // The walk keeps its pace in test time, so nothing sleeps: only the work is measured.
        while (!rig->idle()) rig->loop.Advance(platform::ui::Millis(60000));
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["words_per_s"] =
        benchmark::Counter(static_cast<double>(words.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
// The page's size in bytes: 1 MB, and smaller pages that show how the walk grows with the page.
BENCHMARK(BM_WalkWholePage)->Arg(8 << 10)->Arg(16 << 10)->Arg(32 << 10)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HunspellSameWords(benchmark::State& state) {
    std::vector<std::string> words;
    Page(static_cast<std::size_t>(state.range(0)), &words);
    platform::spell::Dictionary dictionary("en_US");
    for (auto _ : state) {
        long good = 0;
        for (const auto& w : words) good += dictionary.check(w);
        benchmark::DoNotOptimize(good);
    }
    state.counters["words_per_s"] =
        benchmark::Counter(static_cast<double>(words.size()) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HunspellSameWords)->Arg(64 << 10)->Arg(1 << 20)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tick = one word checked (and marked or unmarked) at the walk's position.
void BM_OneTickOnATenThousandWordPage(benchmark::State& state) {
    std::vector<std::string> words;
    std::string html = Page(1, &words);
    while (words.size() < 10000) html = Page(html.size() * 2, &(words = {}));
    Rig rig(html);
    const std::int32_t pace = CSpellCheck::ScanInterval(rig.spell.ScanDelay());
    rig.loop.Advance(platform::ui::Millis(100));  // the first tick after the restart
    for (auto _ : state) {
        if (rig.idle()) {
            state.PauseTiming();
            rig.spell.RestoreHighlight();
            rig.loop.Advance(platform::ui::Millis(100));
            state.ResumeTiming();
        }
        rig.loop.Advance(platform::ui::Millis(pace));
    }
    state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_OneTickOnATenThousandWordPage)->Unit(benchmark::kMicrosecond);

// The window shows 30 paragraphs from the one at state.range(0) percent of a 2 MB page; each
// iteration switches the function on and lets the walk go until every misspelt word in them is
// marked. The time is the work; paced_ms is the time the walk takes at its pace (the timer's
// intervals), which is what the user waits.
void BM_MarksInViewOnA2MBPage(benchmark::State& state) {
    std::vector<std::string> words;
    const std::string html = Page(2 << 20, &words);
    const std::size_t paragraphs = words.size() / 10, first = paragraphs * static_cast<std::size_t>(state.range(0)) / 100;
    constexpr std::size_t kShown = 30;
    long misspelt = 0;
    for (std::size_t i = first * 10; i < (first + kShown) * 10; ++i) misspelt += words[i] == "teh" || words[i] == "documnet";
    double paced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>(html, first);
        const auto body = rig->component->DOM()->body()->children();
        auto marked = [&] {
            long n = 0;
            for (std::size_t p = first; p < first + kShown; ++p)
                for (auto& e : body[p]->getElementsByTagName("span")) n += e->id() == "nvMisspelled";
            return n;
        };
        const auto start = rig->loop.Now();
        state.ResumeTiming();
        while (marked() < misspelt && !rig->idle()) rig->loop.Advance(platform::ui::Millis(10));
        state.PauseTiming();
        if (marked() < misspelt) state.SkipWithError("the walk did not mark the words in view");
        paced += static_cast<double>((rig->loop.Now() - start).count());
        rig.reset();
        state.ResumeTiming();
    }
    state.counters["paced_ms"] = paced / static_cast<double>(state.iterations());
    state.counters["misspelt_in_view"] = static_cast<double>(misspelt);
}
BENCHMARK(BM_MarksInViewOnA2MBPage)->Arg(0)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
