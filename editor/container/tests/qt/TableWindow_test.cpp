// TableWindow_test.cpp - scrivane on a desktop with a window manager: a table typed into and
// changed from the table bar with the display's own keyboard and mouse, the saved file compared.
#include <gtest/gtest.h>

#include <QTest>

#include <string>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"

using namespace scrivane::container::testing;

namespace {

const std::string kTable =
    "<table border=\"1\"><tr><td>Alpha</td><td>Beta</td></tr><tr><td>Gamma</td><td>Delta</td></tr></table>";

std::string Page(const std::string& body) {
    return "<html><head><title>Table</title></head><body>" + body + "</body></html>";
}

}  // namespace

// A writer types a cell's words fast and clicks Insert Row at once, then types on: the words typed
// before the click stay in their cell, the new row comes above it, and what comes after the click
// goes into the new row, in the column the caret stood in.
TEST(TableWindow, InsertRowActsAfterTheKeysTypedBeforeIt) {
    OpenWindow w(OpenWindow::File{"page.html", Page(kTable)}, "", true);
    DesktopDialogs dialogs({}, {}, "table-insert-row", true);
    ToTheEndOf(w, "Alpha");
    Hands hands;
    hands.start(Then({"space", "8", "space", "k"}) + ClickOn(w.tool("tablebar", "cmdinsertrow")) + Then({"m", "ctrl+s"}));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Table",
                                      "<table border=\"1\">\n<tr>\n<td>m</td>\n<td></td>\n</tr>\n\n<tr>\n<td>Alpha 8 k</td>\n"
                                      "<td>Beta</td>\n</tr>\n\n<tr>\n<td>Gamma</td>\n<td>Delta</td>\n</tr>\n</table>"));
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("table-insert-row")));
}
