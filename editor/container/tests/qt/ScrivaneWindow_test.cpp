// ScrivaneWindow_test.cpp - scrivane page.html as a user runs it, offscreen: the window with its
// toolbars and the document, rendered into build/snapshots/scrivane/; bold applied by a real click
// on the toolbar's button, saved by a click on Save, and the file holds the change; a Word page
// cleaned from the toolbar and from the context menu, undone, and Word HTML and plain text pasted;
// the everyday commands from the bars and the lists on a word the user selects, typing undone run
// by run, the page's own editing keys switched off, Close offering to save, and the font and
// colour dialogs; a page's server block and site tag shown as placeholders, typed around and saved
// back as written; an XML article edited against its schema and saved valid; spelling checked as
// the user types, its marks shown in the view and kept out of the saved file, and the spelling
// dialog from the tools bar.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editor/commands/DhtmlTable.h"
#include "editor/commands/EditHtml.h"
#include "editor/commands/SpellCheck.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmBookmark.h"
#include "editor/commands/frmFindReplace.h"
#include "editor/commands/frmHtml.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/commands/frmTable.h"
#include "editor/commands/frmViewAsProperties.h"
#include "editor/cleaning/SourceBox.h"
#include "editor/cleaning/ViewAs.h"
#include "editor/container/frmScrivane.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/customtags/CCustomTagFeature.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagInsert.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/customtags/xml/CXMLFascia.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/dialogs/FontDialog.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtRuntime.h"
#include "platform/ui/qt/Snapshot.h"
#include "platform/ui/qt/ToolbarView.h"
#include "platform/win32/Process.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;

namespace {

using scrivane::container::testing::Read;
using scrivane::container::testing::SnapshotPath;
using scrivane::container::testing::Runtime;
using scrivane::container::testing::OpenAndShow;

// scrivane <page> as the program runs it: the page in a scratch folder of its own, the program's
// configuration, scripted message boxes, and the window over the form.
struct OpenedPage {
    fs::path folder;
    fs::path page;
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    std::unique_ptr<frmScrivane> form;
    std::unique_ptr<ScrivaneWindow> window;

    // The toolbar layout is kept in `temp`, by default a folder of the page's own.
    OpenedPage(const std::string& name, const std::string& html, const fs::path& temp = {})
        : folder(fs::temp_directory_path() / ("scrivane-" + name + "-" + std::to_string(::getpid()))),
          page(folder / (name + ".html")) {
        fs::create_directories(folder);
        Runtime();
        // (TEMP also leads the system's temporary folder: it must exist while it is set.)
        const fs::path layouts = temp.empty() ? folder / "temp" : temp;
        fs::create_directories(layouts);
        if (const char* old = std::getenv("TEMP")) oldTemp = old;
        ::setenv("TEMP", layouts.c_str(), 1);
        std::ofstream(page) << html;
        ContainerOptions options;
        options.document = page.string();
        options.config = std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml";
        ScrivaneEnvironment env;
        env.prompt = prompt;
        env.registry = std::make_shared<platform::win32::Registry>(folder / "settings");
        form = std::make_unique<frmScrivane>(Runtime().Loop(), options, env);
        window = std::make_unique<ScrivaneWindow>(Runtime().Loop(), *form);
    }
    ~OpenedPage() {
        form->Unload();
        window.reset();
        form.reset();
        ::setenv("TEMP", oldTemp.c_str(), 1);
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string oldTemp;
    // Opens and shows the program until the editor is ready and its view in step.
    bool Open() { return OpenAndShow(Runtime().Loop(), *form, *window) && window->WaitEditingInSync(90000); }
    platform::ui::qt::ToolbarView* Bars() {
        QWidget* host = Runtime().Loop().ViewOf(*form).widgetOf(*form->Editor().ToolbarControl());
        return host ? host->findChild<platform::ui::qt::ToolbarView*>() : nullptr;
    }
};

}  // namespace

TEST(ScrivaneWindow, APageAsTheUserSeesItBoldSavedByClicks) {
    auto& rt = Runtime();
    OpenedPage opened("window", "<html><head><title>Welcome</title></head><body>"
                                "<h1>Scrivane</h1><p>Every <i>document</i> opens in the editor, with its toolbars "
                                "above it.</p><ul><li>Bold</li><li>Italic</li><li>Lists</li></ul></body></html>");
    ASSERT_TRUE(opened.Open());
    frmScrivane& form = *opened.form;
    ScrivaneWindow& window = *opened.window;
    const fs::path& page = opened.page;
    const std::string png = std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-page.png";
    ASSERT_TRUE(window.RenderToPng(png));
    QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 600);

    // The user selects "editor" in the paragraph and clicks Bold, then Save.
    auto dom = form.Editor().EditingHost()->Component()->DOM();
    auto* para = dom->getElementsByTagName("p").front().get();
    auto* after = para->firstChild()->nextSibling()->nextSibling();  // " opens in the editor, ..."
    auto text = std::static_pointer_cast<platform::dom::Node>(after->shared_from_this());
    dom->selection().setRange({text, 14}, {text, 20});
    auto* view = opened.Bars();
    ASSERT_NE(view, nullptr);
    view->rebuild();
    QWidget* bold = view->widgetOf("textbar", "cmdbold");
    QWidget* save = view->widgetOf("filebar", "cmdsave");
    ASSERT_NE(bold, nullptr);
    ASSERT_NE(save, nullptr);
    QTest::mouseClick(bold, Qt::LeftButton);
    rt.Loop().RunUntil([&] { return form.Editor().IsDirty(); }, rt.Loop().Now() + platform::ui::Millis(5000));
    window.WaitEditingInSync(10000);
    window.RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-bold.png");
    view->rebuild();
    QTest::mouseClick(view->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    rt.Loop().RunUntil([&] { return form.Saves() > 0; }, rt.Loop().Now() + platform::ui::Millis(5000));
    EXPECT_EQ(form.Saves(), 1);
    EXPECT_NE(Read(page).find("opens in the <strong>editor</strong>, with"), std::string::npos) << Read(page);
}

namespace {

// Chooses the entry of that text in the next popup menu of the bars that shows it, with the keys,
// within 30 seconds; then runs `then`.
void ChooseInNextPopup(platform::ui::qt::ToolbarView& bars, const QString& entry, bool& chosen,
                       std::function<void()> then = {}) {
    auto* timer = new QTimer;
    auto started = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [&bars, entry, &chosen, timer, started, then] {
        QMenu* menu = bars.shownPopup();
        if (++*started > 600) {
            timer->deleteLater();
            return;
        }
        if (!menu || !menu->isVisible()) return;
        for (QAction* a : menu->actions())
            if (a->text() == entry && a->isEnabled()) {
                menu->setActiveAction(a);
                chosen = true;
            }
        if (!chosen) return;
        timer->stop();
        timer->deleteLater();
        if (then) then();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    timer->start(50);
}


// A Word 2000 list paragraph.
std::string WordItem(const std::string& number, const std::string& text) {
    return "<p class=MsoNormal style='margin-left:.5in;text-indent:-.25in;mso-list:l0 level1 lfo1'>"
           "<![if !supportLists]>" + number + "<span style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp; </span>"
           "<![endif]>" + text + "<o:p></o:p></p>";
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ScrivaneWindow, WordHtmlCleanedFromTheToolbarAndTheContextMenuUndoneAndPasted) {
    auto& rt = Runtime();
    OpenedPage opened("clean", "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head>"
                               "<meta name=ProgId content=Word.Document><title>Report</title></head><body>"
                               "<p class=MsoNormal>Our <b>regions</b>:<o:p></o:p></p>" +
                                   WordItem("1.", "North") + WordItem("2.", "South") + "</body></html>");
    ASSERT_TRUE(opened.Open());
    frmScrivane& form = *opened.form;
    ScrivaneWindow& window = *opened.window;
    auto& prompt = opened.prompt;
    auto component = form.Editor().EditingHost()->Component();
    auto body = [&] { return component->DOM()->body()->innerHTML(); };
    auto until = [&](const std::function<bool()>& done) {
        return rt.Loop().RunUntil(done, rt.Loop().Now() + platform::ui::Millis(10000));
    };
    const std::string before = component->DocumentHTML();
    ASSERT_TRUE(Holds(body(), "mso-list"));

    auto* bar = opened.Bars();
    ASSERT_NE(bar, nullptr);
    bar->rebuild();
    QWidget* clean = bar->widgetOf("toolsbar", "cmdclean");
    ASSERT_NE(clean, nullptr);
    QTest::mouseClick(clean, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return Holds(body(), "<LI>North</LI>"); })) << body();
    EXPECT_TRUE(Holds(body(), "<OL type=\"1\">")) << body();
    EXPECT_FALSE(Holds(body(), "mso-list")) << body();
    ASSERT_FALSE(prompt->shown().empty());
    EXPECT_EQ(prompt->shown().back().style & 0xF0, 64);  // the clean is complete
    window.WaitEditingInSync(10000);
    window.RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-cleaned.png");

    // Undo brings the page back as it came.
    bar->rebuild();
    QTest::mouseClick(bar->widgetOf("editbar", "cmdundo"), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return component->DocumentHTML() == before; })) << component->DocumentHTML();

    // The editor's context menu: "Clean HTML" chosen in the real menu.
    bool cleanChosen = false;
    ChooseInNextPopup(*bar, QStringLiteral("Clean HTML"), cleanChosen);
    component->contextMenu(20, 20);
    ASSERT_TRUE(until([&] { return Holds(body(), "<LI>North</LI>"); })) << cleanChosen << " " << body();

    // Word HTML pasted with Ctrl+V into the view: asked, and cleaned on Yes.
    window.WaitEditingInSync(10000);
    auto* web = rt.Loop().ViewOf(form).widgetOf(*form.Editor().EditingHost())->findChild<QWebEngineView*>();
    ASSERT_NE(web, nullptr);
    auto* word = new QMimeData;
    word->setHtml(QString::fromStdString("<html><body><!--StartFragment-->" + WordItem("1.", "Pasted") +
                                         "<!--EndFragment--></body></html>"));
    word->setText(QStringLiteral("Pasted"));
    QGuiApplication::clipboard()->setMimeData(word);
    const std::size_t asked = prompt->shown().size();
    prompt->answer(platform::ui::button::Yes);
    web->setFocus();
    QTest::keyClick(web->focusProxy(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(until([&] { return Holds(body(), "<LI>Pasted</LI>"); })) << body();
    ASSERT_EQ(prompt->shown().size(), asked + 1);
    EXPECT_EQ(prompt->shown().back().title, "Clean HTML Code");
    EXPECT_FALSE(Holds(body(), "mso-list")) << body();

    // Plain text pasted: nothing asked, nothing cleaned.
    window.WaitEditingInSync(10000);
    QGuiApplication::clipboard()->setText(QStringLiteral("Plain <words>"));
    QTest::keyClick(web->focusProxy(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(until([&] { return Holds(body(), "Plain &lt;words&gt;"); })) << body();
    EXPECT_EQ(prompt->shown().size(), asked + 1);
    window.WaitEditingInSync(10000);
    window.RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-pasted.png");
}

namespace {

// Runs script in the view's page and waits for its answer.
std::string Evaluate(QWebEngineView* web, const std::string& script) {
    return platform::dom::qt::evaluateIn(*web->page(), script, 5000);
}

// Puts the page's caret right after the first `text` of the page's text and types `typed` there.
void TypeAfter(QWebEngineView* web, const std::string& text, const std::string& typed) {
    const std::string placed = Evaluate(
        web, "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);var n;"
             "while((n=w.nextNode())){var at=n.data.indexOf('" + text + "');if(at>=0){var r=document.createRange();"
             "r.setStart(n,at+" + std::to_string(text.size()) + ");r.collapse(true);getSelection().removeAllRanges();"
             "getSelection().addRange(r);return 'yes';}}return 'no';})()");
    ASSERT_EQ(placed, "yes") << text;
    // The page tells the new caret before it answers a later script.
    Evaluate(web, "0");
    web->setFocus();
    QTest::keyClicks(web->focusProxy(), QString::fromStdString(typed));
}

}  // namespace

TEST(ScrivaneWindow, ServerBlocksAndSiteTagsShownAsPlaceholdersAndSavedBack) {
    auto& rt = Runtime();
    const std::string block = "<%= total %>", tag = "<site:price currency=\"EUR\" note='net &amp; \"final\"'>12</site:price>";
    OpenedPage opened("tags", "<html><head><title>Prices</title></head><body><p>Total " + block + " for " + tag +
                                  " items</p></body></html>");
    ASSERT_TRUE(opened.Open());
    frmScrivane& form = *opened.form;
    ScrivaneWindow& window = *opened.window;
    auto component = form.Editor().EditingHost()->Component();
    auto body = [&] { return component->DOM()->body()->innerHTML(); };
    // Both stand in the editing view as placeholders: the server block locked, the tag's content
    // editable.
    EXPECT_TRUE(Holds(body(), "ctagnomen=\"NVLANGSRVR\"")) << body();
    EXPECT_TRUE(Holds(body(), "ctagnomen=\"site:price\"")) << body();
    EXPECT_FALSE(Holds(body(), "<%")) << body();

    auto* web = rt.Loop().ViewOf(form).widgetOf(*form.Editor().EditingHost())->findChild<QWebEngineView*>();
    ASSERT_NE(web, nullptr);
    TypeAfter(web, "Total", "s");
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return Holds(body(), "Totals "); }, rt.Loop().Now() + platform::ui::Millis(5000)))
        << body();
    window.WaitEditingInSync(10000);
    TypeAfter(web, "items", "!");
    ASSERT_TRUE(rt.Loop().RunUntil([&] { return Holds(body(), "items!"); }, rt.Loop().Now() + platform::ui::Millis(5000)))
        << body();
    window.WaitEditingInSync(10000);
    window.RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-custom-tags.png");

    auto* bars = opened.Bars();
    ASSERT_NE(bars, nullptr);
    bars->rebuild();
    QTest::mouseClick(bars->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    rt.Loop().RunUntil([&] { return form.Saves() > 0; }, rt.Loop().Now() + platform::ui::Millis(5000));
    ASSERT_EQ(form.Saves(), 1);
    const std::string saved = Read(opened.page);
    EXPECT_TRUE(Holds(saved, "Totals " + block + " for " + tag + " items!")) << saved;
    EXPECT_FALSE(Holds(saved, "ctag")) << saved;
}

TEST(ScrivaneProgram, AnswersWrongCallsWithoutAWindow) {
    const std::string program = std::string(VORPIX_BINARY_DIR) + "/bin/scrivane";
    using platform::win32::runAndWait;
    const auto limit = std::chrono::seconds(60);
    EXPECT_EQ(runAndWait({program}, limit).exitCode, 2);
    EXPECT_EQ(runAndWait({program, "--config"}, limit).exitCode, 2);
    EXPECT_EQ(runAndWait({program, "a.html", "b.html"}, limit).exitCode, 2);
    EXPECT_EQ(runAndWait({program, "--no-such-option", "a.html"}, limit).exitCode, 2);
    // Help is asked for, not a mistake: the usage on standard output, and nothing else.
    const fs::path out = fs::temp_directory_path() / ("scrivane-help-" + std::to_string(::getpid()));
    const auto help = runAndWait({program, "--help"}, limit, out);
    EXPECT_EQ(help.exitCode, 0);
    std::ifstream in(out);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(out);
    EXPECT_EQ(said.rfind("usage: scrivane [--config FILE]", 0), 0u) << said;
    if (::geteuid() == 0) {
        // As root without the sandbox switch the program says what to do, instead of the engine's dump.
        const fs::path page = fs::temp_directory_path() / ("scrivane-root-" + std::to_string(::getpid()) + ".html");
        std::ofstream(page) << "<html><body><p>root</p></body></html>";
        const auto run = runAndWait({"env", "-u", "QTWEBENGINE_DISABLE_SANDBOX", program, page.string()}, limit);
        fs::remove(page);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1);
    }
}

namespace {

using scrivane::container::testing::OpenWindow;

}  // namespace

// The everyday commands in the real window: a word selected in the page with the keyboard gets
// a size and a colour from the lists, is indented and made a heading, cut and pasted elsewhere;
// two undos take back the paste and the cut; the saved file holds exactly that.
TEST(ScrivaneWindow, EverydayCommandsFromTheBarsOnAWordTheUserSelects) {
    OpenWindow w("<p>The quick fox</p><p>Second <b>bold</b> line</p>");
    ASSERT_NE(w.bars, nullptr);
    ASSERT_NE(w.view, nullptr);
    ASSERT_TRUE(w.window->RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-bars.png"));

    const QPoint quick = w.wordAt("quick");
    ASSERT_FALSE(quick.isNull());
    w.selectWord(quick);
    ASSERT_TRUE(w.until([&] { return w.selected() == "quick"; })) << w.selected() << " at " << quick.x() << "," << quick.y()
        << " page: " << w.view->evaluate("getSelection().toString()");
    // The page got the focus and told the editor.
    EXPECT_TRUE(w.until([&] { return w.form->Editor().ToolbarControl() != nullptr; }));

    // The selection the page reports back after a change is the user's again; where it is not,
    // the user selects the word once more.
    auto still = [&] {
        if (!w.until([&] { return w.selected() == "quick"; }, 10000)) w.selectWord(w.wordAt("quick"));
        return w.until([&] { return w.selected() == "quick"; });
    };
    w.pick("formatbar", "cmdfontsize", "5 (18 pt)");
    ASSERT_TRUE(still()) << w.selected();
    w.pick("formatbar", "cmdfontcolorvalue", "Blue");
    ASSERT_TRUE(still()) << w.selected();
    w.click("paragraphbar", "cmdindentright");
    ASSERT_TRUE(still()) << w.selected();
    w.pick("formatbar", "cmdheaderlevel", "Heading 2");
    ASSERT_TRUE(still()) << w.selected();
    const std::string formatted = w.dom().body()->innerHTML();
    EXPECT_EQ(formatted,
              "<BLOCKQUOTE><H2>The <FONT size=5 color=#0000FF>quick</FONT> fox</H2></BLOCKQUOTE>"
              "<P>Second <B>bold</B> line</P>")
        << formatted;

    // Cut, then paste at the end of the second paragraph.
    w.click("editbar", "cmdcut");
    ASSERT_EQ(w.dom().body()->innerHTML().find("quick"), std::string::npos);
    const QPoint line = w.wordAt("line");
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, line + QPoint(40, 0));
    ASSERT_TRUE(w.until([&] {
        auto& r = w.dom().selection().range();
        return r.collapsed() && r.start.node->isText() && r.start.node->textContent() == " line";
    }));
    w.click("editbar", "cmdpaste");
    EXPECT_NE(w.dom().getElementsByTagName("p").front()->innerHTML().find("quick"), std::string::npos);
    w.window->RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-pasted.png");

    w.click("editbar", "cmdundo");
    w.click("editbar", "cmdundo");
    EXPECT_EQ(w.dom().body()->innerHTML(), formatted);

    // A status refresh latches Bold once the caret is in the bold word.
    auto bold = w.form->Editor().Framework()->Menus()->CommandItem("cmdbold");
    EXPECT_FALSE(bold->CmdToggledOn());
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("bold"));
    EXPECT_TRUE(w.until([&] { return bold->CmdToggledOn(); }));

    w.click("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() > 0; }));
    // Saved in the published, cleaned form; its line breaks aside, exactly this body.
    std::string saved = Read(w.page);
    saved.erase(std::remove_if(saved.begin(), saved.end(), [](char c) { return c == '\r' || c == '\n'; }), saved.end());
    EXPECT_NE(saved.find("<body><blockquote><h2>The <font size=\"5\" color=\"#0000FF\">quick</font> fox</h2>"
                         "</blockquote><p>Second <b>bold</b> line</p></body>"),
              std::string::npos)
        << saved;
}

// The caret moved in the page by the user's own hands, with no toolbar command between: Bold
// latches and lets go as the caret enters and leaves the bold word, by a click and by a key.
TEST(ScrivaneWindow, BoldLatchesWhereTheCaretIsMovedByAClickOrAKey) {
    OpenWindow w("<p>Plain words</p><p>More <b>strong</b></p>");
    ASSERT_NE(w.view, nullptr);
    auto bold = w.form->Editor().Framework()->Menus()->CommandItem("cmdbold");
    ASSERT_NE(bold, nullptr);
    EXPECT_FALSE(bold->CmdToggledOn());
    struct Step {
        const char* what;
        std::string word;   // clicked into; empty: the key below is pressed
        Qt::Key key;
        bool latched;
    };
    const Step steps[] = {
        {"click into the bold word", "strong", Qt::Key_unknown, true},
        {"click into plain text", "Plain", Qt::Key_unknown, false},
        {"click before the bold word", "More", Qt::Key_unknown, false},
        {"End to the bold word's end", "", Qt::Key_End, true},
        {"Home back to plain text", "", Qt::Key_Home, false},
    };
    for (const Step& step : steps) {
        if (!step.word.empty()) {
            // A click the page has not taken yet is clicked again, as a user would.
            for (int i = 0; i < 3; ++i) {
                QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt(step.word));
                auto caretIn = [&] {
                    const auto& at = w.dom().selection().range().start.node;
                    return at && at->textContent().find(step.word) != std::string::npos;
                };
                if (w.until(caretIn, 10000)) break;
            }
        } else {
            QTest::keyClick(w.input(), step.key);
        }
        EXPECT_TRUE(w.until([&] { return bold->CmdToggledOn() == step.latched; }))
            << step.what << ": the caret is in " << w.dom().selection().range().start.node->textContent();
    }
}

// The page's own style classes in the bar's style list: the selected text gets one from the list
// and Remove Style takes it off again.
TEST(ScrivaneWindow, AStyleClassFromThePagesSheetChosenAndRemoved) {
    OpenWindow w("<p>The quick fox</p>",
                 "<style>.note { Caption: Note; color: red } .hidden { Visible: false } P.lead { Caption: Lead }</style>");
    ASSERT_NE(w.bars, nullptr);
    w.click("editbar", "cmdselectall");
    auto list = w.form->Editor().Framework()->Menus()->CommandItem("cmdselstyle");
    ASSERT_NE(list, nullptr);
    // The hidden class is left out; the paragraph's own class is offered for the paragraph.
    ASSERT_TRUE(w.until([&] { return list->AllListEntries("|") == "(Apply Style)|Note|Lead"; }))
        << list->AllListEntries("|");

    w.pick("formatbar", "cmdselstyle", "Note");
    const std::string styled = w.dom().body()->innerHTML();
    EXPECT_NE(styled.find("<SPAN class=\"note\">The quick fox</SPAN>"), std::string::npos) << styled;
    EXPECT_NE(styled.find("The quick fox"), std::string::npos) << styled;
    w.window->RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-style.png");

    // The caret in the styled words, and Remove Style.
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("quick"));
    ASSERT_TRUE(w.until([&] {
        auto& r = w.dom().selection().range();
        return r.collapsed() && r.start.node && r.start.node->parentElement() && r.start.node->parentElement()->is("span");
    }));
    w.click("formatbar", "cmdunstyle");
    const std::string plain = w.dom().body()->innerHTML();
    EXPECT_EQ(plain.find("note"), std::string::npos) << plain;
    EXPECT_NE(plain.find("The quick fox"), std::string::npos) << plain;
}

// Typing is undone run by run, Ctrl+Delete takes a word as one step of its own, and Close offers
// to save.
TEST(ScrivaneWindow, TypingUndoKeysAndClose) {
    OpenWindow w("<p>One two</p>");
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("two") + QPoint(30, 0));
    ASSERT_TRUE(w.until([&] { return w.dom().selection().range().start.offset == 7; }));
    QTest::keyClicks(w.input(), " three");
    ASSERT_TRUE(w.until([&] { return w.dom().body()->innerText() == "One two three"; })) << w.dom().body()->innerText();
    // Ctrl+Delete takes the rest of the word after the caret. A click the page has not taken yet
    // is clicked again, as a user would.
    auto atOne = [&] { return w.dom().selection().range().start.offset < 3; };
    for (int i = 0; i < 3 && !atOne(); ++i) {
        QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("One"));
        w.until(atOne, 10000);
    }
    ASSERT_TRUE(atOne());
    const std::size_t at = w.dom().selection().range().start.offset;
    // (The text's edges are trimmed: from the word's start, the space after it goes out of sight.)
    const std::string afterWord = at ? std::string("One").substr(0, at) + " two three" : "two three";
    QTest::keyClick(w.input(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_TRUE(w.until([&] { return w.dom().body()->innerText() == afterWord; })) << w.dom().body()->innerText();
    // Typed there: a run of its own; one undo takes back only that run, the next the word's deletion.
    QTest::keyClicks(w.input(), "xy");
    ASSERT_TRUE(w.until([&] { return w.dom().body()->innerText().find("xy") != std::string::npos; }));
    w.click("editbar", "cmdundo");
    EXPECT_EQ(w.dom().body()->innerText(), afterWord);
    w.click("editbar", "cmdundo");
    EXPECT_EQ(w.dom().body()->innerText(), "One two three");
    w.click("editbar", "cmdundo");
    EXPECT_EQ(w.dom().body()->innerText(), "One two");

    // Close with the document changed asks to save; No closes without saving.
    w.prompt->answer(platform::ui::button::No);
    w.form->PageCommand("cmdclose", "", 0);
    ASSERT_GE(w.prompt->shown().size(), 1u);
    EXPECT_NE(w.prompt->shown().back().prompt.find("save the changes"), std::string::npos);
    EXPECT_TRUE(w.until([&] { return !w.form->Loaded(); }));
}

// The font dialog of the component and the colour dialog, pictured as the user sees them.
TEST(ScrivaneWindow, TheFontAndColourDialogs) {
    OpenWindow w("<p>Pick a colour</p>");
    w.selectWord(w.wordAt("colour"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "colour"; }));
    bool fontShown = false;
    w.form->Editor().EditingHost()->Prompts()->Shown = [&](platform::dom::dialogs::PromptDialog& d) {
        w.rt.Loop().Post([&] {
            auto shot = platform::ui::qt::RenderFormToPng(w.rt.Loop(), d,
                                                          std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/font-dialog.png");
            fontShown = shot.written && !shot.blank;
            auto& font = static_cast<platform::dom::dialogs::FontDialog&>(d);
            font.cboFace.Text("Georgia");
            font.chkBold.Value(platform::ui::check::Checked);
            font.cmdOK.Value(true);
        });
    };
    w.click("formatbar", "cmdfont");
    EXPECT_TRUE(fontShown);
    EXPECT_EQ(w.dom().getElementsByTagName("p").front()->innerHTML(), "Pick a <FONT face=Georgia><STRONG>colour</STRONG></FONT>");

    bool colourShown = false;
    w.colors->Shown = [&](void* widget) {
        auto* dialog = static_cast<QDialog*>(widget);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000)) << "the colour dialog was not shown";
        colourShown = dialog->grab().save(QString(VORPIX_BINARY_DIR) + "/snapshots/scrivane/colour-dialog.png");
        static_cast<QColorDialog*>(dialog)->setCurrentColor(QColor(0, 0x80, 0));
        dialog->accept();
    };
    w.form->Editor().ExecCommand("cmdfontcolor", "", 0);
    EXPECT_TRUE(colourShown);
    EXPECT_NE(w.dom().body()->innerHTML().find("color=#008000"), std::string::npos) << w.dom().body()->innerHTML();
}

namespace {


// Pictures a dialog as the user sees it; true when the picture shows something.
bool RenderDialog(OpenWindow& w, platform::ui::Form& dialog, const std::string& name) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.rt.Loop().ViewOf(dialog).window(), 30000)) << name << " was not shown";
    auto shot = platform::ui::qt::RenderFormToPng(w.rt.Loop(), dialog, SnapshotPath(name));
    return shot.written && !shot.blank;
}

}  // namespace

// Find and replace from the edit bar: each Find Next selects the next occurrence in the page the
// user sees, Replace All replaces every one, those Find Next passed over too, and counts them.
TEST(ScrivaneWindow, FindAndReplaceFromTheEditBar) {
    OpenWindow w("<p>One fox, two fox, three fox.</p>");
    auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
    ASSERT_NE(standard, nullptr);
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("One"));
    w.settle();
    w.prompt->answer(platform::ui::button::OK);  // the count of replacements
    std::vector<std::string> seen;
    bool pictured = false;
    w.rt.Loop().Post([&] {
        frmFindReplace* d = standard->FindDialog();
        ASSERT_NE(d, nullptr);
        d->cmbFind.Text("fox");
        pictured = RenderDialog(w, *d, "find-replace-dialog");
        // What the page shows selected, and where: the text before the selection.
        auto pageSelection = [&] {
            w.settle();
            return w.view->evaluate("(function(){var s=getSelection();var r=s.getRangeAt(0).cloneRange();"
                                    "var b=document.createRange();b.setStart(document.body,0);"
                                    "b.setEnd(r.startContainer,r.startOffset);return b.toString()+'['+s.toString()+']';})()");
        };
        d->cmdNext.UserClick();
        seen.push_back(pageSelection());
        d->cmdNext.UserClick();
        seen.push_back(pageSelection());
        d->cmbReplace.Text("cat");
        d->cmdReplaceAll.UserClick();
        d->cmdCancel.UserClick();
    });
    w.click("editbar", "cmdfindreplace");
    EXPECT_TRUE(pictured);
    EXPECT_EQ(seen, (std::vector<std::string>{"One [fox]", "One fox, two [fox]"}));
    EXPECT_EQ(w.dom().body()->innerHTML(), "<P>One cat, two cat, three cat.</P>");
    ASSERT_FALSE(w.prompt->shown().empty());
    EXPECT_EQ(w.prompt->shown().back().prompt, "Search text was found. Replacements: 3");
}

// The link, bookmark and HTML dialogs from the insert and tools bars, each pictured, each
// changing the page the user sees.
TEST(ScrivaneWindow, LinksBookmarksAndHtmlFromTheBars) {
    OpenWindow w("<p>Read the manual first.</p>");
    auto standard = std::dynamic_pointer_cast<CStandard>(w.form->Editor().Features()->Item("standard"));
    auto edithtml = std::dynamic_pointer_cast<CEditHtml>(w.form->Editor().Features()->Item("edithtml"));
    ASSERT_NE(standard, nullptr);
    ASSERT_NE(edithtml, nullptr);
    // The dialog the hyperlink command loads, kept where the test can reach it.
    scrivane::container::testing::HyperlinkDialogCatch caught;
    frmHyperlink*& link = caught.link;

    w.selectWord(w.wordAt("manual"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "manual"; }));
    bool linkShown = false;
    w.rt.Loop().Post([&] {
        ASSERT_NE(link, nullptr);
        link->cboType.UserSelect(5);  // "https:"
        link->txtLink.Text(link->txtLink.Text() + "example.com/manual.html");
        linkShown = RenderDialog(w, *link, "hyperlink-dialog");
        link->cmdOk.UserClick();
    });
    w.click("insertbar", "cmdhyperlink");
    EXPECT_TRUE(linkShown);
    EXPECT_EQ(w.view->evaluate("document.querySelector('a[href]').getAttribute('href')"), "https://example.com/manual.html");

    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("Read"));
    w.settle();
    bool bookmarkShown = false;
    w.rt.Loop().Post([&] {
        frmBookmark* d = standard->BookmarkDialog();
        ASSERT_NE(d, nullptr);
        d->AnchorName.SetFocus();
        d->AnchorName.UserType("start here");
        bookmarkShown = RenderDialog(w, *d, "bookmark-dialog");
        d->cmdAdd.UserClick();
    });
    w.click("insertbar", "cmdbookmark");
    EXPECT_TRUE(bookmarkShown);
    w.settle();
    EXPECT_EQ(w.view->evaluate("document.querySelector('a[name]').getAttribute('name')"), "start_here");

    w.selectWord(w.wordAt("first"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "first"; }));
    bool htmlShown = false;
    w.rt.Loop().Post([&] {
        frmHtml* d = edithtml->Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TextHTML.Text(), "first");
        d->TextHTML.Text("<em>first</em>");
        htmlShown = RenderDialog(w, *d, "html-dialog");
        d->cmdOk.UserClick();
    });
    w.click("toolsbar", "cmdedithtml");
    EXPECT_TRUE(htmlShown);
    w.settle();
    EXPECT_EQ(w.view->evaluate("document.querySelector('em') ? document.querySelector('em').textContent : ''"), "first");
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-dialogs")));

    // The source view's preferences, over the machine's fonts, as the view-as feature will show it.
    frmViewAsProperties view(&w.rt.Loop());
    w.form->Editor().Framework()->LoadForm(view);
    EXPECT_GT(view.cmbFontName.ListCount(), 0);
    view.Show(platform::ui::Modality::Modeless);
    EXPECT_TRUE(RenderDialog(w, view, "view-preferences-dialog"));
    view.Unload();
}

// The source view from the view bar: the page's body shown as HTML source, its colour changed in
// the preferences dialog from the same bar, a paragraph typed there, and back to the page, which
// shows it; each step pictured.
TEST(ScrivaneWindow, TheSourceViewFromTheViewBar) {
    OpenWindow w("<p>Plain text here.</p>");
    auto viewas = std::dynamic_pointer_cast<CViewAs>(w.form->Editor().Features()->ViewAs());
    ASSERT_NE(viewas, nullptr);
    w.click("viewbar", "cmdviewashtml");
    ASSERT_NE(viewas->SourceView(), nullptr);
    EXPECT_FALSE(w.form->Editor().Framework()->IsStateWYSIWYG());
    EXPECT_TRUE(viewas->SourceView()->Visible());
    EXPECT_NE(viewas->SourceView()->Text().find("Plain text here."), std::string::npos);
    // The window shows the source box in place of the page.
    w.settle();
    QWidget* sourceHost = w.rt.Loop().ViewOf(*w.form).widgetOf(*viewas->SourceView()->Control());
    ASSERT_NE(sourceHost, nullptr);
    auto* sourceEdit = qobject_cast<QPlainTextEdit*>(sourceHost);
    if (!sourceEdit) sourceEdit = sourceHost->findChild<QPlainTextEdit*>();
    ASSERT_NE(sourceEdit, nullptr);
    EXPECT_TRUE(sourceEdit->isVisible());
    EXPECT_FALSE(w.view->isVisible());
    EXPECT_TRUE(sourceEdit->toPlainText().contains("<p>Plain text here.</p>"));
    EXPECT_GT(sourceEdit->height(), 300);
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-source-view")));

    bool prefsShown = false;
    w.rt.Loop().Post([&] {
        frmViewAsProperties* d = viewas->Preferences();
        ASSERT_NE(d, nullptr);
        d->cmbFontColor.ListIndex(1);
        prefsShown = RenderDialog(w, *d, "source-view-preferences");
        d->cmdOK.UserClick();
    });
    w.click("viewbar", "cmdviewasproperties");
    EXPECT_TRUE(prefsShown);
    // The source shows in the colour chosen.
    EXPECT_EQ(sourceEdit->palette().color(QPalette::Text), QColor(0, 0, 255));

    // A right click in the source shows the editor's menu of the source view, not the box's own.
    std::vector<std::string> entries;
    QString otherPopup;
    bool menuSeen = false;
    // Looks at the menus while they are up (a menu's own loop may run meanwhile).
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (QMenu* menu = w.bars->shownPopup(); menu && menu->isVisible() && !menuSeen) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) entries.push_back(a->text().toStdString());
            if (popup != menu && popup) otherPopup = popup->metaObject()->className();
            menuSeen = true;
            menu->close();
        } else if (popup && popup != w.bars->shownPopup()) {
            otherPopup = popup->metaObject()->className();
            popup->close();
        }
    });
    look.start(20);
    QTest::mouseClick(sourceEdit->viewport(), Qt::RightButton, {}, QPoint(40, 10));
    EXPECT_TRUE(w.until([&] { return menuSeen && !QApplication::activePopupWidget(); })) << "the right click showed no menu";
    EXPECT_TRUE(otherPopup.isEmpty()) << otherPopup.toStdString();
    {
        // The desktop's own request for a menu (the menu key, a right click) brings none of the
        // box's: a menu comes up while the request is handled, or from what it posted.
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(40, 10), sourceEdit->viewport()->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(sourceEdit->viewport(), &request);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            otherPopup = popup->metaObject()->className();
            popup->close();
        }
        EXPECT_TRUE(otherPopup.isEmpty()) << otherPopup.toStdString();
    }
    look.stop();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "View as WYSIWYG"), entries.end());
    EXPECT_NE(std::find(entries.begin(), entries.end(), "Clean HTML"), entries.end());

    // The user types at the end of the source.
    SourceBox& box = *viewas->SourceView();
    sourceEdit->setFocus();
    QTest::keyClick(sourceEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(sourceEdit, Qt::Key_Return);
    QTest::keyClicks(sourceEdit, "<p>Typed in the source.</p>");
    w.settle();
    EXPECT_NE(box.Text().find("<p>Typed in the source.</p>"), std::string::npos) << box.Text();
    EXPECT_TRUE(viewas->SourceChanged());
    // Ctrl+V pastes the desktop's clipboard once.
    QGuiApplication::clipboard()->setText(QStringLiteral("<b>pasted</b>"));
    QTest::keyClick(sourceEdit, Qt::Key_V, Qt::ControlModifier);
    w.settle();
    const std::string pasted = box.Text();
    EXPECT_NE(pasted.find("</p><b>pasted</b>"), std::string::npos) << pasted;
    EXPECT_EQ(pasted.find("<b>pasted</b>"), pasted.rfind("<b>pasted</b>")) << pasted;
    EXPECT_EQ(sourceEdit->toPlainText().toStdString().find("<b>pasted</b>"),
              sourceEdit->toPlainText().toStdString().rfind("<b>pasted</b>"));
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-source-typed")));
    w.click("viewbar", "cmdviewaswysiwyg");
    EXPECT_TRUE(w.form->Editor().Framework()->IsStateWYSIWYG());
    w.settle();
    EXPECT_EQ(w.view->evaluate("document.body.innerText.indexOf('Typed in the source.') >= 0 ? 'yes' : 'no'"), "yes");
    EXPECT_TRUE(w.view->isVisible());
    EXPECT_FALSE(sourceEdit->isVisible());
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-source-back")));

    // A read-only page's source view can be read and copied, not changed.
    w.form->Editor().ReadOnly(true);
    w.click("viewbar", "cmdviewashtml");
    EXPECT_FALSE(w.form->Editor().Framework()->IsStateWYSIWYG());
    EXPECT_TRUE(sourceEdit->isVisible());
    EXPECT_TRUE(sourceEdit->isReadOnly());
    for (const char* on : {"cmdcopy", "cmdselectall", "cmdfindreplace"})
        EXPECT_TRUE(w.tool("editbar", on)->isEnabled()) << on;
    for (const char* off : {"cmdcut", "cmdpaste", "cmdpastetext", "cmdundo", "cmddelete"})
        EXPECT_FALSE(w.tool("editbar", off)->isEnabled()) << off;
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-source-read-only")));
}

// An XML article opened in XML mode, its schema loaded by the page's script: validation names the
// line of the missing attribute, the attribute is set in the attributes dialog, a paragraph is
// inserted from the insert dialog, and the saved file is valid for xmllint against the schema.
TEST(ScrivaneWindow, AnXmlArticleEditedAgainstItsSchemaAndSavedValid) {
    auto& rt = Runtime();
    OpenedPage opened("article", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n<title>Spring</title>\n"
                                 "</article>");
    const fs::path xsd = opened.folder / "article.xsd";
    fs::copy_file(fs::path(VORPIX_SOURCE_DIR) / "editor/customtags/xml/tests/data/article.xsd", xsd);
    ASSERT_TRUE(opened.Open());
    frmScrivane& form = *opened.form;
    Scrivane& editor = form.Editor();
    auto facade = std::dynamic_pointer_cast<CXMLFascia>(editor.XMLProcessor());
    ASSERT_TRUE(facade);
    ASSERT_TRUE(facade->AddSchema(xsd.string(), "urn:article")) << facade->BuildErrorDescEng();
    EXPECT_FALSE(facade->Validate(editor.getDocument(), xsd.string(), "urn:article"));
    EXPECT_TRUE(Holds(facade->BuildErrorDescEng(), "Line:  3")) << facade->BuildErrorDescEng();

    auto feature = std::dynamic_pointer_cast<CCustomTagFeature>(editor.Features()->Item("customtag"));
    ASSERT_TRUE(feature);
    auto dom = editor.EditingHost()->Component()->DOM();
    auto caretIn = [&](const std::string& text) {
        for (platform::dom::Node* n = dom->body(); n; n = n->nextInTree(dom->body()))
            if (n->isText() && n->textContent().find(text) != std::string::npos) {
                dom->selection().setRange({n->self(), 1}, {n->self(), 1});
                return true;
            }
        return false;
    };
    // The required id, typed in the attributes dialog.
    ASSERT_TRUE(caretIn("Spring"));
    rt.Loop().Post([&] {
        frmCustomTagAttributes& d = feature->AttributesDialog();
        d.editAttributeValueText.Text("spring");
        d.OKButton.Value(true);
    });
    editor.ExecCommand("cmdcusttagattrs", "", 0);
    EXPECT_TRUE(Holds(editor.getDocument(), "<title id=\"spring\">Spring</title>")) << editor.getDocument();
    // The title's id field in the view shows the value set in the dialog.
    opened.window->WaitEditingInSync(10000);
    QWidget* editHost = rt.Loop().ViewOf(form).widgetOf(*editor.EditingHost());
    ASSERT_NE(editHost, nullptr);
    auto* view = editHost->findChild<platform::dom::qt::EditingView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->evaluate("(function(){var f=document.querySelector('input[ctagattr=\"id\"]');"
                             "return f ? f.value : 'none';})()"),
              "spring");

    // A paragraph after the title, from the insert dialog: a new kind "para", its properties
    // confirmed, its required kind filled in.
    platform::dom::Element* title = nullptr;
    for (const auto& e : dom->all())
        if (e->attribute("ctagnomen") == "title" && e->tagName() == "TABLE") title = e.get();
    ASSERT_NE(title, nullptr) << dom->body()->innerHTML();
    auto* cell = title->parentElement();
    ASSERT_NE(cell, nullptr);
    dom->selection().setRange({cell->self(), cell->childNodes().size()}, {cell->self(), cell->childNodes().size()});
    rt.Loop().Post([&] {
        frmCustomTagInsert& d = feature->InsertDialog();
        d.NewClicked();
        d.textNewTag.Text("para");
        rt.Loop().Post([&] { feature->PropertiesDialog().OKButton.Value(true); });
        d.EndNameEntry();
        rt.Loop().Post([&] {
            frmCustomTagAttributes& a = feature->AttributesDialog();
            a.editAttributeValueText.Text("intro");
            a.OKButton.Value(true);
        });
        d.OKButton.Value(true);
    });
    editor.ExecCommand("cmdcusttaginsert", "", 0);
    opened.window->WaitEditingInSync(10000);
    opened.window->RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-xml.png");
    const std::string doc = editor.getDocument();
    EXPECT_TRUE(Holds(doc, "<para kind=\"intro\"")) << doc;
    EXPECT_TRUE(facade->Validate(doc, xsd.string(), "urn:article")) << facade->BuildErrorDescEng() << doc;

    auto* bars = opened.Bars();
    ASSERT_NE(bars, nullptr);
    bars->rebuild();
    QTest::mouseClick(bars->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    rt.Loop().RunUntil([&] { return form.Saves() > 0; }, rt.Loop().Now() + platform::ui::Millis(5000));
    ASSERT_EQ(form.Saves(), 1);
    const std::string saved = Read(opened.page);
    EXPECT_FALSE(Holds(saved, "ctag")) << saved;
    const std::string check = "xmllint --noout --schema '" + xsd.string() + "' '" + opened.page.string() + "' 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << saved;
}

// An XML article's HTML source is its XML: an element typed there comes back into the page as
// one of its elements and the saved file is valid against the schema; a source that is not
// well-formed XML stays in the source view, as typed, with a message that names its line.
TEST(ScrivaneWindow, AnXmlArticlesSourceViewRoundTripSavedValid) {
    OpenWindow w(OpenWindow::File{"article.xml", "<?xml version=\"1.0\"?>\n<article xmlns=\"urn:article\">\n"
                                                 "<title id=\"spring\">Spring</title>\n</article>"});
    const fs::path xsd = w.folder / "article.xsd";
    fs::copy_file(fs::path(VORPIX_SOURCE_DIR) / "editor/customtags/xml/tests/data/article.xsd", xsd);
    auto viewas = std::dynamic_pointer_cast<CViewAs>(w.form->Editor().Features()->ViewAs());
    ASSERT_NE(viewas, nullptr);
    CFramework& fw = *w.form->Editor().Framework();

    w.click("viewbar", "cmdviewashtml");
    ASSERT_FALSE(fw.IsStateWYSIWYG());
    ASSERT_NE(viewas->SourceView(), nullptr);
    SourceBox& box = *viewas->SourceView();
    EXPECT_TRUE(Holds(box.Text(), "<title id=\"spring\">Spring</title>")) << box.Text();
    EXPECT_FALSE(Holds(box.Text(), "ctag")) << box.Text();
    EXPECT_FALSE(Holds(box.Text(), "<html")) << box.Text();
    QWidget* sourceHost = w.rt.Loop().ViewOf(*w.form).widgetOf(*box.Control());
    ASSERT_NE(sourceHost, nullptr);
    auto* sourceEdit = qobject_cast<QPlainTextEdit*>(sourceHost);
    if (!sourceEdit) sourceEdit = sourceHost->findChild<QPlainTextEdit*>();
    ASSERT_NE(sourceEdit, nullptr);
    // The user puts the caret at the start of the text found (or after it) and types.
    auto typeAt = [&](const QString& found, bool after, const QString& typed) {
        sourceEdit->setFocus();
        sourceEdit->moveCursor(QTextCursor::Start);
        ASSERT_TRUE(sourceEdit->find(found)) << found.toStdString();
        QTextCursor caret = sourceEdit->textCursor();
        caret.setPosition(after ? caret.selectionEnd() : caret.selectionStart());
        sourceEdit->setTextCursor(caret);
        QTest::keyClicks(sourceEdit, typed);
        w.settle();
    };
    typeAt("</article>", false, "<para kind=\"intro\">Typed in the source.</para>");
    QTest::keyClick(sourceEdit, Qt::Key_Return);
    w.settle();
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-xml-source")));
    w.click("viewbar", "cmdviewaswysiwyg");
    ASSERT_TRUE(fw.IsStateWYSIWYG());
    EXPECT_TRUE(w.prompt->shown().empty());
    const std::string shown = w.dom().body()->innerHTML();
    EXPECT_TRUE(Holds(shown, "ctagnomen=\"para\"")) << shown;
    EXPECT_TRUE(Holds(shown, "Typed in the source.")) << shown;
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-xml-source-back")));

    // The end tag deleted: the way back is refused and nothing of the text is lost.
    w.click("viewbar", "cmdviewashtml");
    ASSERT_FALSE(fw.IsStateWYSIWYG());
    sourceEdit->setFocus();
    sourceEdit->moveCursor(QTextCursor::Start);
    ASSERT_TRUE(sourceEdit->find("</para>"));
    QTest::keyClick(sourceEdit, Qt::Key_Backspace);
    w.settle();
    const std::string broken = box.Text();
    ASSERT_FALSE(Holds(broken, "</para>")) << broken;
    w.click("viewbar", "cmdviewaswysiwyg");
    EXPECT_FALSE(fw.IsStateWYSIWYG());
    EXPECT_TRUE(sourceEdit->isVisible());
    EXPECT_EQ(box.Text(), broken);
    ASSERT_EQ(w.prompt->shown().size(), 1u);
    const std::string message = w.prompt->shown().back().prompt;
    EXPECT_TRUE(Holds(message, "not well-formed XML")) << message;
    // The line is the source's own, where </article> meets the open para.
    const auto endLine = 1 + std::count(broken.begin(), broken.begin() + broken.find("</article>"), '\n');
    EXPECT_TRUE(Holds(message, "Line #: " + std::to_string(endLine) + " ")) << message;
    EXPECT_TRUE(Holds(w.dom().body()->innerHTML(), "Typed in the source.</TD>")) << w.dom().body()->innerHTML();

    // Corrected, it goes back, and the saved file is valid against the schema.
    typeAt("Typed in the source.", true, "</para>");
    w.click("viewbar", "cmdviewaswysiwyg");
    ASSERT_TRUE(fw.IsStateWYSIWYG());
    EXPECT_EQ(w.prompt->shown().size(), 1u);

    // The whole form, as a page's script asks for it, shows the document with its prolog.
    w.form->Editor().ExecCommand("cmdviewaswholecleanhtml", "", 0);
    w.settle();
    ASSERT_FALSE(fw.IsStateWYSIWYG());
    EXPECT_EQ(box.Text().rfind("<?xml version=\"1.0\"?>", 0), 0u) << box.Text();
    EXPECT_FALSE(Holds(box.Text(), "<html")) << box.Text();
    typeAt("</article>", false, "<para kind=\"last\">Whole.</para>");
    w.click("viewbar", "cmdviewaswysiwyg");
    ASSERT_TRUE(fw.IsStateWYSIWYG());
    EXPECT_EQ(w.prompt->shown().size(), 1u);
    w.click("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() > 0; }));
    const std::string saved = Read(w.page);
    EXPECT_TRUE(Holds(saved, "<para kind=\"intro\">Typed in the source.</para>")) << saved;
    EXPECT_TRUE(Holds(saved, "<para kind=\"last\">Whole.</para>")) << saved;
    EXPECT_FALSE(Holds(saved, "ctag")) << saved;
    const std::string check = "xmllint --noout --schema '" + xsd.string() + "' '" + w.page.string() + "' 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0) << saved;
}

// Check as you type marks the misspelled words in the view; the saved file holds none of the marks;
// the spelling dialog opens from the tools bar on the first misspelled word.
TEST(ScrivaneWindow, SpellingMarksInTheViewStayOutOfTheFileAndTheDialogComesFromTheToolsBar) {
    auto& rt = Runtime();
    OpenedPage opened("spelling", "<html lang=\"en-US\"><head><title>Notes</title></head><body>"
                                  "<p>Teh editor marks wrongg words while you type.</p></body></html>");
    ASSERT_TRUE(opened.Open());
    frmScrivane& form = *opened.form;
    ScrivaneWindow& window = *opened.window;
    auto dom = form.Editor().EditingHost()->Component()->DOM();
    auto until = [&](const std::function<bool()>& done) {
        return rt.Loop().RunUntil(done, rt.Loop().Now() + platform::ui::Millis(10000));
    };
    auto marks = [&] {
        long n = 0;
        for (auto& e : dom->documentElement()->all()) n += e->is("span") && e->id() == "nvMisspelled";
        return n;
    };
    // The caret after the last word, where typing stopped.
    auto text = dom->getElementsByTagName("p").front()->firstChild()->shared_from_this();
    dom->selection().setRange({text, text->nodeLength()}, {text, text->nodeLength()});
    auto* bar = opened.Bars();
    ASSERT_NE(bar, nullptr);
    bar->rebuild();
    QWidget* ayt = bar->widgetOf("toolsbar", "cmdspellayt");
    ASSERT_NE(ayt, nullptr);
    QTest::mouseClick(ayt, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return marks() == 2; })) << dom->body()->innerHTML();
    ASSERT_TRUE(window.WaitEditingInSync(10000));
    auto* editing = rt.Loop().ViewOf(form).widgetOf(*form.Editor().EditingHost())->findChild<platform::dom::qt::EditingView*>();
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(editing->evaluate("String(document.querySelectorAll('span#nvMisspelled').length)"), "2");
    // The wavy line is drawn: the mark's style sheet reaches the page with its picture, which the
    // page can load (4 x 3 pixels).
    const std::string wave =
        editing->evaluate("getComputedStyle(document.querySelector('span#nvMisspelled')).backgroundImage");
    EXPECT_EQ(wave.rfind("url(\"data:image/gif;base64,", 0), 0u) << wave;
    editing->evaluate("window.wavy = new Image(); window.wavy.src = getComputedStyle(document.querySelector("
                      "'span#nvMisspelled')).backgroundImage.slice(5, -2); 'started'");
    EXPECT_TRUE(until([&] { return editing->evaluate("String(window.wavy.complete && window.wavy.naturalWidth)") == "4"; }))
        << editing->evaluate("String(window.wavy.naturalWidth)");
    EXPECT_EQ(editing->evaluate("String(document.querySelector('span#nvMisspelled').getBoundingClientRect().height > 0)"),
              "true");
    window.RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-spelling.png");

    bar->rebuild();
    QTest::mouseClick(bar->widgetOf("filebar", "cmdsave"), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return form.Saves() > 0; }));
    const std::string saved = Read(opened.page);
    EXPECT_EQ(saved.find("<SPAN"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("id=nvMisspelled"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Teh editor marks wrongg words"), std::string::npos) << saved;
    ASSERT_TRUE(until([&] { return marks() == 2; }));

    // The dialog check from the tools bar: the first word, rendered, then Cancel.
    auto spell = std::dynamic_pointer_cast<CSpellCheck>(form.Editor().Features()->Item("spellcheck"));
    ASSERT_TRUE(spell);
    dom->selection().reset();
    std::string shown;
    platform::ui::qt::SnapshotResult shot;
    // Looked for at each turn of the loop, not waited for inside one: the click's command may run
    // later, and a dialog brought up within such a wait would hold the wait below itself.
    const auto dialogShown = scrivane::container::testing::WhenShown<frmSpellCheck>(
        rt.Loop(), [&] { return spell->Dialog(); }, [&](frmSpellCheck& d) {
            shown = d.txtText.Text();
            shot = platform::ui::qt::RenderFormToPng(rt.Loop(), d,
                                                     std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/spelling-dialog.png");
            d.cmdCancel.UserClick();
        });
    bar->rebuild();
    QTest::mouseClick(bar->widgetOf("toolsbar", "cmdspellcheck"), Qt::LeftButton);
    ASSERT_TRUE(until([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, "Teh");
    EXPECT_TRUE(shot.written && !shot.blank);
}

namespace {

// The middle of the first element the selector finds in the page, in the view's coordinates.
QPoint ElementAt(OpenWindow& w, const std::string& selector) { return w.elementAt(selector); }


}  // namespace

// A table inserted from the table bar through its dialog, a word typed into a cell, a row added
// from the context menu's table popup, the table's and the cells' dialogs pictured, and the saved
// file holds the table.
TEST(ScrivaneWindow, ATableInsertedTypedIntoGrownAndSaved) {
    OpenWindow w("<p>Prices</p>");
    auto table = std::dynamic_pointer_cast<CDhtmlTable>(w.form->Editor().Features()->Item("table"));
    ASSERT_NE(table, nullptr);
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("Prices"));
    w.settle();
    bool insertShown = false;
    w.rt.Loop().Post([&] {
        frmTable* d = table->Dialog();
        ASSERT_NE(d, nullptr);
        d->NumRows.Text("2");
        d->NumCols.Text("3");
        d->BorderSize.Text("1");
        insertShown = RenderDialog(w, *d, "table-dialog-insert");
        d->cmdOk.UserClick();
    });
    w.click("tablebar", "cmdinserttable");
    EXPECT_TRUE(insertShown);
    w.settle();
    ASSERT_EQ(w.view->evaluate("String(document.querySelectorAll('table tr').length)"), "2");

    // The user clicks into the first cell and types.
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, ElementAt(w, "td"));
    w.settle();
    QTest::keyClicks(w.input(), "Apples");
    w.settle();
    ASSERT_TRUE(w.until([&] { return w.dom().body()->innerHTML().find("Apples") != std::string::npos; }))
        << w.dom().body()->innerHTML();

    // The context menu's "Table" opens the table popup; "Insert Row" adds a row above the cell's.
    bool tableChosen = false, rowChosen = false;
    // The table popup comes once "Table" is chosen: looked for from then on.
    ChooseInNextPopup(*w.bars, QStringLiteral("Table"), tableChosen,
                      [&] { ChooseInNextPopup(*w.bars, QStringLiteral("Insert Row"), rowChosen); });
    w.form->Editor().EditingHost()->Component()->contextMenu(20, 20);
    ASSERT_TRUE(w.until([&] { return rowChosen && w.dom().getElementsByTagName("tr").size() == 3; }))
        << tableChosen << rowChosen << " " << w.dom().body()->innerHTML();
    w.settle();
    ASSERT_TRUE(w.window->RenderToPng(SnapshotPath("scrivane-table")));

    // The table's and the cells' dialogs, pictured and cancelled.
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("Apples"));
    w.settle();
    for (const char* command : {"cmdtableproperties", "cmdcellproperties"}) {
        bool shown = false;
        w.rt.Loop().Post([&] {
            frmTable* d = table->Dialog();
            ASSERT_NE(d, nullptr);
            shown = RenderDialog(w, *d,
                                 command == std::string("cmdtableproperties") ? "table-dialog-table" : "table-dialog-cells");
            d->cmdCancel.UserClick();
        });
        w.click("tablebar", command);
        EXPECT_TRUE(shown) << command;
    }

    w.click("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() > 0; }));
    std::string saved = Read(w.page);
    saved.erase(std::remove_if(saved.begin(), saved.end(), [](char c) { return c == '\r' || c == '\n'; }), saved.end());
    EXPECT_NE(saved.find("border=\"1\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("width=\"100%\""), std::string::npos) << saved;
    std::size_t rows = 0;
    for (std::size_t at = saved.find("<tr>"); at != std::string::npos; at = saved.find("<tr>", at + 1)) ++rows;
    EXPECT_EQ(rows, 3u) << saved;
    EXPECT_NE(saved.find("Apples"), std::string::npos) << saved;
}


namespace {

// The tool names of a bar, in order; a separator (named anew whenever the bars are built) as "|".
std::string BarTools(const BarEngine& engine, const std::string& band) {
    std::string out;
    if (auto b = engine.findBand(band))
        for (const auto& t : b->tools)
            out += (out.empty() ? "" : " ") + (t->name.rfind("_SepBar_", 0) == 0 ? std::string("|") : t->name);
    return out;
}

// A mouse event as the window hands it to the widget that holds the button, at a point of `over`.
void MouseTo(QWidget* held, QEvent::Type type, QWidget* over, QPoint at, Qt::MouseButtons buttons) {
    const QPoint global = over->mapToGlobal(at);
    QMouseEvent e(type, QPointF(held->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(held, &e);
    QCoreApplication::processEvents();
}

// The user right-clicks the bars and chooses the entry of that name in the menu they show.
bool ChooseFromBarsMenu(platform::ui::qt::ToolbarView& bars, const std::string& entry) {
    bool chosen = false, shown = false;
    // Chooses once the menu is up (a menu's own loop may run meanwhile).
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QMenu* menu = bars.shownPopup();
        if (shown || !menu || !menu->isVisible()) return;
        shown = true;
        for (QAction* a : menu->actions())
            if (a->objectName().toStdString() == entry) {
                a->trigger();
                chosen = true;
            }
        menu->close();
    });
    look.start(20);
    bars.rebuild();
    QWidget* on = bars.bandWidget("filebar");
    if (!on) return false;
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), on->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(on, &request);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 30000)) << "the bars showed no menu";
    return chosen;
}

}  // namespace

TEST(ScrivaneWindow, BarsArrangedInCustomizeModeComeBackAtTheNextStartAndResetBringsTheBuiltInBars) {
    auto& rt = Runtime();
    const fs::path temp = fs::temp_directory_path() / ("scrivane-arranged-" + std::to_string(::getpid()));
    fs::remove_all(temp);
    const std::string html = "<html><head><title>Bars</title></head><body><p>Arranged bars.</p></body></html>";
    const std::string shots = std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/";
    auto until = [&](const std::function<bool()>& done) {
        return rt.Loop().RunUntil(done, rt.Loop().Now() + platform::ui::Millis(5000));
    };
    std::string builtInEdit, builtInText;
    {
        OpenedPage opened("arrange", html, temp);
        ASSERT_TRUE(opened.Open());
        BarEngine& e = *opened.form->Editor().ToolbarControl()->Engine();
        auto* bars = opened.Bars();
        ASSERT_NE(bars, nullptr);
        bars->rebuild();
        builtInEdit = BarTools(e, "editbar"), builtInText = BarTools(e, "textbar");
        ASSERT_NE(builtInText.find("cmdbold cmditalic"), std::string::npos) << builtInText;

        ASSERT_TRUE(ChooseFromBarsMenu(*bars, "customizeBegin"));
        ASSERT_TRUE(until([&] { return e.customizing() && bars->customizeStrip(); }));
        ASSERT_TRUE(opened.window->RenderToPng(shots + "scrivane-customize.png"));

        // Bold dragged from the text bar onto the edit bar, before Cut.
        QWidget* bold = bars->widgetOf("textbar", "cmdbold");
        QWidget* cut = bars->widgetOf("editbar", "cmdcut");
        ASSERT_TRUE(bold && cut);
        MouseTo(bold, QEvent::MouseButtonPress, bold, bold->rect().center(), Qt::LeftButton);
        MouseTo(bold, QEvent::MouseMove, bold, bold->rect().center() + QPoint(12, 0), Qt::LeftButton);
        MouseTo(bold, QEvent::MouseMove, cut, QPoint(2, cut->height() / 2), Qt::LeftButton);
        ASSERT_NE(bars->dropMarker(), nullptr);
        EXPECT_TRUE(bars->dropMarker()->isVisible());
        ASSERT_TRUE(opened.window->RenderToPng(shots + "scrivane-customize-drag.png"));
        MouseTo(bold, QEvent::MouseButtonRelease, cut, QPoint(2, cut->height() / 2), Qt::NoButton);
        EXPECT_NE(BarTools(e, "editbar").find("cmdbold cmdcut"), std::string::npos) << BarTools(e, "editbar");
        EXPECT_EQ(BarTools(e, "textbar").find("cmdbold"), std::string::npos);

        // Italic dragged off the bars, onto the page.
        bars->rebuild();
        QWidget* italic = bars->widgetOf("textbar", "cmditalic");
        ASSERT_NE(italic, nullptr);
        MouseTo(italic, QEvent::MouseButtonPress, italic, italic->rect().center(), Qt::LeftButton);
        MouseTo(italic, QEvent::MouseMove, italic, italic->rect().center() + QPoint(0, 12), Qt::LeftButton);
        MouseTo(italic, QEvent::MouseMove, bars, QPoint(bars->width() / 2, bars->height() + 120), Qt::LeftButton);
        MouseTo(italic, QEvent::MouseButtonRelease, bars, QPoint(bars->width() / 2, bars->height() + 120), Qt::NoButton);
        EXPECT_EQ(BarTools(e, "textbar").find("cmditalic"), std::string::npos) << BarTools(e, "textbar");

        // Done: the mode ends and no dialog opens.
        bars->rebuild();
        ASSERT_NE(bars->customizeStrip(), nullptr);
        auto* done = bars->customizeStrip()->findChild<QAbstractButton*>("customizeDone");
        ASSERT_NE(done, nullptr);
        QTest::mouseClick(done, Qt::LeftButton);
        EXPECT_TRUE(until([&] { return !e.customizing(); }));
        EXPECT_EQ(opened.form->Editor().CustomizationDialog(), nullptr);
        ASSERT_TRUE(opened.window->RenderToPng(shots + "scrivane-arranged.png"));
    }

    {
        // The next start shows the bars as the user left them.
        OpenedPage again("arrange", html, temp);
        ASSERT_TRUE(again.Open());
        BarEngine& e = *again.form->Editor().ToolbarControl()->Engine();
        EXPECT_NE(BarTools(e, "editbar").find("cmdbold cmdcut"), std::string::npos) << BarTools(e, "editbar");
        EXPECT_EQ(BarTools(e, "textbar").find("cmdbold"), std::string::npos);
        EXPECT_EQ(BarTools(e, "textbar").find("cmditalic"), std::string::npos);
        // The moved Bold still bolds.
        auto* bars = again.Bars();
        ASSERT_NE(bars, nullptr);
        bars->rebuild();
        auto dom = again.form->Editor().EditingHost()->Component()->DOM();
        auto* text = dom->getElementsByTagName("p").front()->firstChild();
        auto node = std::static_pointer_cast<platform::dom::Node>(text->shared_from_this());
        dom->selection().setRange({node, 0}, {node, 8});
        QTest::mouseClick(bars->widgetOf("editbar", "cmdbold"), Qt::LeftButton);
        EXPECT_TRUE(until([&] { return again.form->Editor().IsDirty(); }));
        EXPECT_NE(dom->body()->innerHTML().find("<STRONG>Arranged</STRONG>"), std::string::npos) << dom->body()->innerHTML();

        // Reset in customize mode brings the built-in bars back.
        bars->rebuild();
        ASSERT_TRUE(ChooseFromBarsMenu(*bars, "customizeBegin"));
        ASSERT_TRUE(until([&] { return e.customizing() && again.Bars() && again.Bars()->customizeStrip(); }));
        auto* reset = again.Bars()->customizeStrip()->findChild<QAbstractButton*>("customizeReset");
        ASSERT_NE(reset, nullptr);
        QTest::mouseClick(reset, Qt::LeftButton);
        EXPECT_TRUE(until([&] { return BarTools(e, "textbar") == builtInText; })) << BarTools(e, "textbar");
        EXPECT_EQ(BarTools(e, "editbar"), builtInEdit);
        ASSERT_TRUE(ChooseFromBarsMenu(*again.Bars(), "customizeDone"));
        EXPECT_TRUE(until([&] { return !e.customizing(); }));
    }
    fs::remove_all(temp);
}

namespace {

// The processes below `root` (children, theirs, ...), by the parent each names in /proc.
std::vector<pid_t> descendantsOf(pid_t root) {
    std::vector<std::pair<pid_t, pid_t>> all;  // (pid, parent)
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        all.emplace_back(std::stoi(name), parent);
    }
    std::vector<pid_t> found{root};
    for (std::size_t i = 0; i < found.size(); ++i)
        for (const auto& [pid, parent] : all)
            if (parent == found[i]) found.push_back(pid);
    found.erase(found.begin());
    return found;
}

std::string procText(pid_t pid, const char* what) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + what, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// The site's password and session leave the program's environment at its start: the web engine's
// processes it starts inherit neither, and the program's own first environment no longer holds
// their values.
TEST(ScrivaneProgram, TheSitesSecretsReachNoProcessItStarts) {
    const std::string program = std::string(VORPIX_BINARY_DIR) + "/bin/scrivane";
    const fs::path page = fs::temp_directory_path() / ("scrivane-secrets-" + std::to_string(::getpid()) + ".html");
    std::ofstream(page) << "<html><body><p>secrets</p></body></html>";
    const std::string password = "password-of-the-site-" + std::to_string(::getpid());
    const std::string session = "0123456789abcdef0123456789" + std::to_string(100000 + ::getpid() % 100000);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("SCRIVANE_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0) environment.push_back(entry);
    }
    environment.push_back("SCRIVANE_PASSWORD=" + password);
    environment.push_back("SCRIVANE_SESSION=" + session);
    environment.push_back("QT_QPA_PLATFORM=offscreen");
    environment.push_back("QTWEBENGINE_DISABLE_SANDBOX=1");
    std::vector<char*> envp, argv;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string arg0 = program, arg1 = page.string();
    argv = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // The web engine's processes, once they run.
    std::vector<pid_t> engine;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (engine.empty() && std::chrono::steady_clock::now() < end) {
        for (pid_t child : descendantsOf(pid))
            if (procText(child, "cmdline").find("QtWebEngineProcess") != std::string::npos) engine.push_back(child);
        if (engine.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(engine.empty()) << "the program started no web engine process";
    for (pid_t child : engine) {
        const std::string inherited = procText(child, "environ");
        EXPECT_EQ(inherited.find("SCRIVANE_PASSWORD"), std::string::npos) << child;
        EXPECT_EQ(inherited.find("SCRIVANE_SESSION"), std::string::npos) << child;
        EXPECT_EQ(inherited.find(password), std::string::npos) << child;
        EXPECT_FALSE(inherited.empty()) << "the engine's environment was read: " << child;
    }
    const std::string own = procText(pid, "environ");
    EXPECT_EQ(own.find(password), std::string::npos);
    EXPECT_EQ(own.find(session), std::string::npos);

    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    fs::remove(page);
}
