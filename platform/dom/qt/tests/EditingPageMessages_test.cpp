// EditingPageMessages_test.cpp - the view takes the page's messages from its own script alone:
// messages forged in the page's body and in a frame of it are refused, even with the page's
// JavaScript switched on as though the first line had failed; the view's script and its key are
// out of the document's reach; the document's scripts do not run at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <string>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/dom/qt/tests/WaitUntil.h"
#include "platform/dom/qt/tests/WebEngineTestApp.h"

using platform::dom::EditingComponent;
namespace qt = platform::dom::qt;
using platform::dom::testing::kPatienceMs;
using platform::dom::testing::waitUntil;

namespace {

QApplication& app() { return platform::dom::testing::webEngineTestApp("platform_dom_qt_test"); }

// Runs script in the page's main world, where the document's own scripts would run, and waits
// until the view's world has had an answer after it (the page takes scripts in their order).
void runAsTheDocument(qt::EditingView& view, const std::string& script) {
    view.webView()->page()->runJavaScript(QString::fromStdString(script));
    view.evaluate("1");
}

// What the main world left on the page's root element for the view's world to read.
std::string mark(qt::EditingView& view, const std::string& name) {
    return view.evaluate("document.documentElement.getAttribute('data-" + name + "') || ''");
}

// Messages as the view's script words them, with every key a document could think of: none, the
// old fixed one, a guess.
const char* kForgeries =
    "var forged = ['scrv:html <P>forged</P>', 'scrv:type \"forged\"', 'scrv:ready', 'scrv:key 13',"
    "  'scrv:00000000000000000000000000000000:html <P>forged</P>', 'html <P>forged</P>'];";

TEST(EditingPageMessages, MessagesForgedInTheBodyOrAFrameAreRefused) {
    app();
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>Mine</P></BODY></HTML>");
    qt::EditingView view(component);
    view.resize(480, 200);
    view.show();
    ASSERT_TRUE(view.waitInSync(kPatienceMs));

    // The document's world runs nothing: a script given to it leaves no mark.
    runAsTheDocument(view, "document.documentElement.setAttribute('data-ran', '1');");
    EXPECT_EQ(mark(view, "ran"), "");

    // As though the page's scripts ran after all: the body and a frame of it say what the view's
    // script says, and cannot see that script or its key.
    view.webView()->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // The setting reaches the page's process a moment later.
    ASSERT_TRUE(waitUntil([&] {
        runAsTheDocument(view, "document.documentElement.setAttribute('data-on', '1');");
        return mark(view, "on") == "1";
    }));
    runAsTheDocument(view, std::string(kForgeries) +
        "forged.forEach(function (m) { console.log(m); });"
        "var f = document.createElement('iframe'); document.body.appendChild(f);"
        "forged.forEach(function (m) { f.contentWindow.console.log(m); });"
        "document.documentElement.setAttribute('data-view-script', typeof scrvPush + ' ' + typeof scrvSheets);"
        "document.documentElement.setAttribute('data-forged', '1');");
    ASSERT_EQ(mark(view, "forged"), "1") << "the forging script did not run: the test shows nothing";
    EXPECT_EQ(mark(view, "view-script"), "undefined undefined");

    // A key the user types comes through after the forgeries; the model holds the user's key alone.
    view.evaluate("var r = document.createRange(); r.setStart(document.body.firstChild.firstChild, 4);"
                  "getSelection().removeAllRanges(); getSelection().addRange(r); 'done'");
    ASSERT_TRUE(waitUntil([&] { return component.DOM()->selection().range().start.offset == 4; }));
    view.webView()->setFocus();
    QTest::keyClicks(view.webView()->focusProxy(), "!");
    ASSERT_TRUE(waitUntil([&] { return component.DOM()->body()->innerText().find('!') != std::string::npos; }));
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    EXPECT_EQ(component.DOM()->body()->innerHTML(), "<P>Mine!</P>");
    EXPECT_FALSE(view.evaluate("document.body.innerHTML").find("forged") != std::string::npos);
}

// The page's copy of a document holds no script that runs, no frame's content and no handler, in
// the body, in a frame or in a frame's frame: each would leave its mark on the page's root.
TEST(EditingPageMessages, TheDocumentsScriptsRunNowhere) {
    app();
    const std::string leave = "document.documentElement.setAttribute('data-ran','1');"
                              "try{parent.document.documentElement.setAttribute('data-ran','1')}catch(x){}"
                              "try{top.document.documentElement.setAttribute('data-ran','1')}catch(x){}";
    const std::string cases[] = {
        "<SCRIPT>" + leave + "</SCRIPT>",
        "<SCRIPT nonce=scrv>" + leave + "</SCRIPT>",
        "<SCRIPT type=module nonce=scrv>" + leave + "</SCRIPT>",
        "<IFRAME srcdoc=\"<script nonce='scrv'>" + leave + "</script>\"></IFRAME>",
        "<IFRAME srcdoc=\"<iframe srcdoc='<script nonce=scrv>" + leave + "</script>'></iframe>\"></IFRAME>",
        "<IMG src=missing.png onerror=\"" + leave + "\">",
        "<SVG><SCRIPT>" + leave + "</SCRIPT><IMAGE href=missing.png onerror=\"" + leave + "\"/></SVG>",
        "<IFRAME src=\"javascript:parent.document.documentElement.setAttribute('data-ran','1')\"></IFRAME>",
        "<OBJECT data=\"data:text/html,<script>" + leave + "</script>\"></OBJECT>",
    };
    for (const std::string& body : cases) {
        EditingComponent component;
        component.setDocumentHTML("<HTML><BODY><P>Text</P>" + body + "</BODY></HTML>");
        qt::EditingView view(component);
        view.resize(480, 200);
        view.show();
        ASSERT_TRUE(view.waitInSync(kPatienceMs)) << body;
        // The page has built the document's copy and drawn it, frames and all.
        ASSERT_TRUE(view.waitRendered(kPatienceMs)) << body;
        EXPECT_EQ(mark(view, "ran"), "") << body;
        // A frame is a box with nothing in it.
        EXPECT_EQ(view.evaluate("Array.prototype.every.call(document.querySelectorAll('iframe'),"
                                "function(f){return !f.hasAttribute('src') && !f.hasAttribute('srcdoc');})"),
                  "true") << body;
    }
}

}  // namespace
