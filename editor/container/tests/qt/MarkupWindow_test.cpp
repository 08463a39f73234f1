// MarkupWindow_test.cpp - the page's markup kept through the scrivane window as a user works in
// it, offscreen: a word copied and pasted with the keys is saved as the page's own markup, never
// as the engine's computed styles.
#include <gtest/gtest.h>

#include <QTest>
#include <QWebEngineView>

#include <string>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/OpenWindow.h"

using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::Read;

namespace {

// The saved file around the second paragraph.
const char* const kSavedHead =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>\r\n<head>\r\n<title>Page</title>\r\n"
    "<style type=\"text/css\">\r\np { color: navy; font-family: serif } .lead { font-size: 20px }\r\n</style>\r\n"
    "</head>\r\n<body><p class=\"lead\">A <b>bold</b> word to copy</p>\r\n\r\n";
const char* const kSavedEnd = "\r\n</body>\r\n</html>\r\n\r\n";

// A point right of the end of the page's last paragraph, where a click puts the caret at its end.
QPoint AfterLastParagraph(OpenWindow& w) {
    const QString at = QString::fromStdString(w.view->evaluate(
        "(function(){var p=document.querySelectorAll('p');var r=document.createRange();"
        "r.selectNodeContents(p[p.length-1]);var b=r.getBoundingClientRect();"
        "return Math.round(b.right+30)+','+Math.round(b.top+b.height/2);})()"));
    const auto parts = at.split(',');
    return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

}  // namespace

TEST(MarkupWindow, AWordCopiedAndPastedWithTheKeysIsSavedAsThePagesMarkup) {
    OpenWindow w("<p class=\"lead\">A <b>bold</b> word to copy</p>\n<p>Paste here</p>",
                 "<style>p { color: navy; font-family: serif } .lead { font-size: 20px }</style>");
    ASSERT_NE(w.view, nullptr);
    struct Case {
        const char* word;   // selected, copied with Ctrl+C and pasted with Ctrl+V at the end of
        const char* saved;  // the second paragraph, which is saved so
    } cases[] = {
        {"copy", "<p>Paste herecopy</p>"},
        {"bold", "<p>Paste herecopy<b>bold</b></p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        w.selectWord(w.wordAt(c.word));
        ASSERT_TRUE(w.until([&] { return w.selected() == c.word; })) << w.selected();
        QTest::keyClick(w.input(), Qt::Key_C, Qt::ControlModifier);
        w.settle();
        QTest::mouseClick(w.input(), Qt::LeftButton, {}, AfterLastParagraph(w));
        ASSERT_TRUE(w.until([&] {
            auto& r = w.dom().selection().range();
            return r.collapsed() && r.start.node && r.start.node->isText() &&
                   r.start.offset == r.start.node->textContent().size() &&
                   w.dom().getElementsByTagName("p").back()->contains(r.start.node.get());
        }));
        QTest::keyClick(w.input(), Qt::Key_V, Qt::ControlModifier);
        w.settle();
        w.click("filebar", "cmdsave");
        ASSERT_TRUE(w.until([&] { return !w.form->Editor().IsDirty(); }));
        EXPECT_EQ(Read(w.page), std::string(kSavedHead) + c.saved + kSavedEnd);
    }
}
