// richtext.cpp - the rich-text control with a 5 MB source text: setting it, finding a word near
// its end and the line of a late position, through the control as the editor calls it.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/MessageLoop.h"
#include "richtext/ScrivaRTFCtl.h"

namespace {

// Whole lines of 78 bytes are added until the text reaches 5,242,880 bytes, so it overshoots by
// less than a line. "needle" occurs once, in the 15-byte last line, so a search from the start
// must pass everything before it.
std::string fiveMegabytes() {
    std::string text;
    const std::string line = "<p class=\"body\">Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\r\n";
    while (text.size() < 5 * 1024 * 1024) text += line;
    return text + "<p>needle</p>\r\n";
}

// The form uses the loop and the host uses the form, so the members must stay in this order. The
// class has to be registered before Add can create it by its name.
struct Hosted {
    platform::ui::TestMessageLoop loop;
    platform::ui::Form form{loop};
    platform::ui::ControlHost host{form};
    scrivane::ScrivaRTFCtl* control;
    Hosted() {
        scrivane::registerRichText(host);
        control = &static_cast<scrivane::ScrivaRTFCtl&>(host.Add(scrivane::kRichTextProgId, "myrtfctl1"));
    }
};

void BM_SetText(benchmark::State& state) {
    Hosted h;
    const std::string text = fiveMegabytes();
    for (auto _ : state) {
        h.control->Text(text);
        // Emptying the control makes each pass start alike; it is timed, but its bytes are not
        // counted.
        h.control->Text("");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SetText)->Unit(benchmark::kMillisecond);

void BM_FindNearTheEnd(benchmark::State& state) {
    Hosted h;
    h.control->Text(fiveMegabytes());
    for (auto _ : state) {
        // Puts the start back to 0, so every pass searches the full text wherever the last find
        // left the selection.
        h.control->SelStart(0);
        benchmark::DoNotOptimize(h.control->Find("needle"));
    }
}
BENCHMARK(BM_FindNearTheEnd)->Unit(benchmark::kMillisecond);

void BM_LineOfALatePosition(benchmark::State& state) {
    Hosted h;
    const std::string text = fiveMegabytes();
    h.control->Text(text);
    // Twenty before the end is five characters ahead of the needle line, in the last of the long
    // lines.
    for (auto _ : state) benchmark::DoNotOptimize(h.control->GetLineFromChar(static_cast<std::int32_t>(text.size() - 20)));
}
BENCHMARK(BM_LineOfALatePosition)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
