// UnsavedWorkWindow_test.cpp - scrivane on a desktop with a window manager, where focus and
// activation are a person's, with the desktop's own message boxes and file dialogs answered by
// clicks and keys: nothing a writer did is lost. Open with unsaved work asks first (Yes saves, No
// discards, Cancel and a failed save keep it); after any toolbar click, and after every dialog,
// question or whole-document read, the keys and Ctrl+S reach the page, and Ctrl+S saves with the
// focus on the toolbar too; Replace All from the end of the page, and after Find Next, replaces every occurrence; a save keeps the file's line
// breaks; after its first save a page changes only where the writer changed it; a new page is saved with a document type that browsers show in standards mode; a site
// page's pictures go up after one question; Save As starts in the document's folder. Each saved
// file is compared whole; the windows and dialogs are rendered into build/snapshots/scrivane/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWidget>
#include <QWindow>

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"
#include "editor/container/tests/qt/KeyPresses.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/container/tests/qt/SiteUnderTest.h"
#include "editor/container/tests/qt/SiteWindowUnderTest.h"
#include "editor/foundation/LineBreaks.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Form.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/qt/FormView.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::SnapshotPath;
using scrivane::container::testing::Read;
using scrivane::container::testing::Runtime;
using scrivane::container::testing::SavedPage;
using scrivane::container::testing::SitePage;
using scrivane::container::testing::SiteUnderTest;
using scrivane::container::testing::SiteWindowUnderTest;
using scrivane::container::testing::KeysIn;
using scrivane::container::testing::WhereTheKeysGo;
using scrivane::container::testing::BodyText;
using scrivane::container::testing::DesktopDialogs;
using scrivane::container::testing::PressWhereTheKeysGo;
using scrivane::container::testing::ToTheEndOf;
using scrivane::container::testing::TypeAndSave;
using scrivane::container::testing::UntilTheWriterCanTypeAgain;

namespace {

// The window the display sends the keys to now, as the display itself answers; 0 for none.
std::uint32_t DisplayFocus() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return 0;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const std::uint32_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

// The window manager the test runs under (cmake/run-with-window-manager starts it beside the
// test program), held still while this lives: the desktop's focus then moves only as the program
// moves it, as on a desktop whose manager is slow to move it.
class WindowManagerHeld {
public:
    WindowManagerHeld() {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // "pid (name) state ppid ..."
            const std::size_t open = line.find('('), close = line.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            long parent = 0;
            rest >> state >> parent;
            if (line.substr(open + 1, close - open - 1) == "openbox" && parent == static_cast<long>(getppid()))
                pid_ = std::stol(line.substr(0, open));
        }
        if (pid_ > 0) held_ = kill(static_cast<pid_t>(pid_), SIGSTOP) == 0;
    }
    ~WindowManagerHeld() { release(); }
    WindowManagerHeld(const WindowManagerHeld&) = delete;
    WindowManagerHeld& operator=(const WindowManagerHeld&) = delete;
    bool held() const { return held_; }
    void release() {
        if (held_) kill(static_cast<pid_t>(pid_), SIGCONT);
        held_ = false;
    }

private:
    long pid_ = 0;
    bool held_ = false;
};

// Runs `look` on every event a watched object gets.
class EventWatch : public QObject {
public:
    explicit EventWatch(std::function<void(QObject*, QEvent*)> look) : look_(std::move(look)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        look_(o, e);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> look_;
};

}  // namespace

// Open with unsaved work asks as Close does: Yes saves it first, No lets it go, Cancel keeps the
// document as it was and shows no file dialog; a save that fails keeps the document too. Every
// answer is a click on the desktop's own box, the second page is chosen in the desktop's own
// file dialog, which starts in the page's folder.
TEST(UnsavedWorkWindow, OpenWithUnsavedWorkAsksFirst) {
    const std::string first = "<html><head><title>First</title></head><body><p>First page</p></body></html>";
    const std::string typed = SavedPage("<html>", "First", "<p>First page with words</p>");
    const struct {
        const char* how;
        std::vector<QString> answers;
        bool failingSave;  // the page's file cannot be written when Yes saves it
        bool opened;       // the second page is in the window afterwards
        bool saved;        // the first page's file holds the words typed
    } cases[] = {
        {"Yes", {"Yes"}, false, true, true},
        {"No", {"No"}, false, true, false},
        {"Cancel", {"Cancel"}, false, false, false},
        {"Yes, and the save fails", {"Yes", "OK"}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", first}, "", true);
        const fs::path second = w.folder / "second.html";
        std::ofstream(second) << "<html><head><title>Two</title></head><body><p>Second page</p></body></html>";
        ToTheEndOf(w, "page");
        QTest::keyClicks(w.input(), " with words");
        w.settle();
        if (c.failingSave) {
            fs::remove(w.page);
            fs::create_directory(w.page);  // where the file was, a folder no save writes
        }
        {
            DesktopDialogs dialogs(c.answers, "second.html", std::string("unsaved-open-") + c.answers.front().toStdString());
            w.click("filebar", "cmdopen");
            ASSERT_TRUE(w.until([&] { return BodyText(w).find(c.opened ? "Second page" : "First page with words") != std::string::npos; }, 10000))
                << BodyText(w);
            ASSERT_FALSE(dialogs.boxes.empty());
            EXPECT_EQ(dialogs.boxes.front(), "Do you want to save the changes to page.html?");
            if (c.failingSave) {
                ASSERT_EQ(dialogs.boxes.size(), 2u);
                EXPECT_EQ(dialogs.boxes[1], "The document could not be written to " + w.page.string() + ": it is a folder.");
            }
            EXPECT_EQ(dialogs.fileFolders, c.opened ? std::vector<std::string>{w.folder.string()} : std::vector<std::string>{});
        }
        QWidget* top = w.rt.Loop().ViewOf(*w.form).window();
        EXPECT_EQ(top->windowTitle().toStdString(), "Scrivane - " + (c.opened ? second : w.page).string());
        if (c.failingSave) fs::remove(w.page);
        if (!c.opened) {
            // The words are still there: the next save writes them.
            ToTheEndOf(w, "words");
            TypeAndSave("");
            ASSERT_TRUE(w.until([&] { return w.form->Saves() > 0 && fs::is_regular_file(w.page); }, 10000));
            EXPECT_EQ(Read(w.page), typed);
        } else {
            EXPECT_EQ(Read(w.page), c.saved ? typed : first);
        }
        ASSERT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("unsaved-open-") + c.answers.front().toStdString())));
    }
}

// After a click on any tool the keys go to the page again and Ctrl+S saves: a button, a list
// chosen from with the keyboard, Save itself and Clean (both run a short task in a dialog of
// their own, the clean one ending with its message; the cleaned page is loaded anew, the caret
// at its start, and the writer goes to the end of the line first). Whether the desktop gives a
// short task's dialog the activation before or after it is gone is the desktop's timing: the
// tools that show one are clicked three times over.
TEST(UnsavedWorkWindow, TheKeysAndCtrlSWorkAfterAToolbarClick) {
    const struct {
        const char* tool;
        const char* band;
        const char* name;
        int rounds;  // a click on the tool, then a word typed and Ctrl+S
        bool toTheEnd;
        std::string body;
    } cases[] = {
        {"Bold", "textbar", "cmdbold", 1, false, "<p>Start one <strong>two</strong></p>"},
        {"the size list", "formatbar", "cmdfontsize", 1, false, "<p>Start one <font size=\"4\">two</font></p>"},
        {"Save", "filebar", "cmdsave", 3, false, "<p>Start one two two two</p>"},
        {"Clean", "toolsbar", "cmdclean", 3, true, "<p>Start one two two two</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Keys</title></head><body><p>Start</p></body></html>"}, "", true);
        // Clean's message of its end, answered each time.
        DesktopDialogs dialogs(std::vector<QString>(c.toTheEnd ? c.rounds : 0, "OK"), {}, std::string("unsaved-keys-") + c.name);
        ToTheEndOf(w, "Start");
        QTest::keyClicks(w.input(), " one");
        w.settle();
        for (int round = 1; round <= c.rounds; ++round) {
            SCOPED_TRACE(round);
            // Held weakly: a command that shows a dialog lets the bars rebuild under the click.
            QPointer<QWidget> tool = w.tool(c.band, c.name);
            ASSERT_NE(tool, nullptr);
            QTest::mouseClick(tool, Qt::LeftButton);
            if (auto* list = qobject_cast<QComboBox*>(tool.data())) {
                // The list opened by the click; the next size chosen with the keys.
                ASSERT_TRUE(w.until([&] { return list->view()->isVisible(); }));
                QTest::keyClick(list->view(), Qt::Key_Down);
                QTest::keyClick(list->view(), Qt::Key_Return);
            }
            w.settle();
            // The command gave the focus back to the page, its short task's dialog gone (the
            // desktop gives the activation back at its own pace).
            const bool back = w.until([&] {
                QWidget* focus = QApplication::focusWidget();
                return focus && w.view->isAncestorOf(focus) && !QApplication::activeModalWidget();
            });
            EXPECT_TRUE(back) << WhereTheKeysGo();
            const int saves = w.form->Saves();
            if (c.toTheEnd) PressWhereTheKeysGo("{End}");
            TypeAndSave(" two");
            ASSERT_TRUE(w.until([&] { return w.form->Saves() > saves; }, 10000)) << BodyText(w);
        }
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Keys", c.body));
        EXPECT_EQ(dialogs.boxes.size(), c.toTheEnd ? static_cast<std::size_t>(c.rounds) : 0u);
        ASSERT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("unsaved-keys-") + c.name)));
    }
}

// After every command that shows a dialog or reads the whole document anew, the keys go back to
// the page, whatever the window manager's pace: a word processor's HTML pasted with Ctrl+V and
// the clean-up question answered Yes by a click or by Return (the page is cleaned and read anew)
// or No; find and replace, a link's and a table's dialogs left with Escape; the source view and
// back; Clean with its message; Save. After each the writer goes to the document's end with
// Ctrl+End, types and saves with Ctrl+S, without a click into the page, and the saved file holds
// what was typed.
TEST(UnsavedWorkWindow, TheKeysGoBackToThePageAfterEveryDialogAndWholeRead) {
    const QString word = QStringLiteral(
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns=\"http://www.w3.org/TR/REC-html40\"><head>"
        "<meta name=ProgId content=Word.Document></head><body lang=EN-US><!--StartFragment--><p class=MsoNormal>"
        "Pasted <b>words</b><o:p></o:p></p><!--EndFragment--></body></html>");
    auto paste = [word](OpenWindow&) {
        auto* data = new QMimeData;
        data->setHtml(word);
        data->setText(QStringLiteral("Pasted words"));
        QGuiApplication::clipboard()->setMimeData(data);
        PressWhereTheKeysGo("{C-v}");
    };
    auto click = [](const char* band, const char* name) {
        return [band, name](OpenWindow& w) { w.click(band, name); };
    };
    const std::string typed = "<p>Start one two</p>";
    const struct {
        const char* how;
        std::vector<QString> answers;  // of the message boxes, in order
        std::function<void(OpenWindow&)> act;
        std::string body;  // saved
        std::size_t boxes;
        int others;  // other dialogs, left with Escape
    } cases[] = {
        {"a word processor's HTML pasted, Yes clicked", {"Yes"}, paste, "<p>Start onePasted <b>words two</b></p>", 1, 0},
        {"a word processor's HTML pasted, Yes by Return", {"{Return}"}, paste, "<p>Start onePasted <b>words two</b></p>", 1, 0},
        {"a word processor's HTML pasted, No", {"No"}, paste, "", 1, 0},
        {"find and replace", {}, click("editbar", "cmdfindreplace"), typed, 0, 1},
        {"a link", {}, click("insertbar", "cmdhyperlink"), typed, 0, 1},
        {"a table", {}, click("tablebar", "cmdinserttable"), typed, 0, 1},
        {"the source view and back", {}, [](OpenWindow& w) {
             w.click("viewbar", "cmdviewashtml");
             w.click("viewbar", "cmdviewaswysiwyg");
         }, typed, 0, 0},
        {"Clean", {"OK"}, click("toolsbar", "cmdclean"), typed, 1, 0},
        {"Save", {}, click("filebar", "cmdsave"), typed, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Keys</title></head><body><p>Start</p></body></html>"}, "", true);
        DesktopDialogs dialogs(c.answers, {}, std::string("keys-back-") + std::to_string(&c - cases));
        ToTheEndOf(w, "Start");
        QTest::keyClicks(w.input(), " one");
        w.settle();
        c.act(w);
        w.settle();
        const bool back = w.until([&] {
            QWidget* focus = QApplication::focusWidget();
            return dialogs.boxes.size() >= c.boxes && dialogs.others >= c.others && focus && w.view->isAncestorOf(focus) &&
                   !QApplication::activeModalWidget();
        }, 20000);
        EXPECT_TRUE(back) << WhereTheKeysGo();
        const int saves = w.form->Saves();
        TypeAndSave("{C-End} two");
        ASSERT_TRUE(w.until([&] { return w.form->Saves() > saves; }, 20000)) << BodyText(w) << "; " << WhereTheKeysGo();
        if (!c.body.empty()) {
            EXPECT_EQ(Read(w.page), SavedPage("<html>", "Keys", c.body));
        }
        EXPECT_NE(Read(w.page).find("two"), std::string::npos) << Read(w.page);
        EXPECT_EQ(dialogs.boxes.size(), c.boxes);
        EXPECT_EQ(dialogs.others, c.others);
        ASSERT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("keys-back-") + std::to_string(&c - cases))));
    }
}

// Replace All from the end of the page, the dialog opened with Ctrl+F and filled in with the keys,
// its button clicked: every occurrence is replaced and the count of them told, alone (the search
// that ends the series says nothing of its own); the dialog left with Escape, the page saved with Ctrl+S.
TEST(UnsavedWorkWindow, ReplaceAllFromTheEndOfThePageReplacesEveryOccurrence) {
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Cats</title></head><body><p>A cat sat.</p>"
                                               "<p>The cat ran and the cat hid.</p></body></html>"}, "", true);
    auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
    ASSERT_NE(standard, nullptr);
    ToTheEndOf(w, "hid");
    PressWhereTheKeysGo("{C-End}");
    w.settle();
    DesktopDialogs dialogs({"OK", "OK"}, {}, "replace-all", true);
    bool filled = false;
    auto& loop = w.rt.Loop();
    QTimer fill;
    QObject::connect(&fill, &QTimer::timeout, [&] {
        frmFindReplace* d = standard->FindDialog();
        if (filled || !d || !d->Visible()) return;
        QWidget* find = loop.ViewOf(*d).widgetOf(d->cmbFind);
        QWidget* replace = loop.ViewOf(*d).widgetOf(d->cmbReplace);
        QWidget* all = loop.ViewOf(*d).widgetOf(d->cmdReplaceAll);
        if (!find || !replace || !all || !find->window()->isActiveWindow()) return;
        filled = true;
        QTest::mouseClick(find, Qt::LeftButton);
        PressWhereTheKeysGo("cat");
        QTest::mouseClick(replace, Qt::LeftButton);
        PressWhereTheKeysGo("dog");
        QTest::mouseClick(all, Qt::LeftButton);
        // Once the dialog is in front again, as a person waits to see it.
        const bool back = QTest::qWaitFor([&] { return find->window()->isActiveWindow(); }, 20000);
        EXPECT_TRUE(back) << WhereTheKeysGo();
        if (back) PressWhereTheKeysGo("{Escape}");
        else d->cmdCancel.UserClick();
    });
    fill.start(50);
    PressWhereTheKeysGo("{C-f}");
    ASSERT_TRUE(w.until([&] { return filled && !QApplication::activeModalWidget(); }, 40000)) << WhereTheKeysGo();
    fill.stop();
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Search text was found. Replacements: 3"}));
    const int saves = w.form->Saves();
    w.until([&] { QWidget* f = QApplication::focusWidget(); return f && w.view->isAncestorOf(f); }, 10000);
    TypeAndSave("");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() > saves; }, 20000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Cats", "<p>A dog sat.</p>\n\n<p>The dog ran and the dog hid.</p>"));
}

// Replace All after Find Next, as a writer goes: Find Next finds the page's one "cat", its last
// word; Escape; the caret goes back after it (Ctrl+End, or a click after the last word); the
// dialog again by its key, the replacement typed after a Tab and Replace All by its Alt key.
// The search Find Next left used to end there: "Finished searching the document." and nothing
// replaced. The caret stays after the last word, where typing goes on.
TEST(UnsavedWorkWindow, ReplaceAllAfterFindNextReplacesTheLastWord) {
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click after the last word" : "Ctrl+End");
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Cats</title></head><body><p>A dog sat.</p>"
                                                   "<p>The harbour has one cat</p></body></html>"}, "", true);
        auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
        ASSERT_NE(standard, nullptr);
        auto& loop = w.rt.Loop();
        // The dialog in front (with the keys in its find field, where it opens with them): then the
        // keys, pressed once on the display's keyboard (xdotool's names), as a writer presses them.
        std::unique_ptr<QProcess> keyboard;
        auto inTheDialog = [&](const QStringList& keys, bool& pressed, bool inFind = true) {
            frmFindReplace* d = standard->FindDialog();
            if (pressed || !d || !d->Visible()) return;
            QWidget* find = loop.ViewOf(*d).widgetOf(d->cmbFind);
            if (!find || !find->window()->isActiveWindow()) return;
            if (inFind && !find->isAncestorOf(QApplication::focusWidget())) return;
            pressed = true;
            keyboard = std::make_unique<QProcess>();
            keyboard->start("xdotool", QStringList{"key", "--delay", "60"} + keys);
        };
        QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("dog"));
        w.settle();
        PressWhereTheKeysGo("{C-Home}");
        w.settle();
        bool found = false;
        QTimer first;
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&first, &QTimer::timeout, [&] {
            inTheDialog({"c", "a", "t", "alt+f", "Escape"}, found);
            frmFindReplace* d = standard->FindDialog();
            if (!found && waited.elapsed() > 30000 && d) {
                ADD_FAILURE() << "the dialog did not take the keys: " << WhereTheKeysGo();
                found = true;
                d->cmdCancel.UserClick();
            }
        });
        first.start(50);
        PressWhereTheKeysGo("{C-f}");
        // Done once the display's keyboard has pressed every key and the dialog has gone: the keys
        // begin to go when `found` is set, and the dialog is no modal one to wait on.
        const auto keysPressedAndDialogGone = [&] {
            frmFindReplace* d = standard->FindDialog();
            return (!keyboard || keyboard->state() == QProcess::NotRunning) && (!d || !d->Visible()) &&
                   !QApplication::activeModalWidget();
        };
        ASSERT_TRUE(w.until([&] { return found && keysPressedAndDialogGone(); }, 40000)) << WhereTheKeysGo();
        first.stop();
        w.settle();
        EXPECT_EQ(w.view->evaluate("String(window.getSelection())"), "cat");

        ASSERT_TRUE(w.until([&] { QWidget* f = QApplication::focusWidget(); return f && w.view->isAncestorOf(f); }, 10000))
            << WhereTheKeysGo();
        w.settle();
        if (click) {
            QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("cat") + QPoint(80, 0));
        } else {
            PressWhereTheKeysGo("{C-End}");
        }
        w.settle();
        // The found word no longer selected: the caret after it, in the page and in the document.
        const auto caretAfterIt = [&] {
            const auto& r = w.dom().selection().range();
            return w.view->evaluate("String(window.getSelection().isCollapsed)") == "true" && r.start == r.end;
        };
        ASSERT_TRUE(w.until(caretAfterIt, 10000)) << w.view->evaluate("String(window.getSelection())");
        DesktopDialogs dialogs({"OK", "OK"}, {}, click ? "replace-after-find-click" : "replace-after-find-end", true);
        bool replaced = false, closed = false;
        QTimer second;
        QElapsedTimer since;
        since.start();
        QObject::connect(&second, &QTimer::timeout, [&] {
            if (!replaced) return inTheDialog({"Tab", "d", "o", "g", "alt+a"}, replaced);
            // Replace All ran inside the keys above, its messages answered meanwhile; then Escape
            // once the dialog is in front again, as a person waits to see it.
            frmFindReplace* d = standard->FindDialog();
            if (dialogs.boxes.size() == 1 && keyboard->state() == QProcess::NotRunning) inTheDialog({"Escape"}, closed, false);
            if (!closed && since.elapsed() > 30000 && d) {
                ADD_FAILURE() << "the dialog did not come back to the front: " << WhereTheKeysGo();
                closed = true;
                d->cmdCancel.UserClick();
            }
        });
        second.start(50);
        PressWhereTheKeysGo("{C-f}");
        ASSERT_TRUE(w.until([&] { return closed && keysPressedAndDialogGone(); }, 40000)) << WhereTheKeysGo();
        second.stop();
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Search text was found. Replacements: 1"}));
        const int saves = w.form->Saves();
        ASSERT_TRUE(w.until([&] { QWidget* f = QApplication::focusWidget(); return f && w.view->isAncestorOf(f); }, 10000))
            << WhereTheKeysGo();
        // The caret is still after the last word: what the writer types goes on there.
        TypeAndSave(" barked");
        ASSERT_TRUE(w.until([&] { return w.form->Saves() > saves; }, 20000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Cats", "<p>A dog sat.</p>\n\n<p>The harbour has one dog barked</p>"));
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(click ? "replace-after-find-click" : "replace-after-find-end")));
    }
}

// A word selected at the end of its line, by the keys or by a double click, and then a click after
// the line's end: the caret stands there, in the page and in the document, and what the writer
// types goes after the word. The page used to show the caret while the document kept the word
// selected, and the typing replaced the word.
TEST(UnsavedWorkWindow, AClickAfterASelectedWordAtTheLinesEndPutsTheCaretThere) {
    for (const bool doubleClick : {false, true}) {
        SCOPED_TRACE(doubleClick ? "a double click" : "Shift+Ctrl+Left");
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Cats</title></head><body><p>A dog sat.</p>"
                                                   "<p>The harbour has one cat</p></body></html>"}, "", true);
        if (doubleClick) {
            // On the display, as the mouse does it.
            const QPoint at = w.input()->mapToGlobal(w.wordAt("cat"));
            QProcess mouse;
            mouse.start("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat", "2",
                                    "--delay", "80", "1"});
            ASSERT_TRUE(mouse.waitForStarted(5000));
            ASSERT_TRUE(w.until([&] { return mouse.state() == QProcess::NotRunning; }, 20000));
        } else {
            ToTheEndOf(w, "cat");
            PressWhereTheKeysGo("{C-S-Left}");
        }
        w.settle();
        ASSERT_EQ(w.view->evaluate("String(window.getSelection())"), "cat");
        QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("cat") + QPoint(80, 0));
        w.settle();
        ASSERT_TRUE(w.until([&] { const auto& r = w.dom().selection().range(); return r.start == r.end; }, 10000))
            << "the document keeps the word selected";
        TypeAndSave(" barked");
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 20000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Cats", "<p>A dog sat.</p>\n\n<p>The harbour has one cat barked</p>"));
    }
}

// The window's shortcuts work wherever the focus is: a list of the toolbar opened and closed with
// Escape, nothing chosen, keeps the focus, and Ctrl+S there saves the page.
TEST(UnsavedWorkWindow, CtrlSSavesWithTheFocusOnTheToolbar) {
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Keys</title></head><body><p>Start</p></body></html>"}, "", true);
    ToTheEndOf(w, "Start");
    QTest::keyClicks(w.input(), " one");
    w.settle();
    auto* list = qobject_cast<QComboBox*>(w.tool("formatbar", "cmdfontsize"));
    ASSERT_NE(list, nullptr);
    QTest::mouseClick(list, Qt::LeftButton);
    ASSERT_TRUE(w.until([&] { return list->view()->isVisible(); }));
    QTest::keyClick(list->view(), Qt::Key_Escape);
    ASSERT_TRUE(w.until([&] { return !list->view()->isVisible(); }));
    EXPECT_EQ(QApplication::focusWidget(), list);
    TypeAndSave("");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 10000));
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Keys", "<p>Start one</p>"));
}

// A writer who types on while a save runs loses no key: its short task's dialog comes and goes
// under the keys, which the display's keyboard sends to whichever window the desktop has the
// focus on, and those the dialog got go on into the page, in the order typed. The save started
// by Ctrl+S and by a click on Save; then two more saves by Ctrl+S among the words, with no wait.
TEST(UnsavedWorkWindow, KeysTypedWhileASaveRunsReachThePage) {
    const struct {
        const char* name;
        bool byClick;
    } cases[] = {{"ctrl-s", false}, {"save-button", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Ahead</title></head><body><p>Start</p></body></html>"}, "", true);
        DesktopDialogs dialogs({}, {}, std::string("type-ahead-") + c.name, true);
        ToTheEndOf(w, "Start");
        QStringList keys = {"space", "o", "n", "e", "ctrl+s", "space", "t", "w", "o", "ctrl+s", "space", "s", "i", "x"};
        if (!c.byClick) keys.prepend("ctrl+s");
        QStringList args{"key", "--delay", "40"};
        if (c.byClick) {
            QWidget* save = w.tool("filebar", "cmdsave");
            ASSERT_NE(save, nullptr);
            const QPoint at = save->mapToGlobal(save->rect().center());
            args = QStringList{"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1", "key", "--delay", "40"};
        }
        QProcess keyboard;
        keyboard.start("xdotool", args + keys);
        ASSERT_TRUE(keyboard.waitForStarted(5000));
        ASSERT_TRUE(w.until([&] { return keyboard.state() == QProcess::NotRunning; }, 60000));
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 3; }, 60000)) << "saves: " << w.form->Saves() << ", "
                                                                         << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Ahead", "<p>Start one two</p>"));
        // The last word, typed after the last save, is in the page.
        ASSERT_TRUE(w.until([&] { return BodyText(w) == "Start one two six"; }, 20000)) << BodyText(w);
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("type-ahead-") + c.name)));
    }
}

// Keys typed just before a dialog comes up that the program reads only once the dialog stands
// (it was busy) are sent by the desktop to the window behind, which the dialog now blocks. They
// are the dialog's, as once the desktop's focus is there: into its text box where it has one;
// behind a dialog that takes no keys (a short task's), on into the page once it has gone. The
// keys are sent to the editor's window on the display and the dialog shown before the program
// reads them, then a click on the dialog's picture hides it; the saved file holds what the page
// got.
TEST(UnsavedWorkWindow, KeysSentToTheWindowBehindADialogComingUpAreTheDialogs) {
    const struct {
        const char* name;
        bool textBox;
        const char* page;  // the page's text after
        const char* box;   // the text box's text after
    } cases[] = {{"no keys", false, "Start oneT", ""}, {"text box", true, "Start", " oneT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Behind</title></head><body><p>Start</p></body></html>"}, "", true);
        ToTheEndOf(w, "Start");
        platform::ui::Form dialog(w.rt.Loop());
        dialog.Caption("Dialog");
        dialog.Move(0, 0, 4500, 1500);
        auto& picture = dialog.Add<platform::ui::PictureBox>("picDialog");
        picture.TabStop(false);
        picture.Move(0, 0, 4500, 900);
        picture.OnClick.connect([&] { dialog.Hide(); });
        auto& box = dialog.Add<platform::ui::TextBox>("txtDialog");
        box.Move(0, 900, 4500, 400);
        box.Visible(c.textBox);
        std::string typed;
        box.OnChange.connect([&] { typed = box.Text(); });
        std::unique_ptr<QProcess> mouse;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            QWidget* front = QApplication::activeModalWidget();
            // Clicked once the desktop shows it in front, as a person clicks it.
            if (mouse || !front || !front->isActiveWindow() || front == w.topWindow()) return;
            mouse = std::make_unique<QProcess>();
            mouse->start("xdotool", {"mousemove", "--window", QString::number(front->winId()), "20", "20", "click", "1"});
        });
        during.start(20);
        ASSERT_EQ(QProcess::execute("xdotool", {"key", "--window", QString::number(w.topWindow()->winId()), "space", "o",
                                                "n", "e", "shift+t"}),
                  0);
        dialog.Show(platform::ui::Modality::Modal);
        during.stop();
        ASSERT_TRUE(mouse);
        ASSERT_TRUE(w.until([&] { return mouse->state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(typed, c.box);
        ASSERT_TRUE(w.until([&] { return BodyText(w) == c.page; }, 20000)) << BodyText(w) << "; " << WhereTheKeysGo();
        PressWhereTheKeysGo("{C-s}");
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Behind", std::string("<p>") + c.page + "</p>"));
    }
}

// A dialog that goes while the display's keyboard focus is on it (a short task's, done while the
// writer types) leaves that focus on the window it belongs to, as it goes: left to the window
// manager, the focus is nowhere until the manager moves it, and the keys typed then are lost.
// The window manager is held still while the dialog goes, as a busy one is slow to move the
// focus, and the display is asked where its focus is the moment the dialog's window is hidden.
TEST(UnsavedWorkWindow, ADialogGoneWithTheFocusLeavesItOnTheWindowItBelongsTo) {
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Focus</title></head><body><p>Start</p></body></html>"}, "", true);
    ToTheEndOf(w, "Start");
    platform::ui::Form dialog(w.rt.Loop());
    dialog.Caption("Dialog");
    dialog.Move(0, 0, 4500, 1500);
    QWidget* shown = nullptr;
    bool managerHeld = false;
    std::optional<std::uint32_t> focusAtHide;
    EventWatch atHide([&](QObject* o, QEvent* e) {
        if (e->type() == QEvent::Hide && o == shown && !focusAtHide) focusAtHide = DisplayFocus();
    });
    QElapsedTimer since;
    since.start();
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        // (A desktop that never gives the dialog the focus fails the test below.)
        if (!shown && since.elapsed() > 30000) return dialog.Hide();
        QWidget* front = QApplication::activeModalWidget();
        // Once the desktop has given the dialog the focus.
        if (shown || !front || front == w.topWindow() || !front->isActiveWindow() || DisplayFocus() != front->winId()) return;
        shown = front;
        front->installEventFilter(&atHide);
        const WindowManagerHeld manager;
        managerHeld = manager.held();
        dialog.Hide();
    });
    during.start(20);
    dialog.Show(platform::ui::Modality::Modal);
    during.stop();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(managerHeld) << "no openbox started beside the test (run it under cmake/run-with-window-manager)";
    ASSERT_TRUE(focusAtHide);
    EXPECT_EQ(*focusAtHide, w.topWindow()->winId()) << "the dialog's window is " << shown->winId();
    // And the keys typed then go into the page.
    scrivane::container::testing::Hands keys;
    keys.start(scrivane::container::testing::Then({"space", "o", "n", "e", "ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Focus", "<p>Start one</p>"));
}

// A save keeps the line breaks the file has, CR LF or LF, those of the text the writer typed
// into a preformatted block among them.
TEST(UnsavedWorkWindow, ASaveKeepsTheFilesLineBreaks) {
    const std::string lf = "<html>\n<head>\n<title>Lines</title>\n</head>\n<body>\n<p>One line</p>\n"
                           "<pre>kept\nas typed</pre>\n</body>\n</html>\n";
    for (const std::string_view lineBreak : {modLineBreaks::kLF, modLineBreaks::kCRLF}) {
        SCOPED_TRACE(lineBreak == modLineBreaks::kLF ? "LF" : "CR LF");
        OpenWindow w(OpenWindow::File{"lines.html", modLineBreaks::Apply(lf, lineBreak)}, "", true);
        ToTheEndOf(w, "line");
        TypeAndSave(" more");
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 10000));
        EXPECT_EQ(Read(w.page), modLineBreaks::Apply(SavedPage("<html>", "Lines",
                                                               "<p>One line more</p>\n\n<pre>\nkept\nas typed\n</pre>"),
                                                     lineBreak));
    }
}

// A page's first save writes it as the publish form's cleaner prints it: the head's elements on
// lines of their own, a style sheet's link and a style element given their type (printed first),
// a comment where it stood, an empty line between blocks. From then on a save changes the page
// only where the writer changed it: Ctrl+S again, and Ctrl+S in a window opened anew on the saved
// page, write it byte for byte as it was; a word typed at the end changes that line alone. The
// demo's own visit.html, and a head of several tags on one line.
TEST(UnsavedWorkWindow, AfterItsFirstSaveAPageChangesOnlyWhereTheWriterChangedIt) {
    const std::string visit = Read(fs::path(VORPIX_SOURCE_DIR) / "webhost/demo/site/wwwroot/visit.html");
    ASSERT_FALSE(visit.empty());
    const std::string visitSaved =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Visit the harbour - Vorpix demo</title>\n"
        "<link type=\"text/css\" rel=\"stylesheet\" href=\"/stylesheets/01/en/demo.css\">\n</head>\n"
        "<body class=\"demo\"><div class=\"masthead\"><a class=\"home\" href=\"/vrx.asp?pageId=1\">Vorpix demo</a></div>\n\n"
        "<div class=\"page\">\n<div class=\"content\">\n<h1>Visit the harbour</h1>\n\n"
        "<p>This page is a file of the site's web root, not a page of its database: what is saved into the file is what "
        "visitors read.</p>\n\n<p><img src=\"/images/01/harbour.png\" alt=\"The harbour\"></p>\n\n"
        "<p><a href=\"/vrx.asp?pageId=1\">Back to the home page</a></p>\n</div>\n</div>\n\n"
        "<div class=\"footer\">Served by vorpix-web</div>\n</body>\n</html>\n\n";
    const std::string heads =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta name=\"viewport\" content=\"width=device-width\">"
        "<meta charset=\"utf-8\"><!-- the site's head --><title>Heads</title><link href=\"a.css\" rel=\"stylesheet\">"
        "<link rel=\"icon\" href=\"fav.ico\">\n  <style>p { color: navy }</style>\n</head>\n"
        "<body><p>One paragraph.</p>\n<p>Last paragraph</p>\n</body>\n</html>\n";
    const std::string headsSaved =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta name=\"viewport\" content=\"width=device-width\">\n"
        "<meta charset=\"utf-8\"><!-- the site's head -->\n<title>Heads</title>\n"
        "<link type=\"text/css\" href=\"a.css\" rel=\"stylesheet\">\n<link rel=\"icon\" href=\"fav.ico\">\n"
        "<style type=\"text/css\">\np { color: navy }\n</style>\n</head>\n"
        "<body><p>One paragraph.</p>\n\n<p>Last paragraph</p>\n</body>\n</html>\n\n";
    const struct {
        const char* name;
        const std::string& page;
        const std::string& saved;
        const char* lastWords;  // the text the writer types after
    } pages[] = {{"visit.html", visit, visitSaved, "Served by vorpix-web"}, {"heads.html", heads, headsSaved, "Last paragraph"}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        std::string first;
        {
            OpenWindow w(OpenWindow::File{p.name, p.page}, "", true);
            DesktopDialogs dialogs({}, {}, "first-save", true);
            ToTheEndOf(w, p.lastWords);
            for (int save = 1; save <= 2; ++save) {
                TypeAndSave("");
                ASSERT_TRUE(w.until([&] { return w.form->Saves() == save; }, 60000)) << "save " << save << ": " << WhereTheKeysGo();
                EXPECT_EQ(Read(w.page), p.saved) << "save " << save;
                ASSERT_TRUE(UntilTheWriterCanTypeAgain(w)) << "after save " << save << ": " << WhereTheKeysGo();
            }
            first = Read(w.page);
            TypeAndSave(" Come by boat.");
            ASSERT_TRUE(w.until([&] { return w.form->Saves() == 3; }, 60000)) << WhereTheKeysGo();
            std::string expected = p.saved;
            expected.insert(expected.find(p.lastWords) + std::string(p.lastWords).size(), " Come by boat.");
            EXPECT_EQ(Read(w.page), expected);
            EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
            EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("first-save-") + p.name)));
        }
        // The page as its first save wrote it, opened anew and saved unchanged.
        OpenWindow again(OpenWindow::File{p.name, first}, "", true);
        ToTheEndOf(again, p.lastWords);
        TypeAndSave("");
        ASSERT_TRUE(again.until([&] { return again.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(again.page), first);
    }
}

// An empty new page is saved with the transitional document type and its DTD's address, which
// the browser's engine shows in standards mode (the same type without the address would be shown
// in quirks mode).
TEST(UnsavedWorkWindow, ANewPageIsSavedAsAStandardsModePage) {
    OpenWindow w(OpenWindow::File{"new.html", ""}, "", true);
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, QPoint(40, 20));
    w.settle();
    TypeAndSave("Fresh words");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 10000));
    const std::string saved = Read(w.page);
    EXPECT_EQ(saved, SavedPage("<html>", "", "Fresh words"));
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("unsaved-new-page")));

    // The engine's own reading of the saved file, and of the type without its address.
    auto modeOf = [&](const QString& html) {
        QWebEnginePage page;
        bool loaded = false;
        QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
        page.setHtml(html, QUrl::fromLocalFile(QString::fromStdString(w.folder.string()) + "/"));
        if (!w.until([&] { return loaded; }, 10000)) return std::string("not loaded");
        return platform::dom::qt::evaluateIn(page, "document.compatMode", 10000);
    };
    EXPECT_EQ(modeOf(QString::fromStdString(saved)), "CSS1Compat");
    EXPECT_EQ(modeOf("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><body><p>x</p></body></html>"),
              "BackCompat");
}

// Save As starts in the folder of the document, and the name typed there makes a file beside it.
TEST(UnsavedWorkWindow, SaveAsStartsInTheDocumentsFolder) {
    OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Copy</title></head><body><p>Original</p></body></html>"}, "", true);
    ToTheEndOf(w, "Original");
    QTest::keyClicks(w.input(), " copy");
    w.settle();
    {
        DesktopDialogs dialogs({}, "copy.html", "unsaved-save-as");
        w.click("filebar", "cmdsaveas");
        ASSERT_TRUE(w.until([&] { return fs::exists(w.folder / "copy.html"); }, 10000));
        EXPECT_EQ(dialogs.fileFolders, std::vector<std::string>{w.folder.string()});
        EXPECT_TRUE(dialogs.boxes.empty());
    }
    // (Save As ends the document with a line break of its own.)
    EXPECT_EQ(Read(w.folder / "copy.html"), SavedPage("<html>", "Copy", "<p>Original copy</p>") + "\n");
    QWidget* top = w.rt.Loop().ViewOf(*w.form).window();
    EXPECT_EQ(top->windowTitle().toStdString(), "Scrivane - " + (w.folder / "copy.html").string());
}

// A site page's local picture goes up when the page is saved with Ctrl+S after one question, the
// list of the page's local files answered with Upload Now: no other box comes up.
TEST(UnsavedWorkWindow, APagesPicturesGoUpAfterOneQuestion) {
    SiteUnderTest site("desktop-upload");
    ASSERT_TRUE(site.started()) << site.log();
    Runtime();  // the Qt runtime first: the picture is drawn with it
    const fs::path photo = site.folder() / "disk" / "quay.png";
    site.picture(photo, QColor(30, 30, 200), 48);
    const fs::path page = site.webRoot() / "quay.html";
    std::ofstream(page) << "<html><head><title>Quay</title></head><body><p>The quay.</p><p><img src=\"file://"
                        << photo.string() << "\" width=\"48\" height=\"48\"></p></body></html>";
    SiteWindowUnderTest w(site, SitePage(site, page), true);
    ASSERT_TRUE(w.Open()) << w.form.LastError();
    w.window.WaitEditingInSync(10000);
    DesktopDialogs dialogs({}, {}, "unsaved-upload");
    bool listed = false;
    const auto listing = w.UploadNowWhenListed([&](UploadFileDlg& list) {
        listed = true;
        Runtime().Loop().ViewOf(list).window()->grab().save(QString::fromStdString(SnapshotPath("unsaved-upload-list")));
    });
    PressWhereTheKeysGo("{C-s}");
    auto& rt = Runtime();
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return w.form.Saves() == 1; }, rt.Loop().Now() + platform::ui::Millis(30000)))
        << w.form.LastError();
    EXPECT_TRUE(listed);
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_EQ(Read(site.webRoot() / "images" / "01" / "quay.png"), Read(photo));
    EXPECT_EQ(Read(page), SavedPage("<html>", "Quay",
                                    "<p>The quay.</p>\n\n<p><img src=\"/images/01/quay.png\" width=\"48\" height=\"48\"></p>"));
    ASSERT_TRUE(w.window.RenderToPng(SnapshotPath("unsaved-upload-saved")));
    w.form.Unload();
}
