// TableGrid_test.cpp - the table commands on generated tables with header rows, column and row
// spans in every position and a nested table: each table is written from a grid of slots, and
// every command at every cell (and over every selection from one cell to another) must leave the
// grid a plain model of the command expects, in the document and in the markup read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TableEditing.h"
#include "platform/dom/TableGrid.h"
#include "platform/dom/tests/TextOf.h"

using namespace platform::dom;
using platform::dom::testing::textOf;

namespace {

// Slots by rows; each names the cell that covers it ("" none). A name ending in "^" is a header
// cell; a new, empty cell is "#" and a number.
using Slots = std::vector<std::vector<std::string>>;

struct Fixture {
    const char* what;
    Slots slots;
    std::size_t headRows;  // the first rows, in a THEAD
};

const Fixture kFixtures[] = {
    {"a header cell over two columns", {{"Ahead^", "Ahead^", "Chead^"}, {"cone", "ctwo", "cthree"}, {"d1", "d2", "d3"}}, 1},
    {"a cell over two rows in the first column", {{"a", "b", "c"}, {"a", "e", "f"}, {"g", "h", "i"}}, 0},
    {"a block of two by two in the middle",
     {{"a", "b", "c", "d"}, {"e", "F", "F", "h"}, {"i", "F", "F", "l"}, {"m", "n", "o", "p"}},
     0},
    {"a last column over three rows, a last row over two columns", {{"a", "b", "C"}, {"d", "e", "C"}, {"G", "G", "C"}}, 0},
    {"a nested table in a cell over two rows", {{"N", "b"}, {"N", "d"}, {"e", "f"}}, 0},
};

bool isHeader(const std::string& name) { return !name.empty() && name.back() == '^'; }
std::string textOfName(const std::string& name) { return isHeader(name) ? name.substr(0, name.size() - 1) : name; }

// Every cell's first slot and extent.
struct Area {
    std::size_t row, column, lastRow, lastColumn;
};
std::map<std::string, Area> areasOf(const Slots& s) {
    std::map<std::string, Area> out;
    for (std::size_t y = 0; y < s.size(); ++y)
        for (std::size_t x = 0; x < s[y].size(); ++x) {
            const std::string& n = s[y][x];
            if (n.empty()) continue;
            auto [it, fresh] = out.emplace(n, Area{y, x, y, x});
            if (!fresh) it->second.lastRow = std::max(it->second.lastRow, y), it->second.lastColumn = std::max(it->second.lastColumn, x);
        }
    return out;
}

// The table's markup: each cell where it first stands, with its spans.
std::string markupOf(const Fixture& f) {
    const auto areas = areasOf(f.slots);
    std::string html = "<TABLE>";
    for (std::size_t y = 0; y < f.slots.size(); ++y) {
        if (y == 0) html += f.headRows ? "<THEAD>" : "<TBODY>";
        if (y == f.headRows && f.headRows) html += "</THEAD><TBODY>";
        html += "<TR>";
        for (std::size_t x = 0; x < f.slots[y].size(); ++x) {
            const std::string& n = f.slots[y][x];
            const Area& a = areas.at(n);
            if (a.row != y || a.column != x) continue;
            const std::string tag = isHeader(n) ? "TH" : "TD";
            html += "<" + tag;
            if (a.lastColumn > a.column) html += " colspan=\"" + std::to_string(a.lastColumn - a.column + 1) + "\"";
            if (a.lastRow > a.row) html += " rowspan=\"" + std::to_string(a.lastRow - a.row + 1) + "\"";
            html += ">" + textOfName(n);
            if (n == "N") html += "<TABLE><TR><TD>i1</TD><TD>i2</TD></TR></TABLE>";
            html += "</" + tag + ">";
        }
        html += "</TR>";
    }
    return html + "</TBODY></TABLE>";
}

// A cell's own words: its texts outside any table nested in it.
std::string ownText(const Element& cell) {
    std::string out;
    for (Node* n = cell.firstChild(); n; n = n->nextSibling())
        if (n->isText()) out += n->textContent();
    return out;
}

// A grid written the same way for the document and the model: a row's slots joined by "|", rows
// by " / "; an empty cell is "_" and its number in reading order, a header cell ends in "^".
template <typename Id, typename TextOf, typename Header>
std::string written(const std::vector<std::vector<Id>>& ids, Id none, TextOf text, Header header) {
    std::map<Id, std::string> names;
    std::size_t empties = 0;
    std::string out;
    bool any = false;
    for (const auto& row : ids) {
        if (!out.empty()) out += " / ";
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (x) out += "|";
            if (row[x] == none) continue;
            any = true;
            auto it = names.find(row[x]);
            if (it == names.end()) {
                std::string t = text(row[x]);
                if (t.empty()) t = "_" + std::to_string(++empties);
                it = names.emplace(row[x], t + (header(row[x]) ? "^" : "")).first;
            }
            out += it->second;
        }
    }
    return any ? out : "(no table)";
}

std::string writtenDocument(Document& d) {
    for (auto& t : d.getElementsByTagName("table")) {
        bool nested = false;
        for (Node* n = t->parentNode(); n; n = n->parentNode())
            if (n->isElement() && static_cast<Element*>(n)->is("table")) nested = true;
        if (nested) continue;
        table::Grid grid(*t);
        std::vector<std::vector<Element*>> ids(grid.rowCount(), std::vector<Element*>(grid.columnCount()));
        for (std::size_t y = 0; y < grid.rowCount(); ++y)
            for (std::size_t x = 0; x < grid.columnCount(); ++x) ids[y][x] = grid.at(y, x);
        return written<Element*>(ids, nullptr, [](Element* e) { return ownText(*e); }, [](Element* e) { return e->is("th"); });
    }
    return "(no table)";
}

// The model's grid; new cells are "#n" (empty), "#n^" for a header.
std::string writtenSlots(const Slots& s) {
    return written<std::string>(
        s, "", [](const std::string& n) { return n[0] == '#' ? std::string() : textOfName(n); }, isHeader);
}

struct Model {
    Slots s;
    int made = 0;
    std::string fresh(bool header) { return "#" + std::to_string(++made) + (header ? "^" : ""); }
    std::size_t width() const { return s.empty() ? 0 : s[0].size(); }

    void insertRow(std::size_t y) {
        std::vector<std::string> row(width());
        for (std::size_t x = 0; x < width(); ++x) {
            const std::string& n = s[y][x];
            if (n.empty()) continue;
            if (y > 0 && s[y - 1][x] == n) row[x] = n;
            else row[x] = x > 0 && s[y][x - 1] == n ? row[x - 1] : fresh(isHeader(n));
        }
        s.insert(s.begin() + static_cast<long>(y), row);
    }
    void rowAfter(std::size_t y) {
        std::vector<std::string> row(width());
        for (std::size_t x = 0; x < width(); ++x)
            if (!s[y][x].empty()) row[x] = x > 0 && s[y][x - 1] == s[y][x] ? row[x - 1] : fresh(isHeader(s[y][x]));
        s.insert(s.begin() + static_cast<long>(y) + 1, row);
    }
    void insertColumn(std::size_t x) {
        for (std::size_t y = 0; y < s.size(); ++y) {
            std::string n;
            const bool reaches = std::any_of(s[y].begin() + static_cast<long>(x), s[y].end(), [](auto& v) { return !v.empty(); });
            if (x > 0 && !s[y][x].empty() && s[y][x - 1] == s[y][x]) n = s[y][x];
            else if (reaches) n = fresh(isHeader(s[y][x]));
            s[y].insert(s[y].begin() + static_cast<long>(x), n);
        }
    }
    void deleteRows(std::size_t top, std::size_t bottom) {
        s.erase(s.begin() + static_cast<long>(top), s.begin() + static_cast<long>(bottom) + 1);
    }
    void deleteColumns(std::size_t left, std::size_t right) {
        for (auto& row : s) row.erase(row.begin() + static_cast<long>(left), row.begin() + static_cast<long>(right) + 1);
    }
    // The rectangle a selection from one cell to another covers, grown over every cell it cuts.
    Area rectangle(const std::string& a, const std::string& b) const {
        auto areas = areasOf(s);
        Area r{std::min(areas[a].row, areas[b].row), std::min(areas[a].column, areas[b].column),
               std::max(areas[a].lastRow, areas[b].lastRow), std::max(areas[a].lastColumn, areas[b].lastColumn)};
        for (bool grown = true; grown;) {
            grown = false;
            for (std::size_t y = r.row; y <= r.lastRow; ++y)
                for (std::size_t x = r.column; x <= r.lastColumn; ++x) {
                    const Area& c = areas[s[y][x]];
                    if (c.row < r.row || c.column < r.column || c.lastRow > r.lastRow || c.lastColumn > r.lastColumn) {
                        r = {std::min(r.row, c.row), std::min(r.column, c.column), std::max(r.lastRow, c.lastRow),
                             std::max(r.lastColumn, c.lastColumn)};
                        grown = true;
                    }
                }
        }
        return r;
    }
    void merge(const Area& r) {
        std::vector<std::string> seen;
        for (std::size_t y = r.row; y <= r.lastRow; ++y)
            for (std::size_t x = r.column; x <= r.lastColumn; ++x)
                if (std::find(seen.begin(), seen.end(), s[y][x]) == seen.end()) seen.push_back(s[y][x]);
        std::string text;
        for (const std::string& n : seen) text += (text.empty() ? "" : " ") + textOfName(n);
        const std::string merged = text + (isHeader(seen.front()) ? "^" : "");
        for (std::size_t y = r.row; y <= r.lastRow; ++y)
            for (std::size_t x = r.column; x <= r.lastColumn; ++x) s[y][x] = merged;
    }
    void split(const std::string& n) {
        const Area a = areasOf(s)[n];
        const std::string made = fresh(isHeader(n));
        if (a.lastColumn > a.column) {
            for (std::size_t y = a.row; y <= a.lastRow; ++y) s[y][a.lastColumn] = made;
        } else {
            s[a.lastRow][a.column] = made;
        }
    }
};

struct Page {
    EditingComponent component;
    Document* d;
    explicit Page(const std::string& html) {
        component.setDocumentHTML("<HTML><BODY>" + html + "</BODY></HTML>");
        d = component.DOM().get();
    }
    void select(const std::string& from, const std::string& to) {
        auto a = textOf(*d, textOfName(from)), b = textOf(*d, textOfName(to));
        if (from == to) d->selection().setRange({a, 1}, {a, 1});
        else d->selection().setRange({a, 0}, {b, b->data().size()});
    }
};

// The document's grid, and the same after its markup is read again.
void expectGrid(Page& run, const std::string& expected, const std::string& where) {
    EXPECT_EQ(writtenDocument(*run.d), expected) << where << "\n" << run.d->body()->innerHTML();
    EditingComponent again;
    again.setDocumentHTML("<HTML><BODY>" + run.d->body()->innerHTML() + "</BODY></HTML>");
    EXPECT_EQ(writtenDocument(*again.DOM()), expected) << where << " (read back)";
    // A nested table keeps its own grid.
    if (expected.find('N') != std::string::npos) {
        auto tables = run.d->getElementsByTagName("table");
        ASSERT_EQ(tables.size(), 2u) << where;
        table::Grid inner(*tables[1]);
        EXPECT_EQ(inner.rowCount() * 10 + inner.columnCount(), 12u) << where;
    }
}

}  // namespace

// The grid itself: each table read back to the slots it was written from.
TEST(TableGrid, PlacesEveryCellWhereItsSpansPutIt) {
    for (const Fixture& f : kFixtures) {
        Page run(markupOf(f));
        EXPECT_EQ(writtenDocument(*run.d), writtenSlots(f.slots)) << f.what;
    }
    // Spans as the model reads them: a row span ends with its row group, 0 spans to its end,
    // nonsense counts as 1.
    const struct {
        const char* html;
        const char* grid;
    } read[] = {
        {"<TABLE><THEAD><TR><TD rowspan=3>a</TD><TD>b</TD></TR></THEAD><TBODY><TR><TD>c</TD><TD>d</TD></TR></TBODY></TABLE>",
         "a|b / c|d"},
        {"<TABLE><TR><TD rowspan=0>a</TD><TD>b</TD></TR><TR><TD>c</TD></TR><TR><TD>d</TD></TR></TABLE>", "a|b / a|c / a|d"},
        {"<TABLE><TR><TD colspan=x>a</TD><TD colspan=-2>b</TD><TD colspan=' 2'>c</TD></TR></TABLE>", "a|b|c|c"},
        {"<TABLE><TR><TD>a</TD></TR><TR><TD>b</TD><TD>c</TD></TR></TABLE>", "a| / b|c"},
    };
    for (const auto& c : read) {
        Page run(c.html);
        EXPECT_EQ(writtenDocument(*run.d), c.grid) << c.html;
    }
}

// Every command at every cell, and over every selection from a cell to a later one: the grid
// the model expects, in the document and in its markup read back, and one undo back to the table.
TEST(TableGrid, EveryCommandActsOnTheGrid) {
    for (const Fixture& f : kFixtures) {
        const std::string html = markupOf(f);
        std::vector<std::string> names;
        for (const auto& row : f.slots)
            for (const std::string& n : row)
                if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
        const auto areas = areasOf(f.slots);
        auto check = [&](const std::string& where, const std::string& from, const std::string& to, std::int32_t id,
                         const Model& m, bool enabled) {
            Page run(html);
            run.select(from, to);
            EXPECT_EQ(run.component.QueryStatus(id), enabled ? decmdf::Enabled : decmdf::Disabled) << where;
            if (!enabled) return;
            run.component.ExecCommand(id, 2);
            expectGrid(run, writtenSlots(m.s), where);
            ASSERT_TRUE(run.component.canUndo()) << where;
            run.component.ExecCommand(decmd::Undo);
            EXPECT_EQ(run.d->body()->innerHTML(), html) << where;
        };
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& a = names[i];
            const Area at = areas.at(a);
            const std::string in = std::string(f.what) + ", at " + a + ": ";
            {
                Model m{f.slots};
                m.insertRow(at.row);
                check(in + "insert row", a, a, decmd::InsertRow, m, true);
            }
            {
                Model m{f.slots};
                m.insertColumn(at.column);
                check(in + "insert column", a, a, decmd::InsertCol, m, true);
            }
            {
                Model m{f.slots};
                const bool spans = at.lastColumn > at.column || at.lastRow > at.row;
                if (spans) m.split(a);
                check(in + "split", a, a, decmd::SplitCell, m, spans);
            }
            for (std::size_t j = i; j < names.size(); ++j) {
                const std::string& b = names[j];
                const std::string over = std::string(f.what) + ", " + a + " to " + b + ": ";
                Model base{f.slots};
                const Area r = base.rectangle(a, b);
                {
                    Model m = base;
                    m.deleteRows(r.row, r.lastRow);
                    check(over + "delete rows", a, b, decmd::DeleteRows, m, true);
                }
                {
                    Model m = base;
                    m.deleteColumns(r.column, r.lastColumn);
                    check(over + "delete columns", a, b, decmd::DeleteCols, m, true);
                }
                {
                    Model m = base;
                    std::set<std::string> inside;
                    for (std::size_t y = r.row; y <= r.lastRow; ++y)
                        for (std::size_t x = r.column; x <= r.lastColumn; ++x) inside.insert(f.slots[y][x]);
                    // A row span ends with its row group: no merge across the head and the body.
                    const bool oneGroup = (r.row < f.headRows) == (r.lastRow < f.headRows);
                    const bool merges = inside.size() > 1 && oneGroup;
                    if (merges) m.merge(r);
                    check(over + "merge", a, b, decmd::MergeCells, m, merges);
                }
            }
        }
        // Tab in the last cell: a row like the last row that cell covers, after it.
        Page run(html);
        const std::string& last = names.back();
        run.select(last, last);
        Model m{f.slots};
        m.rowAfter(areas.at(last).lastRow);
        KeyEvent tab;
        tab.keyCode = 9;
        run.component.pressKey(tab);
        expectGrid(run, writtenSlots(m.s), std::string(f.what) + ": Tab in the last cell");
    }
}

// Spans set from the cell's properties: the cells the cell comes to cover give it their words,
// the slots it leaves get cells of their own, and no cell is cut or shifted.
TEST(TableGrid, SpansSetOnACellReshapeItsNeighbours) {
    const char* kThree =
        "<TABLE><TR><TH colspan=\"2\">Ahead</TH><TH>Chead</TH></TR><TR><TD>cone</TD><TD>ctwo</TD><TD>cthree</TD></TR>"
        "<TR><TD>d1</TD><TD>d2</TD><TD>d3</TD></TR></TABLE>";
    const struct {
        const char* cell;
        long rows, columns;
        const char* grid;
    } cases[] = {
        {"cone", 2, 1, "Ahead^|Ahead^|Chead^ / cone d1|ctwo|cthree / cone d1|d2|d3"},
        {"ctwo", 1, 2, "Ahead^|Ahead^|Chead^ / cone|ctwo cthree|ctwo cthree / d1|d2|d3"},
        {"ctwo", 2, 2, "Ahead^|Ahead^|Chead^ / cone|ctwo cthree d2 d3|ctwo cthree d2 d3 / d1|ctwo cthree d2 d3|ctwo cthree d2 d3"},
        {"Ahead", 1, 1, "Ahead^|_1^|Chead^ / cone|ctwo|cthree / d1|d2|d3"},
        // Over the header's two columns a span of two rows would cut nothing; of one column it
        // would cut the header: the span stops short.
        {"cone", 1, 5, "Ahead^|Ahead^|Chead^ / cone ctwo cthree|cone ctwo cthree|cone ctwo cthree / d1|d2|d3"},
        {"d2", 4, 1, "Ahead^|Ahead^|Chead^ / cone|ctwo|cthree / d1|d2|d3"},
        {"Chead", 2, 1, "Ahead^|Ahead^|Chead cthree^ / cone|ctwo|Chead cthree^ / d1|d2|d3"},
    };
    for (const auto& c : cases) {
        Page run(kThree);
        auto text = textOf(*run.d, c.cell);
        ASSERT_TRUE(text);
        Element* cell = static_cast<Element*>(text->parentNode());
        EXPECT_TRUE(table::spanCell(*run.d, *cell, c.rows, c.columns));
        expectGrid(run, c.grid, std::string(c.cell) + " spanning " + std::to_string(c.rows) + " by " + std::to_string(c.columns));
    }
}

// A selection that ends where a cell begins (a whole row selected up to the next one) takes
// nothing of that cell: the commands act on the rows and cells it holds text of.
TEST(TableGrid, ASelectionEndingWhereACellBeginsTakesNothingOfIt) {
    const char* kTwo = "<TABLE><TR><TD>a1</TD><TD>b1</TD></TR><TR><TD>a2</TD><TD>b2</TD></TR></TABLE>";
    const struct {
        std::int32_t id;
        const char* end;  // the cell at whose start the selection from a1's start ends
        const char* grid;
    } cases[] = {
        {decmd::DeleteRows, "a2", "a2|b2"},
        {decmd::DeleteRows, "b2", "(no table)"},  // a2 is held: both rows go
        {decmd::MergeCells, "b1", "(disabled)"},
        {decmd::MergeCells, "a2", "a1 b1|a1 b1 / a2|b2"},
    };
    for (const auto& c : cases) {
        Page run(kTwo);
        auto from = textOf(*run.d, "a1");
        Element* cell = static_cast<Element*>(textOf(*run.d, c.end)->parentNode());
        run.d->selection().setRange({from, 0}, {cell->self(), 0});
        const std::string where = std::string("to the start of ") + c.end + ", command " + std::to_string(c.id);
        if (std::string(c.grid) == "(disabled)") {
            EXPECT_EQ(run.component.QueryStatus(c.id), decmdf::Disabled) << where;
            continue;
        }
        run.component.ExecCommand(c.id, 2);
        EXPECT_EQ(writtenDocument(*run.d), c.grid) << where;
    }
}
