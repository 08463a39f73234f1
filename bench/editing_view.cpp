// editing_view.cpp - opening a page in the editing view, and the time from a key typed into it
// to the page showing it, on pages of 10 KB to 20 MB, in one run beside the engine alone.
//
// BM_OpenInView reads a page's HTML into the model and shows it in a new editing view, until the
// page has drawn a frame of it. Its peer, BM_OpenAlone, gives the same body to a bare editable
// page of the same engine (innerHTML from script: setHtml refuses a document of this size) until a
// frame is drawn. Both count the peak memory of the whole program while the page opens: peak_mb
// for this process and the engine's processes together, main_mb for this process alone.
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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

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

// The peak resident memory of this process, and of it with every process it started (the
// engine's), sampled every 50 ms from the start to stop().
class MemoryPeak {
public:
    MemoryPeak() : thread_([this] {
        while (!done_) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }) {}
    ~MemoryPeak() { stop(); }
    void stop() {
        if (done_.exchange(true)) return;
        thread_.join();
        sample();
    }
    double totalMb() const { return static_cast<double>(total_) / (1 << 20); }
    double mainMb() const { return static_cast<double>(main_) / (1 << 20); }

private:
    static long residentBytes(const std::string& pid) {
        std::ifstream in("/proc/" + pid + "/statm");
        long size = 0, resident = 0;
        in >> size >> resident;
        return resident * sysconf(_SC_PAGESIZE);
    }
    void sample() {
        // Each process's parent, then the residents of this one's tree.
        std::map<long, long> parent;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream in(entry.path() / "stat");
            std::string line;
            std::getline(in, line);
            const std::size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            long ppid = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &ppid) == 2) parent[std::stol(name)] = ppid;
        }
        const long self = getpid();
        long total = 0;
        for (const auto& [pid, ppid] : parent) {
            long p = pid;
            while (p > 1 && p != self) {
                auto up = parent.find(p);
                p = up == parent.end() ? 0 : up->second;
            }
            if (p == self) total += residentBytes(std::to_string(pid));
        }
        const long mine = residentBytes("self");
        total_ = std::max(total_.load(), total);
        main_ = std::max(main_.load(), mine);
    }
    std::atomic<bool> done_{false};
    std::atomic<long> total_{0}, main_{0};
    std::thread thread_;
};

void memoryCounters(benchmark::State& state, MemoryPeak& peak) {
    peak.stop();
    state.counters["peak_mb"] = peak.totalMb();
    state.counters["main_mb"] = peak.mainMb();
}

// How long opening a page may take on either side before the run fails.
constexpr int kOpenMs = 600000;

// Shows the view in a window of 640 x 400; true once the page has drawn the document.
bool showView(qt::EditingView& view) {
    view.resize(640, 400);
    view.show();
    return view.waitRendered(kOpenMs);
}

void BM_OpenInView(benchmark::State& state) {
    const std::string html = page(static_cast<std::size_t>(state.range(0)) * 1024);
    for (auto _ : state) {
        MemoryPeak peak;
        QElapsedTimer timer;
        timer.start();
        {
            EditingComponent component;
            component.setDocumentHTML(html);
            qt::EditingView view(component);
            if (!showView(view)) {
                state.SkipWithError("the page did not show the document");
                return;
            }
            state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
            memoryCounters(state, peak);
        }
        // The engine's processes let go of the page before the next case.
        qt::processEventsUntil([] { return false; }, 2000);
    }
}

// What an iteration does before its key: nothing; the model types a letter, outside the time; or
// the user moves the caret one character left with the arrow key, timed with the key (the page
// then stops and starts the editing of the caret's paragraph alone, see EditingView.h).
enum class Before { Nothing, Typed, Moved };

// Presses `key` in the first paragraph of a page of state.range(0) KB, once an iteration.
void keyToPage(benchmark::State& state, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Before before = Before::Nothing) {
    EditingComponent component;
    component.setDocumentHTML(page(static_cast<std::size_t>(state.range(0)) * 1024));
    qt::EditingView view(component);
    if (!showView(view)) {
        state.SkipWithError("the page did not show the document");
        return;
    }
    auto first = std::static_pointer_cast<Text>(component.DOM()->body()->firstChild()->firstChild()->shared_from_this());
    component.DOM()->selection().setRange({first, 10}, {first, 10});
    view.webView()->setFocus();
    view.waitRendered(kKeyMs);
    QWidget* input = view.webView()->focusProxy();
    auto caret = [&] { return component.DOM()->selection().range().start; };
    double applied = 0;
    for (auto _ : state) {
        if (before == Before::Typed) {
            component.typeText("a");
            if (!view.waitRendered(kKeyMs)) {
                state.SkipWithError("the page did not show the letter typed before");
                break;
            }
        }
        QElapsedTimer timer;
        timer.start();
        if (before == Before::Moved) {
            const auto from = caret();
            QTest::keyClick(input, Qt::Key_Left);
            qt::processEventsUntil([&] { return !(caret() == from); }, kKeyMs);
            if (caret() == from || !view.waitRendered(kKeyMs)) {
                state.SkipWithError("the page did not move the caret");
                break;
            }
        }
        const std::uint64_t changes = component.DOM()->changeCount();
        QTest::keyClick(input, key, modifiers);
        qt::processEventsUntil([&] { return component.DOM()->changeCount() != changes; }, kKeyMs);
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
void BM_MoveAndKeyToPage(benchmark::State& state) { keyToPage(state, Qt::Key_A, Qt::NoModifier, Before::Moved); }
void BM_EnterToPage(benchmark::State& state) { keyToPage(state, Qt::Key_Return); }
void BM_BackspaceToPage(benchmark::State& state) { keyToPage(state, Qt::Key_Backspace, Qt::NoModifier, Before::Typed); }
void BM_UndoToPage(benchmark::State& state) { keyToPage(state, Qt::Key_Z, Qt::ControlModifier, Before::Typed); }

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

// The bare editable page of the engine alone, showing the page of `kb` KB with the caret in its
// first paragraph; false when it did not draw it.
bool openAlone(QWebEngineView& view, FramePage*& framePage, std::size_t kb) {
    framePage = new FramePage(&view);
    view.setPage(framePage);
    view.resize(640, 400);
    view.show();
    bool loaded = false;
    QObject::connect(framePage, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    // A frame drawn after each edit or caret move is reported, once for both in one frame.
    framePage->setHtml(QStringLiteral(
        "<!DOCTYPE html><html><head><style>body { caret-color: transparent; font-family: serif; font-size: 16px;"
        " margin: 8px; }</style><script>var pending = false; function drawn() { if (pending) return; pending = true;"
        " requestAnimationFrame(function () { requestAnimationFrame(function () { pending = false;"
        " console.log('drawn'); }); }); }"
        " document.addEventListener('input', drawn); document.addEventListener('selectionchange', drawn);</script></head><body contenteditable=\"true\"></body></html>"));
    qt::processEventsUntil([&] { return loaded; }, 20000);
    std::string html = page(kb * 1024);
    std::string body = html.substr(html.find("<BODY>") + 6);
    body = body.substr(0, body.rfind("</BODY>"));
    view.setFocus();
    view.focusProxy()->setFocus();
    framePage->runJavaScript(QStringLiteral("document.body.innerHTML = ") + QString::fromStdString(qt::jsonString(body)) +
                             QStringLiteral(";document.body.focus();getSelection().collapse("
                                            "document.body.firstChild.firstChild, 10);drawn()"));
    return waitDrawn(*framePage, 0, kOpenMs);
}

void BM_OpenAlone(benchmark::State& state) {
    for (auto _ : state) {
        MemoryPeak peak;
        QElapsedTimer timer;
        timer.start();
        {
            QWebEngineView view;
            FramePage* framePage = nullptr;
            if (!openAlone(view, framePage, static_cast<std::size_t>(state.range(0)))) {
                state.SkipWithError("the page did not show the document");
                return;
            }
            state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
            memoryCounters(state, peak);
            view.setPage(nullptr);
            delete framePage;
        }
        qt::processEventsUntil([] { return false; }, 2000);
    }
}

// The letter (or `key`) typed into the bare page, after the caret moved left with the arrow key
// when `moved`.
void pageAlone(benchmark::State& state, bool moved, Qt::Key typed = Qt::Key_A) {
    QWebEngineView view;
    FramePage* framePage = nullptr;
    if (!openAlone(view, framePage, static_cast<std::size_t>(state.range(0)))) {
        state.SkipWithError("the page did not show the document");
        return;
    }
    QWidget* input = view.focusProxy();
    // The frames of opening and placing the caret.
    qt::processEventsUntil([] { return false; }, 500);
    for (auto _ : state) {
        QElapsedTimer key;
        key.start();
        for (Qt::Key k : {Qt::Key_Left, typed}) {
            if (k == Qt::Key_Left && !moved) continue;
            const long before = framePage->drawn;
            QTest::keyClick(input, k);
            if (!waitDrawn(*framePage, before, kKeyMs)) {
                state.SkipWithError("the page drew no frame after the key");
                break;
            }
        }
        state.SetIterationTime(static_cast<double>(key.nsecsElapsed()) / 1e9);
    }
    view.setPage(nullptr);
    delete framePage;
}

void BM_PageAlone(benchmark::State& state) { pageAlone(state, false); }
void BM_MoveAndKeyAlone(benchmark::State& state) { pageAlone(state, true); }
void BM_PageAloneEnter(benchmark::State& state) { pageAlone(state, false, Qt::Key_Return); }

BENCHMARK(BM_OpenInView)->Arg(5000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAlone)->Arg(5000)->Arg(20000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToPage)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAndKeyToPage)->Arg(10)->Arg(5000)->Arg(20000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveAndKeyAlone)->Arg(10)->Arg(5000)->Arg(20000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnterToPage)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackspaceToPage)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoToPage)->Arg(10)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageAlone)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageAloneEnter)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The application goes before the program's static objects, the engine's threads with it.
    std::unique_ptr<QApplication> app(platform::dom::testing::newWebEngineApp(argc, argv));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
