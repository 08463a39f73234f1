// ViewSwitchWindow_test.cpp - scrivane on a desktop with a window manager: the view a writer
// switches to, the HTML source or WYSIWYG again, takes the keys whichever way it was asked for,
// and no key typed while it comes up is lost.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"
#include "editor/foundation/Framework.h"

using namespace scrivane;
using namespace scrivane::container::testing;

namespace {

// How the writer asks for a view, followed at once by the keys: the view bar's button, or the
// editor's menu opened with the right mouse button on `at` (the page or the source) and its entry
// clicked, or opened with the keyboard's menu key and the entry chosen with Down and Return, as a
// person does who reads the menu. True once every key went.
enum class Way { Button, MenuByMouse, MenuByKeys };

bool Switch(OpenWindow& w, Way way, const char* tool, const char* entry, QWidget* at, const QStringList& keys) {
    Hands first, last;
    if (way == Way::Button) {
        QWidget* button = w.tool("viewbar", tool);
        if (!button) return false;
        last.start(ClickOn(button) + Then(keys));
        return w.until([&] { return last.done(); }, 60000);
    }
    first.start(way == Way::MenuByMouse ? ClickAt(at->mapToGlobal(QPoint(30, 12)), 3) : Then({"Menu"}));
    // The menu runs a loop of its own: what the hands do in it is done from this timer.
    const QAction* lastActive = nullptr;
    bool stepped = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMenu* menu = w.bars->shownPopup();
        if (first.busy() || last.busy() || last.done() || !menu || !menu->isVisible() || !menu->isActiveWindow()) return;
        QAction* wanted = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().remove('&') == entry) wanted = a;
        if (!wanted) return;
        if (way == Way::MenuByMouse) return last.start(ClickAt(menu->mapToGlobal(menu->actionGeometry(wanted).center())) + Then(keys));
        if (menu->activeAction() == wanted) return last.start(Then(QStringList{"Return"} + keys));
        // Down once more when the last one has moved the menu on.
        if (stepped && menu->activeAction() == lastActive) return;
        lastActive = menu->activeAction();
        stepped = true;
        first.start(Then({"Down"}));
    });
    look.start(50);
    const bool typed = w.until([&] { return last.done(); }, 60000);
    EXPECT_TRUE(typed) << "the menu's " << entry << " was not chosen: " << WhereTheKeysGo();
    return typed;
}

}  // namespace

// The writer asks for the HTML source and types at once: the keys go into the source, at the end
// of the page's last paragraph; then asks for WYSIWYG again and types at once: those keys go into
// the page, and Ctrl+S among them saves it. Each way there and back: the view bar's buttons, the
// editor's menu by the mouse and by the keys. With the buttons also on a page long enough that
// the way there and back cleans it behind a short task's dialog, which comes and goes under the
// keys.
TEST(ViewSwitchWindow, TheViewSwitchedToTakesTheKeysTypedAtOnce) {
    const std::string lines = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "The harbour wall was built of granite blocks. ";
        return s.substr(0, s.size() - 1);
    }();
    const struct {
        const char* how;
        Way way;
        bool longPage;
    } cases[] = {
        {"the view bar's buttons", Way::Button, true},
        {"the menu by the mouse", Way::MenuByMouse, false},
        {"the menu by the keys", Way::MenuByKeys, false},
        {"the view bar's buttons on a short page", Way::Button, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string before = c.longPage ? "<p>" + lines + "</p>" : "";
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Views</title></head><body>" + before +
                                                       "<p>Start</p></body></html>"},
                     "", true);
        DesktopDialogs dialogs({}, {}, std::string("view-switch-") + std::to_string(&c - cases), true);
        auto viewas = std::dynamic_pointer_cast<CViewAs>(w.form->Editor().Features()->ViewAs());
        ASSERT_NE(viewas, nullptr);
        ToTheEndOf(w, "Start");
        // There: the source ends with the last paragraph's end tag and a line break.
        ASSERT_TRUE(Switch(w, c.way, "cmdviewashtml", "View as HTML", w.input(),
                           {"ctrl+End", "Left", "Left", "Left", "Left", "Left", "space", "W", "o", "r", "d"}));
        SourceBox* source = viewas->SourceView();
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(w.until([&] { return source->Text().find("<p>Start Word</p>") != std::string::npos; }, 30000))
            << source->Text() << "; " << WhereTheKeysGo();
        EXPECT_FALSE(w.form->Editor().Framework()->IsStateWYSIWYG());
        QWidget* sourceHost = w.rt.Loop().ViewOf(*w.form).widgetOf(*source->Control());
        ASSERT_NE(sourceHost, nullptr);
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("view-switch-source-") + std::to_string(&c - cases))));
        // And back: the keys go into the page, Ctrl+S among them.
        const int saves = w.form->Saves();
        ASSERT_TRUE(Switch(w, c.way, "cmdviewaswysiwyg", "View as WYSIWYG", sourceHost,
                           {"ctrl+End", "space", "t", "w", "o", "ctrl+s"}));
        ASSERT_TRUE(w.until([&] { return w.form->Saves() > saves; }, 30000)) << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_TRUE(w.form->Editor().Framework()->IsStateWYSIWYG());
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Views", (before.empty() ? "" : before + "\n\n") + "<p>Start Word two</p>"));
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("view-switch-back-") + std::to_string(&c - cases))));
    }
}

// After an edit in the HTML source, the way back puts the caret where the writer was in the page
// when the text before it is unchanged, else where the source's caret was: the letters typed at
// once after the WYSIWYG button go there, and Ctrl+S among them saves the page.
TEST(ViewSwitchWindow, AfterASourceEditTheKeysGoWhereTheWriterWas) {
    const struct {
        const char* what;
        QStringList inSource;  // typed at once in the source view
        const char* typed;     // what the source then shows
        const char* saved;     // the body saved
    } cases[] = {
        // A paragraph added at the source's end, after the caret: the caret stays after "one.".
        {"an edit after the caret", {"ctrl+End", "Return", "less", "p", "greater", "E", "n", "d"}, "<p>End",
         "<p>Alpha one. Yak</p>\n\n<p>Beta two.</p>\n\n<p>End</p>"},
        // A word put in front of the first paragraph's text: the caret goes where the source's was.
        {"an edit before the caret", {"ctrl+Home", "Right", "Right", "Right", "N", "e", "w"}, "<p>NewAlpha",
         "<p>New YakAlpha one.</p>\n\n<p>Beta two.</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Views</title></head><body>"
                                                   "<p>Alpha one.</p><p>Beta two.</p></body></html>"},
                     "", true);
        DesktopDialogs dialogs({}, {}, std::string("source-edit-") + std::to_string(&c - cases), true);
        auto viewas = std::dynamic_pointer_cast<CViewAs>(w.form->Editor().Features()->ViewAs());
        ASSERT_NE(viewas, nullptr);
        ToTheEndOf(w, "Alpha");
        ASSERT_TRUE(Switch(w, Way::Button, "cmdviewashtml", "View as HTML", w.input(), c.inSource));
        SourceBox* source = viewas->SourceView();
        ASSERT_NE(source, nullptr);
        ASSERT_TRUE(w.until([&] { return viewas->SourceChanged() && source->Text().find(c.typed) != std::string::npos; }, 30000))
            << source->Text() << "; " << WhereTheKeysGo();
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("source-edit-source-") + std::to_string(&c - cases))));
        const int saves = w.form->Saves();
        QWidget* sourceHost = w.rt.Loop().ViewOf(*w.form).widgetOf(*source->Control());
        ASSERT_TRUE(Switch(w, Way::Button, "cmdviewaswysiwyg", "View as WYSIWYG", sourceHost,
                           {"space", "Y", "a", "k", "ctrl+s"}));
        ASSERT_TRUE(w.until([&] { return w.form->Saves() > saves; }, 30000)) << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Views", c.saved));
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("source-edit-back-") + std::to_string(&c - cases))));
    }
}

// A long afternoon's history: a dozen round trips through the HTML source, most adding a line
// there and every third one looking only, with a word typed into the page between them; then
// Ctrl+Z to the start, one step at a time, and Ctrl+Y back to the end; then the whole way back and
// forth again with the keys typed at once. The page shows, after every step, the text it showed
// at that point of the way there, and the model holds what the page shows.
TEST(ViewSwitchWindow, UndoAndRedoWalkTheWholeHistoryOfSourceRoundTrips) {
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>History</title></head><body><p>Start</p></body></html>"},
                 "", true);
    DesktopDialogs dialogs({}, {}, "history-round-trips", true);
    auto viewas = std::dynamic_pointer_cast<CViewAs>(w.form->Editor().Features()->ViewAs());
    ASSERT_NE(viewas, nullptr);
    auto shown = [&] { return BodyText(w); };
    // The model's text as the page's, blanks aside.
    auto flat = [](std::string s) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\r' || c == '\n'; }), s.end());
        return s;
    };
    auto held = [&] { return flat(w.dom().body()->innerText()); };
    std::vector<std::string> states{shown()};
    ToTheEndOf(w, "Start");
    constexpr int kTrips = 12;
    for (int trip = 1; trip <= kTrips; ++trip) {
        SCOPED_TRACE("round trip " + std::to_string(trip));
        // A word typed into the page.
        const std::string word = " w" + std::to_string(trip);
        PressWhereTheKeysGo("{C-End}" + word);
        w.settle();
        ASSERT_TRUE(w.until([&] { return shown().find(word) != std::string::npos; })) << shown();
        states.push_back(shown());
        // A line added at the source's end, or only a look at the source.
        const bool looking = trip % 3 == 0;
        const std::string line = std::to_string(trip);
        QStringList keys{"ctrl+End"};
        if (!looking) {
            keys << "Return" << "less" << "p" << "greater" << "L";
            for (char c : line) keys << QString(QChar(c));
        }
        ASSERT_TRUE(Switch(w, Way::Button, "cmdviewashtml", "View as HTML", w.input(), keys));
        SourceBox* source = viewas->SourceView();
        ASSERT_NE(source, nullptr);
        if (!looking) {
            ASSERT_TRUE(w.until([&] { return source->Text().find("<p>L" + line) != std::string::npos; }, 30000))
                << source->Text() << "; " << WhereTheKeysGo();
        }
        w.click("viewbar", "cmdviewaswysiwyg");
        ASSERT_TRUE(w.until([&] {
            return w.form->Editor().Framework()->IsStateWYSIWYG() && (looking || shown().find("L" + line) != std::string::npos);
        }, 30000)) << shown() << "; " << WhereTheKeysGo();
        w.keysBack(w.input());
        w.settle();
        if (!looking) states.push_back(shown());
        EXPECT_EQ(held(), flat(shown()));
    }
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("history-round-trips-end")));
    // Back to the start, a step at a time, and forward again to the end.
    for (std::size_t step = states.size() - 1; step > 0; --step) {
        SCOPED_TRACE("Ctrl+Z to state " + std::to_string(step - 1));
        PressWhereTheKeysGo("{C-z}");
        w.settle();
        EXPECT_TRUE(w.until([&] { return shown() == states[step - 1]; }, 10000)) << shown();
        EXPECT_EQ(held(), flat(shown()));
    }
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("history-round-trips-start")));
    for (std::size_t step = 1; step < states.size(); ++step) {
        SCOPED_TRACE("Ctrl+Y to state " + std::to_string(step));
        PressWhereTheKeysGo("{C-y}");
        w.settle();
        EXPECT_TRUE(w.until([&] { return shown() == states[step]; }, 10000)) << shown();
        EXPECT_EQ(held(), flat(shown()));
    }
    // The same way at once, on the display's keyboard: the start, and the end again.
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "Ctrl+Z at once" : "Ctrl+Y at once");
        Hands hands;
        hands.start(Then(QStringList(static_cast<int>(states.size() - 1), back ? "ctrl+z" : "ctrl+y")));
        ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
        w.settle();
        EXPECT_TRUE(w.until([&] { return shown() == (back ? states.front() : states.back()); }, 10000)) << shown();
        EXPECT_EQ(held(), flat(shown()));
    }
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
}
