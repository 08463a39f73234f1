// PasteAndBarsWindow_test.cpp - scrivane on a desktop with a window manager: the keys typed at
// once after a word processor's paste was cleaned and after the bars were customised go where the
// writer was, the saved file compared.
#include <gtest/gtest.h>

#include <QAction>
#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <string>
#include <vector>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"

using namespace scrivane::container::testing;

namespace {

std::string Page(const std::string& body) {
    return "<html><head><title>Notes</title></head><body>" + body + "</body></html>";
}

// The word processor's HTML of its paragraphs on the clipboard, as it copies them.
void CopyFromTheWordProcessor(const std::vector<std::string>& paragraphs) {
    std::string html, text;
    for (const std::string& p : paragraphs) {
        html += "<p class=MsoNormal style='mso-pagination:none'>" + p + "<o:p></o:p></p>\r\n";
        text += p + "\n";
    }
    auto* word = new QMimeData;
    word->setHtml(QString::fromStdString("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><body>"
                                         "<!--StartFragment-->" + html + "<!--EndFragment--></body></html>"));
    word->setText(QString::fromStdString(text));
    QGuiApplication::clipboard()->setMimeData(word);
}

// Ctrl+V, and the question whether to clean the word processor's HTML answered Yes; true once the
// question went and the page holds no word processor markup.
bool PasteAndClean(OpenWindow& w, DesktopDialogs& dialogs) {
    const std::size_t asked = dialogs.boxes.size();
    Hands hands;
    hands.start(Then({"ctrl+v"}));
    return w.until([&] {
        return hands.done() && dialogs.boxes.size() > asked && !QApplication::activeModalWidget() &&
               w.dom().body()->innerHTML().find("o:p") == std::string::npos;
    }, 60000);
}

// The writer right-clicks the bars, clicks Customize... in their menu and then Done on the strip
// that customising shows; true once the mode ended.
bool CustomizeAndDone(OpenWindow& w) {
    bool clicked = false;
    Hands hands;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMenu* menu = w.bars->shownPopup();
        if (clicked || hands.busy() || !menu || !menu->isVisible()) return;
        for (QAction* a : menu->actions())
            if (a->objectName() == "customizeBegin") {
                clicked = true;
                hands.start(ClickAt(menu->mapToGlobal(menu->actionGeometry(a).center())));
            }
    });
    look.start(50);
    w.bars->rebuild();
    QWidget* band = w.bars->bandWidget("filebar");
    if (!band) return false;
    hands.start(ClickAt(band->mapToGlobal(QPoint(2, 2)), 3));
    if (!w.until([&] { return clicked && hands.done() && w.bars->customizeStrip(); }, 60000)) return false;
    look.stop();
    auto* done = w.bars->customizeStrip()->findChild<QAbstractButton*>("customizeDone");
    if (!done) return false;
    hands.start(ClickOn(done));
    return w.until([&] { return hands.done() && !w.bars->customizeStrip(); }, 60000);
}

}  // namespace

// The caret at the end of the page's paragraph, then a paste from the word processor cleaned at
// once, the bars customised, or both: the words typed at once afterwards go on where the writer
// was, inside the paragraph, and Ctrl+S saves them there.
TEST(PasteAndBarsWindow, TheKeysAfterACleanedPasteAndTheBarsCustomisationGoWhereTheWriterWas) {
    const std::vector<std::string> one{"Pasted words"}, two{"Boats waited.", "Pasted words"};
    const struct {
        const char* how;
        std::vector<std::string> paste;  // the word processor's paragraphs pasted, if any
        QString answer;                  // to the question whether to clean
        bool customize;
        std::string saved;
    } cases[] = {
        {"a cleaned paste", one, "{Return}", false, "<p>The tide came in.Pasted words and more</p>"},
        {"a cleaned paste of two paragraphs", two, "{Return}", false,
         "<p>The tide came in.Boats waited.</p>\n\n<p>Pasted words and more</p>"},
        {"a cleaned paste, Yes clicked", two, "Yes", false,
         "<p>The tide came in.Boats waited.</p>\n\n<p>Pasted words and more</p>"},
        {"a cleaned paste with smart tags", {"We sailed to <st1:place w:st=\"on\"><st1:City w:st=\"on\">Bristol</st1:City>"
                                             "</st1:place>"},
         "{Return}", false, "<p>The tide came in.We sailed to Bristol and more</p>"},
        {"the bars customised", {}, "", true, "<p>The tide came in. and more</p>"},
        {"a cleaned paste, then the bars customised", two, "Yes", true,
         "<p>The tide came in.Boats waited.</p>\n\n<p>Pasted words and more</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", Page("<p>The tide came in.</p>")}, "", true);
        DesktopDialogs dialogs({c.answer}, {}, "paste-and-bars", true);
        ToTheEndOf(w, "in.");
        if (!c.paste.empty()) {
            CopyFromTheWordProcessor(c.paste);
            ASSERT_TRUE(PasteAndClean(w, dialogs)) << w.dom().body()->innerHTML() << "; " << WhereTheKeysGo();
            ASSERT_FALSE(dialogs.boxes.empty());
            EXPECT_NE(dialogs.boxes.front().find("Office 2000"), std::string::npos) << dialogs.boxes.front();
        }
        if (c.customize) {
            ASSERT_TRUE(CustomizeAndDone(w)) << WhereTheKeysGo();
        }
        Hands hands;
        hands.start(Then({"space", "a", "n", "d", "space", "m", "o", "r", "e", "ctrl+s"}));
        ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Notes", c.saved));
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("paste-and-bars-") + std::to_string(&c - cases))));
    }
}

// A web page's paragraph pasted first, with its inline styles, and then the word processor's,
// cleaned through the question: the clean takes the word processor's markup out of what it pasted
// and leaves the earlier paste's markup as the first save wrote it, byte for byte.
TEST(PasteAndBarsWindow, TheWordProcessorsCleanLeavesAnEarlierPasteAsItWas) {
    OpenWindow w(OpenWindow::File{"page.html", Page("<p>The tide came in.</p>")}, "", true);
    DesktopDialogs dialogs({"{Return}"}, {}, "earlier-paste", true);
    ToTheEndOf(w, "in.");
    auto* web = new QMimeData;
    web->setHtml(QStringLiteral("<html><body><!--StartFragment--><p style=\"color: rgb(51, 51, 51); font-family: Georgia, "
                                "&quot;Times New Roman&quot;, serif; margin: 0px 0px 10px;\">Gulls <span style=\"font-weight: "
                                "bold; font-size: 14px;\">cried</span> <font color=\"#336699\">loud</font>.</p>"
                                "<p style=\"text-align: center;\">Over the quay.</p><!--EndFragment--></body></html>"));
    web->setText(QStringLiteral("Gulls cried loud.\nOver the quay."));
    QGuiApplication::clipboard()->setMimeData(web);
    Hands hands;
    hands.start(Then({"ctrl+v", "ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << WhereTheKeysGo();
    // A web page's HTML is no word processor's: no question.
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    const std::string first = w.savedBody();
    ASSERT_NE(first.find("Over the quay."), std::string::npos) << first;
    CopyFromTheWordProcessor({"Pasted words"});
    ASSERT_TRUE(PasteAndClean(w, dialogs)) << w.dom().body()->innerHTML() << "; " << WhereTheKeysGo();
    hands.start(Then({"ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 2; }, 60000)) << WhereTheKeysGo();
    const std::string second = w.savedBody();
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "Pasted words</p>");
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("earlier-paste")));
}
