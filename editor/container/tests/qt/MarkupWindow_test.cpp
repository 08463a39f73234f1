// MarkupWindow_test.cpp - the page's markup kept through the scrivane window as a user works in
// it, offscreen: a word copied and pasted with the keys is saved as the page's own markup, never
// as the engine's computed styles.
#include <gtest/gtest.h>

#include <QTest>
#include <QWebEngineView>

#include <string>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"

using scrivane::container::testing::OpenWindow;
using scrivane::container::testing::Read;
using scrivane::container::testing::kSavedDoctype;

namespace {

// The saved file around the second paragraph.
const std::string kSavedHead =
    kSavedDoctype + "<html>\n<head>\n<title>Page</title>\n"
    "<style type=\"text/css\">\np { color: navy; font-family: serif } .lead { font-size: 20px }\n</style>\n"
    "</head>\n<body><p class=\"lead\">A <b>bold</b> word to copy</p>\n\n";
const char* const kSavedEnd = "\n</body>\n</html>\n\n";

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

// A table as the table commands leave it, a bookmark and a custom tag, as the user sees them: the
// outlines of a table without a border and of its cells, a row inserted whose cell takes a click
// and the keys, and with Details the bookmark marked and the tag's name as written; the saved
// file holds the page's markup and the user's typing, none of what the view showed.
TEST(MarkupWindow, TablesBookmarksAndCustomTagsAreSeenWhileEditingAndNotSaved) {
    OpenWindow w("<p>Prices<a name=\"top\"></a> and <site:price currency=\"EUR\">12</site:price> today</p>\n"
                 "<table><tr><td>Apples</td><td>Pears</td></tr></table>");
    ASSERT_NE(w.view, nullptr);
    EXPECT_TRUE(w.form->Editor().EditingHost()->Component()->ShowBorders());
    auto outline = [&](const std::string& selector) {
        return w.view->evaluate("getComputedStyle(document.querySelector('" + selector + "')).outlineStyle");
    };
    ASSERT_TRUE(w.until([&] { return outline("td") == "dotted"; })) << outline("td");
    EXPECT_EQ(outline("table"), "dotted");
    // The Outlines button stands latched, and takes them away and back.
    auto borders = w.form->Editor().Framework()->Menus()->CommandItem("cmdshowborders");
    ASSERT_NE(borders, nullptr);
    ASSERT_TRUE(w.until([&] { return borders->CmdToggledOn(); }));
    w.click("viewbar", "cmdshowborders");
    ASSERT_TRUE(w.until([&] { return outline("td") == "none"; })) << outline("td");
    w.click("viewbar", "cmdshowborders");
    ASSERT_TRUE(w.until([&] { return outline("td") == "dotted"; })) << outline("td");

    // A row inserted above the first, the caret in it: what is typed next fills its cell.
    QTest::mouseClick(w.input(), Qt::LeftButton, {}, w.wordAt("Apples"));
    w.settle();
    ASSERT_TRUE(w.until([&] { return w.tool("tablebar", "cmdinsertrow")->isEnabled(); }));
    w.click("tablebar", "cmdinsertrow");
    ASSERT_EQ(w.dom().getElementsByTagName("tr").size(), 2u);
    const std::string height = w.view->evaluate("String(document.querySelector('td').getBoundingClientRect().height)");
    EXPECT_GT(std::stod(height), 10.0) << height;
    QTest::keyClicks(w.input(), "Fruit");
    ASSERT_TRUE(w.until([&] { return w.dom().getElementsByTagName("td").front()->innerText().find("Fruit") != std::string::npos; }))
        << w.dom().body()->innerHTML();
    w.settle();
    ASSERT_TRUE(w.window->RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-table-outlines.png"));

    // Details: the bookmark marked, the tag's name as the page writes it.
    auto pseudo = [&](const std::string& selector) {
        return w.view->evaluate("getComputedStyle(document.querySelector('" + selector + "'),'::before').content");
    };
    EXPECT_EQ(pseudo("a[name]"), "none");
    w.click("viewbar", "cmdshowdetails");
    ASSERT_TRUE(w.until([&] { return w.form->Editor().EditingHost()->Component()->ShowDetails(); }));
    ASSERT_TRUE(w.until([&] { return pseudo("a[name]") != "none"; })) << pseudo("a[name]");
    EXPECT_EQ(pseudo("span[ctagnomen]"), "\"site:price\"");
    w.settle();
    ASSERT_TRUE(w.window->RenderToPng(std::string(VORPIX_BINARY_DIR) + "/snapshots/scrivane/scrivane-details.png"));

    w.click("filebar", "cmdsave");
    ASSERT_TRUE(w.until([&] { return !w.form->Editor().IsDirty(); }));
    EXPECT_EQ(Read(w.page),
              kSavedDoctype + std::string("<html>\n<head>\n"
                          "<title>Page</title>\n</head>\n<body><p>Prices<a name=\"top\"></a> and "
                          "<site:price currency=\"EUR\">12</site:price> today</p>\n\n<table>\n<tr>\n"
                          "<td>Fruit</td>\n<td></td>\n</tr>\n\n<tr>\n<td>Apples</td>\n"
                          "<td>Pears</td>\n</tr>\n</table>\n</body>\n</html>\n\n"));
}
