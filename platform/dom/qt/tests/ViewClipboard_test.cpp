// ViewClipboard_test.cpp - copy, cut and paste inside the editing view with the keys: the model's
// markup of the selection goes on the desktop's clipboard (not the engine's computed styles) and
// comes back as it is; another program's HTML on the desktop's clipboard comes in as it wrote it.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QWebEngineView>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/dom/qt/ViewClipboard.h"
#include "platform/dom/qt/tests/WaitUntil.h"
#include "platform/dom/qt/tests/WebEngineTestApp.h"

using platform::dom::EditingComponent;
namespace qt = platform::dom::qt;
using platform::dom::testing::kPatienceMs;
using platform::dom::testing::waitUntil;

namespace {

// Selects `length` characters from the first `text` of the page (a caret for 0), as a mouse
// leaves it, once the page shows the model.
void SelectInPage(qt::EditingView& view, EditingComponent& component, const std::string& text, int length) {
    ASSERT_TRUE(view.waitInSync(kPatienceMs));
    const std::string placed = view.evaluate(
        "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);var n;"
        "while((n=w.nextNode())){var at=n.data.indexOf('" + text + "');if(at>=0){var r=document.createRange();"
        "r.setStart(n,at);r.setEnd(n,at+" + std::to_string(length) + ");getSelection().removeAllRanges();"
        "getSelection().addRange(r);return 'yes';}}return 'no';})()");
    ASSERT_EQ(placed, "yes") << text;
    // The model has it once its selection starts where the page's does: its kind alone does not
    // tell a new caret from the one before.
    const std::string want = length == 0 ? "None" : "Text";
    auto taken = [&] {
        auto& selection = component.DOM()->selection();
        const auto& start = selection.range().start;
        return selection.type() == want && start.node && start.node->isText() &&
               start.node->textContent().find(text) == start.offset;
    };
    ASSERT_TRUE(waitUntil(taken)) << text;
}

void Keys(qt::EditingView& view, Qt::Key key) {
    view.webView()->setFocus();
    QTest::keyClick(view.webView()->focusProxy(), key, Qt::ControlModifier);
}


}  // namespace

TEST(ViewClipboard, CopyCutAndPasteWithTheKeysCarryTheDocumentsOwnMarkup) {
    platform::dom::testing::webEngineTestApp("platform_dom_qt_test");
    EditingComponent component;
    component.setDocumentHTML("<HTML><HEAD><STYLE>p { color: navy; font: 14px serif }</STYLE></HEAD><BODY>"
                              "<P id=a>Copy <B>this</B> word here</P><P id=b>End</P></BODY></HTML>");
    qt::EditingView view(component);
    view.resize(480, 200);
    view.show();
    ASSERT_TRUE(view.waitInSync(20000));
    auto body = [&] { return component.DOM()->body()->innerHTML(); };

    struct Case {
        const char* name;
        const char* selected;   // the selection: this text's first characters
        int length;
        Qt::Key key;            // Ctrl+C or Ctrl+X
        const char* onDesktop;  // the desktop's clipboard's HTML afterwards
        const char* pasteAt;    // Ctrl+V with the caret before this text
        const char* after;      // the model's body afterwards
    } cases[] = {
        {"a word copied", "word here", 4, Qt::Key_C, "word", "End", "<P id=a>Copy <B>this</B> word here</P><P id=b>wordEnd</P>"},
        {"a bold word copied", "this", 4, Qt::Key_C, "<B>this</B>", "End",
         "<P id=a>Copy <B>this</B> word here</P><P id=b>word<B>this</B>End</P>"},
        {"a word cut", "word here", 5, Qt::Key_X, "word ", "End",
         "<P id=a>Copy <B>this</B> here</P><P id=b>word<B>this</B>word End</P>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectInPage(view, component, c.selected, c.length);
        Keys(view, c.key);
        ASSERT_TRUE(waitUntil([&] {
            const QMimeData* d = QGuiApplication::clipboard()->mimeData();
            return d && d->hasFormat(qt::kEditorClipboardFormat) && d->html().toStdString() == c.onDesktop;
        })) << QGuiApplication::clipboard()->mimeData()->html().toStdString();
        SelectInPage(view, component, c.pasteAt, 0);
        Keys(view, Qt::Key_V);
        ASSERT_TRUE(waitUntil([&] { return body() == c.after; })) << body();
        EXPECT_EQ(body().find("style="), std::string::npos);
    }

    // Another program's HTML on the desktop's clipboard comes in as that program wrote it.
    auto* other = new QMimeData;
    other->setHtml(QStringLiteral("<html><body><!--StartFragment--><i>from afar</i><!--EndFragment--></body></html>"));
    other->setText(QStringLiteral("from afar"));
    QGuiApplication::clipboard()->setMimeData(other);
    SelectInPage(view, component, "Copy", 0);
    Keys(view, Qt::Key_V);
    ASSERT_TRUE(waitUntil([&] { return body().find("<I>from afar</I>Copy") != std::string::npos; })) << body();
}
