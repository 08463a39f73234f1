// TableEditing_test.cpp - the editing component's table commands on a 3 by 3 table, with the
// caret in the first, middle and last row or column: the grid after each command, then one undo
// back to the table as it was.
#include <gtest/gtest.h>

#include <string>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/tests/TextOf.h"

using namespace platform::dom;
namespace com = platform::com;
using platform::dom::testing::textOf;

namespace {

// The undo check compares the body's markup with this text character for character, so its
// upper-case tags, explicit TBODY and lack of white space have to match what innerHTML writes.
// Each cell has a text of its own, which lets a test name a cell by its text.
const char* kTable =
    "<TABLE><TBODY>"
    "<TR><TD>a1</TD><TD>b1</TD><TD>c1</TD></TR>"
    "<TR><TD>a2</TD><TD>b2</TD><TD>c2</TD></TR>"
    "<TR><TD>a3</TD><TD>b3</TD><TD>c3</TD></TR>"
    "</TBODY></TABLE>";

// The table as rows of cells: "a1 b1 c1 / ..."; an empty cell is "_", a spanned one "x*2".
std::string grid(Document& d) {
    auto tables = d.getElementsByTagName("table");
    if (tables.empty()) return "(no table)";
    std::string out;
    // The search reaches rows at any depth, so the result is one table's grid only while no table
    // is nested in the first one.
    for (auto& row : tables[0]->getElementsByTagName("tr")) {
        if (!out.empty()) out += " / ";
        std::string line;
        for (auto& cell : row->children()) {
            if (!line.empty()) line += " ";
            std::string text = cell->textContent();
            line += text.empty() ? "_" : text;
            // The span follows the whole text of the cell: "a1 b1*2" is one cell holding "a1 b1"
            // over two columns, not two cells. Row spans are not written.
            if (cell->hasAttribute("colspan")) line += "*" + cell->attribute("colspan");
        }
        out += line;
    }
    return out;
}

void caretIn(Document& d, const std::string& cell) {
    auto t = textOf(d, cell);
    // Both ends are the same point, between the letter and the digit of a text such as "b2", so
    // nothing is selected.
    d.selection().setRange({t, 1}, {t, 1});
}

struct TableCommand {
    const char* command;
    std::int32_t id;
    const char* from;  // the cell holding the caret, or "from-to" for a selection across cells
    const char* expected;
};

// Inserted rows, columns and cells go before the caret's own, even from c3. The cell commands
// touch a single row and leave it uneven: inserting at b2 gives the second row four cells, and
// deleting a2-b2 leaves it only c2.
const TableCommand kTableCommands[] = {
    {"insert row", decmd::InsertRow, "a1", "_ _ _ / a1 b1 c1 / a2 b2 c2 / a3 b3 c3"},
    {"insert row", decmd::InsertRow, "b2", "a1 b1 c1 / _ _ _ / a2 b2 c2 / a3 b3 c3"},
    {"insert row", decmd::InsertRow, "c3", "a1 b1 c1 / a2 b2 c2 / _ _ _ / a3 b3 c3"},
    {"insert column", decmd::InsertCol, "a1", "_ a1 b1 c1 / _ a2 b2 c2 / _ a3 b3 c3"},
    {"insert column", decmd::InsertCol, "b2", "a1 _ b1 c1 / a2 _ b2 c2 / a3 _ b3 c3"},
    {"insert column", decmd::InsertCol, "c3", "a1 b1 _ c1 / a2 b2 _ c2 / a3 b3 _ c3"},
    {"insert cell", decmd::InsertCell, "b2", "a1 b1 c1 / a2 _ b2 c2 / a3 b3 c3"},
    {"delete rows", decmd::DeleteRows, "a1", "a2 b2 c2 / a3 b3 c3"},
    {"delete rows", decmd::DeleteRows, "b2", "a1 b1 c1 / a3 b3 c3"},
    {"delete rows", decmd::DeleteRows, "c3", "a1 b1 c1 / a2 b2 c2"},
    {"delete columns", decmd::DeleteCols, "a1", "b1 c1 / b2 c2 / b3 c3"},
    {"delete columns", decmd::DeleteCols, "b2", "a1 c1 / a2 c2 / a3 c3"},
    {"delete columns", decmd::DeleteCols, "c3", "a1 b1 / a2 b2 / a3 b3"},
    {"delete cells", decmd::DeleteCells, "a2-b2", "a1 b1 c1 / c2 / a3 b3 c3"},
    {"merge cells", decmd::MergeCells, "a1-b1", "a1 b1*2 c1 / a2 b2 c2 / a3 b3 c3"},
    {"merge cells", decmd::MergeCells, "a3-c3", "a1 b1 c1 / a2 b2 c2 / a3 b3 c3*3"},
};

TEST(TableEditing, RowsColumnsAndCellsAtEachPosition) {
    for (const TableCommand& c : kTableCommands) {
        // A new component for each case keeps the edits and undo steps of one command out of the
        // next.
        EditingComponent component;
        component.setDocumentHTML(std::string("<HTML><BODY>") + kTable + "</BODY></HTML>");
        Document& d = *component.DOM();
        const std::string from = c.from;
        const auto dash = from.find('-');
        if (dash == std::string::npos) {
            caretIn(d, from);
        } else {
            auto first = textOf(d, from.substr(0, dash)), last = textOf(d, from.substr(dash + 1));
            // The range runs from the start of the first text to the end of the last, 2 being the
            // length of each cell's text; "a3-c3" thus takes in the whole third row.
            d.selection().setRange({first, 0}, {last, 2});
        }
        const std::string where = std::string(c.command) + " at " + c.from;
        EXPECT_EQ(component.QueryStatus(c.id), decmdf::Enabled) << where;
        component.ExecCommand(c.id, 2);
        EXPECT_EQ(grid(d), c.expected) << where;
        // A failure here ends the whole test, so the remaining cases do not run.
        ASSERT_TRUE(component.canUndo()) << where;
        component.ExecCommand(decmd::Undo);
        // Comparing markup rather than the grid also catches what grid() leaves out, such as a
        // leftover row span or a changed tag.
        EXPECT_EQ(d.body()->innerHTML(), kTable) << where;
    }
}

// After Insert Row the caret stands in the new row, in the column it stood in: what is typed next
// fills that cell.
TEST(TableEditing, TheCaretGoesIntoTheNewRow) {
    const struct {
        const char* from;
        const char* expected;
    } cases[] = {
        {"a1", "n _ _ / a1 b1 c1 / a2 b2 c2 / a3 b3 c3"},
        {"b2", "a1 b1 c1 / _ n _ / a2 b2 c2 / a3 b3 c3"},
        {"c3", "a1 b1 c1 / a2 b2 c2 / _ _ n / a3 b3 c3"},
    };
    for (const auto& c : cases) {
        EditingComponent component;
        component.setDocumentHTML(std::string("<HTML><BODY>") + kTable + "</BODY></HTML>");
        Document& d = *component.DOM();
        caretIn(d, c.from);
        component.ExecCommand(decmd::InsertRow, 2);
        // The typed letter makes the caret's place visible in the grid, so the selection need not
        // be inspected.
        component.typeText("n");
        EXPECT_EQ(grid(d), c.expected) << c.from;
    }
}

// The caret keeps its row and moves to the new cell there: from b2 the "n" lands in the second
// row, while the new cells above and below stay "_".
TEST(TableEditing, TheCaretGoesIntoTheNewColumn) {
    const struct {
        const char* from;
        const char* expected;
    } cases[] = {
        {"a1", "n a1 b1 c1 / _ a2 b2 c2 / _ a3 b3 c3"},
        {"b2", "a1 _ b1 c1 / a2 n b2 c2 / a3 _ b3 c3"},
        {"c3", "a1 b1 _ c1 / a2 b2 _ c2 / a3 b3 n c3"},
    };
    for (const auto& c : cases) {
        EditingComponent component;
        component.setDocumentHTML(std::string("<HTML><BODY>") + kTable + "</BODY></HTML>");
        Document& d = *component.DOM();
        caretIn(d, c.from);
        component.ExecCommand(decmd::InsertCol, 2);
        component.typeText("n");
        EXPECT_EQ(grid(d), c.expected) << c.from;
    }
}

// A merged cell splits back one column at a time; a cell without a span cannot split, and two
// cells are needed to merge.
TEST(TableEditing, SplitOnlyWhatWasMergedAndMergeOnlyAcrossCells) {
    // One component serves all the steps, each starting from the table the step before left.
    EditingComponent component;
    component.setDocumentHTML(std::string("<HTML><BODY>") + kTable + "</BODY></HTML>");
    Document& d = *component.DOM();
    caretIn(d, "b2");
    EXPECT_EQ(component.QueryStatus(decmd::SplitCell), decmdf::Disabled);
    EXPECT_EQ(component.QueryStatus(decmd::MergeCells), decmdf::Disabled);

    d.selection().setRange({textOf(d, "a1"), 0}, {textOf(d, "c1"), 2});
    component.ExecCommand(decmd::MergeCells, 2);
    ASSERT_EQ(grid(d), "a1 b1 c1*3 / a2 b2 c2 / a3 b3 c3");
    caretIn(d, "a1");  // the merged cell keeps each cell's text
    ASSERT_EQ(component.QueryStatus(decmd::SplitCell), decmdf::Enabled);
    component.ExecCommand(decmd::SplitCell, 2);
    // Splitting takes one column off the span, 3 to 2, and puts an empty cell after it. The caret
    // is not set again, so the next split relies on it still being in the merged cell.
    EXPECT_EQ(grid(d), "a1 b1 c1*2 _ / a2 b2 c2 / a3 b3 c3");
    component.ExecCommand(decmd::SplitCell, 2);
    // No "*1" may appear here: the last split has to remove the colspan attribute, not set it to
    // 1.
    EXPECT_EQ(grid(d), "a1 b1 c1 _ _ / a2 b2 c2 / a3 b3 c3");
    EXPECT_EQ(component.QueryStatus(decmd::SplitCell), decmdf::Disabled);
}

// Outside a table nothing changes; deleting the last row takes the table with it.
TEST(TableEditing, OutsideATableNothingAndTheLastRowTakesTheTable) {
    EditingComponent component;
    component.setDocumentHTML("<HTML><BODY><P>before</P><TABLE><TR><TD>only</TD></TR></TABLE></BODY></HTML>");
    Document& d = *component.DOM();
    caretIn(d, "before");
    for (std::int32_t id : {decmd::InsertRow, decmd::InsertCol, decmd::InsertCell, decmd::DeleteRows, decmd::DeleteCols,
                            decmd::DeleteCells, decmd::MergeCells, decmd::SplitCell}) {
        EXPECT_EQ(component.QueryStatus(id), decmdf::Disabled) << id;
        // The command is run although its status is Disabled, to show that it leaves the table
        // elsewhere in the document alone.
        component.ExecCommand(id, 2);
        EXPECT_EQ(grid(d), "only") << id;
    }
    EXPECT_EQ(component.QueryStatus(decmd::InsertTable), decmdf::Enabled);
    caretIn(d, "only");
    component.ExecCommand(decmd::DeleteRows, 2);
    // The TABLE element itself has to be gone; one left without rows would read as an empty
    // string.
    EXPECT_EQ(grid(d), "(no table)");
    EXPECT_EQ(d.body()->innerHTML(), "<P>before</P>");
}

}  // namespace
