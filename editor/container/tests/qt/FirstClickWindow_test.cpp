// FirstClickWindow_test.cpp - scrivane on a display without a window manager: the writer's first
// click into a page that never had the keys puts the caret where the click landed, and the
// letters typed then go there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"

using namespace scrivane::container::testing;

namespace {

// The page's text as the page shows it.
std::string PageText(OpenWindow& w) { return w.view->evaluate("document.body.innerText"); }

// A point beside the text of the first element the selector names, x and y given over the box b
// of its text (not of the element, whose box runs the page's width), in the view's coordinates.
QPoint BesideText(OpenWindow& w, const std::string& selector, const std::string& x) {
    const QString at = QString::fromStdString(w.view->evaluate(
        "(function(){var e=document.querySelector('" + selector + "');if(!e)return '';var r=document.createRange();"
        "r.selectNodeContents(e);var b=r.getBoundingClientRect();return Math.round(" + x + ")+','+Math.round(b.top+b.height/2);})()"));
    const auto parts = at.split(',');
    return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

}  // namespace

// The window as it comes up, the keys on its bars and not in the page: the first click, in a
// word, right of a line's end or below the last line, puts the caret there; "Z" typed goes
// there, and the saved page holds it there. The click and the keys come from the test's own
// events and from the display's mouse and keyboard, typed at once after the click.
TEST(FirstClickWindow, TheFirstClickIntoThePagePutsTheCaretWhereItLanded) {
    const struct {
        const char* what;
        const char* selector;  // the element clicked in
        const char* x;         // where in it, over its bounding box b
        const char* saved;
    } cases[] = {
        {"right of the first line's end", "p", "b.right+40", "<p>Alpha one.Z</p>\n\n<p>Paragraph 0</p>"},
        {"right of the last line's end", "p:last-of-type", "b.right+40", "<p>Alpha one.</p>\n\n<p>Paragraph 0Z</p>"},
        {"before a word", "p:last-of-type", "b.left+1", "<p>Alpha one.</p>\n\n<p>ZParagraph 0</p>"},
    };
    for (const bool display : {false, true})
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (display ? ", by the display's mouse and keyboard" : ""));
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Click</title></head><body>"
                                                   "<p>Alpha one.</p><p>Paragraph 0</p></body></html>"});
        // The keys go to the window's bars, as in a window just opened where nobody clicked yet.
        QWidget* bar = w.listOf("formatbar", "cmdfontname");
        ASSERT_NE(bar, nullptr);
        bar->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w.until([&] { return w.view->evaluate("String(document.hasFocus())") == "false"; }))
            << WhereTheKeysGo();
        const QPoint at = BesideText(w, c.selector, c.x);
        ASSERT_FALSE(at.isNull());
        Hands hands;
        if (display) {
            hands.start(ClickAt(w.input()->mapToGlobal(at)) + Then({"Z"}));
            ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
        } else {
            QTest::mouseClick(w.input(), Qt::LeftButton, {}, at);
            w.settle();
            QTest::keyClicks(w.input(), "Z");
        }
        w.settle();
        ASSERT_TRUE(w.until([&] { return PageText(w).find('Z') != std::string::npos; })) << PageText(w);
        EXPECT_TRUE(w.window->RenderToPng(
            SnapshotPath(std::string("first-click-") + (display ? "display-" : "") + std::to_string(&c - cases))));
        if (display) hands.start(Then({"ctrl+s"}));
        else QTest::keyClick(w.input(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; })) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Click", c.saved));
    }
}

// The window as it comes up, nobody clicked into the page yet: the first caret key moves the
// caret from where the page starts it (Ctrl+End to the page's end, scrolled into the window), and
// the letter typed then goes there; by the test's own events and by the display's keyboard.
TEST(FirstClickWindow, TheFirstCaretKeyMovesTheCaret) {
    std::string body, saved;
    for (int i = 0; i < 60; ++i) {
        body += "<p>Line " + std::to_string(i) + "</p>";
        saved += "<p>Line " + std::to_string(i) + (i == 59 ? "Z</p>" : "</p>\n\n");
    }
    for (const bool display : {false, true}) {
        SCOPED_TRACE(display ? "by the display's keyboard" : "by the test's events");
        OpenWindow w(OpenWindow::File{"page.html", "<html><head><title>Keys</title></head><body>" + body + "</body></html>"});
        Hands hands;
        if (display) {
            hands.start(Then({"ctrl+End"}));
            ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
        } else {
            QTest::keyClick(w.input(), Qt::Key_End, Qt::ControlModifier);
        }
        w.settle();
        EXPECT_EQ(w.view->evaluate("getSelection().focusNode.textContent"), "Line 59");
        EXPECT_NE(w.view->evaluate("String(scrollY)"), "0");
        if (display) {
            hands.start(Then({"Z", "ctrl+s"}));
        } else {
            QTest::keyClicks(w.input(), "Z");
            QTest::keyClick(w.input(), Qt::Key_S, Qt::ControlModifier);
        }
        ASSERT_TRUE(w.until([&] { return (!display || hands.done()) && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Keys", saved));
    }
}
