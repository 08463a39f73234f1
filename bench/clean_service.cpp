// clean_service.cpp - a 1 MB Word 2000 document cleaned through the editor's Clean service beside
// the cleaner library alone, in one run, bytes per second reported for each:
//   cleaner alone: one NvCleanMemToMem of the cleaner object with the service's option set;
//   service, cmdclean: the service's one-pass form (leftovers, Word 2000 removal, protection,
//     the pass, removal lists, character treatment);
//   service, cmdcleancleanhtml: the publish form, two passes with the tag reduction between;
//   Word filter: the list and picture passes over the document text, which the editing surface
//     runs before its clean.
// The document is generated here in the shape Word 2000 writes: Office namespaces, a head with
// its document properties and style definitions, paragraphs with Mso classes, mso- styles and
// o:p elements, empty-paragraph markers, numbered and bulleted list paragraphs and VML pictures.
#include <benchmark/benchmark.h>

#include <iostream>
#include <string>

#include "cleaner/com/NvCleanObject.h"
#include "cleaner/com/NvCleanOptions.h"
#include "editor/cleaning/CleanHtml.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"

namespace {

std::string ListParagraph(int n, bool bullet) {
    const std::string number = bullet ? "<span style='font-family:Symbol'>&#183;<span style='font:7.0pt \"Times New "
                                        "Roman\"'>&nbsp;&nbsp;&nbsp; </span></span>"
                                      : std::to_string(n) + ".<span style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp; "
                                                            "</span>";
    return "<p class=MsoNormal style='margin-left:.5in;text-indent:-.25in;mso-list:l" + std::string(bullet ? "1" : "0") +
           " level1 lfo" + (bullet ? "2" : "1") + ";\ntab-stops:list .5in'><![if !supportLists]>" + number +
           "<![endif]>Item number " + std::to_string(n) + " of the list<o:p></o:p></p>\n";
}

std::string Block(int i) {
    std::string b;
    b += "<p class=MsoNormal><span style='font-size:11.0pt;font-family:Arial;mso-fareast-font-family:\"Times New "
         "Roman\"'>Paragraph " + std::to_string(i) +
         " reports on the <b>quarter</b> and its <i>regions</i>, with figures that rose and fell.<o:p></o:p></span></p>\n";
    b += "<p class=MsoNormal><![if !supportEmptyParas]>&nbsp;<![endif]><o:p></o:p></p>\n";
    for (int n = 1; n <= 3; ++n) b += ListParagraph(n, false);
    for (int n = 1; n <= 2; ++n) b += ListParagraph(n, true);
    b += "<p class=MsoBodyText><!--[if gte vml 1]><v:shape id=\"_x0000_i" + std::to_string(1025 + i) +
         "\" type=\"#_x0000_t75\" style='width:120pt;height:80pt'><v:imagedata src=\"report_files/image" +
         std::to_string(i) + ".png\" o:title=\"chart\"/></v:shape><![endif]--><![if !vml]><img width=160 height=107 "
         "src=\"report_files/image" + std::to_string(i) + ".gif\" v:shapes=\"_x0000_i" + std::to_string(1025 + i) +
         "\"><![endif]><o:p></o:p></p>\n";
    return b;
}

const std::string& WordDocument() {
    static const std::string doc = [] {
        std::string d =
            "<html xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
            "xmlns:w=\"urn:schemas-microsoft-com:office:word\" xmlns=\"http://www.w3.org/TR/REC-html40\">\n<head>\n"
            "<meta name=ProgId content=Word.Document>\n<title>Quarterly report</title>\n"
            "<!--[if gte mso 9]><xml><o:DocumentProperties><o:Author>A. Writer</o:Author></o:DocumentProperties>"
            "</xml><![endif]-->\n<style>\n<!--\np.MsoNormal {mso-style-parent:\"\"; margin:0in; font-size:12.0pt;}\n"
            "@list l0:level1 {mso-level-tab-stop:.5in; text-indent:-.25in;}\n-->\n</style>\n</head>\n"
            "<body lang=EN-US style='tab-interval:.5in'>\n<div class=Section1>\n";
        for (int i = 0; d.size() < 1024 * 1024; ++i) d += Block(i);
        d += "</div>\n</body>\n</html>\n";
        std::cerr << "Word document: " << d.size() / (1024.0 * 1024.0) << " MB\n";
        return d;
    }();
    return doc;
}

// One hub with the DOM filter and Clean services over an empty configuration.
struct Service {
    scrivane::CEditorClasses classes;
    scrivane::CFramework fw;
    scrivane::CFeatureCollection collection;
    std::shared_ptr<scrivane::CCleanHtml> clean;
    Service() {
        scrivane::registerCleaning(classes);
        fw.Classes(classes);
        fw.Config()->OpenConfiguration("<config><features/></config>");
        collection.Init(&fw);
        collection.LoadFeatures();
        clean = std::dynamic_pointer_cast<scrivane::CCleanHtml>(collection.CleanService());
    }
    ~Service() { collection.Terminate(); }
};

void ThroughTheService(benchmark::State& state, const char* command) {
    Service service;
    const std::string& doc = WordDocument();
    std::size_t out = 0;
    for (auto _ : state) {
        std::string text = doc;
        if (!service.clean->ExecCleanCommand(text, command)) state.SkipWithError("the clean failed");
        out = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
    state.counters["output_kb"] = static_cast<double>(out) / 1024.0;
}

void BM_CleanerAlone(benchmark::State& state) {
    scrivane::cleaner::com::NvCleanObject cleaner;
    auto options = cleaner.Options();
    // The service's option set, as far as it differs from the defaults.
    options->SetProperty("NvCleanMark", false);
    options->SetProperty("Wrap", 0);
    options->SetProperty("WrapAsp", false);
    options->SetProperty("WrapJste", false);
    options->SetProperty("WrapPhp", false);
    options->SetProperty("LiteralAttributes", true);
    options->SetProperty("Doctype", "loose");
    options->SetProperty("NumericEntities", true);
    options->SetProperty("DropEmptyParas", false);
    options->SetProperty("FixBadComments", false);
    options->SetProperty("KeepTime", false);
    options->SetProperty("ShowWarnings", false);
    const std::string& doc = WordDocument();
    for (auto _ : state) {
        std::string out = cleaner.NvCleanMemToMem(doc);
        if (out.empty()) state.SkipWithError("the cleaner answered nothing");
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

void BM_ServiceClean(benchmark::State& state) { ThroughTheService(state, "cmdclean"); }
void BM_ServiceCleanHtml(benchmark::State& state) { ThroughTheService(state, "cmdcleancleanhtml"); }

void BM_WordFilter(benchmark::State& state) {
    Service service;
    const std::string& doc = WordDocument();
    for (auto _ : state) {
        std::string text = doc;
        service.clean->FilterWordHtml(text);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}

BENCHMARK(BM_CleanerAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceClean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceCleanHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordFilter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
