// Table_test.cpp - the table feature in a real editor control: the state of every table command
// where the caret or selection stands, a table inserted through the dialog with the command's
// attributes and the user's remembered choices, bad numbers corrected in the dialog, table and
// cell properties over cells that differ, the context-menu entry and the menus reduced to the
// configured commands.
#include <gtest/gtest.h>

#include <functional>

#include "editor/commands/DhtmlTable.h"
#include "editor/commands/frmTable.h"
#include "editor/commands/tests/ListEntry.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/features/EditorFeatures.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/TBCreator.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/win32/Registry.h"
#include "toolbar/CommandItem.h"

namespace scrivane {
namespace {

using testing::ScrivanePage;
namespace dom = platform::dom;
namespace ui = platform::ui;

struct TableEditor {
    ScrivanePage page{true, [](CEditorClasses& classes) { registerEditorFeatures(classes); }};
    Scrivane& control;
    std::shared_ptr<dom::Document> dom;
    std::shared_ptr<CDhtmlTable> table;

    explicit TableEditor(const std::string& body, const std::string& config = "table.xml")
        : control(page.ready("<html><body>" + body + "</body></html>", config)),
          dom(control.EditingHost()->Component()->DOM()),
          table(std::dynamic_pointer_cast<CDhtmlTable>(control.Features()->Item("table"))) {}

    dom::Node* text(const std::string& word) {
        for (dom::Node* n = dom->body(); n; n = n->nextInTree(dom->body()))
            if (n->isText() && n->textContent().find(word) != std::string::npos) return n;
        return nullptr;
    }
    void caret(const std::string& word) {
        dom::Node* t = text(word);
        ASSERT_NE(t, nullptr) << word;
        dom->selection().setRange({t->shared_from_this(), 1}, {t->shared_from_this(), 1});
    }
    void across(const std::string& from, const std::string& to) {
        dom->selection().setRange({text(from)->shared_from_this(), 0}, {text(to)->shared_from_this(), 1});
    }
    // Runs the command while `user` acts in the dialog it shows.
    void run(const std::string& name, const std::string& argument = "", std::function<void(frmTable&)> user = {}) {
        if (user)
            page.loop.Post([this, user] {
                ASSERT_NE(table->Dialog(), nullptr);
                user(*table->Dialog());
            });
        std::string n = name, t = argument;
        std::int32_t d = 0;
        control.Features()->ExecCommand(n, t, d);
    }
    std::string body() { return dom->body()->innerHTML(); }
    std::string setting(const std::string& key) {
        return control.Framework()->Settings()->GetSetting("Scrivane", "Defaults", key, "(none)");
    }
};

const char* kTable =
    "<p>before</p><table id=\"t\"><tbody><tr><td>a1</td><td colspan=\"2\">b1</td></tr>"
    "<tr><td>a2</td><td>b2</td><td>c2</td></tr></tbody></table>";

TEST(TableFeature, StatesOfEveryCommandWhereTheSelectionStands) {
    struct Case {
        const char* command;
        std::int32_t outside, inCell, tableSelected;
    };
    const Case cases[] = {
        {"cmdtable", 3, 3, 3},           {"cmdinserttable", 3, 3, 3},      {"cmdinsertrow", 1, 3, 1},
        {"cmdinsertcolumn", 1, 3, 1},    {"cmdinsertcell", 1, 3, 1},       {"cmddeleterows", 1, 3, 1},
        {"cmddeletecolumns", 1, 3, 1},   {"cmddeletecells", 1, 3, 1},      {"cmdmergecells", 1, 1, 1},
        {"cmdsplitcell", 1, 3, 1},       {"cmdtableproperties", 1, 3, 3},  {"cmdcellproperties", 1, 3, 3},
    };
    TableEditor e(kTable);
    CTBCreator& menus = *e.control.Framework()->Menus();
    const std::function<void()> places[] = {
        [&] { e.caret("before"); },
        [&] { e.caret("b1"); },
        [&] { e.dom->selection().selectControls({e.dom->getElementById("t")}); },
    };
    for (int place = 0; place < 3; ++place) {
        places[place]();
        e.control.Framework()->RefreshCommandStatus();
        for (const Case& c : cases) {
            const std::int32_t expected = place == 0 ? c.outside : place == 1 ? c.inCell : c.tableSelected;
            std::string name = c.command;
            EXPECT_EQ(e.table->QueryStatus(name), expected) << c.command << " at place " << place;
            // The bars follow the component's own state of inserting a table, which a selected
            // table (a control) disables.
            const bool gray = std::string(c.command) == "cmdinserttable" && place == 2 ? true : expected != 3;
            EXPECT_EQ(menus.CommandItem(c.command)->CmdGray(), gray) << c.command << " at place " << place;
        }
    }
    std::string other = "cmdbold";
    EXPECT_EQ(e.table->QueryStatus(other), 0);

    // In the source view nothing is claimed, the bars are disabled and the context menu is bare.
    e.caret("a1");
    e.control.Framework()->ViewQuality(VIEW_RAW);
    e.control.Framework()->RefreshCommandStatus();
    for (const Case& c : cases) {
        std::string name = c.command, text;
        std::int32_t data = 0;
        EXPECT_EQ(e.table->ExecCommand(name, text, data), 0) << c.command;
        EXPECT_TRUE(menus.CommandItem(c.command)->CmdGray()) << c.command;
    }
    CContextMenu menu;
    menu.Framework(e.control.Framework());
    e.table->AddContextMenu(&menu);
    EXPECT_EQ(menu.Count(), 0);
    menu.Framework(nullptr);
}

TEST(TableFeature, InsertedFromTheDialogWithTheCommandsAttributesAndRememberedForTheNextTime) {
    TableEditor e("<p>here</p>");
    e.caret("here");
    std::string rows, cols, align, width;
    bool percent = false;
    e.run("cmdinserttable", "rows=\"3\" cols=\"4\" class=\"grid\"", [&](frmTable& d) {
        rows = d.NumRows.Text(), cols = d.NumCols.Text(), align = d.HAlign.Text(), width = d.TableWidth.Text();
        percent = d.optPercent.Value();
        d.BorderSize.Text("1");
        d.HAlign.UserSelect(testing::Entry(d.HAlign, "Left"));
        d.cmdOk.Value(true);
    });
    // The command's counts, the configured alignment, the first-time width.
    EXPECT_EQ(rows, "3");
    EXPECT_EQ(cols, "4");
    EXPECT_EQ(align, "Center");
    EXPECT_EQ(width, "100%");
    EXPECT_TRUE(percent);
    auto tables = e.dom->getElementsByTagName("table");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0]->attribute("class"), "grid");
    EXPECT_EQ(tables[0]->attribute("align"), "left");
    EXPECT_EQ(tables[0]->attribute("border"), "1");
    EXPECT_EQ(tables[0]->attribute("width"), "100%");
    auto trs = tables[0]->getElementsByTagName("tr");
    ASSERT_EQ(trs.size(), 3u);
    for (auto& tr : trs) {
        ASSERT_EQ(tr->children().size(), 4u);
        EXPECT_EQ(tr->children()[0]->innerHTML(), "&nbsp;");
        EXPECT_FALSE(tr->hasAttribute("class"));
    }
    EXPECT_EQ(e.setting("TableRows"), "3");
    EXPECT_EQ(e.setting("TableCols"), "4");
    const std::string remembered = e.setting("TableProperties");
    EXPECT_NE(remembered.find("border=\"1\""), std::string::npos) << remembered;
    EXPECT_NE(remembered.find("width=\"100%\""), std::string::npos) << remembered;
    EXPECT_EQ(remembered.find("grid"), std::string::npos) << remembered;

    // The next time: the remembered counts and border, but the configured alignment wins over
    // the remembered one. Cancel inserts nothing and remembers nothing new.
    const std::string before = e.body();
    e.run("cmdinserttable", "", [&](frmTable& d) {
        rows = d.NumRows.Text(), cols = d.NumCols.Text(), align = d.HAlign.Text();
        EXPECT_EQ(d.BorderSize.Text(), "1");
        d.NumRows.Text("7");
        d.cmdCancel.Value(true);
    });
    EXPECT_EQ(rows, "3");
    EXPECT_EQ(cols, "4");
    EXPECT_EQ(align, "Center");
    EXPECT_EQ(e.body(), before);
    EXPECT_EQ(e.setting("TableRows"), "3");
}

// The count and size boxes hold numbers within their limits whatever is typed; the table that
// goes in has the counts the boxes show, and the close box inserts nothing.
TEST(TableFeature, BadNumbersAreCorrectedInTheBoxesAndNeverReachTheTable) {
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"NumRows", "abc", "1"},      {"NumRows", "0", "1"},         {"NumRows", "100000", "99"},
        {"NumRows", "-5", "5"},       {"NumCols", "abc", "1"},       {"NumCols", "100000", "25"},
        {"NumCols", "-30", "25"},     {"BorderSize", "100000", "999"}, {"BorderSize", "x", "0"},
        {"CellPadding", "-7", "7"},   {"CellSpacing", "123456", "9999"},
    };
    TableEditor e("<p>here</p>");
    e.caret("here");
    const std::string before = e.body();
    e.run("cmdinserttable", "", [&](frmTable& d) {
        for (const Case& c : cases) {
            auto& box = d.Get<ui::TextBox>(c.box);
            box.Text(c.typed);
            EXPECT_EQ(box.Text(), c.shown) << c.box << " typed " << c.typed;
        }
        d.UserClose();
    });
    EXPECT_EQ(e.body(), before);
    e.run("cmdinserttable", "", [&](frmTable& d) {
        d.NumRows.Text("100000");
        d.NumCols.Text("abc");
        d.cmdOk.Value(true);
    });
    auto trs = e.dom->getElementsByTagName("tr");
    EXPECT_EQ(trs.size(), 99u);
    ASSERT_FALSE(trs.empty());
    EXPECT_EQ(trs[0]->children().size(), 1u);
}

TEST(TableFeature, TablePropertiesShowTheRowsAndWriteOnlyAttributes) {
    TableEditor e("<table border=\"1\" style=\"width: 300px; color: red\"><tr><td>a1</td></tr><tr><td>a2</td></tr>"
             "<tr><td>a3</td></tr></table>");
    e.caret("a2");
    e.run("cmdtableproperties", "", [&](frmTable& d) {
        EXPECT_EQ(d.NumRows.Text(), "3");
        EXPECT_FALSE(d.NumRows.Enabled());
        EXPECT_FALSE(d.NumCols.Visible());
        EXPECT_EQ(d.BorderSize.Text(), "1");
        EXPECT_EQ(d.Caption(), "Table Properties");
        d.BorderSize.Text("2");
        d.cmdOk.Value(true);
    });
    auto t = e.dom->getElementsByTagName("table").at(0);
    EXPECT_EQ(t->attribute("border"), "2");
    // The configured default alignment the table lacked is written; no row count is.
    EXPECT_EQ(t->attribute("align"), "center");
    EXPECT_FALSE(t->hasAttribute("rows"));
    EXPECT_EQ(t->getElementsByTagName("tr").size(), 3u);
    // The style width moved to the width attribute, and no style width overrides it.
    EXPECT_EQ(t->attribute("width"), "300");
    EXPECT_EQ(t->attribute("style").find("width"), std::string::npos) << t->attribute("style");
    // Without a table the command does nothing.
    e.dom->selection().setRange({e.dom->body()->shared_from_this(), 0}, {e.dom->body()->shared_from_this(), 0});
    e.run("cmdtableproperties");
    EXPECT_EQ(e.table->Dialog(), nullptr);
}

// Fields the selected cells do not share stay blank, and every cell keeps its own value there.
// The selection from x1 to y1 covers the grid's rectangle of both: y2 beside x1's second row too.
TEST(TableFeature, CellPropertiesOverCellsThatDiffer) {
    TableEditor e("<table><tr><td align=\"left\" rowspan=\"2\" valign=\"center\">x1</td>"
             "<td align=\"right\" nowrap valign=\"center\">y1</td></tr><tr><td valign=\"center\">y2</td></tr>"
             "<tr><td>z1</td><td>z2</td></tr></table>");
    e.across("x1", "y1");
    bool alignBlank = false, rowSpanBlank = false;
    std::string valign, rowSpan;
    int wrap = -1;
    e.run("cmdcellproperties", "", [&](frmTable& d) {
        EXPECT_EQ(d.Caption(), "Cell Properties");
        EXPECT_TRUE(d.chkWordWrap.Visible());
        EXPECT_FALSE(d.BorderSize.Visible());
        alignBlank = d.Field("align")->IsIndeterminate(), rowSpanBlank = d.Field("rowSpan")->IsIndeterminate();
        valign = d.VAlign.Text(), rowSpan = d.NumRows.Text(), wrap = d.chkWordWrap.Value();
        d.Get<ui::TextBox>("TableWidth").Text("40%");
        d.cmdOk.Value(true);
    });
    EXPECT_TRUE(alignBlank);
    EXPECT_TRUE(rowSpanBlank);
    EXPECT_EQ(valign, "middle");  // "center" shown as the list's "middle"
    EXPECT_EQ(rowSpan, "");
    EXPECT_EQ(wrap, ui::check::Grayed);
    auto cells = e.dom->getElementsByTagName("td");
    EXPECT_EQ(cells[0]->attribute("align"), "left");
    EXPECT_EQ(cells[1]->attribute("align"), "right");
    EXPECT_EQ(cells[0]->attribute("rowspan"), "2");
    EXPECT_FALSE(cells[1]->hasAttribute("rowspan"));
    EXPECT_TRUE(cells[1]->hasAttribute("nowrap"));
    EXPECT_EQ(cells[0]->attribute("width"), "40%");
    EXPECT_EQ(cells[1]->attribute("width"), "40%");
    EXPECT_EQ(cells[2]->attribute("width"), "40%");
    EXPECT_FALSE(cells[3]->hasAttribute("width"));

    // Ticking Word Wrap writes noWrap "False" to both: the cell that had it loses it.
    e.across("x1", "y1");
    e.run("cmdcellproperties", "", [&](frmTable& d) {
        d.chkWordWrap.UserClick();
        d.cmdOk.Value(true);
    });
    EXPECT_FALSE(e.dom->getElementsByTagName("td")[1]->hasAttribute("nowrap"));
    EXPECT_EQ(e.dom->getElementsByTagName("td")[0]->attribute("align"), "left");
}

// Rows Spanned and Columns Spanned change the table's grid: the cells a span comes to cover give
// it their words and go, so that no cell of the rows below or beside moves a column.
TEST(TableFeature, CellPropertiesSpansKeepTheGrid) {
    const struct {
        const char* rows;
        const char* columns;
        const char* markup;
    } cases[] = {
        {"2", "", "rowspan=2>cone d1</TD><TD>ctwo</TD><TD>cthree</TD></TR><TR><TD>d2</TD><TD>d3</TD></TR>"},
        {"", "2", "colspan=2>cone ctwo</TD><TD>cthree</TD></TR><TR><TD>d1</TD><TD>d2</TD><TD>d3</TD></TR>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " by " + c.columns);
        TableEditor e("<table><tr><th colspan=\"2\">Ahead</th><th>Chead</th></tr><tr><td>cone</td><td>ctwo</td><td>cthree</td></tr>"
                      "<tr><td>d1</td><td>d2</td><td>d3</td></tr></table>");
        e.caret("cone");
        e.run("cmdcellproperties", "", [&](frmTable& d) {
            if (*c.rows) d.NumRows.Text(c.rows);
            if (*c.columns) d.NumCols.Text(c.columns);
            d.cmdOk.Value(true);
        });
        const std::string html = e.dom->getElementsByTagName("table")[0]->innerHTML();
        EXPECT_NE(html.find(c.markup), std::string::npos) << html;
    }
}

TEST(TableFeature, ContextMenuEntryAndItsPopup) {
    TableEditor e(kTable);
    auto entries = [&] {
        CContextMenu menu;
        menu.Framework(e.control.Framework());
        e.table->AddContextMenu(&menu);
        std::vector<std::string> names;
        for (const auto& entry : menu) names.push_back(entry.item->Command);
        menu.Framework(nullptr);
        return names;
    };
    e.caret("before");
    EXPECT_TRUE(entries().empty());
    e.caret("a2");
    EXPECT_EQ(entries(), (std::vector<std::string>{"cmdtable"}));
    e.run("cmdtable");
    ASSERT_NE(e.table->TablePopup(), nullptr);
    EXPECT_EQ(e.table->TablePopup()->Count(), 11);
    EXPECT_TRUE(e.table->TablePopup()->Item("cmdmergecells")->CmdGray());
    EXPECT_FALSE(e.table->TablePopup()->Item("cmdinsertrow")->CmdGray());
}

TEST(TableFeature, OnlyTheConfiguredCommandsAreOfferedOnceTheBarsWereSeen) {
    TableEditor e(kTable, "tablerow.xml");
    e.caret("a2");
    e.control.Framework()->RefreshCommandStatus();
    EXPECT_TRUE(e.table->Pruned());
    CContextMenu menu;
    menu.Framework(e.control.Framework());
    e.table->AddContextMenu(&menu);
    EXPECT_EQ(menu.Count(), 0);
    menu.Framework(nullptr);
    e.run("cmdtable");
    ASSERT_NE(e.table->TablePopup(), nullptr);
    EXPECT_EQ(e.table->TablePopup()->Count(), 1);
    EXPECT_TRUE(e.table->TablePopup()->Exists("cmdinsertrow"));
}

// A custom tag's table placeholder is not a table to edit: the bars offer only a new table.
TEST(TableFeature, ACustomTagsTablePlaceholder) {
    TableEditor e("<table ctagnomen=\"news\"><tr><td>n1</td></tr></table>");
    e.caret("n1");
    e.control.Framework()->RefreshCommandStatus();
    CTBCreator& menus = *e.control.Framework()->Menus();
    for (const auto& entry : e.table->Entries()) {
        const bool enabled = entry.CommandName == "cmdtable" || entry.CommandName == "cmdinserttable";
        EXPECT_EQ(menus.CommandItem(entry.CommandName)->CmdGray(), !enabled) << entry.CommandName;
    }
    std::string row = "cmdinsertrow";
    EXPECT_EQ(e.table->QueryStatus(row), 3);
}

}  // namespace
}  // namespace scrivane

namespace scrivane {
namespace {

// The width box follows its unit buttons, and a typed width chooses the unit.
TEST(TableDialog, TheWidthBoxAndItsUnits) {
    struct Case {
        const char* typed;
        int unit;  // -1: none chosen, else 0 not specified, 1 percent, 2 pixels
        const char* shown;
        int selected;
    };
    const Case cases[] = {
        {"50%", -1, "50%", 1}, {"120", -1, "120", 2}, {"120", 1, "120%", 1}, {"50%", 2, "50", 2},
        {"50%", 0, "", 0},     {"", 1, "100%", 1},    {"", 2, "800", 2},     {"abc", 2, "0", 2},
        {"7.6", 2, "8", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " unit " + std::to_string(c.unit));
        CFramework fw;
        frmTable d;
        fw.LoadForm(d);
        d.Init(frmTable::CellProperties, fw);
        d.TableWidth.Text(c.typed);
        ui::OptionButton* units[] = {&d.optNotSpecified, &d.optPercent, &d.optPixels};
        if (c.unit >= 0) units[c.unit]->UserClick();
        EXPECT_EQ(d.TableWidth.Text(), c.shown);
        EXPECT_TRUE(units[c.selected]->Value());
        d.Unload();
    }
}

}  // namespace
}  // namespace scrivane
