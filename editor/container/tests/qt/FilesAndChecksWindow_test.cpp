// FilesAndChecksWindow_test.cpp - scrivane as a person meets it within the first hour: the
// spelling dialog changing the last misspelt word and ending, Open, Save and Save As from the file
// bar moving the window's title and the file Save writes, and a link to a bookmark made on a bold
// word; each by clicks and keys in the window, each saved file compared whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QTest>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/commands/SpellCheck.h"
#include "editor/commands/frmHyperlink.h"
#include "editor/commands/frmSpellCheck.h"
#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/Framework.h"
#include "platform/ui/qt/FormView.h"

namespace fs = std::filesystem;
using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::Read;
using scrivane::container::testing::SavedPage;

namespace {

// The Qt widget of a control of a form the window shows.
QWidget* WidgetOf(OpenWindow& w, platform::ui::Form& form, platform::ui::Control& control) {
    return w.rt.Loop().ViewOf(form).widgetOf(control);
}

}  // namespace

// The spelling dialog from the tools bar with the caret at the top of the page (Ctrl+Home): the
// one misspelt word changed, by a suggestion or by Change All, and pressed once more where the
// button stood; the dialog ends with the completion message alone (the check began at the top, so
// there is no rest of the document to ask about), and the page holds the change. The page is the
// issue's file as it was written (no html element, no language: the user's) or a whole page, and
// the caret comes to the top by Ctrl+Home alone or after a click into the page.
TEST(FilesAndChecksWindow, TheSpellingDialogEndsAfterTheLastWordIsChanged) {
    const std::string bare = "<p>Our club recieved a gift.</p><p>Thank you to everyone who helped.</p>";
    const std::string whole = "<html lang=\"en-US\"><head><title>Page</title></head><body>" + bare + "</body></html>";
    const struct {
        const char* how;
        const std::string& file;
        bool click;    // a click into the page before Ctrl+Home
        bool all;      // Change All instead of Change
        bool marking;  // check as you type on, the word marked, before the dialog
        const char* saved;
    } cases[] = {
        {"the file as it was written, Ctrl+Home, Change, Change", bare, false, false, false, nullptr},
        {"the file as it was written, a click, Ctrl+Home, Change, Change", bare, true, false, false, nullptr},
        {"Change", whole, true, false, false, "<html lang=\"en-US\">"},
        {"Change All", whole, true, true, false, "<html lang=\"en-US\">"},
        {"Change, marked", whole, true, false, true, "<html lang=\"en-US\">"},
        {"Change All, marked", whole, true, true, true, "<html lang=\"en-US\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", c.file});
        auto spell = std::dynamic_pointer_cast<CSpellCheck>(w.form->Editor().Features()->Item("spellcheck"));
        ASSERT_NE(spell, nullptr);
        if (c.click) QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("helped"));
        if (c.marking) {
            w.click("toolsbar", "cmdspellayt");
            ASSERT_TRUE(w.until([&] { return w.view->evaluate("String(document.querySelectorAll('span#nvMisspelled').length)") == "1"; }, 10000));
        }
        QTest::keyClick(w.input(), Qt::Key_Home, Qt::ControlModifier);
        w.settle();
        std::string offered;
        bool stillShown = true;
        // Looked for at each turn of the loop, not waited for inside one: the click's command may
        // run later, and a dialog brought up within such a wait would hold the wait below itself.
        const auto dialogShown = scrivane::container::testing::WhenShown<frmSpellCheck>(
            w.rt.Loop(), [&] { return spell->Dialog(); }, [&](frmSpellCheck& d) {
            offered = d.txtText.Text();
            ASSERT_EQ(d.lstSuggestions.Text(), "received");
            QWidget* button = WidgetOf(w, d, c.all ? d.cmdChangeAll : d.cmdChange);
            ASSERT_NE(button, nullptr);
            const QPoint where = button->mapToGlobal(button->rect().center());
            w.prompt->answer(platform::ui::button::OK);
            QTest::mouseClick(button, Qt::LeftButton);
            stillShown = d.Visible() || button->isVisible();
            // Pressed again where the button stood: on whatever the window shows there now.
            if (QWidget* there = QApplication::widgetAt(where)) QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFromGlobal(where));
            });
        w.click("toolsbar", "cmdspellcheck");
        ASSERT_TRUE(w.until([&] { return !w.prompt->shown().empty(); }, 10000));
        EXPECT_EQ(offered, "recieved");
        EXPECT_FALSE(stillShown);
        EXPECT_FALSE(spell->Dialog()->Visible());
        std::vector<std::string> shown;
        for (const auto& box : w.prompt->shown()) shown.push_back(box.prompt);
        EXPECT_EQ(shown, std::vector<std::string>{"The spell check is complete."});
        w.click("filebar", "cmdsave");
        const std::string body = "<p>Our club received a gift.</p>\n\n<p>Thank you to everyone who helped.</p>";
        EXPECT_EQ(Read(w.page), c.saved ? SavedPage(c.saved, "Page", body) : SavedPage("<html>", "", body));
    }
}

// Open from the file bar, then Save: the title names the opened file and Save writes there; Save
// As writes a third file, after which the title and Save follow it. The file the editor was
// started with is never written.
TEST(FilesAndChecksWindow, OpenAndSaveAsFromTheFileBarMoveTheTitleAndSave) {
    OpenWindow w("<p>First page</p>");
    const std::string started = Read(w.page);
    const fs::path second = w.folder / "second.html";
    const fs::path third = w.folder / "third.html";
    std::ofstream(second) << "<html><head><title>Two</title></head><body><p>Second page</p></body></html>";
    QWidget* top = w.rt.Loop().ViewOf(*w.form).window();
    EXPECT_EQ(top->windowTitle().toStdString(), "Scrivane - " + w.page.string());

    w.files->answer(second.string());
    w.click("filebar", "cmdopen");
    ASSERT_TRUE(w.until([&] { return w.view->evaluate("document.body.innerText").find("Second page") != std::string::npos; }));
    EXPECT_EQ(top->windowTitle().toStdString(), "Scrivane - " + second.string());
    w.selectWord(w.wordAt("Second"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "Second"; }));
    w.click("textbar", "cmdbold");
    w.click("filebar", "cmdsave");
    EXPECT_EQ(Read(second), SavedPage("<html>", "Two", "<p><strong>Second</strong> page</p>"));
    EXPECT_EQ(Read(w.page), started);

    w.files->answer(third.string());
    w.click("filebar", "cmdsaveas");
    EXPECT_EQ(top->windowTitle().toStdString(), "Scrivane - " + third.string());
    w.selectWord(w.wordAt("page"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "page"; }));
    w.click("textbar", "cmditalic");
    w.click("filebar", "cmdsave");
    EXPECT_EQ(Read(third), SavedPage("<html>", "Two", "<p><strong>Second</strong> <em>page</em></p>"));
    EXPECT_EQ(Read(second), SavedPage("<html>", "Two", "<p><strong>Second</strong> page</p>"));
    EXPECT_EQ(Read(w.page), started);
}

// Check as you type from the tools bar: the misspelt words are marked, Clean from the tools bar
// leaves it marking, and a right click on a marked word offers the dictionary's suggestions, one
// of which replaces the word.
TEST(FilesAndChecksWindow, CheckAsYouTypeGoesOnAfterCleanAndItsMenuOffersSuggestions) {
    OpenWindow w(OpenWindow::File{"page.html", "<html lang=\"en-US\"><head><title>Page</title></head><body><p>Our club "
                                               "recieved a gift. </p>\n  <p>Thank you all for helpng.</p></body></html>"});
    auto marks = [&] { return w.view->evaluate("String(document.querySelectorAll('span#nvMisspelled').length)"); };
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("Thank"));
    w.click("toolsbar", "cmdspellayt");
    ASSERT_TRUE(w.until([&] { return marks() == "2"; }, 10000)) << marks();
    w.prompt->answer(platform::ui::button::OK);
    w.click("toolsbar", "cmdclean");
    // The walk comes back over the cleaned page, and marks what is typed after it.
    ASSERT_TRUE(w.until([&] { return w.settle(), marks() == "2"; }, 10000)) << marks();
    // The user clicks back into the page and goes on writing after the last paragraph's text.
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("Thank"));
    w.settle();
    {
        auto last = w.dom().getElementsByTagName("p").back();
        auto text = last->lastChild()->shared_from_this();
        w.dom().selection().setRange({text, text->nodeLength()}, {text, text->nodeLength()});
        w.settle();
    }
    QTest::keyClicks(w.input(), " Wonderfull day");
    ASSERT_TRUE(w.until([&] { return w.settle(), marks() == "3"; }, 10000)) << w.view->evaluate("document.body.innerHTML");

    bool chosen = false;
    std::string entries;
    auto* timer = new QTimer;
    int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, [&] {
        QMenu* menu = w.bars->shownPopup();
        if (chosen) return timer->stop();
        if (!menu || !menu->isVisible()) {
            if (++ticks > 100) timer->stop();
            return;
        }
        entries.clear();
        for (QAction* a : menu->actions()) {
            entries += "[" + a->text().toStdString() + "]";
            if (a->text() == QStringLiteral("received")) {
                menu->setActiveAction(a);
                chosen = true;
            }
        }
        // A menu without the suggestion is closed, so the test goes on to say so.
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        timer->stop();
    });
    timer->start(100);
    QTest::mouseClick(w.input(), Qt::RightButton, {}, w.wordAt("recieved"));
    ASSERT_TRUE(w.until([&] { return chosen; }, 10000)) << entries;
    ASSERT_TRUE(w.until([&] { return w.view->evaluate("document.body.innerText").find("Our club received a gift") !=
                                     std::string::npos; }, 10000))
        << w.view->evaluate("document.body.innerHTML");
    delete timer;
}

// A bold word made a link to a bookmark of the page, from the insert bar: the bookmark typed into
// the dialog's Bookmark field while Link keeps the new link's "http:". The link is to "#contact",
// and the word stays bold.
TEST(FilesAndChecksWindow, ABoldWordLinkedToABookmarkStaysBoldAndLinksToThePlace) {
    OpenWindow w("<p>Write to <b>Anna</b> today.</p><p><a name=\"contact\"></a>Contact us here.</p>");
    scrivane::container::testing::HyperlinkDialogCatch caught;
    frmHyperlink*& link = caught.link;
    w.selectWord(w.wordAt("Anna"));
    ASSERT_TRUE(w.until([&] { return w.selected() == "Anna"; }));
    std::string shownLink;
    w.rt.Loop().Post([&] {
        ASSERT_NE(link, nullptr);
        shownLink = link->txtLink.Text();
        QWidget* bookmark = WidgetOf(w, *link, link->txtBookmark);
        ASSERT_NE(bookmark, nullptr);
        QTest::mouseClick(bookmark, Qt::LeftButton);
        QTest::keyClicks(bookmark, "contact");
        QTest::mouseClick(WidgetOf(w, *link, link->cmdOk), Qt::LeftButton);
    });
    w.click("insertbar", "cmdhyperlink");
    EXPECT_EQ(shownLink, "http:");
    w.click("filebar", "cmdsave");
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Page",
                                  "<p>Write to <a href=\"#contact\"><b>Anna</b></a> today.</p>\n\n"
                                  "<p><a name=\"contact\"></a>Contact us here.</p>"));
}

// Check as you type on a page of 2 MB marks the misspelt words the window shows first, long before
// its walk could have come through the whole page: as the page opens at its top, and after Ctrl+End
// has taken the window to the page's end (the words at the page's top then wait for a walk that
// starts above them).
TEST(FilesAndChecksWindow, CheckAsYouTypeOnALargePageMarksTheWordsInViewFirst) {
    std::string body;
    const char* words[] = {"the", "editor", "checks", "spelling", "while", "people", "type", "teh", "documnet", "quickly"};
    for (std::size_t n = 0; body.size() < 2u << 20;) {
        body += "<p>";
        for (int i = 0; i < 10; ++i, ++n) body += std::string(words[(n * 7) % 10]) + (i == 9 ? "." : " ");
        body += "</p>\n";
    }
    const std::string file = "<html lang=\"en-US\"><head><title>Long</title></head><body>" + body + "<p>The end.</p></body></html>";
    // The misspelt words wholly inside the window, and how many of them are marked; whether the
    // first and the last paragraph hold a mark.
    const std::string inView =
        "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT),n,all=0,marked=0;"
        "while((n=w.nextNode())){var re=/\\b(teh|documnet)\\b/g,m;while((m=re.exec(n.data))){"
        "var r=document.createRange();r.setStart(n,m.index);r.setEnd(n,m.index+m[0].length);var b=r.getBoundingClientRect();"
        "if(b.top<0||b.bottom>innerHeight)continue;all++;if(n.parentNode.id==='nvMisspelled')marked++;}"
        "if(n.parentNode.getBoundingClientRect().top>innerHeight)break;}"
        "var ps=document.body.getElementsByTagName('p');"
        "return marked+'/'+all+' first '+!!ps[0].querySelector('#nvMisspelled')+' last '+"
        "!!ps[ps.length-2].querySelector('#nvMisspelled');})()";
    const struct {
        const char* how;
        bool toEnd;
    } cases[] = {{"as the page opens", false}, {"after Ctrl+End", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", file});
        QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("editor"));
        w.settle();
        if (c.toEnd) {
            QTest::keyClick(w.input(), Qt::Key_End, Qt::ControlModifier);
            w.settle();
        }
        w.click("toolsbar", "cmdspellayt");
        std::string shown;
        // Every misspelt word in the window is marked (a window holds a few dozen). The look walks
        // the page's text from its top, which a busy machine takes seconds for at the page's end.
        const bool marked = w.until([&] {
            shown = w.view->evaluate(inView, 60000);
            const auto slash = shown.find('/');
            return slash != std::string::npos && shown[0] != '0' &&
                   shown.substr(0, slash) == shown.substr(slash + 1, shown.find(' ') - slash - 1);
        }, 120000);
        ASSERT_TRUE(marked) << shown;
        w.window->RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/large-page-marks-" +
                              (c.toEnd ? "end" : "top") + ".png");
        // ... while the walk has not been through the page: the end's words are not marked yet, or
        // (the window at the end) those at the top.
        EXPECT_NE(shown.find(c.toEnd ? "first false" : "last false"), std::string::npos) << shown;
    }
}
