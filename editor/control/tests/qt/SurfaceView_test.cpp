// SurfaceView_test.cpp - the editing surface's round trips through the real Qt WebEngine editing
// view, offscreen: a document set whole and its body read back in every form, a fragment pasted
// over a word the user selected in the page, text typed into the page, the head replaced and
// appended to, meta attributes set and read; and a picture of the view under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWebEngineView>

#include "editor/control/tests/DhtmlEditDoubles.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/dom/qt/tests/WaitUntil.h"
#include "platform/dom/qt/tests/WebEngineTestApp.h"

using namespace scrivane;
using namespace scrivane::testing;
using platform::dom::testing::kPatienceMs;
using platform::dom::testing::waitUntil;

namespace {

QApplication& app() { return platform::dom::testing::webEngineTestApp("scrivane_control_qt_test"); }

TEST(SurfaceView, RoundTripsThroughTheEditingView) {
    app();
    Surface s;
    platform::dom::qt::EditingView view(*s.component);
    view.resize(560, 240);
    view.show();

    std::string doc =
        "<html><head><title>Surface</title><meta name=\"keywords\" content=\"one\"></head>"
        "<body><p>Hello <b>world</b></p><p>Second line</p></body></html>";
    s.edit.InsertWholeHTML(doc);
    ASSERT_TRUE(view.waitInSync(20000));
    EXPECT_EQ(view.evaluate("document.body.innerText"), "Hello world\n\nSecond line");
    std::string draft, pub, text;
    s.edit.RetrieveBodyDraft(draft);
    s.edit.RetrieveBodyPub(pub);
    s.edit.RetrieveBodyText(text);
    EXPECT_EQ(draft, "[quick]<P>Hello <B>world</B></P><P>Second line</P>");
    EXPECT_EQ(pub, "<P>Hello <B>world</B></P><P>Second line</P>");
    EXPECT_EQ(text, "Hello world\r\nSecond line");

    // The user selects "Second" in the page; the fragment replaces it, its space kept.
    view.evaluate("var t = document.body.lastChild.firstChild; var r = document.createRange();"
                  "r.setStart(t, 0); r.setEnd(t, 6); getSelection().removeAllRanges(); getSelection().addRange(r);"
                  "'done'");
    ASSERT_TRUE(waitUntil([&] { return s.component->DOM()->selection().type() == "Text"; }));
    std::string fragment;
    s.edit.RetrieveFragmentText(fragment);
    EXPECT_EQ(fragment, "Second");
    std::string html = "<i>Third</i>";
    s.edit.InsertFragmentHTML(html, true);
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(view.evaluate("document.body.lastChild.innerHTML"), "<i>Third</i> line");

    // Text typed into the page comes back through the surface.
    view.evaluate("var p = document.body.firstChild; var r = document.createRange(); r.selectNodeContents(p);"
                  "r.collapse(false); getSelection().removeAllRanges(); getSelection().addRange(r); 'done'");
    // The page tells the new caret before it answers a later script.
    view.evaluate("0", kPatienceMs);
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    view.webView()->setFocus();
    QTest::keyClicks(view.webView()->focusProxy(), "!!");
    ASSERT_TRUE(waitUntil([&] { return s.component->DOM()->body()->innerText().find("!!") != std::string::npos; }));
    std::string typed;
    s.edit.RetrieveBodyText(typed);
    EXPECT_EQ(typed, "Hello world!!\r\nThird line");  // the kept space stays a space
    EXPECT_TRUE(s.edit.IsDirty());

    // The head replaced and appended to; the page keeps the body.
    std::string whole;
    EXPECT_EQ(s.edit.ReplaceHead(whole, "<head><title>Replaced</title><meta name=\"keywords\" content=\"two\"></head>"),
              "<head><title>Replaced</title><meta name=\"keywords\" content=\"two\"></head>");
    s.edit.AppendToHead(whole, "<meta name=\"author\" content=\"surface\">");
    const std::string head = s.edit.RetrieveHeadElement();
    EXPECT_NE(head.find("<TITLE>Replaced</TITLE>"), std::string::npos) << head;
    EXPECT_NE(head.find("author"), std::string::npos) << head;
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(view.evaluate("document.body.innerText"), "Hello world!!\n\nThird line");

    // Meta attributes set and read.
    EXPECT_EQ(s.edit.GetMetaAttribute("content").asString(), "two");
    s.edit.SetMetaAttribute("content", "three");
    EXPECT_EQ(s.edit.GetMetaAttribute("content").asString(), "three");

    QImage shot = view.grabRendered();
    QString dir = QStringLiteral(VORPIX_BINARY_DIR "/snapshots/editor");
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/surface_view.png"));
}

}  // namespace
