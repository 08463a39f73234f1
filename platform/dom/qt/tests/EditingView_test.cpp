// EditingView_test.cpp - the editing component through a real Qt WebEngine view: a document
// set, a word selected in the page, bold run through the component, text typed into the page,
// the document read back from the model, and a picture of the view under the build folder; the
// page's body a copy of the model's node for node, kept so by changes alone; 200 keys typed as
// fast as they come into a 2 MB page, which then shows what the model holds; typing followed by
// keys that move and extend the caret across paragraphs; the caret's paragraph the host while
// typing and moving inside it, a locked block kept locked; the caret kept in sight while typing; a
// selection set by code shown at once; a command given away from the page after the keys typed
// before it, however long the page is busy; the caret kept where it was by Tab into the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <functional>
#include <memory>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/StyleSheet.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/qt/EditingPageScript.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/dom/qt/tests/WaitUntil.h"
#include "platform/dom/qt/tests/WebEngineTestApp.h"
#include "platform/dom/tests/TextOf.h"

using platform::dom::CharacterData;
using platform::dom::EditingComponent;
using platform::dom::Element;
using platform::dom::ElementPtr;
using platform::dom::KeyEvent;
using platform::dom::MarkupKind;
using platform::dom::Node;
using platform::dom::NodeType;
using platform::dom::RawMarkup;
using platform::dom::Selection;
using platform::dom::StyleSheet;
using platform::dom::Text;
using platform::dom::TextRange;
namespace decmd = platform::dom::decmd;
namespace decmdf = platform::dom::decmdf;
namespace qt = platform::dom::qt;
using platform::dom::testing::kPatienceMs;
using platform::dom::testing::waitUntil;

namespace {

QApplication& app() { return platform::dom::testing::webEngineTestApp("platform_dom_qt_test"); }

// Shows the view in a small window; true once the page shows the model. The page's process
// starts with the view: on a busy machine that takes far longer than the moment it takes otherwise.
bool shown(qt::EditingView& view, int ms = 90000) {
    view.resize(480, 200);
    view.show();
    return view.waitInSync(ms);
}

TEST(EditingView, TheModelStaysTheOneTruth) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>Hello world</P><P>Second line</P></BODY></HTML>");
    qt::EditingView view(component);
    ASSERT_TRUE(shown(view));
    EXPECT_EQ(view.evaluate("document.body.innerText"), "Hello world\n\nSecond line");

    // The user selects "world" in the page; the model follows.
    view.evaluate("var t = document.body.firstChild.firstChild; var r = document.createRange();"
                  "r.setStart(t, 6); r.setEnd(t, 11); getSelection().removeAllRanges(); getSelection().addRange(r);"
                  "'done'");
    waitUntil([&] { return component.DOM()->selection().type() == "Text"; });
    ASSERT_EQ(component.DOM()->selection().createRange()->text(), "world");

    // Bold through the component: the model changes and the page shows it with the selection kept.
    EXPECT_EQ(component.QueryStatus(decmd::Bold), decmdf::Enabled);
    component.ExecCommand(decmd::Bold);
    EXPECT_EQ(component.QueryStatus(decmd::Bold), decmdf::Latched);
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(view.evaluate("document.body.firstChild.innerHTML"), "Hello <strong>world</strong>");
    EXPECT_EQ(view.evaluate("getSelection().toString()"), "world");

    // Typing in the page: the caret goes to the end of the word, the keys reach the model.
    view.evaluate("getSelection().collapseToEnd(); 'done'");
    QTest::qWait(100);
    view.webView()->setFocus();
    QTest::keyClicks(view.webView()->focusProxy(), "!!");
    waitUntil([&] { return component.DOM()->body()->innerText().find("!!") != std::string::npos; });
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(component.DOM()->body()->innerHTML(), "<P>Hello <STRONG>world!!</STRONG></P><P>Second line</P>");
    EXPECT_EQ(view.evaluate("document.body.firstChild.innerHTML"), "Hello <strong>world!!</strong>");
    EXPECT_TRUE(component.IsDirty());

    // A change made on the model from outside the component (a filter) reaches the page too,
    // and the caret stays where the model has it.
    component.DOM()->body()->children()[1]->setInnerHTML("Filtered <i>line</i>");
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(view.evaluate("document.body.lastChild.innerHTML"), "Filtered <i>line</i>");
    EXPECT_EQ(view.evaluate("getSelection().anchorNode.textContent + '|' + getSelection().anchorOffset"),
              "world!!|7");

    // A picture of the view, checked not blank: it holds dark text pixels on the white page.
    QImage shot = view.grabRendered();
    QString dir = QStringLiteral(VORPIX_BINARY_DIR "/snapshots/platform_dom");
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/editing_view.png"));
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 50);
}

// A selection code sets without changing the document reaches the page by itself, without a wait
// that asks for it: a range set on the model, a text range found and selected, a command.
TEST(EditingView, ASelectionSetByCodeShowsAtOnce) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>Hello world</P><P>Second line</P></BODY></HTML>");
    qt::EditingView view(component);
    ASSERT_TRUE(shown(view));
    auto pageShows = [&](const std::string& text) {
        return qt::processEventsUntil([&] { return view.evaluate("getSelection().toString()") == text; }, 5000);
    };
    auto t = platform::dom::testing::textOf(*component.DOM(), "Hello");
    component.DOM()->selection().setRange({t, 0}, {t, 5});
    EXPECT_TRUE(pageShows("Hello"));
    auto range = component.DOM()->selection().createRange();
    range->collapse(false);
    ASSERT_TRUE(range->findText("line", 1));
    range->select();
    EXPECT_TRUE(pageShows("line"));
    component.DOM()->selection().setRange({t, 0}, {t, 0});
    component.ExecCommand(decmd::FindText, 0, platform::com::Variant("world"));
    EXPECT_TRUE(pageShows("world"));
}

// The document's style sheets style the page: a STYLE's rules and a rule added by script, and a
// disabled sheet no longer.
TEST(EditingView, TheDocumentsStyleSheetsStyleThePage) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><HEAD><STYLE>.note { color: rgb(255, 0, 0) }</STYLE></HEAD>"
                              "<BODY><P><SPAN class=note>Styled</SPAN> <SPAN class=big>big</SPAN></P></BODY></HTML>");
    qt::EditingView view(component);
    view.resize(480, 120);
    view.show();
    ASSERT_TRUE(view.waitInSync(20000));
    auto color = [&](const char* cls) {
        return view.evaluate(std::string("getComputedStyle(document.querySelector('.") + cls + "')).color");
    };
    EXPECT_EQ(color("note"), "rgb(255, 0, 0)");
    auto sheet = component.DOM()->createStyleSheet();
    sheet->addRule(".big", "color: rgb(0, 0, 255)");
    component.DOM()->styleSheets()[0]->setDisabled(true);
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(color("big"), "rgb(0, 0, 255)");
    EXPECT_EQ(color("note"), "rgb(0, 0, 0)");
}

}  // namespace

TEST(EditingView, APasteGoesIntoTheModelAndCtrlVComesUp) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>Start</P></BODY></HTML>");
    std::vector<std::int32_t> ctrlKeysUp;
    component.onkeyup.connect([&](KeyEvent& key) {
        if (key.ctrlKey) ctrlKeysUp.push_back(key.keyCode);
    });
    qt::EditingView view(component);
    ASSERT_TRUE(shown(view));
    view.evaluate("var t = document.body.firstChild.firstChild; var r = document.createRange(); r.setStart(t, 5);"
                  "r.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(r); 'done'");
    QTest::qWait(100);

    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<html><body><!--StartFragment--><b>pasted</b><!--EndFragment--></body></html>"));
    data->setText(QStringLiteral("pasted"));
    QGuiApplication::clipboard()->setMimeData(data);
    view.webView()->setFocus();
    QTest::keyClick(view.webView()->focusProxy(), Qt::Key_V, Qt::ControlModifier);
    waitUntil([&] { return !ctrlKeysUp.empty(); });
    EXPECT_EQ(component.DOM()->body()->innerHTML(), "<P>Start<B>pasted</B></P>");
    EXPECT_EQ(ctrlKeysUp, std::vector<std::int32_t>{86});
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(view.evaluate("document.body.firstChild.innerHTML"), "Start<b>pasted</b>");
    EXPECT_TRUE(component.canUndo());
}

namespace {

// The body's tree as text, the same for the model's body and the page's: names and attribute
// names in lower case, texts quoted, comments as <!...>; a server block is the text it shows.
std::string shape(const Node& parent) {
    std::string out;
    for (const auto& c : parent.childNodes()) {
        if (c->isText()) {
            out += qt::jsonString(static_cast<const Text&>(*c).data());
        } else if (c->isElement()) {
            auto& e = static_cast<const Element&>(*c);
            out += "<" + e.localName();
            for (const auto& a : e.attributes()) {
                std::string name(a.name);
                for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                out += " " + name + "=";
                out += a.value;
            }
            out += ">" + shape(e) + "</>";
        } else if (c->nodeType() == NodeType::ProcessingInstruction &&
                   static_cast<const RawMarkup&>(*c).kind() == MarkupKind::ServerBlock) {
            out += qt::jsonString(static_cast<const RawMarkup&>(*c).data());
        } else {
            out += "<!" + static_cast<const CharacterData&>(*c).data() + ">";
        }
    }
    return out;
}

const char* kPageShape =
    "(function shape(n){var out='';for(var c=n.firstChild;c;c=c.nextSibling){"
    "if(c.nodeType==3)out+=JSON.stringify(c.data);else if(c.nodeType==8)out+='<!'+c.data+'>';"
    "else{out+='<'+c.localName.toLowerCase();for(var i=0;i<c.attributes.length;i++)"
    "out+=' '+c.attributes[i].name.toLowerCase()+'='+c.attributes[i].value;out+='>'+shape(c)+'</>';}}"
    "return out;})(document.body)";

using platform::dom::testing::textOf;

}  // namespace

// The page holds the model's body node for node, whatever it holds, and is kept so by the
// changes alone: the page's first node is never made anew. The document's scripts never run.
TEST(EditingView, ThePageIsACopyOfTheBodyKeptByChanges) {
    app();
    struct Row {
        const char* name;
        const char* body;
        std::function<void(EditingComponent&)> change;
    };
    const Row rows[] = {
        {"typing after characters of two units", "<P>smile \xF0\x9F\x98\x80 caf\xC3\xA9</P>",
         [](EditingComponent& c) {
             auto t = textOf(*c.DOM(), "caf");
             c.DOM()->selection().setRange({t, t->length()}, {t, t->length()});
             c.typeText(" \xF0\x9F\x8E\x89 done");
             KeyEvent back;
             back.keyCode = 8;
             c.pressKey(back);
         }},
        {"custom tags, server blocks, comments and declarations",
         "<P>one<cms:field name=title /><% =Title %><!-- note --><![if !supportLists]>two<o:p></o:p></P>",
         [](EditingComponent& c) {
             c.DOM()->getElementsByTagName("cms:field")[0]->setAttribute("name", "body");
             c.DOM()->body()->insertAdjacentHTML("BeforeEnd", "<P><cms:repeat count=2><B>x</B></cms:repeat><%= y %></P>");
         }},
        {"scripts, styles and a picture",
         "<P>a</P><SCRIPT>document.title = 'ran';</SCRIPT><STYLE>p { margin: 2px }</STYLE>"
         "<P>b <IMG src=\"none.gif\" alt=b onerror=\"document.title = 'handled'\"></P>",
         [](EditingComponent& c) {
             c.DOM()->body()->insertAdjacentHTML("BeforeEnd", "<SCRIPT>document.title = 'ran too';</SCRIPT>");
             auto t = textOf(*c.DOM(), "b ");
             c.DOM()->selection().setRange({t, 0}, {t, 1});
             c.ExecCommand(decmd::Bold);
         }},
        {"a table, a list and an inline picture", "<TABLE border=1><TBODY><TR><TD>a1</TD></TR></TBODY></TABLE><UL><LI>i</LI></UL>"
         "<P>x<svg width=\"10\" height=\"10\"><circle cx=\"5\" cy=\"5\" r=\"4\"></circle></svg></P>",
         [](EditingComponent& c) {
             auto t = textOf(*c.DOM(), "a1");
             c.DOM()->selection().setRange({t, 2}, {t, 2});
             c.ExecCommand(decmd::InsertCol);
             c.ExecCommand(decmd::InsertRow);
             KeyEvent enter;
             enter.keyCode = 13;
             auto li = textOf(*c.DOM(), "i");
             c.DOM()->selection().setRange({li, 1}, {li, 1});
             c.pressKey(enter);
             c.typeText("ii");
         }},
    };
    for (const Row& r : rows) {
        EditingComponent component;
        component.setDocumentHTML(std::string("<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>") + r.body + "</BODY></HTML>");
        qt::EditingView view(component);
        ASSERT_TRUE(shown(view)) << r.name;
        EXPECT_EQ(view.evaluate(kPageShape), shape(*component.DOM()->body())) << r.name;
        view.evaluate("document.body.firstChild.scrvMark = 1; 'done'");
        r.change(component);
        ASSERT_TRUE(view.waitInSync(kPatienceMs)) << r.name;
        EXPECT_EQ(view.evaluate(kPageShape), shape(*component.DOM()->body())) << r.name;
        EXPECT_EQ(view.evaluate("String(document.body.firstChild.scrvMark)"), "1") << r.name << ": the page was made anew";
        EXPECT_EQ(view.evaluate("document.title"), "") << r.name << ": a script ran";
        // Undoing every step comes through the same path, as the nodes it changed.
        while (component.canUndo()) component.ExecCommand(decmd::Undo);
        ASSERT_TRUE(view.waitInSync(kPatienceMs)) << r.name;
        EXPECT_EQ(view.evaluate(kPageShape), shape(*component.DOM()->body())) << r.name;
        EXPECT_EQ(view.evaluate("String(document.body.firstChild.scrvMark)"), "1") << r.name << ": undo made the page anew";
        component.ExecCommand(decmd::Redo);
        ASSERT_TRUE(view.waitInSync(kPatienceMs)) << r.name;
        EXPECT_EQ(view.evaluate(kPageShape), shape(*component.DOM()->body())) << r.name;
        EXPECT_EQ(view.evaluate("String(document.body.firstChild.scrvMark)"), "1") << r.name << ": redo made the page anew";
    }
}

// 200 keys typed through the page as fast as the events can be delivered, into the first
// paragraph of a 2 MB page: once the keys are in, the page's text is the model's, character for
// character, and the page was changed, not made anew.
TEST(EditingView, FastTypingIntoALargePageEndsInStep) {
    app();
    std::string body;
    for (int i = 0; body.size() < 2 * 1024 * 1024; ++i)
        body += "<P>Paragraph " + std::to_string(i) + " of a long page, with <B>some bold</B> words in it.</P>";
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY>" + body + "</BODY></HTML>");
    qt::EditingView view(component);
    ASSERT_TRUE(shown(view, 180000));
    auto first = textOf(*component.DOM(), "Paragraph 0 ");
    component.DOM()->selection().setRange({first, 10}, {first, 10});
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    view.evaluate("document.body.lastChild.scrvMark = 1; 'done'");

    std::string typed;
    for (int i = 0; typed.size() < 200; ++i) typed += i % 7 == 6 ? ' ' : static_cast<char>('a' + i % 26);
    view.webView()->setFocus();
    QTest::keyClicks(view.webView()->focusProxy(), QString::fromStdString(typed));
    const std::string expected = "Paragraph " + typed + "0 of a long page, with ";
    waitUntil([&] { return component.DOM()->body()->firstChild()->firstChild()->textContent() == expected; });
    ASSERT_EQ(component.DOM()->body()->firstChild()->firstChild()->textContent(), expected);
    // Only the event loop runs now: the view catches up by itself, asked by nothing.
    const std::string firstShown = "document.body.firstChild.firstChild.data";
    waitUntil([&] { return view.evaluate(firstShown) == expected; });
    EXPECT_EQ(view.evaluate(firstShown), expected);
    const std::string shown = view.evaluate("document.body.textContent", 20000);
    EXPECT_TRUE(shown == component.DOM()->body()->textContent())
        << "the page shows " << shown.size() << " bytes, the model holds " << component.DOM()->body()->textContent().size()
        << "; the page begins " << shown.substr(0, 300);
    EXPECT_EQ(view.evaluate("String(document.body.lastChild.scrvMark)"), "1");
    EXPECT_EQ(view.evaluate("getSelection().anchorNode.data.indexOf('0 of a long') + '|' + getSelection().anchorOffset"),
              "210|210");
}

// A view of a page with the caret at the end of a text of it, focused for keys.
struct TypingPage {
    EditingComponent component;
    std::unique_ptr<qt::EditingView> view;
    QWidget* input = nullptr;

    bool open(const std::string& body, const std::string& caretAfter) {
        app();
        component.setDocumentHTML("<HTML><BODY>" + body + "</BODY></HTML>");
        view = std::make_unique<qt::EditingView>(component);
        view->resize(480, 200);
        view->show();
        if (!view->waitInSync(20000)) return false;
        auto text = textOf(*component.DOM(), caretAfter);
        component.DOM()->selection().setRange({text, caretAfter.size()}, {text, caretAfter.size()});
        if (!view->waitInSync(kPatienceMs)) return false;
        view->webView()->setFocus();
        input = view->webView()->focusProxy();
        return true;
    }
};

// A command given away from the page acts after the keys typed into it before, however long the
// page's process is busy before it takes them; a release the page never takes (its key was pressed
// elsewhere) holds the command no longer than the page, free again, takes to say where it is.
TEST(EditingView, ACommandActsAfterTheKeysBeforeItHoweverLongThePageIsBusy) {
    TypingPage page;
    ASSERT_TRUE(page.open("<P>ab</P>", "ab"));
    EditingComponent& component = page.component;
    QWidget* input = page.input;
    // The first key keeps the page's process busy for longer than a command waits before it asks.
    page.view->evaluate("addEventListener('keydown', function busy() { removeEventListener('keydown', busy, true);"
                        " for (var t = Date.now(); Date.now() - t < 4000;) {} }, true); 'ok'");
    QTest::keyRelease(input, Qt::Key_Z);
    QTest::keyClicks(input, "cd");
    bool ran = false;
    std::string seen;
    component.afterInput([&] {
        ran = true;
        seen = component.DOM()->body()->textContent();
    });
    waitUntil([&] { return ran; });
    EXPECT_EQ(seen, "abcd");
}

// Typing, Enter and typing again, then keys that move and extend the caret across paragraphs:
// each reaches the model and the page follows, however the page edits while keys come (its
// editing host is the caret's paragraph while the user types).
TEST(EditingView, TypingThenTheCaretMovedAndExtendedAcrossParagraphs) {
    TypingPage page;
    ASSERT_TRUE(page.open("<P>One</P><P>Two</P><P>Three</P>", "One"));
    EditingComponent& component = page.component;
    auto typedIn = [&](const std::string& text) {
        waitUntil([&] { return component.DOM()->body()->textContent() == text; });
        return component.DOM()->body()->textContent() == text && page.view->waitInSync(kPatienceMs) &&
               page.view->evaluate("document.body.textContent") == text;
    };
    QTest::keyClicks(page.input, "x");
    ASSERT_TRUE(typedIn("OnexTwoThree"));
    QTest::keyClick(page.input, Qt::Key_Return);
    QTest::keyClicks(page.input, "y");
    ASSERT_TRUE(typedIn("OnexyTwoThree"));

    // Up to the paragraph above, then the selection extended down over two paragraphs.
    QTest::keyClick(page.input, Qt::Key_Up);
    QTest::keyClick(page.input, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(page.input, Qt::Key_Down, Qt::ShiftModifier);
    auto selected = [&] {
        auto r = component.DOM()->selection().createRange();
        return r ? r->text() : std::string();
    };
    waitUntil([&] { return selected().find('T') != std::string::npos; });
    EXPECT_EQ(selected().substr(0, 3), "nex") << selected();
    EXPECT_EQ(selected().back(), 'T') << selected();
    QTest::keyClicks(page.input, "z");
    EXPECT_TRUE(typedIn("OzwoThree"));
}

// The focus Tab moves into the page from a field of the window (as it moves when a bar's box
// under the focus goes with the bars rebuilt) leaves the caret where the user was typing: the page
// focuses no other element on its way, and the next key acts there.
TEST(EditingView, TabIntoThePageKeepsTheCaret) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>First words</P><P>Second words</P></BODY></HTML>");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* view = new qt::EditingView(component, &window);
    layout->addWidget(field);
    layout->addWidget(view);
    window.resize(480, 240);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(view->waitInSync(90000));
    auto second = textOf(*component.DOM(), "Second");
    component.DOM()->selection().setRange({second, 12}, {second, 12});
    ASSERT_TRUE(view->waitInSync(kPatienceMs));
    view->webView()->setFocus();
    QWidget* input = view->webView()->focusProxy();
    QTest::keyClicks(input, " too");
    ASSERT_TRUE(waitUntil([&] { return component.DOM()->body()->textContent() == "First wordsSecond words too"; }));
    ASSERT_TRUE(view->waitInSync(kPatienceMs));
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // The elements the page gives the focus to, in the order it does.
    view->evaluate("window.focused = []; addEventListener('focus', function (e) { var t = e.target;"
                   " focused.push(t === window ? 'window' : t.nodeName + Array.prototype.indexOf.call("
                   "t.parentNode.childNodes, t)); }, true); 'ok'");
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return input->hasFocus() && view->waitInSync(kPatienceMs); }));
    // Never to the first paragraph, where the engine's focus of a page tabbed into puts the caret
    // (a busy page had it reported to the model before the caret was put back).
    EXPECT_EQ(view->evaluate("String(focused.indexOf('P0'))"), "-1") << view->evaluate("focused.join(' ')");
    QTest::keyClicks(input, "X");
    waitUntil([&] { return component.DOM()->body()->textContent().find('X') != std::string::npos; });
    EXPECT_EQ(component.DOM()->body()->innerHTML(), "<P>First words</P><P>Second words tooX</P>");
}

// While the user types, the caret's paragraph is the page's editing host and a block the document
// locks stays locked. A caret move inside the paragraph keeps it the host; one that leaves it
// makes the body the host again, and typing goes on where the caret went.
TEST(EditingView, WhileTypingTheCaretsParagraphIsTheHostAndALockedBlockStaysLocked) {
    TypingPage page;
    ASSERT_TRUE(page.open("<P>Zero</P><P>One</P><DIV contenteditable=false>Locked</DIV><P>Two</P>", "One"));
    const std::string state =
        "var c = document.body.children; (document.activeElement === document.body ? 'body' : "
        "document.activeElement.textContent) + ' ' + [document.body, c[1], c[2]].map(function (e) {"
        " return getComputedStyle(e).webkitUserModify; }).join(' ')";
    auto shows = [&](const std::string& text, const std::string& host) {
        waitUntil([&] { return page.component.DOM()->body()->textContent() == text; });
        waitUntil([&] { return page.view->waitInSync(kPatienceMs) && page.view->evaluate(state).rfind(host, 0) == 0; });
        return page.component.DOM()->body()->textContent() + " " + page.view->evaluate(state);
    };
    QTest::keyClicks(page.input, "x");
    EXPECT_EQ(shows("ZeroOnexLockedTwo", "Onex"), "ZeroOnexLockedTwo Onex read-only read-write read-only");
    QTest::keyClick(page.input, Qt::Key_Left);
    waitUntil([&] { return page.component.DOM()->selection().range().start.offset == 3; });
    EXPECT_EQ(shows("ZeroOnexLockedTwo", "Onex"), "ZeroOnexLockedTwo Onex read-only read-write read-only");
    QTest::keyClicks(page.input, "y");
    EXPECT_EQ(shows("ZeroOneyxLockedTwo", "Oneyx"), "ZeroOneyxLockedTwo Oneyx read-only read-write read-only");
    QTest::keyClick(page.input, Qt::Key_Home);
    QTest::keyClick(page.input, Qt::Key_Left);
    EXPECT_EQ(shows("ZeroOneyxLockedTwo", "body"), "ZeroOneyxLockedTwo body read-write read-write read-only");
    QTest::keyClicks(page.input, "z");
    EXPECT_EQ(shows("ZerozOneyxLockedTwo", "Zeroz"), "ZerozOneyxLockedTwo Zeroz read-only read-write read-only");
}

// Enter and typing past the foot of the window: the page scrolls so the caret stays in sight.
TEST(EditingView, TheCaretStaysInSightWhileTyping) {
    std::string body;
    for (int i = 0; i < 30; ++i) body += "<P>Line " + std::to_string(i) + "</P>";
    TypingPage page;
    ASSERT_TRUE(page.open(body, "Line 3"));
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(page.input, Qt::Key_Return);
        QTest::keyClicks(page.input, "ab");
    }
    Element& shown = *page.component.DOM()->body();
    waitUntil([&] { return shown.children().size() >= 42; });
    ASSERT_EQ(shown.children().size(), 42u);
    ASSERT_TRUE(page.view->waitRendered(kPatienceMs));
    const std::string caret = "var r = getSelection().getRangeAt(0).getBoundingClientRect();"
                              "(r.top >= 0 && r.bottom <= innerHeight) + ' ' + scrollY";
    EXPECT_EQ(page.view->evaluate(caret).substr(0, 5), "true ") << page.view->evaluate(caret);
}

// The page's selection becomes the model's, unless the page made it in a tree whose shape the
// model has changed since: then the model's selection is shown again.
TEST(EditingView, ASelectionMadeBeforeAChangeOfShapeIsNotTaken) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>one</P><P>two</P></BODY></HTML>");
    qt::EditingView view(component);
    view.resize(480, 120);
    view.show();
    ASSERT_TRUE(view.waitInSync(20000));
    // A paragraph goes before the others: paths the page took before name other nodes now.
    component.DOM()->body()->insertAdjacentHTML("AfterBegin", "<P>zero</P>");
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    // "w" of "two", as the page of the first push numbered it.
    view.evaluate("scrvSay('sel {\"s\":{\"path\":[1,0],\"offset\":1},\"e\":{\"path\":[1,0],\"offset\":2},\"v\":1}');"
                  "'done'");
    QTest::qWait(100);
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(component.DOM()->selection().type(), "None");
    EXPECT_EQ(view.evaluate("getSelection().toString()"), "");
    // Selected in the page as it stands: taken.
    view.evaluate("var t = document.body.childNodes[1].firstChild, r = document.createRange(); r.setStart(t, 1);"
                  "r.setEnd(t, 2); getSelection().removeAllRanges(); getSelection().addRange(r); 'done'");
    waitUntil([&] { return component.DOM()->selection().type() == "Text"; });
    auto r = component.DOM()->selection().createRange();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text(), "n");
}

// Clicks in the page reach the component with the model's element that was clicked, once the
// model holds the selection the click made: a word's element, a double click, and a picture,
// which a click selects as a control.
TEST(EditingView, ClicksReachTheComponentWithTheElementClicked) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>Plain <B>bold</B></P>"
                              "<P><IMG width=60 height=40 style=\"background:#888\"></P></BODY></HTML>");
    std::vector<std::string> heard;
    auto name = [](const ElementPtr& e) { return e ? e->tagName() : std::string("none"); };
    component.onclick.connect([&](const ElementPtr& e) {
        auto& selection = component.DOM()->selection();
        const auto& at = selection.range().start.node;
        std::string where = selection.type() == "Control"                 ? " control"
                            : at && at->isText() && at->textContent() == "bold" ? " in bold"
                                                                                : "";
        heard.push_back(name(e) + where);
    });
    component.ondblclick.connect([&](const ElementPtr& e) { heard.push_back("double " + name(e)); });
    qt::EditingView view(component);
    ASSERT_TRUE(shown(view));
    view.webView()->setFocus();
    auto centre = [&](const std::string& selector) {
        const auto at = QString::fromStdString(view.evaluate(
            "(function(){var b=document.querySelector('" + selector + "').getBoundingClientRect();"
            "return Math.round(b.left+b.width/2)+','+Math.round(b.top+b.height/2);})()")).split(',');
        return at.size() == 2 ? QPoint(at[0].toInt(), at[1].toInt()) : QPoint();
    };
    struct Row {
        const char* selector;
        bool twice;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"b", false, {"B in bold"}},
        {"b", true, {"B in bold", "double B"}},
        {"img", false, {"IMG control"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selector);
        heard.clear();
        const QPoint at = centre(row.selector);
        ASSERT_FALSE(at.isNull());
        QTest::mouseClick(view.webView()->focusProxy(), Qt::LeftButton, {}, at);
        // The page's double click (offscreen, two synthetic clicks never make one), once the
        // click has come.
        if (row.twice) waitUntil([&] { return !heard.empty(); });
        if (row.twice)
            view.evaluate("document.querySelector('" + std::string(row.selector) +
                          "').dispatchEvent(new MouseEvent('dblclick', {bubbles: true, button: 0})); 'done'");
        waitUntil([&] { return heard.size() >= row.expected.size(); });
        EXPECT_EQ(heard, row.expected);
    }
}
