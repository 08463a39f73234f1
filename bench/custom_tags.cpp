// custom_tags.cpp - protecting a page's custom markup for the editing view and restoring it, for
// pages of growing size, beside the document model reading and writing the same page: both grow
// with the page, so a page with thousands of custom tags, server blocks and empty elements loads
// and saves in about the time the model itself takes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "editor/customtags/CustomTagsColl.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/Path.h"
#include "platform/dom/Document.h"
#include "platform/win32/Registry.h"

namespace {

using namespace scrivane;

struct Editor : IEditorDocument {
    std::shared_ptr<platform::dom::Document> doc = platform::dom::Document::create();
    std::shared_ptr<platform::dom::Document> HtmlDocument() override { return doc; }
};

// A body of `rows` paragraphs, each with a site tag, a server block, a standard element and two
// empty elements.
std::string Page(int rows) {
    std::string html;
    for (int i = 0; i < rows; ++i)
        html += "<p>Row " + std::to_string(i) + " costs <site:price currency=\"EUR\">" + std::to_string(i) +
                "</site:price> (<%= rate(" + std::to_string(i) + ") %>) <b>net</b><br><site:icon/></p>\r\n";
    return html;
}

struct Rig {
    platform::win32::Registry registry{std::filesystem::temp_directory_path() / "custom-tags-bench-none"};
    Editor editor;
    CConfigStore store;
    CPath path;
    CLocale locale;
    CCustomTagsColl tags{&registry};
    Rig() {
        store.OpenConfiguration("<config><features><standard/></features></config>");
        tags.Init(&store, &path, &locale, &editor, nullptr);
    }
};

void ProtectAndRestore(benchmark::State& state) {
    Rig rig;
    const std::string page = Page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string restored = rig.tags.UnprotectHtml(rig.tags.ProtectHtml(page));
        benchmark::DoNotOptimize(restored);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

void ModelReadAndWrite(benchmark::State& state) {
    const std::string page = Page(static_cast<int>(state.range(0)));
    auto doc = platform::dom::Document::create();
    for (auto _ : state) {
        doc->body()->setInnerHTML(page);
        const std::string written = doc->body()->innerHTML();
        benchmark::DoNotOptimize(written);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}

BENCHMARK(ProtectAndRestore)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelReadAndWrite)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
