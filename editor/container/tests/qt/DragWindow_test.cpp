// DragWindow_test.cpp - text dragged with the mouse inside the page of the editor's window.
//
// A drag runs the desktop's own drag loop, which takes the pointer as the display reports it:
// the pointer is moved and pressed through the display (xdotool), not by events sent to a widget.
// Runs under the window manager's display (the wm test program).
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <string>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "platform/dom/qt/EditingView.h"

namespace {

using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::Read;
using scrivane::container::testing::SavedPage;
using scrivane::container::testing::SnapshotPath;

// Presses the left button at `from` (screen coordinates), moves to `to` in steps and lets go there,
// Ctrl held down at the drop with `copy`, while the window's loop runs; true once it is done.
bool DragOnTheDisplay(OpenWindow& w, QPoint from, QPoint to, bool copy) {
    QStringList args{"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.3", "mousedown", "1",
                     "sleep", "0.3"};
    for (int step = 1; step <= 8; ++step) {
        const QPoint at = from + (to - from) * step / 8;
        args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep" << "0.1";
    }
    if (copy) args << "keydown" << "ctrl" << "sleep" << "0.2";
    args << "mousemove" << QString::number(to.x() + 1) << QString::number(to.y()) << "sleep" << "0.4" << "mouseup" << "1";
    if (copy) args << "keyup" << "ctrl";
    QProcess xdotool;
    xdotool.start("xdotool", args);
    if (!xdotool.waitForStarted(5000)) return false;
    return w.until([&] { return xdotool.state() == QProcess::NotRunning; }, 20000) && xdotool.exitCode() == 0;
}

// A word selected and dragged with the mouse to the end of the next paragraph goes there and is
// selected, in one undo step, as in the engine's own editing; with Ctrl held at the drop it is
// copied. The change is undone and redone before anything is saved, then saved.
TEST(DragWindow, AWordDraggedWithTheMouseMovesOrIsCopied) {
    ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty()) << "xdotool (scripts/install-deps installs it)";
    const struct {
        const char* name;
        bool copy;
        const char* body;
    } cases[] = {
        {"moved", false, "<p>alpha gamma</p>\n\n<p>delta epsilonbeta</p>"},
        {"copied with Ctrl", true, "<p>alpha beta gamma</p>\n\n<p>delta epsilonbeta</p>"},
    };
    const std::string opened = "<p>alpha beta gamma</p>\n\n<p>delta epsilon</p>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Drag</title></head><body><p>alpha beta gamma</p>"
                                                   "<p>delta epsilon</p></body></html>"},
                     "", true);
        w.selectWord(w.wordAt("beta"));
        ASSERT_TRUE(w.until([&] { return w.selected() == "beta"; })) << w.selected();
        const QPoint from = w.input()->mapToGlobal(w.wordAt("beta"));
        const QPoint to = w.input()->mapToGlobal(w.pointIn("p:nth-of-type(2)", "b.right-4", "b.top+b.height/2"));
        ASSERT_TRUE(DragOnTheDisplay(w, from, to, c.copy));
        ASSERT_TRUE(w.until([&] { return w.dom().body()->innerHTML().find("epsilonbeta") != std::string::npos; }, 10000))
            << w.dom().body()->innerHTML();
        w.presses->dropLanded();
        w.settle();
        EXPECT_EQ(w.selected(), "beta");
        // Undone with unsaved work, then redone.
        QTest::keyClick(w.input(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(w.until([&] { return w.dom().body()->innerHTML().find("epsilonbeta") == std::string::npos; }, 10000));
        EXPECT_EQ(w.save(), "<p>alpha beta gamma</p><p>delta epsilon</p>");
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Drag", opened));
        QTest::keyClick(w.input(), Qt::Key_Y, Qt::ControlModifier);
        ASSERT_TRUE(w.until([&] { return w.dom().body()->innerHTML().find("epsilonbeta") != std::string::npos; }, 10000));
        w.save();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Drag", c.body));
        ASSERT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("drag-") + (c.copy ? "copied" : "moved"))));
    }
}

}  // namespace
