// ParagraphsWindow_test.cpp - scrivane on a desktop with a window manager: paragraphs, headings,
// lists and links made with the bars and the keys of the display's own keyboard and mouse, the
// saved file compared.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <string>

#include "editor/commands/frmHyperlink.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"

using namespace scrivane::container::testing;

namespace {

std::string Page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// The display's mouse opens the bar's list by its arrow and clicks the entry, and its keyboard
// types the keys at once; true once every key went. The bars may be rebuilt while the list opens,
// taking the box with them: a person then finds the list anew and opens it again.
bool PickThenType(OpenWindow& w, const std::string& band, const std::string& name, const QString& entry,
                  const QStringList& keys) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        w.settle();
        QPointer<QComboBox> box;
        if (!w.until([&] { return (box = w.listOf(band, name)) && box->isVisible(); })) return false;
        const int i = box->findText(entry);
        if (i < 0) return false;
        Hands open, pick;
        open.start(ClickAt(box->mapToGlobal(QPoint(box->width() - 6, box->height() / 2))));
        // The list is clicked once it shows, after a double click's time (a list takes no click
        // sooner).
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (!box) return look.stop();
            QAbstractItemView* list = box->view();
            if (open.busy() || pick.busy() || pick.done() || !list->isVisible()) return;
            look.stop();
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            if (!box || !list->isVisible()) return;
            const QRect at = list->visualRect(list->model()->index(i, 0));
            pick.start(ClickAt(list->viewport()->mapToGlobal(at.center())) + Then(keys));
        });
        look.start(50);
        w.until([&] { return pick.done() || (!box && !open.busy()); }, 60000);
        // (A key the display's keyboard was stopped in the middle of would stay down.)
        w.until([&] { return !open.busy() && !pick.busy(); }, 60000);
        if (pick.done()) return true;
        // The list went with its box: it is closed (Escape) before it is opened again.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    return false;
}

}  // namespace

// After a pick from the paragraph list the page's caret is the model's: End, Enter and the words
// typed at once go after the new heading, and Left moves back from where the caret stood. The
// writer saves with Ctrl+S among the keys.
TEST(ParagraphsWindow, AfterAPickFromTheParagraphListTheCaretKeysActWhereTheCaretIs) {
    // An article's length of paragraphs between (the page then takes a while to show a change).
    std::string middle, saved;
    for (int i = 0; i < 60; ++i) {
        middle += "<p>The quay was busy that morning with boats of every kind.</p>";
        saved += "<p>The quay was busy that morning with boats of every kind.</p>\n\n";
    }
    const std::string top = "<h1>Title</h1>\n\n<p>First words</p>\n\n" + saved;
    const struct {
        const char* how;
        QStringList keys;
        std::string body;
    } cases[] = {
        {"End, Enter and words", {"End", "Return", "N", "e", "w", "ctrl+s"}, top + "<h2>Second words too</h2>\n\n<p>New</p>"},
        {"Left and a letter", {"Left", "X", "ctrl+s"}, top + "<h2>Second words toXo</h2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", Page("Heads", "<h1>Title</h1><p>First words</p>" + middle + "<p>Second words</p>")},
                     "", true);
        ToTheEndOf(w, "Second");
        // The writer was typing in the paragraph.
        QTest::keyClicks(w.input(), " too");
        w.settle();
        ASSERT_TRUE(PickThenType(w, "formatbar", "cmdheaderlevel", "Heading 2", c.keys)) << WhereTheKeysGo();
        ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 30000)) << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Heads", c.body));
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("paragraph-pick-") + std::to_string(&c - cases))));
    }
}

// A link made over a whole paragraph, selected with Home and Shift+End and linked with Ctrl+K, is
// a link inside that paragraph: the paragraph stays, and its text runs into no other.
TEST(ParagraphsWindow, ALinkOverAWholeParagraphKeepsTheParagraph) {
    OpenWindow w(OpenWindow::File{"page.html", Page("Link", "<p>One line.</p><p>Last line here</p><p>More words.</p>")}, "",
                 true);
    HyperlinkDialogCatch caught;
    // The dialog is filled in as the writer does; its own keys are not what this is about.
    QTimer fill;
    bool filled = false;
    QObject::connect(&fill, &QTimer::timeout, [&] {
        if (filled || !caught.link || !caught.link->Visible()) return;
        filled = true;
        caught.link->txtLink.Text("http://example.org/");
        caught.link->cmdOk.UserClick();
    });
    fill.start(50);
    ToTheEndOf(w, "Last");
    Hands hands;
    hands.start(Then({"Home", "shift+End", "ctrl+k"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && filled && !QApplication::activeModalWidget(); }, 60000)) << WhereTheKeysGo();
    fill.stop();
    w.settle();
    TypeAndSave("");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 30000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Link",
                                      "<p>One line.</p>\n\n<p><a href=\"http://example.org/\">Last line here</a></p>\n\n"
                                      "<p>More words.</p>"));
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("paragraph-link")));
}

// A line copied with Home, Shift+Down and Ctrl+C is that paragraph alone: pasted at the end of
// the page after Enter, the words typed next go on in the pasted paragraph, not in an empty copy
// of the heading below the line.
TEST(ParagraphsWindow, ALineCopiedWithShiftDownHoldsThatLineAlone) {
    OpenWindow w(OpenWindow::File{"page.html", Page("Copy", "<p>First line.</p><h2>Heading</h2><p>Last words</p>")}, "",
                 true);
    ToTheEndOf(w, "First");
    Hands hands;
    hands.start(Then({"Home", "shift+Down", "ctrl+c"}));
    ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
    w.settle();
    ToTheEndOf(w, "words");
    hands.start(Then({"Return", "ctrl+v", "space", "t", "y", "p", "e", "d", "ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Copy",
                                      "<p>First line.</p>\n\n<h2>Heading</h2>\n\n<p>Last words</p>\n\n<p>First line. typed</p>"));
}

// A selection deleted from a paragraph into a list's last item leaves no empty list behind:
// Ctrl+End then goes to the end of the paragraph the deletion began in, and the words typed there
// are that paragraph's.
TEST(ParagraphsWindow, CtrlEndAfterADeletionIntoAListStaysInTheText) {
    OpenWindow w(OpenWindow::File{"page.html", Page("List", "<p>Intro</p><p>Body text</p><ul><li>one</li><li>two</li></ul>")},
                 "", true);
    ToTheEndOf(w, "Body");
    Hands hands;
    hands.start(Then({"shift+ctrl+End", "Delete", "ctrl+End", "space", "m", "o", "r", "e", "ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "List", "<p>Intro</p>\n\n<p>Body text more</p>"));
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("paragraph-deletion-into-list")));
}

// Two paragraphs copied with Home and Shift+Down twice and pasted on an empty line are those two
// paragraphs: no empty paragraph comes with them, and the words typed next go on in the second.
TEST(ParagraphsWindow, TwoPastedParagraphsLeaveNoEmptyParagraph) {
    OpenWindow w(OpenWindow::File{"page.html", Page("Paste", "<p>First one.</p><p>Second one.</p><p>Last words</p>")}, "",
                 true);
    ToTheEndOf(w, "First");
    Hands hands;
    hands.start(Then({"Home", "shift+Down", "shift+Down", "ctrl+c"}));
    ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
    w.settle();
    ToTheEndOf(w, "words");
    hands.start(Then({"Return", "ctrl+v", "space", "t", "y", "p", "e", "d", "ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Paste",
                                      "<p>First one.</p>\n\n<p>Second one.</p>\n\n<p>Last words</p>\n\n<p>First one.</p>\n\n"
                                      "<p>Second one. typed</p>"));
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("paragraph-paste-two")));
}

// The page stays where the writer reads it after Numbered from the bar and after a paste, so that
// the next click lands on the word it aims at: the view scrolled away from the caret after them.
TEST(ParagraphsWindow, TheViewStaysAfterNumberedAndAPaste) {
    std::string body, saved;
    for (int i = 0; i < 60; ++i) {
        const std::string line = "Line w" + std::to_string(i) + "x of the harbour walk.";
        body += "<p>" + line + "</p>";
    }
    const struct {
        const char* how;
        bool bar;
        QStringList keys;
    } cases[] = {
        {"Numbered", true, {}},
        {"a paste", false, {"ctrl+v"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", Page("View", body)}, "", true);
        QTest::keyClick(w.input(), Qt::Key_End, Qt::ControlModifier);
        w.settle();
        ToTheEndOf(w, "w50x");
        Hands hands;
        if (!c.bar) {
            // A word to paste: the paragraph's last one, copied with Ctrl+Shift+Left.
            hands.start(Then({"ctrl+shift+Left", "ctrl+c", "End"}));
            ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
            w.settle();
        }
        const std::string before = w.view->evaluate("String(scrollY)");
        ASSERT_NE(before, "0");
        hands.start(c.bar ? ClickOn(w.tool("paragraphbar", "cmdnumbered")) : Then(c.keys));
        ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
        w.settle();
        EXPECT_EQ(w.view->evaluate("String(scrollY)"), before);
        // The next click, on the word it aims at.
        const QPoint at = w.wordAt("w55x");
        ASSERT_TRUE(w.input()->rect().contains(at)) << at.x() << "," << at.y();
        hands.start(ClickAt(w.input()->mapToGlobal(at)) + Then({"Z", "ctrl+s"}));
        ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
        // The letter in that word's paragraph.
        const std::string page = Read(w.page);
        const std::size_t z = page.find('Z'), open = page.rfind("<p>", z), close = page.find("</p>", z);
        ASSERT_NE(z, std::string::npos) << page;
        std::string paragraph = page.substr(open, close - open);
        paragraph.erase(paragraph.find('Z'), 1);
        EXPECT_EQ(paragraph, "<p>Line w55x of the harbour walk.") << page;
    }
}

// Enter at the end of a paragraph or a heading, Bullets from the bar, and the lines typed at once
// with Enter between them: each line is an item of the new list, the first in the item Bullets
// made, also when the click and the keys follow the Enter at once and on a long page; Ctrl+S saves
// them so.
TEST(ParagraphsWindow, LinesTypedAfterEnterAndBulletsAreTheListsItems) {
    std::string article, saved;
    for (int i = 0; i < 60; ++i) {
        article += "<p>The quay was busy that morning with boats of every kind.</p>";
        saved += "<p>The quay was busy that morning with boats of every kind.</p>\n\n";
    }
    const std::string list = "<ul>\n<li>oil</li>\n\n<li>rope</li>\n\n<li>tar</li>\n</ul>";
    const struct {
        const char* how;
        std::string body;
        const char* word;  // the caret at the end of its block
        bool atOnce;       // the click on Bullets follows Enter without a wait
        std::string saved;
    } cases[] = {
        {"after a paragraph", "<h1>Stores</h1><p>We took on board:</p>", "board:", false,
         "<h1>Stores</h1>\n\n<p>We took on board:</p>\n\n" + list},
        {"after a heading", "<h1>Stores</h1>", "Stores", false, "<h1>Stores</h1>\n\n" + list},
        {"at once after Enter", "<h1>Stores</h1><p>We took on board:</p>", "board:", true,
         "<h1>Stores</h1>\n\n<p>We took on board:</p>\n\n" + list},
        {"on a long page", article + "<p>We took on board:</p>", "board:", true, saved + "<p>We took on board:</p>\n\n" + list},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", Page("List", c.body)}, "", true);
        DesktopDialogs dialogs({}, {}, "bullets-after-enter", true);
        ToTheEndOf(w, c.word);
        QWidget* bullets = w.tool("paragraphbar", "cmdbullets");
        ASSERT_NE(bullets, nullptr);
        const QStringList lines = Then({"o", "i", "l", "Return", "r", "o", "p", "e", "Return", "t", "a", "r", "ctrl+s"});
        Hands hands;
        if (c.atOnce) {
            hands.start(Then({"Return"}) + ClickOn(bullets) + lines);
        } else {
            hands.start(Then({"Return"}));
            ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
            w.settle();
            hands.start(ClickOn(bullets) + lines);
        }
        ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "List", c.saved));
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("bullets-after-enter-") + std::to_string(&c - cases))));
    }
}

// The end of a line typed, Enter, the first letters of the next and a click on a list's button at a writer's delay after the
// Enter (the page may still be showing it, the letters may still be on their way into the page),
// then the rest of the lines typed at once: the list's first item holds the whole first line, the
// others follow it as items, whatever the delay. On a long page, where the page takes a while.
TEST(ParagraphsWindow, AListClickedWhileKeysArriveTakesTheLineBeforeAndAfterIt) {
    std::string article, saved;
    for (int i = 0; i < 60; ++i) {
        article += "<p>The quay was busy that morning with boats of every kind.</p>";
        saved += "<p>The quay was busy that morning with boats of every kind.</p>\n\n";
    }
    const QStringList line = {"o", "i", "l"};
    const struct {
        const char* tool;
        const char* list;
    } commands[] = {{"cmdbullets", "ul"}, {"cmdnumbered", "ol"}};
    for (const auto& command : commands) {
        for (int delay : {0, 60, 350}) {
            SCOPED_TRACE(std::string(command.tool) + " " + std::to_string(delay) + " ms after Enter");
            OpenWindow w(OpenWindow::File{"page.html", Page("List", article + "<p>We took</p>")}, "", true);
            ToTheEndOf(w, "took");
            QWidget* button = w.tool("paragraphbar", command.tool);
            ASSERT_NE(button, nullptr);
            // The letters typed 40 ms apart go before the click as far as the delay reaches.
            const int before = std::min<int>(line.size(), delay / 40);
            QStringList keys = Then(QStringList{"space", "o", "n", "space", "b", "o", "a", "r", "d", "colon", "Return"} + line.mid(0, before));
            const int rest = delay - 40 * before;
            if (rest > 0) keys += {"sleep", QString::number(rest / 1000.0, 'f', 3)};
            keys += ClickOn(button);
            keys += Then(line.mid(before) + QStringList{"Return", "r", "o", "p", "e", "Return", "t", "a", "r", "ctrl+s"});
            Hands hands;
            hands.start(keys);
            ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000))
                << BodyText(w) << "; " << WhereTheKeysGo();
            const std::string open = std::string("<") + command.list + ">", close = std::string("</") + command.list + ">";
            EXPECT_EQ(Read(w.page), SavedPage("<html>", "List",
                                              saved + "<p>We took on board:</p>\n\n" + open +
                                                  "\n<li>oil</li>\n\n<li>rope</li>\n\n<li>tar</li>\n" + close));
        }
    }
}

// A page busy for seconds (a long page's restyling on a loaded machine) takes Enter, a click on a
// block command and the lines after it in their order: the click waits for the Enter however long
// the page takes, and the command acts on the new paragraph, the lines in what it made.
TEST(ParagraphsWindow, ABlockCommandWaitsForTheKeysOfAPageBusyForSeconds) {
    const struct {
        const char* tool;
        std::string made;
    } cases[] = {
        {"cmdbullets", "<ul>\n<li>oil</li>\n\n<li>tar</li>\n</ul>"},
        {"cmdcenter", "<p align=\"center\">oil</p>\n\n<p align=\"center\">tar</p>"},
        {"cmdindentright", "<blockquote>\n<p>oil</p>\n\n<p>tar</p>\n</blockquote>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        OpenWindow w(OpenWindow::File{"page.html", Page("Block", "<h1>Stores</h1><p>We took on board:</p>")}, "", true);
        ToTheEndOf(w, "board:");
        QWidget* button = w.tool("paragraphbar", c.tool);
        ASSERT_NE(button, nullptr);
        // The page's process does nothing else for longer than a command waits before it asks.
        w.view->webView()->page()->runJavaScript("for (var t = Date.now(); Date.now() - t < 3500;) {}",
                                                 QWebEngineScript::ApplicationWorld);
        Hands hands;
        hands.start(Then({"Return"}) + ClickOn(button) + Then({"o", "i", "l", "Return", "t", "a", "r", "ctrl+s"}));
        ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Block", "<h1>Stores</h1>\n\n<p>We took on board:</p>\n\n" + c.made));
    }
}
