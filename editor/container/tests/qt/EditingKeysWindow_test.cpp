// EditingKeysWindow_test.cpp - the editing view under a writer's hands, in the real window
// (offscreen): every key sent as a keyboard sends it, to the widget that has the focus, the saved
// file compared exactly and the caret's place after; the shortcut keys of the bars' commands in
// the page and elsewhere in the window; keys typed quickly into a large page after a click and
// End; the window at three sizes; find scrolling to what it found; the context menu built for
// what is under the pointer; composed input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "editor/commands/Standard.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/KeyPresses.h"
#include "editor/foundation/EditorClasses.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/ToolbarView.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::BringToFront;
using scrivane::container::testing::HyperlinkDialogCatch;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::PressKeys;
using scrivane::container::testing::Read;
using scrivane::container::testing::WhereTheKeysGo;

namespace {

// A page opened in the program's window as a user opens it, the page focused for keys, with what
// these tests ask of it besides.
struct KeysWindow : OpenWindow {
    explicit KeysWindow(const std::string& body) : OpenWindow(body) {}
    KeysWindow(const std::string& name, const std::string& file) : OpenWindow(File{name, file}) {}

    QWidget* top() { return rt.Loop().ViewOf(*form).window(); }
    // The user clicks into the word; a click the page has not taken yet is clicked again.
    bool clickInto(const std::string& word) {
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(input(), Qt::LeftButton, {}, wordAt(word));
            auto& r = dom().selection().range();
            if (until([&] { return r.start.node && r.start.node->textContent().find(word) != std::string::npos; }, 10000))
                return true;
        }
        return false;
    }
    // The text of the block the model's caret stands in, with "|" at the caret.
    std::string caretText() {
        auto& r = dom().selection().range();
        platform::dom::Node* block = r.start.node.get();
        auto isBlock = [](platform::dom::Node* n) {
            if (!n->isElement()) return false;
            auto* e = static_cast<platform::dom::Element*>(n);
            for (const char* name : {"p", "li", "td", "th", "div", "h1", "h2", "body"})
                if (e->is(name)) return true;
            return false;
        };
        while (block && !isBlock(block)) block = block->parentNode();
        if (!block) return "";
        std::string out;
        bool placed = false;
        for (platform::dom::Node* n = block->firstChild(); n; n = n->nextInTree(block)) {
            if (!placed && n == r.start.node.get() && n->isText()) {
                const std::string& data = static_cast<platform::dom::Text&>(*n).data();
                out += data.substr(0, r.start.offset) + "|" + data.substr(r.start.offset);
                placed = true;
                continue;
            }
            if (!placed && n->parentNode() == r.start.node.get() && n->indexInParent() == r.start.offset) {
                out += "|";
                placed = true;
            }
            if (n->isText()) out += static_cast<platform::dom::Text&>(*n).data();
        }
        if (!placed && r.start.node.get() == block) out += "|";
        return out;
    }
    // The same of the page's caret.
    std::string pageCaretText() {
        return view->evaluate(
            "(function(){var s=getSelection();if(!s.rangeCount)return '';var n=s.anchorNode;"
            "var b=n.nodeType===1?n:n.parentNode;while(b&&!/^(P|LI|TD|TH|DIV|H1|H2|BODY)$/.test(b.nodeName))b=b.parentNode;"
            "var r=document.createRange();r.setStart(b,0);r.setEnd(n,s.anchorOffset);var t=r.toString();"
            "return t+'|'+b.textContent.slice(t.length);})()");
    }
    // Keys as a keyboard sends them (KeyPresses.h), to the page or to `to`.
    void press(const std::string& keys, QWidget* to = nullptr) { PressKeys(to ? to : input(), keys); }
    std::string body() { return dom().body()->innerHTML(); }
    // Runs `act` once `ready` holds, checking every 50 ms for 30 seconds: a dialog the keys open
    // shows modally, after the keys have gone their way.
    void once(std::function<bool()> ready, std::function<void()> act) {
        auto* timer = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, tries, ready, act] {
            if (++*tries > 600) {
                timer->deleteLater();
                return;
            }
            if (!ready()) return;
            timer->stop();
            timer->deleteLater();
            act();
        });
        timer->start(50);
    }
};

}  // namespace

// Each everyday key in the page, as the row presses it after a click into a word: the saved file
// exactly, and where the caret stands after, in the model and in the page.
TEST(EditingKeysWindow, EveryEverydayKeyInThePage) {
    struct Row {
        const char* name;
        const char* body;
        const char* click;
        const char* keys;
        const char* saved;
        const char* caret;
    } rows[] = {
        {"Backspace at a paragraph's start joins it to the one before", "<p>Alpha one.</p><p>Bravo</p>", "Bravo",
         "{Home}{Backspace}X", "<p>Alpha one.XBravo</p>", "Alpha one.X|Bravo"},
        {"Delete at a paragraph's end joins the next one", "<p>Alpha</p><p>Charlie</p>", "Alpha", "{End}{Delete}X",
         "<p>AlphaXCharlie</p>", "AlphaX|Charlie"},
        {"Tab moves to the next cell and nothing typed is lost",
         "<table border=\"1\"><tr><td>one</td><td></td></tr></table>", "one", "{End}A{Tab}B",
         "<table border=\"1\"><tr><td>oneA</td><td>B</td></tr></table>", "B|"},
        {"Shift+Tab moves to the cell before", "<table border=\"1\"><tr><td>one</td><td>two</td></tr></table>", "two",
         "{S-Tab}Z", "<table border=\"1\"><tr><td>Z</td><td>two</td></tr></table>", "Z|"},
        {"Enter in an empty list item ends the list", "<ul><li>one</li></ul>", "one", "{End}{Return}{Return}after",
         "<ul><li>one</li></ul><p>after</p>", "after|"},
        {"End in a link, then typing", "<p>Go to <a href=\"x.html\">the page</a> for more.</p>", "page", "{End}xyz",
         "<p>Go to <a href=\"x.html\">the page</a> for more.xyz</p>", "Go to the page for more.xyz|"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeysWindow w(row.body);
        ASSERT_NE(w.view, nullptr);
        ASSERT_TRUE(w.clickInto(row.click));
        w.press(row.keys);
        EXPECT_TRUE(w.until([&] { return w.caretText() == row.caret; })) << w.caretText() << " in " << w.body();
        w.settle();
        EXPECT_EQ(w.pageCaretText(), row.caret);
        EXPECT_EQ(w.save(), row.saved);
    }
}

// The keys a writer expects of the bars' commands, pressed in the page: each runs its command,
// in the order pressed after the typing before it. Then the same keys with the focus on the bars.
TEST(EditingKeysWindow, TheShortcutKeysRunTheBarsCommands) {
    struct Row {
        const char* name;
        const char* body;
        const char* click;
        const char* keys;
        const char* after;  // the model's body after the keys
    } rows[] = {
        {"Ctrl+Z undoes the typing", "<p>One</p>", "One", "{End} two{C-z}", "<P>One</P>"},
        {"Ctrl+Y redoes it", "<p>One</p>", "One", "{End} two{C-z}{C-y}", "<P>One two</P>"},
        {"Ctrl+Shift+Z redoes it", "<p>One</p>", "One", "{End} two{C-z}{C-S-z}", "<P>One two</P>"},
        {"Ctrl+B, Ctrl+I and Ctrl+U on a selection", "<p>One two</p>", "two", "{End}{S-Home}{C-b}{C-i}{C-u}",
         "<P><STRONG><EM><U>One two</U></EM></STRONG></P>"},
        {"Ctrl+A selects all, then Ctrl+B", "<p>a</p><p>b</p>", "a", "{C-a}{C-b}",
         "<P><STRONG>a</STRONG></P><P><STRONG>b</STRONG></P>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeysWindow w(row.body);
        ASSERT_NE(w.view, nullptr);
        ASSERT_TRUE(w.clickInto(row.click));
        w.press(row.keys);
        EXPECT_TRUE(w.until([&] { return w.body() == row.after; })) << w.body();
    }

    // Ctrl+S saves what was typed just before it; Ctrl+K asks for the link of the selection,
    // Ctrl+F opens the find dialog and F3 finds the next occurrence of its text.
    KeysWindow w("<p>Read the manual, then the manual again.</p>");
    ASSERT_TRUE(w.clickInto("Read"));
    w.press("{Home}X{C-s}");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }));
    EXPECT_EQ(w.savedBody(), "<p>XRead the manual, then the manual again.</p>");

    {
        HyperlinkDialogCatch caught;
        w.once([&] { return caught.link && caught.link->Visible(); },
               [&] {
                   caught.link->txtLink.Text("https://example.com/");
                   caught.link->cmdOk.UserClick();
               });
        w.press("{S-End}{C-k}");
        EXPECT_TRUE(w.until([&] { return w.body().find("<A href=\"https://example.com/\">") != std::string::npos; }))
            << w.body();
    }

    auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
    ASSERT_NE(standard, nullptr);
    ASSERT_TRUE(w.clickInto("X"));
    w.press("{Home}");
    bool findShown = false;
    w.once([&] { return standard->FindDialog() && standard->FindDialog()->Visible(); },
           [&] {
               findShown = true;
               frmFindReplace* d = standard->FindDialog();
               d->cmbFind.Text("manual");
               d->cmdCancel.UserClick();
           });
    w.press("{C-f}");
    EXPECT_TRUE(w.until([&] { return findShown; }));
    auto found = [&] {
        auto r = w.dom().selection().createRange();
        return r ? r->text() : std::string();
    };
    w.press("{F3}");
    EXPECT_TRUE(w.until([&] { return found() == "manual"; })) << found();

    // With the focus on the bars, away from the page: Ctrl+Z takes back what was typed last,
    // Ctrl+S saves. (Typed at the link's end, the mark stands after the link.)
    ASSERT_TRUE(w.clickInto("again"));
    w.press("{End}!");
    ASSERT_TRUE(w.until([&] { return w.body().find("again.</A>!") != std::string::npos; })) << w.body();
    QWidget* onBars = w.bars;
    EXPECT_TRUE(BringToFront(w.top())) << "the window did not come to the front: " << WhereTheKeysGo();
    onBars->setFocusPolicy(Qt::StrongFocus);
    onBars->setFocus();
    const int saves = w.form->Saves();
    w.press("{C-z}", onBars);
    EXPECT_TRUE(w.until([&] { return w.body().find("again.</A>!") == std::string::npos; })) << w.body();
    w.press("{C-s}", onBars);
    EXPECT_TRUE(w.until([&] { return w.form->Saves() == saves + 1; }));
    EXPECT_EQ(w.savedBody(), "<p>X<a href=\"https://example.com/\">Read the manual, then the manual again.</a></p>");
}

// A click in a link, End, then letters typed at 50 a second into a page of 1.7 MB: every key takes
// effect in the order pressed, caret moves included, ten times out of ten; the saved file holds
// each run's letters after its line's end, in order.
TEST(EditingKeysWindow, KeysTypedQuicklyIntoALargePageKeepTheirOrder) {
    std::string body;
    for (int i = 0; i < 10; ++i)
        body += "<p>Line " + std::to_string(i) + ": go to <a href=\"x" + std::to_string(i) + ".html\">page " +
                std::to_string(i) + "</a> for more.</p>";
    for (int i = 0; body.size() < 1700 * 1024; ++i)
        body += "<p>Paragraph " + std::to_string(i) + " of a long page, with <b>some bold</b> words in it.</p>";
    KeysWindow w(body);
    ASSERT_NE(w.view, nullptr);
    w.top()->resize(900, 600);
    w.settle();
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const std::string n = std::to_string(run);
        ASSERT_TRUE(w.clickInto("page " + n));
        QTest::keyClick(w.input(), Qt::Key_End);
        const std::string typed = "typed" + n;
        for (char c : typed) {
            QTest::qWait(20);  // 50 keys a second, the pace this case is about
            QTest::keyClick(w.input(), c);
        }
        const std::string line = "Line " + n + ": go to page " + n + " for more." + typed + "|";
        EXPECT_TRUE(w.until([&] { return w.caretText() == line; }, 30000)) << w.caretText();
    }
    const std::string saved = w.save();
    for (int run = 0; run < 10; ++run) {
        const std::string n = std::to_string(run);
        EXPECT_NE(saved.find("page " + n + "</a> for more.typed" + n + "</p>"), std::string::npos) << "run " << n;
    }
}

// A long page opens at its top with the caret at the body's start; the window at three sizes, the
// editing area filling what the bars leave of it each time and scrolling the page; each size
// pictured for a look.
TEST(EditingKeysWindow, TheEditingAreaFillsTheWindowAtEverySize) {
    std::string body;
    for (int i = 0; i < 300; ++i) body += "<p>Paragraph " + std::to_string(i) + " of a long page.</p>";
    KeysWindow w(body);
    ASSERT_NE(w.view, nullptr);
    w.settle();
    EXPECT_TRUE(w.until([&] { return w.view->evaluate("String(scrollY)") == "0"; })) << w.view->evaluate("String(scrollY)");
    // The caret at the body's start: what is typed there goes to the start of the first paragraph.
    auto& caret = w.dom().selection().range().start;
    EXPECT_TRUE(caret.node.get() == w.dom().body() && caret.offset == 0);
    // A key that edits nothing brings the caret into the window, where the caret before the first
    // paragraph stands already: the page stays at its top (the body, all of it, is no caret's box).
    w.press("{Escape}");
    w.settle();
    EXPECT_EQ(w.view->evaluate("String(scrollY)"), "0");
    w.press("X");
    EXPECT_TRUE(w.until([&] { return w.caretText() == "X|Paragraph 0 of a long page."; })) << w.caretText();
    w.settle();
    EXPECT_EQ(w.view->evaluate("String(scrollY)"), "0");

    const QSize sizes[] = {{640, 480}, {1024, 700}, {1400, 900}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        w.top()->resize(size);
        QWidget* editing = w.view;
        auto filled = [&] {
            const QPoint at = editing->mapTo(w.top(), QPoint(0, 0));
            return editing->width() == size.width() && at.y() + editing->height() == size.height() && at.y() > 20;
        };
        EXPECT_TRUE(w.until(filled)) << "the editing area is " << editing->width() << "x" << editing->height() << " at "
                                     << editing->mapTo(w.top(), QPoint(0, 0)).y();
        // The page is as large as the area, and the page scrolls in it.
        const std::string inner = std::to_string(editing->width()) + "x" + std::to_string(editing->height());
        EXPECT_TRUE(w.until([&] { return w.view->evaluate("innerWidth + 'x' + innerHeight") == inner; }))
            << w.view->evaluate("innerWidth + 'x' + innerHeight") << " for " << inner;
        EXPECT_EQ(w.view->evaluate("scrollTo(0, 1e6); String(scrollY > 0 && scrollY + innerHeight >= "
                                   "document.documentElement.scrollHeight - 1)"),
                  "true");
        w.view->evaluate("scrollTo(0, 0); ''");
        const std::string png = std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/keys-window-" +
                                std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".png";
        EXPECT_TRUE(w.window->RenderToPng(png));
    }
}

namespace {

// The entries of the next popup menu the bars show, within ten seconds; the menu is then closed,
// or the entry `choose` is chosen in it.
struct NextPopup {
    std::vector<std::string> entries;
    bool shown = false;
    void watch(KeysWindow& w, const std::string& choose = "") {
        w.once([&w] { return w.bars->shownPopup() && w.bars->shownPopup()->isVisible(); },
               [this, &w, choose] {
                   QMenu* menu = w.bars->shownPopup();
                   shown = true;
                   QAction* chosen = nullptr;
                   for (QAction* a : menu->actions())
                       if (!a->isSeparator()) {
                           entries.push_back(a->text().toStdString());
                           if (a->text().toStdString() == choose) chosen = a;
                       }
                   if (chosen) {
                       menu->setActiveAction(chosen);
                       QTest::keyClick(menu, Qt::Key_Return);
                   } else {
                       menu->close();
                   }
               });
    }
    bool has(const std::string& entry) const { return std::find(entries.begin(), entries.end(), entry) != entries.end(); }
};

}  // namespace

// A right click first puts the selection on what is under the pointer, and the menu is built for
// that: the picture clicked is the one selected (its "Picture..." edits it), a link gives its
// caret for "Hyperlink...", a table cell the table's entry; the "Menus" entry that heads the menu
// opens the list of bars.
TEST(EditingKeysWindow, TheContextMenuIsBuiltForWhatIsUnderThePointer) {
    KeysWindow w("<p>See <a href=\"x.html\">the link</a> here.</p>"
                 "<p><img id=\"first\" width=\"60\" height=\"40\" style=\"background:#888\"> and "
                 "<img id=\"second\" width=\"60\" height=\"40\" style=\"background:#444\"></p>"
                 "<table border=\"1\"><tr><td>cell</td></tr></table>");
    ASSERT_NE(w.view, nullptr);
    // The caret first stands in the table, far from every place clicked below.
    ASSERT_TRUE(w.clickInto("cell"));
    w.settle();
    auto rightClick = [&](QPoint at) {
        NextPopup popup;
        popup.watch(w);
        QTest::mouseClick(w.input(), Qt::RightButton, {}, at);
        w.until([&] { return popup.shown; });
        return popup;
    };
    auto controlId = [&] {
        auto& controls = w.dom().selection().controls();
        return controls.empty() ? std::string() : controls.front()->id();
    };

    NextPopup picture = rightClick(w.elementAt("#second"));
    EXPECT_TRUE(picture.has("Picture...")) << picture.entries.size();
    EXPECT_EQ(controlId(), "second");
    EXPECT_FALSE(picture.has("Table"));

    NextPopup link = rightClick(w.wordAt("link"));
    EXPECT_TRUE(link.has("Hyperlink..."));
    EXPECT_NE(w.caretText().find("the l"), std::string::npos) << w.caretText();
    EXPECT_FALSE(link.has("Table"));

    NextPopup cell = rightClick(w.wordAt("cell"));
    EXPECT_TRUE(cell.has("Table"));
    EXPECT_NE(w.caretText().find("ce"), std::string::npos) << w.caretText();

    // The "Menus" entry, chosen, shows the list of bars.
    ASSERT_FALSE(cell.entries.empty());
    EXPECT_EQ(cell.entries.front(), "Menus");
    NextPopup menus, bars;
    menus.watch(w, "Menus");
    QTest::mouseClick(w.input(), Qt::RightButton, {}, w.wordAt("here"));
    ASSERT_TRUE(w.until([&] { return menus.shown; }));
    bars.watch(w);
    EXPECT_TRUE(w.until([&] { return bars.shown; })) << "no list of bars after Menus";
    EXPECT_TRUE(bars.has("Customize...")) << (bars.entries.empty() ? "" : bars.entries.front());
}

// The Menu key opens the menu at the caret, wherever the pointer rests, and leaves the caret
// where it was: the menu is the caret's (a table cell's caret gives the table's entry).
TEST(EditingKeysWindow, TheMenuKeyOpensTheMenuAtTheCaret) {
    KeysWindow w("<p>First line.</p><p>Second line.</p><p>Third line.</p><p>Fourth line.</p>"
                 "<table border=\"1\"><tr><td>cell</td><td>other</td></tr></table>");
    ASSERT_NE(w.view, nullptr);
    ASSERT_TRUE(w.clickInto("other"));
    w.settle();
    w.press("{End}");
    w.settle();
    // The pointer far from the caret, at the page's top left.
    QTest::mouseMove(w.input(), QPoint(2, 2));
    NextPopup popup;
    QPoint shownAt;
    w.once([&w] { return w.bars->shownPopup() && w.bars->shownPopup()->isVisible(); },
           [&] { shownAt = w.bars->shownPopup()->pos(); });
    popup.watch(w);
    QTest::keyClick(w.input(), Qt::Key_Menu);
    ASSERT_TRUE(w.until([&] { return popup.shown; })) << "no menu for the Menu key";
    EXPECT_TRUE(popup.has("Table"));
    const QPoint caret = w.input()->mapToGlobal(w.wordAt("other"));
    EXPECT_LT((shownAt - caret).manhattanLength(), 120) << shownAt.x() << "," << shownAt.y() << " for the caret at " << caret.x()
                                                        << "," << caret.y();
    EXPECT_NE(w.caretText().find("other|"), std::string::npos) << w.caretText();
}

// In the HTML source view the Menu key (and Shift+F10) opens the menu at the source's text
// cursor, not at the pointer resting far from it.
TEST(EditingKeysWindow, TheMenuKeyOpensTheSourceViewsMenuAtItsTextCursor) {
    std::string body;
    for (int i = 0; i < 12; ++i) body += "<p>Line " + std::to_string(i) + " of the source.</p>";
    KeysWindow w(body);
    ASSERT_NE(w.view, nullptr);
    auto viewas = std::dynamic_pointer_cast<CViewAs>(w.form->Editor().Features()->ViewAs());
    ASSERT_NE(viewas, nullptr);
    ASSERT_TRUE(w.until([&] { return w.tool("viewbar", "cmdviewashtml") && w.tool("viewbar", "cmdviewashtml")->isEnabled(); }));
    w.click("viewbar", "cmdviewashtml");
    ASSERT_NE(viewas->SourceView(), nullptr);
    QWidget* sourceHost = w.rt.Loop().ViewOf(*w.form).widgetOf(*viewas->SourceView()->Control());
    auto* source = sourceHost ? qobject_cast<QPlainTextEdit*>(sourceHost) : nullptr;
    if (!source && sourceHost) source = sourceHost->findChild<QPlainTextEdit*>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(w.until([&] { return source->isVisible(); }));
    source->setFocus();
    for (const auto& [key, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers{}}, std::pair{Qt::Key_F10, Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
        SCOPED_TRACE(key == Qt::Key_Menu ? "the Menu key" : "Shift+F10");
        // The text cursor in the source's last lines, right of their text; the pointer at the top left.
        QTextCursor cursor = source->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.movePosition(QTextCursor::Up);
        cursor.movePosition(QTextCursor::EndOfLine);
        source->setTextCursor(cursor);
        w.settle();
        QTest::mouseMove(source->viewport(), QPoint(2, 2));
        const QPoint at = source->viewport()->mapToGlobal(source->cursorRect().bottomLeft());
        ASSERT_GT((at - source->viewport()->mapToGlobal(QPoint(2, 2))).manhattanLength(), 200) << "the cursor lies near the pointer";
        NextPopup popup;
        QPoint shownAt;
        w.once([&w] { return w.bars->shownPopup() && w.bars->shownPopup()->isVisible(); },
               [&] { shownAt = w.bars->shownPopup()->pos(); });
        popup.watch(w);
        QTest::keyClick(source, key, mods);
        ASSERT_TRUE(w.until([&] { return popup.shown; })) << "no menu";
        EXPECT_LT((shownAt - at).manhattanLength(), 60) << shownAt.x() << "," << shownAt.y() << " for the text cursor at "
                                                        << at.x() << "," << at.y();
        ASSERT_TRUE(w.until([&] { return !w.bars->shownPopup(); }));
    }
}

// Find selects the occurrence far down a long page and brings it into sight.
TEST(EditingKeysWindow, FindScrollsToWhatItFound) {
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "<p>Paragraph " + std::to_string(i) + (i == 170 ? " holds the needle." : " of a long page.") + "</p>";
    KeysWindow w(body);
    ASSERT_NE(w.view, nullptr);
    auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
    ASSERT_NE(standard, nullptr);
    ASSERT_TRUE(w.clickInto("Paragraph 0"));
    w.once([&] { return standard->FindDialog() && standard->FindDialog()->Visible(); },
           [&] {
               frmFindReplace* d = standard->FindDialog();
               d->cmbFind.Text("needle");
               d->cmdNext.UserClick();
               d->cmdCancel.UserClick();
           });
    w.press("{C-f}");
    auto found = [&] {
        auto r = w.dom().selection().createRange();
        return r ? r->text() : std::string();
    };
    ASSERT_TRUE(w.until([&] { return found() == "needle"; })) << found();
    // In sight: the page scrolled down to it, and it stands inside the window.
    const std::string inSight =
        "(function(){var b=getSelection().getRangeAt(0).getBoundingClientRect();"
        "return String(getSelection().toString()==='needle' && scrollY>0 && b.top>=0 && b.bottom<=innerHeight);})()";
    EXPECT_TRUE(w.until([&] { return w.view->evaluate(inSight) == "true"; }))
        << w.view->evaluate("scrollY + ' ' + JSON.stringify(getSelection().getRangeAt(0).getBoundingClientRect())");
}

// Composed input, as a dead key or an input method sends it: the pre-edit text shows while it
// goes on and leaves nothing behind; the committed text lands once, at the caret.
TEST(EditingKeysWindow, ComposedInputLandsOnceAtTheCaret) {
    struct Row {
        const char* name;
        std::vector<QString> preedits;
        QString commit;
        const char* saved;
        const char* caret;
    } rows[] = {
        {"a dead key", {QStringLiteral("\u00B4")}, QStringLiteral("\u00E9"), "<p>Caf&#233; au lait</p>",
         "Caf\xC3\xA9| au lait"},
        {"an input method", {QStringLiteral("\u306B"), QStringLiteral("\u306B\u307B\u3093")},
         QStringLiteral("\u65E5\u672C"), "<p>Caf&#26085;&#26412; au lait</p>", "Caf\xE6\x97\xA5\xE6\x9C\xAC| au lait"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KeysWindow w("<p>Caf au lait</p>");
        ASSERT_NE(w.view, nullptr);
        ASSERT_TRUE(w.clickInto("Caf"));
        w.press("{Home}{Right}{Right}{Right}");
        ASSERT_TRUE(w.until([&] { return w.caretText() == "Caf| au lait"; })) << w.caretText();
        w.settle();
        // Each pre-edit shows in the page while the composition goes on.
        for (const QString& text : row.preedits) {
            QInputMethodEvent preedit(text, {});
            QCoreApplication::sendEvent(w.input(), &preedit);
            EXPECT_TRUE(w.until([&] {
                return w.view->evaluate("document.body.textContent").find(text.toStdString()) != std::string::npos;
            })) << text.toStdString() << " not shown";
        }
        QInputMethodEvent commit;
        commit.setCommitString(row.commit);
        QCoreApplication::sendEvent(w.input(), &commit);
        EXPECT_TRUE(w.until([&] { return w.caretText() == row.caret; })) << w.caretText();
        w.settle();
        EXPECT_EQ(w.view->evaluate("document.body.textContent"), w.dom().body()->textContent());
        EXPECT_EQ(w.pageCaretText(), row.caret);
        EXPECT_EQ(w.save(), row.saved);
    }
}

// Word HTML pasted with Ctrl+V is checked as the Paste button's is, also when the user lets go
// of Ctrl before V.
TEST(EditingKeysWindow, CtrlVChecksPastedWordHtml) {
    KeysWindow w("<p>Start</p>");
    ASSERT_NE(w.view, nullptr);
    ASSERT_TRUE(w.clickInto("Start"));
    w.press("{End}");
    auto* word = new QMimeData;
    word->setHtml(QStringLiteral("<html><body><!--StartFragment--><p class=MsoNormal>Pasted<o:p></o:p></p>"
                                 "<!--EndFragment--></body></html>"));
    word->setText(QStringLiteral("Pasted"));
    QGuiApplication::clipboard()->setMimeData(word);
    w.prompt->answer(platform::ui::button::Yes);
    const std::size_t asked = w.prompt->shown().size();
    QTest::keyPress(w.input(), Qt::Key_Control);
    QTest::keyPress(w.input(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyRelease(w.input(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(w.input(), Qt::Key_V);
    ASSERT_TRUE(w.until([&] { return w.prompt->shown().size() > asked; })) << w.body();
    EXPECT_EQ(w.prompt->shown().back().title, "Clean HTML Code");
    EXPECT_TRUE(w.until([&] { return w.body().find("o:p") == std::string::npos && w.body().find("Pasted") != std::string::npos; }))
        << w.body();
}

// In an XML document Enter writes no HTML into the data, and the context menu inside an element
// is that element's.
TEST(EditingKeysWindow, EnterAndTheContextMenuInAnXmlDocument) {
    KeysWindow w("article.xml",
                 "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n<title id=\"s\">Spring</title>\n"
                 "<para kind=\"intro\">Rain falls.</para>\n</article>");
    ASSERT_NE(w.view, nullptr);
    ASSERT_TRUE(w.clickInto("Spring"));
    w.press("{End}{Return}{S-Return}X");
    ASSERT_TRUE(w.until([&] { return w.caretText() == "SpringX|"; })) << w.caretText();
    w.settle();
    w.save();
    const std::string saved = Read(w.page);
    EXPECT_NE(saved.find("<title id=\"s\">SpringX</title>"), std::string::npos) << saved;
    for (const char* html : {"<p>", "<p ", "<P", "<br", "<BR"}) EXPECT_EQ(saved.find(html), std::string::npos) << saved;

    for (const char* word : {"Spring", "Rain"}) {
        SCOPED_TRACE(word);
        NextPopup popup;
        popup.watch(w);
        QTest::mouseClick(w.input(), Qt::RightButton, {}, w.wordAt(word));
        ASSERT_TRUE(w.until([&] { return popup.shown; }));
        std::string properties;
        for (const auto& e : popup.entries)
            if (e.find("Tag Properties") != std::string::npos) properties = e;
        const std::string element = word == std::string("Spring") ? "title" : "para";
        EXPECT_NE(properties.find(element), std::string::npos) << properties;
    }
}
