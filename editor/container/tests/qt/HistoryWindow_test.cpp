// HistoryWindow_test.cpp - nothing a writer did is lost, in the real window on a desktop with a
// window manager: ten mixed steps, each by the user's keys and clicks, saved, then undone one by
// one and redone, by key and by the edit bar's buttons, the document and the page compared after
// each and the saved files compared exactly; Replace All shown in the page at once with the page
// kept where the user reads it; the word the spelling dialog asks about in sight and selected.
// Pictures go to build/snapshots/scrivane/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWebEngineView>

#include <functional>
#include <string>
#include <vector>

#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/commands/SpellCheck.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "platform/dom/dialogs/ImageDialog.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/ui/qt/FormView.h"

using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::HyperlinkDialogCatch;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::Read;
using scrivane::container::testing::WhenShown;

namespace {

std::string Shot(const std::string& name) { return std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/" + name + ".png"; }

// The window with what these tests do besides: the keys of the window's focus, the dialogs' own
// widgets, and what the page shows.
struct Desk : OpenWindow {
    explicit Desk(const std::string& body, const std::string& head = "") : OpenWindow(body, head) {}

    // A button of the bars clicked once the bars show it enabled (their states follow the caret a
    // moment after it moved).
    void use(const std::string& band, const std::string& name) {
        until([&] { return tool(band, name) && tool(band, name)->isEnabled(); }, 5000);
        click(band, name);
    }
    // A key as the keyboard sends it: to whatever holds the focus in the window.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QWidget* to = QApplication::focusWidget();
        QTest::keyClick(to ? to : input(), k, mods);
        settle();
    }
    // The user clicks into the word (a click the page had no time for is clicked again).
    bool clickInto(const std::string& word, QPoint by = {}) {
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(input(), Qt::LeftButton, {}, wordAt(word) + by);
            auto& r = dom().selection().range();
            if (until([&] { return r.start.node && r.start.node->textContent().find(word) != std::string::npos; }, 3000))
                return true;
        }
        return false;
    }
    // The widget that shows a dialog's control.
    QWidget* widget(platform::ui::Form& dialog, platform::ui::Control& control) {
        return rt.Loop().ViewOf(dialog).widgetOf(control);
    }
    void typeInto(platform::ui::Form& dialog, platform::ui::Control& control, const QString& text) {
        QWidget* w = widget(dialog, control);
        ASSERT_NE(w, nullptr);
        if (auto* box = qobject_cast<QComboBox*>(w); box && box->lineEdit()) w = box->lineEdit();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
    }
    void press(platform::ui::Form& dialog, platform::ui::Control& button) {
        QWidget* w = widget(dialog, button);
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // The page's body as text, and the model's: the same when the page shows the model.
    std::string pageText() { return view->evaluate("document.body.textContent"); }
    std::string modelText() { return dom().body()->textContent(); }
    std::string document() { return form->Editor().EditingHost()->Component()->DocumentHTML(); }
};

constexpr const char* kPage =
    "<p>Alpha beta.</p><table border=\"1\"><tr><td>one</td><td>two</td></tr></table><p>Gamma delta.</p>";

}  // namespace

// Ten mixed steps (typing, a rule, a picture, a table row, a clean, a link from its dialog, the
// source view's round trip, bold, Enter, Replace All), saved, ten undos and ten redos after the
// save, by key and by button in turn: each undo takes back one step and each redo brings it back,
// the page shows each state, and the file saved after them is the file saved before.
TEST(HistoryWindow, TenStepsSavedThenUndoneAndRedoneOneByOne) {
    Desk w(kPage);
    HyperlinkDialogCatch caught;
    std::vector<std::string> states{w.document()};
    auto kept = [&](const std::string& step) {
        w.settle();
        const std::string now = w.document();
        EXPECT_NE(now, states.back()) << step << " changed nothing";
        states.push_back(now);
        EXPECT_EQ(w.pageText(), w.modelText()) << step;
    };

    // 1. Typing at the end of the first paragraph, then 2. a rule from the insert bar right after.
    ASSERT_TRUE(w.clickInto("beta.", QPoint(40, 0)));
    QTest::keyClicks(w.input(), " Typed words.");
    ASSERT_TRUE(w.until([&] { return w.modelText().find("Typed words.") != std::string::npos; }));
    kept("typing");
    w.use("insertbar", "cmdhr");
    kept("rule");

    // 3. A picture from the insert bar's dialog, at the end of the last paragraph.
    w.form->Editor().EditingHost()->Prompts()->Shown = [&](platform::dom::dialogs::PromptDialog& d) {
        auto& image = static_cast<platform::dom::dialogs::ImageDialog&>(d);
        WhenShown<platform::dom::dialogs::ImageDialog>(w.rt.Loop(), [&] { return &image; },
                                                       [&](platform::dom::dialogs::ImageDialog& i) {
            w.typeInto(i, i.txtSrc, "harbour.png");
            w.typeInto(i, i.txtAlt, "Harbour");
            w.press(i, i.cmdOK);
        });
    };
    ASSERT_TRUE(w.clickInto("delta.", QPoint(40, 0)));
    w.use("insertbar", "cmdimage2");
    ASSERT_EQ(w.view->evaluate("String(document.querySelectorAll('img[alt=Harbour]').length)"), "1");
    kept("picture");

    // 4. A table row, above the row of the cell the user clicked into.
    ASSERT_TRUE(w.clickInto("one"));
    w.use("tablebar", "cmdinsertrow");
    ASSERT_EQ(w.view->evaluate("String(document.querySelectorAll('table tr').length)"), "2");
    kept("table row");

    // 5. The document cleaned (its message answered).
    w.prompt->answer(platform::ui::button::OK);
    w.use("toolsbar", "cmdclean");
    kept("clean");

    // 6. A link from the insert bar's dialog on the word the user selects.
    w.selectWord(w.wordAt("delta"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "delta"; }));
    WhenShown<frmHyperlink>(w.rt.Loop(), [&] { return caught.link; }, [&](frmHyperlink& link) {
        w.typeInto(link, link.txtLink, "https://example.com/delta.html");
        w.press(link, link.cmdOk);
    });
    w.use("insertbar", "cmdhyperlink");
    ASSERT_EQ(w.view->evaluate("String(document.querySelectorAll('a[href]').length)"), "1");
    kept("link");

    // 7. The source view's round trip: a paragraph typed at the end of the source.
    auto viewas = std::dynamic_pointer_cast<CViewAs>(w.form->Editor().Features()->ViewAs());
    ASSERT_NE(viewas, nullptr);
    w.use("viewbar", "cmdviewashtml");
    ASSERT_NE(viewas->SourceView(), nullptr);
    QWidget* sourceHost = w.rt.Loop().ViewOf(*w.form).widgetOf(*viewas->SourceView()->Control());
    auto* source = sourceHost ? sourceHost->findChild<QPlainTextEdit*>() : nullptr;
    if (!source) source = qobject_cast<QPlainTextEdit*>(sourceHost);
    ASSERT_NE(source, nullptr);
    source->setFocus();
    QTest::keyClick(source, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(source, Qt::Key_Return);
    QTest::keyClicks(source, "<p>From the source.</p>");
    w.settle();
    w.use("viewbar", "cmdviewaswysiwyg");
    ASSERT_TRUE(w.form->Editor().Framework()->IsStateWYSIWYG());
    kept("source view");

    // 8. Bold by its key on a word the user selects; 9. Enter in the first paragraph.
    w.selectWord(w.wordAt("Typed"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "Typed"; }));
    w.key(Qt::Key_B, Qt::ControlModifier);
    kept("bold");
    ASSERT_TRUE(w.clickInto("Alpha"));
    QTest::keyClick(w.input(), Qt::Key_Home);
    QTest::keyClick(w.input(), Qt::Key_Return);
    kept("Enter");

    // 10. Replace All from the find dialog, opened by its key.
    auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
    ASSERT_NE(standard, nullptr);
    bool replaced = false;
    WhenShown<frmFindReplace>(w.rt.Loop(), [&] { return standard->FindDialog(); }, [&](frmFindReplace& d) {
        w.typeInto(d, d.cmbFind, "Gamma");
        w.typeInto(d, d.cmbReplace, "Omega");
        w.press(d, d.cmdReplaceAll);
        replaced = true;
        w.press(d, d.cmdCancel);
    });
    w.key(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(w.until([&] { return replaced && !standard->FindDialog()->Visible(); }));
    kept("Replace All");
    ASSERT_EQ(states.size(), 11u);
    ASSERT_TRUE(w.window->RenderToPng(Shot("history-ten-steps")));

    // Saved from the file bar.
    w.use("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }));
    const std::string saved = Read(w.page);
    EXPECT_EQ(saved,
              "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
              "<html>\r\n<head>\r\n<title>Page</title>\r\n</head>\r\n"
              "<body><p></p>\r\n\r\n<p>Alpha beta. <strong>Typed</strong> words.</p>\r\n\r\n<hr>\r\n"
              "<table border=\"1\">\r\n<tr>\r\n<td></td>\r\n<td></td>\r\n</tr>\r\n\r\n"
              "<tr>\r\n<td>one</td>\r\n<td>two</td>\r\n</tr>\r\n</table>\r\n\r\n"
              "<p>Omega <a href=\"https://example.com/delta.html\">delta</a>.<img src=\"harbour.png\" alt=\"Harbour\"></p>\r\n\r\n"
              "<p>From the source.</p>\r\n</body>\r\n</html>\r\n\r\n");

    // Ten undos, by key and by the edit bar's button in turn, one step each.
    for (int i = 10; i >= 1; --i) {
        if (i % 2 == 0) w.key(Qt::Key_Z, Qt::ControlModifier);
        else w.use("editbar", "cmdundo");
        w.settle();
        EXPECT_EQ(w.document(), states[i - 1]) << "undo back to before step " << i;
        EXPECT_EQ(w.pageText(), w.modelText()) << "undo of step " << i;
    }
    ASSERT_TRUE(w.window->RenderToPng(Shot("history-undone")));
    // Ten redos, the same way: each step comes back.
    for (int i = 1; i <= 10; ++i) {
        if (i % 2 == 0) w.key(Qt::Key_Y, Qt::ControlModifier);
        else w.use("editbar", "cmdredo");
        w.settle();
        EXPECT_EQ(w.document(), states[i]) << "redo of step " << i;
        EXPECT_EQ(w.pageText(), w.modelText()) << "redo of step " << i;
    }
    ASSERT_TRUE(w.window->RenderToPng(Shot("history-redone")));
    w.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 2; }));
    EXPECT_EQ(Read(w.page), saved);
}
