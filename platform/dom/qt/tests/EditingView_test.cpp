// EditingView_test.cpp - the editing component through a real Qt WebEngine view: a document
// set, a word selected in the page, bold run through the component, text typed into the page,
// the document read back from the model, and a picture of the view under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QDir>
#include <QTest>
#include <QWebEngineView>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/StyleSheet.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/dom/qt/tests/WebEngineTestApp.h"

using namespace platform::dom;

namespace {

QApplication& app() { return platform::dom::testing::webEngineTestApp("platform_dom_qt_test"); }

TEST(EditingView, TheModelStaysTheOneTruth) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>Hello world</P><P>Second line</P></BODY></HTML>");
    qt::EditingView view(component);
    view.resize(480, 200);
    view.show();
    ASSERT_TRUE(view.waitInSync(20000));
    EXPECT_EQ(view.evaluate("document.body.innerText"), "Hello world\n\nSecond line");

    // The user selects "world" in the page; the model follows.
    view.evaluate("var t = document.body.firstChild.firstChild; var r = document.createRange();"
                  "r.setStart(t, 6); r.setEnd(t, 11); getSelection().removeAllRanges(); getSelection().addRange(r);"
                  "'done'");
    for (int i = 0; i < 100 && component.DOM()->selection().type() != "Text"; ++i)
        QTest::qWait(20);
    ASSERT_EQ(component.DOM()->selection().createRange()->text(), "world");

    // Bold through the component: the model changes and the page shows it with the selection kept.
    EXPECT_EQ(component.QueryStatus(decmd::Bold), decmdf::Enabled);
    component.ExecCommand(decmd::Bold);
    EXPECT_EQ(component.QueryStatus(decmd::Bold), decmdf::Latched);
    ASSERT_TRUE(view.waitInSync(10000));
    EXPECT_EQ(view.evaluate("document.body.firstChild.innerHTML"), "Hello <strong>world</strong>");
    EXPECT_EQ(view.evaluate("getSelection().toString()"), "world");

    // Typing in the page: the caret goes to the end of the word, the keys reach the model.
    view.evaluate("getSelection().collapseToEnd(); 'done'");
    QTest::qWait(100);
    view.webView()->setFocus();
    QTest::keyClicks(view.webView()->focusProxy(), "!!");
    for (int i = 0; i < 100 && component.DOM()->body()->innerText().find("!!") == std::string::npos; ++i)
        QTest::qWait(20);
    ASSERT_TRUE(view.waitInSync(10000));
    EXPECT_EQ(component.DOM()->body()->innerHTML(), "<P>Hello <STRONG>world!!</STRONG></P><P>Second line</P>");
    EXPECT_EQ(view.evaluate("document.body.firstChild.innerHTML"), "Hello <strong>world!!</strong>");
    EXPECT_TRUE(component.IsDirty());

    // A change made on the model from outside the component (a filter) reaches the page too,
    // and the caret stays where the model has it.
    component.DOM()->body()->children()[1]->setInnerHTML("Filtered <i>line</i>");
    ASSERT_TRUE(view.waitInSync(10000));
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
    ASSERT_TRUE(view.waitInSync(10000));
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
    view.resize(480, 200);
    view.show();
    ASSERT_TRUE(view.waitInSync(20000));
    view.evaluate("var t = document.body.firstChild.firstChild; var r = document.createRange(); r.setStart(t, 5);"
                  "r.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(r); 'done'");
    QTest::qWait(100);

    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<html><body><!--StartFragment--><b>pasted</b><!--EndFragment--></body></html>"));
    data->setText(QStringLiteral("pasted"));
    QGuiApplication::clipboard()->setMimeData(data);
    view.webView()->setFocus();
    QTest::keyClick(view.webView()->focusProxy(), Qt::Key_V, Qt::ControlModifier);
    for (int i = 0; i < 200 && ctrlKeysUp.empty(); ++i) QTest::qWait(20);
    EXPECT_EQ(component.DOM()->body()->innerHTML(), "<P>Start<B>pasted</B></P>");
    EXPECT_EQ(ctrlKeysUp, std::vector<std::int32_t>{86});
    ASSERT_TRUE(view.waitInSync(10000));
    EXPECT_EQ(view.evaluate("document.body.firstChild.innerHTML"), "Start<b>pasted</b>");
    EXPECT_TRUE(component.canUndo());
}
