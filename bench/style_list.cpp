// style_list.cpp - the editor's style list over large inputs, each beside its peer in one run:
//   StyleCatalogue: the catalogue of a page whose one rule holds 20,000, 160,000 and 1,280,000
//     declarations (the attribute names of its class), beside SheetRules, the style sheet
//     service reading that rule from the page's sheet;
//   SelectionStyleList: the tag names of a selection holding 1,000, 8,000 and 64,000 elements,
//     beside SelectionHtml, the selection's HTML read alone.
// Eight times the input should take about eight times the time in each family: time per item
// stays flat when the work is linear, and the fitted complexity is printed after each family.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "editor/cleaning/StyleSheetClasses.h"
#include "editor/cleaning/StyleSheetService.h"
#include "editor/cleaning/Stylesheet.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/ui/MessageLoop.h"

namespace {

using namespace scrivane;

// The hub with an editing surface over a model component holding `html`, and the apply-style
// helper attached to it, as the standard feature holds them.
struct Rig {
    platform::ui::TestMessageLoop loop;
    CFramework fw;
    std::shared_ptr<platform::dom::EditingComponent> component = std::make_shared<platform::dom::EditingComponent>();
    CStylesheet helper;

    explicit Rig(const std::string& html) {
        fw.Loop(&loop);
        registerStyleSheets(CEditorClasses::Instance());
        fw.Editor()->Init(&fw.SurfaceFace(), component, nullptr, nullptr);
        component->setDocumentHTML(html);
        helper.Init(fw);
    }
    ~Rig() { helper.TerminateReferences(); }
    platform::dom::Document& doc() { return *component->DOM(); }
};

std::string OneRule(std::int64_t declarations) {
    std::string css = ".many { Caption: Many";
    for (std::int64_t i = 0; i < declarations; ++i) css += "; p" + std::to_string(i) + ": " + std::to_string(i);
    return "<html><head><style>" + css + " }</style></head><body><p>text</p></body></html>";
}

void StyleCatalogue(benchmark::State& state) {
    Rig rig(OneRule(state.range(0)));
    for (auto _ : state) {
        rig.fw.Editor()->StyleSheetsChanged(true);
        rig.helper.RebuildStyleCatalogue();
        if (rig.helper.ClassCatalogue().Count() != 1) state.SkipWithError("no catalogue");
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SheetRules(benchmark::State& state) {
    Rig rig(OneRule(state.range(0)));
    auto sheets = rig.doc().styleSheets();
    for (auto _ : state) {
        CStyleSheetService service(&rig.fw);  // a fresh cache: the rules are read again
        auto rules = service.GetSheetRules(*sheets.at(0));
        if (!rules || rules->empty()) state.SkipWithError("no rules");
        benchmark::DoNotOptimize(rules);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A body of `elements` paragraphs and bold runs, all of it selected.
Rig& SelectedPage(std::unique_ptr<Rig>& rig, std::int64_t elements) {
    std::string body;
    for (std::int64_t i = 0; i < elements / 2; ++i) body += "<p>Row " + std::to_string(i) + " <b>bold</b> text</p>";
    rig = std::make_unique<Rig>("<html><head><style>B.loud { color: red }</style></head><body>" + body + "</body></html>");
    auto range = rig->doc().selection().createRange();
    range->moveToElementText(*rig->doc().body());
    range->select();
    return *rig;
}

void SelectionStyleList(benchmark::State& state) {
    std::unique_ptr<Rig> holder;
    Rig& rig = SelectedPage(holder, state.range(0));
    auto element = std::static_pointer_cast<platform::dom::Element>(rig.doc().body()->shared_from_this());
    for (auto _ : state) rig.helper.RefreshStyleList(element);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SelectionHtml(benchmark::State& state) {
    std::unique_ptr<Rig> holder;
    Rig& rig = SelectedPage(holder, state.range(0));
    for (auto _ : state) {
        std::string html = rig.doc().selection().createRange()->htmlText();
        benchmark::DoNotOptimize(html.data());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(StyleCatalogue)->Arg(20000)->Arg(160000)->Arg(1280000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(SheetRules)->Arg(20000)->Arg(160000)->Arg(1280000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(SelectionStyleList)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(SelectionHtml)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
