// HistoryWindow_test.cpp - nothing a writer did is lost, in the real window on a desktop with a
// window manager: ten mixed steps, each by the user's keys and clicks, saved, then undone one by
// one and redone, by key and by the edit bar's buttons, the document and the page compared after
// each and the saved files compared exactly; Replace All shown in the page at once with the page
// kept where the user reads it; the word the spelling dialog asks about in sight and selected;
// each command's change in the page at once and one step. Pictures go to build/snapshots/scrivane/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWheelEvent>
#include <QTest>
#include <QWebEngineView>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/commands/SpellCheck.h"
#include "editor/commands/DhtmlTable.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/commands/frmTable.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "platform/dom/dialogs/ImageDialog.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/ui/qt/FormView.h"

using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::HyperlinkDialogCatch;
using scrivane::container::testing::SnapshotPath;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::Read;
using scrivane::container::testing::SavedPage;
using scrivane::container::testing::FormWait;
using scrivane::container::testing::WhenShown;

namespace {


// The window with what these tests do besides: the keys of the window's focus, the dialogs' own
// widgets, and what the page shows.
struct Desk : OpenWindow {
    explicit Desk(const std::string& body, const std::string& head = "") : OpenWindow(body, head) {}
    explicit Desk(const File& file) : OpenWindow(file) {}

    // A button of the bars clicked once the bars show it enabled (their states follow the caret a
    // moment after it moved).
    void use(const std::string& band, const std::string& name) {
        until([&] { return tool(band, name) && tool(band, name)->isEnabled(); });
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
            if (until([&] { return r.start.node && r.start.node->isText() &&
                                       r.start.node->textContent().find(word) != std::string::npos; }, 10000))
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
    // The page's body as its tree (elements by their names, each text node by its text), and the
    // model's: the same when the page shows the model node for node.
    std::string pageShape() {
        return view->evaluate(
            "(function s(n){if(n.nodeType==3)return '['+n.data+']';if(n.nodeType!=1)return '';"
            "var o=n.tagName.toUpperCase()+'(';for(var c=n.firstChild;c;c=c.nextSibling)o+=s(c);return o+')';})"
            "(document.body)");
    }
    std::string modelShape() { return Shape(*dom().body()); }
    static std::string Shape(const platform::dom::Node& n) {
        if (n.isText()) return "[" + n.textContent() + "]";
        if (!n.isElement()) return "";
        std::string out = static_cast<const platform::dom::Element&>(n).tagName();
        for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += "(";
        for (const platform::dom::Node* c = n.firstChild(); c; c = c->nextSibling()) out += Shape(*c);
        return out + ")";
    }
    std::string modelText() { return dom().body()->textContent(); }
    int pageCount(const std::string& word) {
        return std::stoi(view->evaluate("String(document.body.textContent.split('" + word + "').length-1)"));
    }
    // The user turns the mouse wheel over the page, and the page has come to rest.
    void wheel(int notches) {
        const int before = scrolled();
        const QPoint at(input()->width() / 2, input()->height() / 2);
        QWheelEvent turn(at, input()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(input(), &turn);
        // The page tells nothing when its scrolling ends, and on a busy machine it may not have
        // begun a while after the turn: it has moved, and then drawn frames without moving (its
        // smooth scrolling moves it with every frame it draws until it is done).
        EXPECT_TRUE(until([&] { return scrolled() != before; }, 90000)) << "the page did not scroll";
        view->evaluate("(function(){var y=NaN;window.__stillFrames=0;var frame=function(){"
                       "window.__stillFrames=scrollY===y?window.__stillFrames+1:0;y=scrollY;"
                       "if(window.__stillFrames<10)requestAnimationFrame(frame);};requestAnimationFrame(frame);return '';})()");
        EXPECT_TRUE(until([&] { return view->evaluate("String(window.__stillFrames)") == "10"; }, 90000))
            << "the page did not come to rest";
    }
    // The first words of the line in the middle of the page's window.
    std::string lineInMiddle() {
        return view->evaluate("(function(){var e=document.elementFromPoint(60,window.innerHeight/2);"
                              "return e?e.textContent.split(' of ')[0]+' of':'';})()");
    }
    // The page's scroll position, read in the page.
    int scrolled() { return std::stoi("0" + view->evaluate("String(Math.round(window.scrollY))")); }
    // The text selected in the page, and whether all of it is inside the page's window.
    std::string selectedInSight() {
        return view->evaluate(
            "(function(){var s=getSelection();if(!s.rangeCount)return '';var b=s.getRangeAt(0).getBoundingClientRect();"
            "return s.toString()+(b.height>0&&b.top>=0&&b.bottom<=window.innerHeight?' in sight':' out of sight');})()");
    }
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
        EXPECT_EQ(w.pageShape(), w.modelShape()) << step;
    };

    // 1. Typing at the end of the first paragraph, then 2. a rule from the insert bar right after.
    ASSERT_TRUE(w.clickInto("beta.", QPoint(40, 0)));
    QTest::keyClicks(w.input(), " Typed words.");
    ASSERT_TRUE(w.until([&] { return w.modelText().find("Typed words.") != std::string::npos; }));
    kept("typing");
    w.use("insertbar", "cmdhr");
    kept("rule");

    // 3. A picture from the insert bar's dialog, at the end of the last paragraph.
    std::optional<FormWait> imageShown;
    w.form->Editor().EditingHost()->Prompts()->Shown = [&](platform::dom::dialogs::PromptDialog& d) {
        auto& image = static_cast<platform::dom::dialogs::ImageDialog&>(d);
        imageShown.emplace(WhenShown<platform::dom::dialogs::ImageDialog>(w.rt.Loop(), [&] { return &image; },
                                                                          [&](platform::dom::dialogs::ImageDialog& i) {
            w.typeInto(i, i.txtSrc, "harbour.png");
            w.typeInto(i, i.txtAlt, "Harbour");
            w.press(i, i.cmdOK);
        }));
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
    const auto linkShown = WhenShown<frmHyperlink>(w.rt.Loop(), [&] { return caught.link; }, [&](frmHyperlink& link) {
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
    const auto findShown = WhenShown<frmFindReplace>(w.rt.Loop(), [&] { return standard->FindDialog(); }, [&](frmFindReplace& d) {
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
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("history-ten-steps")));

    // Saved from the file bar.
    w.use("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }));
    const std::string saved = Read(w.page);
    EXPECT_EQ(saved, SavedPage("<html>", "Page",
                               "<p><br>\n</p>\n\n<p>Alpha beta. <strong>Typed</strong> words.</p>\n\n<hr>\n"
                               "<table border=\"1\">\n<tr>\n<td></td>\n<td></td>\n</tr>\n\n"
                               "<tr>\n<td>one</td>\n<td>two</td>\n</tr>\n</table>\n\n"
                               "<p>Omega <a href=\"https://example.com/delta.html\">delta</a>.<img src=\"harbour.png\" alt=\"Harbour\"></p>\n\n"
                               "<p>From the source.</p>"));

    // Ten undos, by key and by the edit bar's button in turn, one step each.
    for (int i = 10; i >= 1; --i) {
        if (i % 2 == 0) w.key(Qt::Key_Z, Qt::ControlModifier);
        else w.use("editbar", "cmdundo");
        w.settle();
        EXPECT_EQ(w.document(), states[i - 1]) << "undo back to before step " << i;
        EXPECT_EQ(w.pageShape(), w.modelShape()) << "undo of step " << i;
    }
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("history-undone")));
    // Ten redos, the same way: each step comes back.
    for (int i = 1; i <= 10; ++i) {
        if (i % 2 == 0) w.key(Qt::Key_Y, Qt::ControlModifier);
        else w.use("editbar", "cmdredo");
        w.settle();
        EXPECT_EQ(w.document(), states[i]) << "redo of step " << i;
        EXPECT_EQ(w.pageShape(), w.modelShape()) << "redo of step " << i;
    }
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("history-redone")));
    w.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 2; }));
    EXPECT_EQ(Read(w.page), saved);
}

// A long page read in its middle: Replace All from the find dialog (opened by its key) shows every
// replacement in the page at once, while the dialog is still open, and the page stays where the
// user reads it, when the dialog closes and after a save too.
TEST(HistoryWindow, ReplaceAllIsShownAtOnceAndThePageStaysWhereTheUserReads) {
    std::string body;
    for (int i = 1; i <= 80; ++i) body += "<p>Line " + std::to_string(i) + " of Gamma notes.</p>";
    Desk w(body);
    ASSERT_TRUE(w.clickInto("Line 1 "));
    w.wheel(8);
    const int at = w.scrolled();
    ASSERT_GT(at, 300);
    const std::string line = w.lineInMiddle();
    ASSERT_FALSE(line.empty());
    ASSERT_TRUE(w.clickInto(line + " "));
    w.settle();
    ASSERT_EQ(w.scrolled(), at);

    auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
    ASSERT_NE(standard, nullptr);
    bool replaced = false;
    int gammas = -1, omegas = -1, inDialog = -1;
    const auto findShown = WhenShown<frmFindReplace>(w.rt.Loop(), [&] { return standard->FindDialog(); }, [&](frmFindReplace& d) {
        w.typeInto(d, d.cmbFind, "Gamma");
        w.typeInto(d, d.cmbReplace, "Omega");
        w.press(d, d.cmdReplaceAll);
        // The page as the user sees it behind the dialog, before it closes.
        w.window->WaitEditingInSync(10000);
        gammas = w.pageCount("Gamma");
        omegas = w.pageCount("Omega");
        inDialog = w.scrolled();
        w.window->RenderToPng(SnapshotPath("history-replace-all"));
        replaced = true;
        w.press(d, d.cmdCancel);
    });
    w.key(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(w.until([&] { return replaced && !standard->FindDialog()->Visible(); }));
    EXPECT_EQ(gammas, 0);
    EXPECT_EQ(omegas, 80);
    EXPECT_EQ(inDialog, at);
    w.settle();
    EXPECT_EQ(w.scrolled(), at);
    EXPECT_EQ(w.pageShape(), w.modelShape());
    // The caret is where the user left it.
    EXPECT_NE(w.dom().selection().range().start.node->textContent().find(line + " "), std::string::npos);

    w.key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }));
    w.settle();
    EXPECT_EQ(w.scrolled(), at);
    EXPECT_EQ(w.pageCount("Omega"), 80);
    const std::string saved = Read(w.page);
    EXPECT_EQ(saved.find("Gamma"), std::string::npos);
    EXPECT_NE(saved.find("<p>Line 80 of Omega notes.</p>"), std::string::npos) << saved;
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("history-replace-all-saved")));
    // One undo takes the replacements back, all of them, in the page too, the page staying put.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.pageCount("Gamma"), 80);
    EXPECT_EQ(w.scrolled(), at);
}

// The spelling dialog, from the tools bar with the caret at the top of a long page: the word it
// asks about is selected in the page and in sight, the first far below and, after Ignore, the next
// further down.
TEST(HistoryWindow, TheWordTheSpellingDialogAsksAboutIsInSightAndSelected) {
    std::string body;
    for (int i = 1; i <= 90; ++i) {
        if (i == 40) body += "<p>This line has a wrongg word.</p>";
        else if (i == 85) body += "<p>And here is a misstakke.</p>";
        else body += "<p>This line is plain and right.</p>";
    }
    Desk w(Desk::File{"page.html", "<html lang=\"en-US\"><head><title>Notes</title></head><body>" + body + "</body></html>"});
    ASSERT_TRUE(w.clickInto("This"));
    ASSERT_EQ(w.scrolled(), 0);
    auto spell = std::dynamic_pointer_cast<CSpellCheck>(w.form->Editor().Features()->Item("spellcheck"));
    ASSERT_NE(spell, nullptr);
    std::vector<std::string> asked, seen;
    bool done = false;
    const auto spellingShown = WhenShown<frmSpellCheck>(w.rt.Loop(), [&] { return spell->Dialog(); }, [&](frmSpellCheck& d) {
        w.window->WaitEditingInSync(10000);
        asked.push_back(d.txtText.Text());
        seen.push_back(w.selectedInSight());
        w.window->RenderToPng(SnapshotPath("history-spelling-first"));
        w.press(d, d.cmdIgnore);
        w.until([&] { return d.txtText.Text() != asked.front(); }, 30000);
        w.window->WaitEditingInSync(30000);
        // The page brings the next word into sight once it has shown its selection.
        w.until([&] { return w.selectedInSight() == d.txtText.Text() + " in sight"; }, 10000);
        asked.push_back(d.txtText.Text());
        seen.push_back(w.selectedInSight());
        w.window->RenderToPng(SnapshotPath("history-spelling-next"));
        done = true;
        w.press(d, d.cmdCancel);
    });
    w.use("toolsbar", "cmdspellcheck");
    ASSERT_TRUE(w.until([&] { return done && !spell->Dialog()->Visible(); }));
    EXPECT_EQ(asked, (std::vector<std::string>{"wrongg", "misstakke"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"wrongg in sight", "misstakke in sight"}));
}

// The commands that change the document other than by typing, by their keys, bars, lists and
// dialogs: each change is in the page at once, and one undo takes it back there too, one redo
// brings it back.
TEST(HistoryWindow, EachCommandsChangeIsShownAtOnceAndIsOneStep) {
    Desk w("<p>Alpha beta gamma.</p><table border=\"1\"><tr><td>one</td><td>two</td></tr>"
           "<tr><td>three</td><td>four</td></tr></table><p>Delta <a href=\"x.html\">link</a> epsilon.</p>");
    auto table = std::dynamic_pointer_cast<CDhtmlTable>(w.form->Editor().Features()->Item("table"));
    ASSERT_NE(table, nullptr);
    auto select = [&](const std::string& word) {
        w.selectWord(w.wordAt(word));
        return w.until([&] { return w.selected() == word; });
    };
    auto tableDialog = [&](std::function<void(frmTable&)> fill) {
        return WhenShown<frmTable>(w.rt.Loop(), [&] { return table->Dialog(); }, [&, fill](frmTable& d) {
            fill(d);
            w.press(d, d.cmdOk);
        });
    };
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Case> cases{
        {"paste by its key", [&] {
             ASSERT_TRUE(select("beta"));
             w.key(Qt::Key_C, Qt::ControlModifier);
             ASSERT_TRUE(w.clickInto("epsilon.", QPoint(40, 0)));
             w.key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"paste as text from the bar", [&] {
             ASSERT_TRUE(w.clickInto("three"));
             w.key(Qt::Key_End);
             w.use("editbar", "cmdpastetext");
         }},
        {"cut by its key", [&] {
             ASSERT_TRUE(select("Alpha"));
             w.key(Qt::Key_X, Qt::ControlModifier);
         }},
        {"a heading from the list", [&] {
             ASSERT_TRUE(w.clickInto("gamma"));
             w.pick("formatbar", "cmdheaderlevel", "Heading 2");
         }},
        {"centred", [&] {
             ASSERT_TRUE(w.clickInto("gamma"));
             w.use("paragraphbar", "cmdcenter");
         }},
        {"bullets", [&] {
             ASSERT_TRUE(w.clickInto("Delta"));
             w.use("paragraphbar", "cmdbullets");
         }},
        {"unlinked", [&] {
             ASSERT_TRUE(w.clickInto("link"));
             w.use("insertbar", "cmdunlink");
         }},
        {"a column", [&] {
             ASSERT_TRUE(w.clickInto("one"));
             w.use("tablebar", "cmdinsertcolumn");
         }},
        {"a cell", [&] {
             ASSERT_TRUE(w.clickInto("four"));
             w.use("tablebar", "cmdinsertcell");
         }},
        {"a row deleted", [&] {
             ASSERT_TRUE(w.clickInto("three"));
             w.use("tablebar", "cmddeleterows");
         }},
        {"the table's dialog", [&] {
             ASSERT_TRUE(w.clickInto("two"));
             const auto tableShown = tableDialog([&](frmTable& d) { w.typeInto(d, d.BorderSize, "4"); });
             w.use("tablebar", "cmdtableproperties");
         }},
        {"a table from its dialog", [&] {
             ASSERT_TRUE(w.clickInto("Delta"));
             const auto tableShown = tableDialog([&](frmTable& d) {
                 w.typeInto(d, d.NumRows, "2");
                 w.typeInto(d, d.NumCols, "2");
             });
             w.use("tablebar", "cmdinserttable");
         }},
        {"deleted from the bar", [&] {
             ASSERT_TRUE(select("gamma"));
             w.use("editbar", "cmddelete");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = w.document();
        c.act();
        w.settle();
        const std::string after = w.document();
        EXPECT_NE(after, before) << "changed nothing";
        EXPECT_EQ(w.pageShape(), w.modelShape());
        w.key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(w.document(), before);
        EXPECT_EQ(w.pageShape(), w.modelShape());
        w.key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(w.document(), after);
        EXPECT_EQ(w.pageShape(), w.modelShape());
    }
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("history-each-command")));
}
