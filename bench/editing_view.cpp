// editing_view.cpp - the time from a key typed into the editing view to the page showing it, on
// pages of 10 KB, 100 KB, 1 MB and 5 MB, in one run.
//
// Each iteration of BM_KeyToPage types one letter into the first paragraph through the view's
// input path (a key event to the page, the page's report, the model's typing, the push back) and
// waits until the page has drawn a frame after the push that shows it: that time is the
// iteration's. BM_EnterToPage does the same with Enter, which splits the paragraph in two (a new
// paragraph and its undo step in the model, nodes inserted in the page); BM_BackspaceToPage with
// Backspace, which takes back a letter the model typed before the iteration, and BM_UndoToPage
// with Ctrl+Z, which undoes it. The counter applied_ms is the part up to the page holding the
// change in its tree, before the frame. The model's own share of each key is bench/dom.cpp's.
//
// The peer, BM_PageAlone: the same page in a bare focused editable page with no model and no view
// in between, the same key typed into its first paragraph by the browser engine's own editing,
// until a frame is drawn after it. It is what the engine costs for one typed letter on a page of
// that size, the floor under BM_KeyToPage; BM_PageAloneEnter, the same with Enter (a new line
// shown above the rest of the page), the floor under BM_EnterToPage.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/qt/EditingPageScript.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/dom/qt/tests/WebEngineTestApp.h"

using namespace platform::dom;

namespace {

// How long one key may take on either side before the run fails (the largest page is slow).
constexpr int kKeyMs = 60000;

std::string page(std::size_t bytes) {
    std::string body;
    for (int i = 0; body.size() < bytes; ++i)
        body += "<P>Paragraph " + std::to_string(i) + " of a long page, with <B>some bold</B> words in it.</P>";
    return "<HTML><HEAD><TITLE>Bench</TITLE></HEAD><BODY>" + body + "</BODY></HTML>";
}

// Presses `key` in the first paragraph of a page of state.range(0) KB, once an iteration; with
// `typedBefore`, the model types a letter there first, outside the time.
void keyToPage(benchmark::State& state, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               bool typedBefore = false) {
    EditingComponent component;
    component.setDocumentHTML(page(static_cast<std::size_t>(state.range(0)) * 1024));
    qt::EditingView view(component);
    view.resize(640, 400);
    view.show();
    if (!view.waitRendered(120000)) {
        state.SkipWithError("the page did not show the document");
        return;
    }
    auto first = std::static_pointer_cast<Text>(component.DOM()->body()->firstChild()->firstChild()->shared_from_this());
    component.DOM()->selection().setRange({first, 10}, {first, 10});
    view.webView()->setFocus();
    view.waitRendered(10000);
    QWidget* input = view.webView()->focusProxy();
    double applied = 0;
    for (auto _ : state) {
        if (typedBefore) {
            component.typeText("a");
            if (!view.waitRendered(kKeyMs)) {
                state.SkipWithError("the page did not show the letter typed before");
                break;
            }
        }
        const std::uint64_t before = component.DOM()->changeCount();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(input, key, modifiers);
        qt::processEventsUntil([&] { return component.DOM()->changeCount() != before; }, kKeyMs);
        if (!view.waitInSync(kKeyMs)) {
            state.SkipWithError("the page did not take the key");
            break;
        }
        applied += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!view.waitRendered(kKeyMs)) {
            state.SkipWithError("the page drew no frame after the key");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["applied_ms"] = benchmark::Counter(applied / n);
    state.counters["page_kb"] = static_cast<double>(component.DOM()->body()->innerHTML().size()) / 1024;
}

void BM_KeyToPage(benchmark::State& state) { keyToPage(state, Qt::Key_A); }
void BM_EnterToPage(benchmark::State& state) { keyToPage(state, Qt::Key_Return); }
void BM_BackspaceToPage(benchmark::State& state) { keyToPage(state, Qt::Key_Backspace, Qt::NoModifier, true); }
void BM_UndoToPage(benchmark::State& state) { keyToPage(state, Qt::Key_Z, Qt::ControlModifier, true); }

// A page that counts the frames it reports drawn.
class FramePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    long drawn = 0;

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) override {
        if (message == QStringLiteral("drawn")) ++drawn;
    }
};

// Processes events until the page has reported more frames than `before` (false after `ms`).
bool waitDrawn(FramePage& page, long before, int ms) {
    return qt::processEventsUntil([&] { return page.drawn > before; }, ms);
}

// Presses `key` once an iteration in the first paragraph of the bare editable page.
void pageAlone(benchmark::State& state, Qt::Key key) {
    QWebEngineView view;
    auto* framePage = new FramePage(&view);
    view.setPage(framePage);
    view.resize(640, 400);
    view.show();
    bool loaded = false;
    QObject::connect(framePage, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    // A frame drawn after each edit is reported.
    framePage->setHtml(QStringLiteral(
        "<!DOCTYPE html><html><head><style>body { caret-color: transparent; font-family: serif; font-size: 16px;"
        " margin: 8px; }</style><script>function drawn() { requestAnimationFrame(function () {"
        " requestAnimationFrame(function () { console.log('drawn'); }); }); }"
        " document.addEventListener('input', drawn);</script></head><body contenteditable=\"true\"></body></html>"));
    qt::processEventsUntil([&] { return loaded; }, 20000);
    std::string html = page(static_cast<std::size_t>(state.range(0)) * 1024);
    std::string body = html.substr(html.find("<BODY>") + 6);
    body = body.substr(0, body.rfind("</BODY>"));
    view.setFocus();
    QWidget* input = view.focusProxy();
    input->setFocus();
    framePage->runJavaScript(QStringLiteral("document.body.innerHTML = ") + QString::fromStdString(qt::jsonString(body)) +
                             QStringLiteral(";document.body.focus();getSelection().collapse("
                                            "document.body.firstChild.firstChild, 10);drawn()"));
    if (!waitDrawn(*framePage, 0, 120000)) {
        state.SkipWithError("the page did not show the document");
        return;
    }
    for (auto _ : state) {
        const long before = framePage->drawn;
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(input, key);
        if (!waitDrawn(*framePage, before, kKeyMs)) {
            state.SkipWithError("the page drew no frame after the key");
            return;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}

void BM_PageAlone(benchmark::State& state) { pageAlone(state, Qt::Key_A); }
void BM_PageAloneEnter(benchmark::State& state) { pageAlone(state, Qt::Key_Return); }

BENCHMARK(BM_KeyToPage)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterToPage)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackspaceToPage)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoToPage)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageAlone)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageAloneEnter)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    platform::dom::testing::webEngineTestApp("editing_view_bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
