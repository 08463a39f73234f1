// ContainerTestWindow.h - the window of a page opened as the user opens it (scrivane page.html,
// offscreen), with scripted message boxes and file dialogs and the helpers a user's hands need.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "editor/commands/frmHyperlink.h"
#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/KeysBack.h"
#include "editor/container/tests/qt/PageInput.h"
#include "editor/foundation/EditorClasses.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/ToolbarView.h"
#include "platform/win32/Registry.h"

namespace scrivane::container::testing {

namespace fs = std::filesystem;

// The user opens the combo box's list by its arrow and clicks the entry of that text in it. The
// bars may be rebuilt while the list opens, taking the box with them, or the list close: then
// nothing more is done with it and the answer is false (a person finds the list anew and opens
// it again); true once the entry is clicked
// (the box may go after that, with the bars rebuilt behind a dialog the pick opened).
inline bool PickByMouse(QComboBox& box, const QString& entry) {
    const int i = box.findText(entry);
    EXPECT_GE(i, 0) << entry.toStdString();
    if (i < 0) return true;
    QPointer<QComboBox> held(&box);
    QPointer<QAbstractItemView> popup(box.view());
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(box.width() - 6, box.height() / 2));
    const bool shown = QTest::qWaitFor([&] { return !held || !popup || popup->isVisible(); }, 30000);
    if (!held || !popup) return false;
    EXPECT_TRUE(shown) << "the list of " << entry.toStdString() << " did not open";
    if (!shown) return true;
    // The open list takes a click only once a double click's time has passed since it opened
    // (a time by nature); on a busy machine it may not have taken it even then: a click that
    // leaves the list open is clicked again, as a person does.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    // Once clicked, a box that goes went with the bars rebuilt behind what the pick opened.
    for (int click = 0; click < 4; ++click) {
        if (!held || !popup || !popup->isVisible()) return click > 0;
        const QPoint at = popup->visualRect(popup->model()->index(i, 0)).center();
        QTest::mouseMove(popup->viewport(), at);
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, at);
        (void)QTest::qWaitFor([&] { return !held || !popup || !popup->isVisible(); }, 5000);
    }
    if (!held || !popup) return true;
    EXPECT_FALSE(popup->isVisible()) << "the list of " << entry.toStdString() << " took none of the clicks";
    return true;
}

// The window of a page opened as the user opens it, with the helpers a user's hands need.
struct OpenWindow {
    platform::ui::qt::QtRuntime& rt = Runtime();
    fs::path folder = fs::temp_directory_path() / ("scrivane-standard-" + std::to_string(::getpid()));
    fs::path page = folder / "page.html";
    std::shared_ptr<platform::ui::qt::QtColorChooser> colors = std::make_shared<platform::ui::qt::QtColorChooser>();
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    std::shared_ptr<platform::ui::ScriptedFileChooser> files = std::make_shared<platform::ui::ScriptedFileChooser>();
    std::unique_ptr<frmScrivane> form;
    std::unique_ptr<ScrivaneWindow> window;
    platform::ui::qt::ToolbarView* bars = nullptr;
    platform::dom::qt::EditingView* view = nullptr;
    std::unique_ptr<PageInput> presses;  // the keys and clicks sent to the page, and taken

    // A whole file of the user's own, such as an XML document.
    struct File {
        std::string name;
        std::string text;
    };
    explicit OpenWindow(const std::string& body, const std::string& head = "")
        : OpenWindow(File{"page.html", "<html><head><title>Page</title>" + head + "</head><body>" + body + "</body></html>"}) {}
    // `config`: the configuration the program is started with; its own when empty. With
    // `desktop`, message boxes and file dialogs are the desktop's own, answered by clicks.
    // `adjust` changes the command line's options (a base address, a document at an address).
    explicit OpenWindow(const File& file, const std::string& config = "", bool desktop = false,
                        const std::function<void(ContainerOptions&)>& adjust = {})
        : page(folder / file.name) {
        fs::create_directories(folder);
        std::ofstream(page) << file.text;
        ContainerOptions options;
        options.document = page.string();
        options.config = config.empty() ? std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml" : config;
        if (adjust) adjust(options);
        ScrivaneEnvironment env;
        env.prompt = desktop ? rt.Prompt() : prompt;
        env.colors = colors;
        env.files = desktop ? rt.Chooser() : files;
        env.fonts = rt.Fonts();
        env.registry = std::make_shared<platform::win32::Registry>(folder / "settings");
        form = std::make_unique<frmScrivane>(rt.Loop(), options, env);
        window = std::make_unique<ScrivaneWindow>(rt.Loop(), *form);
        EXPECT_TRUE(OpenAndShow(rt.Loop(), *form, *window));
        // The page just started shows the document as slowly as it started (see OpenAndShow).
        window->WaitEditingInSync(90000);
        QWidget* host = rt.Loop().ViewOf(*form).widgetOf(*form->Editor().ToolbarControl());
        bars = host->findChild<platform::ui::qt::ToolbarView*>();
        QWidget* editHost = rt.Loop().ViewOf(*form).widgetOf(*form->Editor().EditingHost());
        view = editHost->findChild<platform::dom::qt::EditingView*>();
        presses = std::make_unique<PageInput>(*view);
        presses->allTaken();
        // The window is the active one, its page holds the focus.
        const bool ready = BringToFront(topWindow(), view->webView());
        EXPECT_TRUE(ready) << "the new window did not get the keys: " << WhereTheKeysGo();
        // Without a window manager the window is activated only now, long after its page came
        // up: the writer types once the page shows its caret (has the focus), as after a click.
        if (WithoutWindowManager() && QGuiApplication::platformName() != "offscreen") {
            EXPECT_TRUE(until([&] { return view->evaluate("String(document.hasFocus())") == "true"; }, 60000))
                << "the page did not take the focus";
        }
    }
    ~OpenWindow() {
        presses.reset();
        if (form && form->Loaded()) form->Unload();
        window.reset();
        form.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    platform::dom::Document& dom() { return *form->Editor().EditingHost()->Component()->DOM(); }
    bool until(const std::function<bool()>& done, int ms = 30000) {
        return rt.Loop().RunUntil(done, rt.Loop().Now() + platform::ui::Millis(ms));
    }
    QWidget* tool(const std::string& band, const std::string& name) {
        bars->rebuild();
        return bars->widgetOf(band, name);
    }
    void click(const std::string& band, const std::string& name) {
        QWidget* w = tool(band, name);
        ASSERT_NE(w, nullptr) << name;
        ASSERT_TRUE(w->isEnabled()) << name << " is greyed";
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // The page shows the change and has reported its selection back, and the keys are back in
    // the window (unless a dialog the test answers stands in front). On two busy cores the page's
    // process and the desktop can get no turn for half a minute.
    void settle() {
        EXPECT_TRUE(until([&] { return presses->allTaken(); }, 90000)) << presses->progress();
        window->WaitEditingInSync(90000);
        keysBack();
    }
    // The window the page stands in.
    QWidget* topWindow() { return rt.Loop().ViewOf(*form).window(); }
    // Waits until the keys go to a widget of the window again (to `within`, when given), where
    // the test types next; a failure names where they went. Nothing to wait for while a dialog
    // is in front.
    bool keysBack(QWidget* within = nullptr) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->window() != topWindow()) return true;
        const bool back = until([&] {
            // Without a window manager nobody activates another window when the active one goes
            // (a dialog shown without a modal loop, closed): done here as the writer's click
            // into it does it. On a desktop that is the window manager's and the program's own.
            QWindow* focused = QGuiApplication::focusWindow();
            if (WithoutWindowManager() && (!focused || !focused->isVisible()))
                topWindow()->activateWindow();
            return KeysIn(topWindow(), within ? within : topWindow());
        }, 90000);
        EXPECT_TRUE(back) << "the keys did not come back to the window: " << WhereTheKeysGo() << "; the page's window "
                          << (topWindow()->windowHandle() == QGuiApplication::focusWindow() ? "is" : "is not")
                          << " the focus window";
        return back;
    }
    // The user opens the list and picks the entry of that text.
    void pick(const std::string& band, const std::string& name, const QString& entry) {
        auto* box = qobject_cast<QComboBox*>(tool(band, name));
        ASSERT_NE(box, nullptr) << name;
        const int i = box->findText(entry);
        ASSERT_GE(i, 0) << entry.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        QApplication::processEvents();
        settle();
    }
    // The list box of a bar (a captioned one stands beside its label).
    QComboBox* listOf(const std::string& band, const std::string& name) {
        QWidget* w = tool(band, name);
        auto* box = qobject_cast<QComboBox*>(w);
        return box || !w ? box : w->findChild<QComboBox*>();
    }
    // The user opens the list by its arrow and clicks the entry of that text in it.
    void pickByMouse(QComboBox& box, const QString& entry) {
        if (!PickByMouse(box, entry)) ADD_FAILURE() << "the list went with the bars before " << entry.toStdString() << " was picked";
    }
    // The same with the bar's list by its name: a list that goes with the bars before the click
    // (a refresh of the bars' states rebuilt them) is found anew and opened again, as a person does.
    void pickByMouse(const std::string& band, const std::string& name, const QString& entry) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            QComboBox* box = listOf(band, name);
            ASSERT_NE(box, nullptr) << name;
            if (PickByMouse(*box, entry)) return;
            // (A list left open without its box is closed before the list is opened again.)
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        }
        ADD_FAILURE() << "the list went with the bars five times before " << entry.toStdString() << " was picked";
    }
    // A point inside the first element the selector names, near its bottom right corner, in the
    // view's coordinates.
    QPoint cornerOf(const std::string& selector) { return pointIn(selector, "b.right-4", "b.bottom-4"); }
    // The centre of the first occurrence of the word in the page, in the view's coordinates.
    QPoint wordAt(const std::string& word) {
        const std::string script =
            "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);var n;"
            "while((n=w.nextNode())){var i=n.data.indexOf('" + word + "');if(i>=0){var r=document.createRange();"
            "r.setStart(n,i);r.setEnd(n,i+" + std::to_string(word.size()) + ");var b=r.getBoundingClientRect();"
            "return Math.round(b.left+b.width/2)+','+Math.round(b.top+b.height/2);}}return '';})()";
        const QString at = QString::fromStdString(view->evaluate(script));
        const auto parts = at.split(',');
        return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
    }
    // The centre of the first element the selector names, in the view's coordinates.
    QPoint elementAt(const std::string& selector) { return pointIn(selector, "b.left+b.width/2", "b.top+b.height/2"); }
    // A point of the first element the selector names, x and y given over its bounding box b;
    // a null point when there is none.
    QPoint pointIn(const std::string& selector, const std::string& x, const std::string& y) {
        const QString at = QString::fromStdString(view->evaluate(
            "(function(){var e=document.querySelector('" + selector + "');if(!e)return '';var b=e.getBoundingClientRect();"
            "return Math.round(" + x + ")+','+Math.round(" + y + ");})()"));
        const auto parts = at.split(',');
        return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
    }
    QWidget* input() { return view->webView()->focusProxy(); }
    // Waits until the page's caret stands in the text at the point (in the view's coordinates),
    // as a click there puts it.
    bool caretAt(const QPoint& at) {
        const std::string script =
            "(function(){var p=document.caretRangeFromPoint(" + std::to_string(at.x()) + "," + std::to_string(at.y()) +
            ");var s=getSelection();return p&&s.rangeCount&&s.isCollapsed&&s.anchorNode===p.startContainer?'yes':'no';})()";
        return until([&] { return view->evaluate(script) == "yes"; });
    }
    // The user clicks into the word and selects it with the keyboard: to its start, then to its
    // end; and looks until the page shows it selected (a bar's command given while the page has
    // input waits for it).
    void selectWord(const QPoint& at) {
        QTest::mouseClick(input(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(caretAt(at)) << "the click at " << at.x() << "," << at.y() << " put no caret there";
        QTest::keyClick(input(), Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(input(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
    }
    // The body of the saved file without its line breaks.
    std::string savedBody() {
        std::string saved = Read(page);
        saved.erase(std::remove_if(saved.begin(), saved.end(), [](char c) { return c == '\r' || c == '\n'; }), saved.end());
        const std::size_t open = saved.find("<body>"), close = saved.rfind("</body>");
        return open == std::string::npos || close == std::string::npos ? saved : saved.substr(open + 6, close - open - 6);
    }
    // Saves with the Save button, and answers the body saved.
    std::string save() {
        const int before = form->Saves();
        bars->rebuild();
        QTest::mouseClick(bars->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
        EXPECT_TRUE(until([&] { return form->Saves() > before; })) << "the Save button saved nothing";
        return savedBody();
    }
    std::string selected() {
        auto range = dom().selection().createRange();
        return range ? range->text() : std::string();
    }
};


// While it lives, the hyperlink dialog the link command loads is kept where the test can reach it.
struct HyperlinkDialogCatch {
    frmHyperlink* link = nullptr;
    std::function<std::unique_ptr<IHyperlinkDialog>(CFramework&)> plugged = CEditorClasses::Instance().HyperlinkDialog;
    HyperlinkDialogCatch() {
        CEditorClasses::Instance().HyperlinkDialog = [this](CFramework& framework) {
            auto face = std::make_unique<HyperlinkDialogFace>(framework);
            link = &face->Dialog();
            return std::unique_ptr<IHyperlinkDialog>(std::move(face));
        };
    }
    ~HyperlinkDialogCatch() { CEditorClasses::Instance().HyperlinkDialog = plugged; }
};

}  // namespace scrivane::container::testing
