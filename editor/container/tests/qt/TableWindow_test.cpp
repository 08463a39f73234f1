// TableWindow_test.cpp - scrivane on a desktop with a window manager: a table typed into and
// changed from the table bar with the display's own keyboard and mouse, the saved file compared.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <sstream>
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

// Opens the table's page with the caret at the end of `word`, lets the hands do what `doing`
// gives (up to and with the save) and compares the saved file's table; `name` names the snapshot.
void SavedAfter(const std::string& name, const char* word, const std::function<QStringList(OpenWindow&)>& doing,
                const std::string& table) {
    OpenWindow w(OpenWindow::File{"page.html", Page(kTable)}, "", true);
    DesktopDialogs dialogs({}, {}, name, true);
    ToTheEndOf(w, word);
    Hands hands;
    hands.start(doing(w));
    ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page), SavedPage("<html>", "Table", table));
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(name)));
}

}  // namespace

// A writer types a cell's words fast and clicks Insert Row at once, then types on: the words typed
// before the click stay in their cell, the new row comes above it, and what comes after the click
// goes into the new row, in the column the caret stood in.
TEST(TableWindow, InsertRowActsAfterTheKeysTypedBeforeIt) {
    SavedAfter("table-insert-row", "Alpha",
               [](OpenWindow& w) {
                   return Then({"space", "8", "space", "k"}) + ClickOn(w.tool("tablebar", "cmdinsertrow")) + Then({"m", "ctrl+s"});
               },
               "<table border=\"1\">\n<tr>\n<td>m</td>\n<td></td>\n</tr>\n\n<tr>\n<td>Alpha 8 k</td>\n<td>Beta</td>\n</tr>\n\n"
               "<tr>\n<td>Gamma</td>\n<td>Delta</td>\n</tr>\n</table>");
}

// Insert Column clicked from a cell puts the caret into the new column, in the row it stood in:
// the letters typed next go there, and Delete Columns right after takes the new column away, not
// the writer's own.
TEST(TableWindow, InsertColumnTakesTheCaretIntoTheNewColumn) {
    const struct {
        const char* how;
        QStringList after;  // the hands' doing after Insert Column, up to the save
        std::string table;
    } cases[] = {
        {"typed into", {"n"},
         "<table border=\"1\">\n<tr>\n<td></td>\n<td>Alpha</td>\n<td>Beta</td>\n</tr>\n\n<tr>\n<td>n</td>\n<td>Gamma</td>\n"
         "<td>Delta</td>\n</tr>\n</table>"},
        {"deleted again", {},
         "<table border=\"1\">\n<tr>\n<td>Alpha</td>\n<td>Beta</td>\n</tr>\n\n<tr>\n<td>Gamma</td>\n<td>Delta</td>\n</tr>\n"
         "</table>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SavedAfter(std::string("table-insert-column-") + std::to_string(&c - cases), "Gamma",
                   [&](OpenWindow& w) {
                       QStringList hands = ClickOn(w.tool("tablebar", "cmdinsertcolumn"));
                       if (c.after.isEmpty()) hands += ClickOn(w.tool("tablebar", "cmddeletecolumns"));
                       return hands + Then(c.after + QStringList{"ctrl+s"});
                   },
                   c.table);
    }
}

// Tab in the table's last cell adds a row like the last to go on in: the words typed next fill its
// first cell, a second Tab its next one, and a cell left untyped is saved empty, as after Insert Row.
TEST(TableWindow, TabInTheLastCellAddsARow) {
    const struct {
        const char* how;
        QStringList after;  // the hands' doing after the Tab, up to the save
        std::string row;
    } cases[] = {
        {"its first cell typed into", {"E", "p", "s"}, "<tr>\n<td>Eps</td>\n<td></td>\n</tr>"},
        {"both cells typed into", {"E", "p", "s", "Tab", "Z"}, "<tr>\n<td>Eps</td>\n<td>Z</td>\n</tr>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SavedAfter(std::string("table-tab-") + std::to_string(&c - cases), "Delta",
                   [&](OpenWindow&) { return Then(QStringList{"space", "4", "Tab"} + c.after + QStringList{"ctrl+s"}); },
                   "<table border=\"1\">\n<tr>\n<td>Alpha</td>\n<td>Beta</td>\n</tr>\n\n<tr>\n<td>Gamma</td>\n<td>Delta 4</td>\n"
                   "</tr>\n\n" + c.row + "\n</table>");
    }
}

// Cells of a row selected with a click in one and a Shift+click in another can be merged from the
// bar: its Merge Cells comes on for the selection, whichever way it was made, and the merged cell
// holds the cells' text in their order.
TEST(TableWindow, CellsSelectedWithShiftClickCanBeMerged) {
    const std::string three =
        "<table border=\"1\"><tr><td>Alpha</td><td>Beta</td><td>Gamma</td></tr><tr><td>Delta</td><td>Eps</td><td>Zeta</td></tr></table>";
    const struct {
        const char* how;
        const char* from;  // the word clicked first
        const char* to;    // the word Shift+clicked
        bool atOnce;       // the Shift+click follows the click without a wait for the caret
        std::string first; // the saved table's first row
        bool menu = false; // chosen from the bar's table menu, else by the bar's own button
    } cases[] = {
        {"to the next cell", "Alpha", "Beta", false,
         "<tr>\n<td colspan=\"2\">Alpha Beta</td>\n<td>Gamma</td>\n</tr>"},
        {"to the last cell of three", "Alpha", "Gamma", false, "<tr>\n<td colspan=\"3\">Alpha Beta Gamma</td>\n</tr>"},
        {"backwards", "Beta", "Alpha", false, "<tr>\n<td colspan=\"2\">Alpha Beta</td>\n<td>Gamma</td>\n</tr>"},
        {"at once after the click", "Beta", "Gamma", true,
         "<tr>\n<td>Alpha</td>\n<td colspan=\"2\">Beta Gamma</td>\n</tr>"},
        {"from the table menu", "Alpha", "Beta", false, "<tr>\n<td colspan=\"2\">Alpha Beta</td>\n<td>Gamma</td>\n</tr>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        OpenWindow w(OpenWindow::File{"page.html", Page(three)}, "", true);
        DesktopDialogs dialogs({}, {}, "table-merge", true);
        ASSERT_NE(w.tool("tablebar", "cmdmergecells"), nullptr);
        // The bar as the program shows it, not rebuilt by the test: its state is the program's own.
        auto merge = [&] { return w.bars->widgetOf("tablebar", "cmdmergecells"); };
        const QPoint from = w.input()->mapToGlobal(w.wordAt(c.from)), to = w.input()->mapToGlobal(w.wordAt(c.to));
        Hands hands;
        if (!c.atOnce) {
            hands.start(ClickAt(from));
            ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
            w.settle();
            hands.start(QStringList{"keydown", "shift"} + ClickAt(to) + QStringList{"keyup", "shift"});
        } else {
            hands.start(ClickAt(from) + QStringList{"keydown", "shift"} + ClickAt(to) + QStringList{"keyup", "shift"});
        }
        ASSERT_TRUE(w.until([&] { return hands.done() && merge() && merge()->isEnabled(); }, 60000))
            << "Merge Cells stayed off for " << w.view->evaluate("String(getSelection())");
        if (c.menu) {
            // The menu's entry, enabled as the bar's button is, chosen with the keys once it shows.
            bool chosen = false;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, [&] {
                QMenu* menu = w.bars->shownPopup();
                if (chosen || !menu || !menu->isVisible()) return;
                for (QAction* a : menu->actions())
                    if (a->text() == "Merge Cells") {
                        chosen = true;
                        EXPECT_TRUE(a->isEnabled()) << "the menu's Merge Cells is off";
                        menu->setActiveAction(a);
                        QTest::keyClick(menu, Qt::Key_Return);
                    }
            });
            look.start(50);
            hands.start(ClickOn(w.tool("tablebar", "cmdtable")));
            ASSERT_TRUE(w.until([&] { return chosen && hands.done(); }, 60000)) << "the table menu did not show";
            look.stop();
            w.settle();
            hands.start(Then({"ctrl+s"}));
        } else {
            hands.start(ClickOn(merge()) + Then({"ctrl+s"}));
        }
        ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
        EXPECT_EQ(Read(w.page), SavedPage("<html>", "Table",
                                          "<table border=\"1\">\n" + c.first +
                                              "\n\n<tr>\n<td>Delta</td>\n<td>Eps</td>\n<td>Zeta</td>\n</tr>\n</table>"));
        EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        EXPECT_TRUE(w.window->RenderToPng(SnapshotPath(std::string("table-merge-") + std::to_string(&c - cases))));
    }
}

// The table bar's states are the selection's from the page's start, whatever moves it: Merge and
// Split are off before the caret was ever in a table, Insert Row comes on with a click into a
// cell and goes off again with the keys that leave the table, Merge comes on for two cells
// selected with Shift and the arrow keys, Split for the merged cell a command left the caret in.
// The bar is read as the program shows it, never rebuilt by the test.
TEST(TableWindow, TheBarsStatesFollowEveryChangeOfSelection) {
    OpenWindow w(OpenWindow::File{"page.html", Page("<p>Before</p>" + kTable)}, "", true);
    DesktopDialogs dialogs({}, {}, "table-states", true);
    ASSERT_NE(w.tool("tablebar", "cmdmergecells"), nullptr);
    auto on = [&](const char* name) {
        QWidget* tool = w.bars->widgetOf("tablebar", name);
        return tool && tool->isEnabled();
    };
    auto shown = [&](bool insert, bool merge, bool split) {
        return w.until([&] { return on("cmdinsertrow") == insert && on("cmdmergecells") == merge && on("cmdsplitcell") == split; },
                       60000);
    };
    EXPECT_TRUE(shown(false, false, false)) << "at the start";
    Hands hands;
    hands.start(ClickAt(w.input()->mapToGlobal(w.wordAt("Gamma"))));
    EXPECT_TRUE(w.until([&] { return hands.done(); }, 60000));
    EXPECT_TRUE(shown(true, false, false)) << "after a click into a cell";
    hands.start(Then({"ctrl+Home"}));
    EXPECT_TRUE(shown(false, false, false)) << "after the keys took the caret out of the table";
    hands.start(ClickAt(w.input()->mapToGlobal(w.wordAt("Gamma"))) + Then({"End", "shift+Right", "shift+Right"}));
    EXPECT_TRUE(w.until([&] { return hands.done(); }, 60000));
    EXPECT_TRUE(shown(true, true, false)) << "after Shift+Right into the next cell: " << w.view->evaluate("String(getSelection())");
    hands.start(ClickOn(w.bars->widgetOf("tablebar", "cmdmergecells")));
    EXPECT_TRUE(w.until([&] { return hands.done(); }, 60000));
    EXPECT_TRUE(shown(true, false, true)) << "after Merge Cells";
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
}

// Shift+Right from the end of a cell extends the selection into the next cell (the next row's
// first after a row's last), Shift+Left from a cell's start into the cell before (the row before's
// last after a row's first); either leaves its anchor where the caret stood: the other Shift+arrow
// as often brings back the caret there, and the letter typed then goes there. A letter typed at
// once over the selection takes the place of what it covers (the one letter of the cell reached).
TEST(TableWindow, ShiftFromACellsEdgeKeepsTheAnchor) {
    const struct {
        const char* word;
        bool atEnd;         // the caret starts at the word's end (else at its start)
        const char* next;   // what the selection reaches into
        const char* back;   // the cells after the way back and the letter
        const char* over;   // the cells after the letter typed over the selection
    } cases[] = {
        {"Alpha", true, "Beta", "AlphaX Beta Gamma Delta", "AlphaX eta Gamma Delta"},
        {"Beta", true, "Gamma", "Alpha BetaX Gamma Delta", "Alpha BetaX amma Delta"},
        {"Delta", false, "Gamma", "Alpha Beta Gamma XDelta", "Alpha Beta GammX Delta"},
        {"Gamma", false, "Beta", "Alpha Beta XGamma Delta", "Alpha BetX Gamma Delta"},
    };
    for (const auto& c : cases) {
        for (const bool goBack : {true, false}) {
            SCOPED_TRACE(std::string(c.word) + (goBack ? ", back" : ", over"));
            OpenWindow w(OpenWindow::File{"page.html", Page(kTable)}, "", true);
            DesktopDialogs dialogs({}, {}, "table-shift-edge", true);
            ToTheEndOf(w, c.word);
            Hands hands;
            if (!c.atEnd) {
                hands.start(Then({"Home"}));
                ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
                w.settle();
            }
            const char* away = c.atEnd ? "shift+Right" : "shift+Left";
            const char* back = c.atEnd ? "shift+Left" : "shift+Right";
            const std::string anchor = "(function () { var s = getSelection(); return s.anchorNode.textContent + ' ' + "
                                       "s.anchorOffset + ' ' + s.focusNode.textContent; })()";
            const std::string expected =
                std::string(c.word) + " " + std::to_string(c.atEnd ? std::strlen(c.word) : 0) + " " + c.next;
            for (int press = 1; press <= 2; ++press) {
                hands.start(Then({away}));
                ASSERT_TRUE(w.until([&] { return hands.done(); }, 60000));
                w.settle();
                EXPECT_EQ(w.view->evaluate(anchor), expected) << "after " << away << " " << press;
            }
            hands.start(goBack ? Then({back, back, "X", "ctrl+s"}) : Then({"X", "ctrl+s"}));
            ASSERT_TRUE(w.until([&] { return hands.done() && w.form->Saves() == 1; }, 60000)) << BodyText(w) << "; " << WhereTheKeysGo();
            std::istringstream cells(goBack ? c.back : c.over);
            std::string cell[4];
            cells >> cell[0] >> cell[1] >> cell[2] >> cell[3];
            EXPECT_EQ(Read(w.page), SavedPage("<html>", "Table",
                                              "<table border=\"1\">\n<tr>\n<td>" + cell[0] + "</td>\n<td>" + cell[1] +
                                                  "</td>\n</tr>\n\n<tr>\n<td>" + cell[2] + "</td>\n<td>" + cell[3] +
                                                  "</td>\n</tr>\n</table>"));
            EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
        }
    }
}
