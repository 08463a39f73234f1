// TableEditing.cpp - rows, columns and cells of the table around the selection.
#include "platform/dom/TableEditing.h"

#include <algorithm>

#include "platform/dom/Document.h"
#include "platform/dom/HtmlReader.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/TableGrid.h"

namespace platform::dom::table {
namespace com = platform::com;
namespace {

Element* up(Node* n, std::initializer_list<std::string_view> names) {
    for (; n; n = n->parentNode())
        if (n->isElement()) {
            auto* e = static_cast<Element*>(n);
            for (auto name : names)
                if (e->is(name)) return e;
            if (e->is("body")) return nullptr;
        }
    return nullptr;
}

Node* startNode(Range& r) {
    Node* n = r.start.node.get();
    if (!n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    return n;
}

std::vector<Element*> cellsOfRow(Element* row) {
    std::vector<Element*> out;
    if (!row) return out;
    for (auto& c : row->children())
        if (c->is("td") || c->is("th")) out.push_back(c.get());
    return out;
}

Element* tableOf(Element* cell) { return up(cell->parentNode(), {"table"}); }

std::vector<Element*> rowsOf(Element* table) {
    std::vector<Element*> out;
    for (auto& e : table->getElementsByTagName("tr"))
        if (tableOf(e.get()) == table) out.push_back(e.get());
    return out;
}

Node* endNode(Range& r) {
    Node* n = r.end.node.get();
    if (!n->isText() && r.end.offset > 0 && r.end.offset <= n->childNodes().size()) n = n->childNodes()[r.end.offset - 1].get();
    return n;
}

// Whether the point stands before everything `cell` holds.
bool atStartOf(Element& cell, const BoundaryPoint& p) {
    if (p.offset != 0) return false;
    for (Node* n = p.node.get(); n != &cell; n = n->parentNode())
        if (!n || n->previousSibling()) return false;
    return true;
}

void setSpan(Element& cell, const char* name, std::size_t n) {
    if (n <= 1) cell.removeAttribute(name);
    else cell.setAttribute(name, std::to_string(n));
}

// Where a cell for grid column `column` goes in grid row `row`: before the first cell that starts
// in that row at or after the column (null: at the row's end).
Element* cellBefore(const Grid& grid, std::size_t row, std::size_t column) {
    for (Element* c : grid.cellsStartingIn(row))
        if (grid.placeOf(c)->column >= column) return c;
    return nullptr;
}

ElementPtr newCellLike(Document& d, const Element* like) { return d.createElement(like ? like->localName() : "td"); }

ElementPtr pointer(Element* e) { return std::static_pointer_cast<Element>(e->shared_from_this()); }

// Removes each element still in the document: held first, as one may hold another (a cell the
// table's own rows were put in by markup).
void removeAll(const std::vector<Element*>& elements) {
    std::vector<ElementPtr> held;
    for (Element* e : elements) held.push_back(pointer(e));
    for (const ElementPtr& e : held)
        if (e->parentNode()) e->remove();
}

bool hasContent(const Element& cell) {
    for (Node* n = cell.firstChild(); n; n = n->nextSibling())
        if (n->isElement() ? !static_cast<Element*>(n)->is("br") : !n->textContent().empty()) return true;
    return false;
}

// The cells' content moved into `into`, each cell's words apart from those before them, and the
// cells gone.
void absorb(Document& d, Element& into, const std::vector<Element*>& cells) {
    for (Element* c : cells) {
        if (c == &into) continue;
        if (hasContent(*c) && hasContent(into)) into.appendChild(d.createTextNode(" "));
        while (Node* n = c->firstChild()) into.appendChild(n->shared_from_this());
    }
    std::vector<Element*> others;
    for (Element* c : cells)
        if (c != &into) others.push_back(c);
    removeAll(others);
}

// The rows and columns the cells cover together.
Place bounds(const Grid& grid, const std::vector<Element*>& cells) {
    Place b = *grid.placeOf(cells.front());
    std::size_t bottom = b.lastRow(), right = b.lastColumn();
    for (Element* c : cells) {
        const Place p = *grid.placeOf(c);
        b.row = std::min(b.row, p.row), b.column = std::min(b.column, p.column);
        bottom = std::max(bottom, p.lastRow()), right = std::max(right, p.lastColumn());
    }
    b.rows = bottom - b.row + 1, b.columns = right - b.column + 1;
    return b;
}

}  // namespace

std::vector<Element*> selectedCells(Range& r) {
    Element* first = cellOf(r);
    if (!first) return {};
    if (r.collapsed()) return {first};
    Element* table = tableOf(first);
    Grid grid(*table);
    // The cell the selection ends in, in the same table (a nested table's cell stands for the
    // cell of this table that holds it).
    Element* last = up(endNode(r), {"td", "th"});
    while (last && tableOf(last) != table) last = up(last->parentNode(), {"td", "th"});
    // A selection that ends where a cell begins (a whole cell or row selected) takes nothing of
    // that cell: it ends in the cell before.
    if (last && last != first && atStartOf(*last, r.end)) {
        const std::vector<Element*>& cells = grid.cells();
        auto at = std::find(cells.begin(), cells.end(), last);
        last = at != cells.end() && at != cells.begin() ? *(at - 1) : first;
    }
    if (last && grid.placeOf(last)) return grid.rectangle(*first, *last);
    std::vector<Element*> out;
    for (Element* c : grid.cells())
        if (c == first || r.intersectsNode(*c)) out.push_back(c);
    return out;
}

Element* cellOf(Range& range) {
    // A cell counts only where it stands in a row of a table (markup can put one anywhere).
    Element* cell = up(startNode(range), {"td", "th"});
    if (!cell || !cell->parentElement() || !cell->parentElement()->is("tr") || !tableOf(cell)) return nullptr;
    return cell;
}

Element* neighbourCell(Element& cell, bool backwards) {
    Element* table = tableOf(&cell);
    if (!table) return nullptr;
    Grid grid(*table);
    const std::vector<Element*>& cells = grid.cells();
    auto at = std::find(cells.begin(), cells.end(), &cell);
    if (at == cells.end()) return nullptr;
    if (backwards) return at == cells.begin() ? nullptr : *(at - 1);
    return at + 1 == cells.end() ? nullptr : *(at + 1);
}

namespace {
// An empty row made like grid row `row`: a cell for each cell that covers it, of its kind and
// column span, and none for the columns a cell from above spans into it when `fromAbove` is
// given (their row spans grow by one instead).
ElementPtr rowLike(Document& d, const Grid& grid, std::size_t row, std::vector<Element*>* fromAbove) {
    auto tr = d.createElement("tr");
    for (std::size_t x = 0; x < grid.columnCount();) {
        Element* c = grid.at(row, x);
        if (!c) {
            ++x;
            continue;
        }
        const Place p = *grid.placeOf(c);
        if (fromAbove && p.row < row) {
            fromAbove->push_back(c);
        } else {
            auto td = newCellLike(d, c);
            setSpan(*td, "colspan", p.columns);
            tr->appendChild(td);
        }
        x = p.column + p.columns;
    }
    return tr;
}

// The new row's cell that covers grid column `column`.
Element* cellAtColumn(Element& tr, const Grid& grid, std::size_t row, std::size_t column) {
    std::size_t x = 0;
    Element* found = nullptr;
    for (auto& c : tr.children()) {
        while (x < grid.columnCount() && grid.at(row, x) && grid.placeOf(grid.at(row, x))->row < row) ++x;
        const std::size_t span = static_cast<std::size_t>(colSpanOf(*c));
        if (column >= x && column < x + span) return c.get();
        if (!found) found = c.get();
        x += span;
    }
    return found;
}
}  // namespace

Element* rowAfter(Document& d, Element& cell) {
    Element* row = cell.parentElement();
    Element* table = tableOf(&cell);
    if (!row || !row->parentNode() || !table) return nullptr;
    // A cell or table that says for itself whether it may be edited is laid out by whoever marked
    // it so (a placeholder reads its parts back by their places): a row more would break it.
    for (Element* e = &cell; e; e = e->parentElement()) {
        if (e->hasAttribute("contenteditable")) return nullptr;
        if (e == table) break;
    }
    Grid grid(*table);
    auto place = grid.placeOf(&cell);
    if (!place) return nullptr;
    // After the last row the cell covers, made like that row: as wide as the table.
    Element* last = grid.rowElement(place->lastRow());
    auto tr = rowLike(d, grid, place->lastRow(), nullptr);
    last->parentNode()->insertBefore(tr, last->nextSibling());
    auto cells = cellsOfRow(tr.get());
    return cells.empty() ? nullptr : cells.front();
}

bool insertRow(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    Grid grid(*tableOf(cell));
    const Place p = *grid.placeOf(cell);
    std::vector<Element*> fromAbove;
    auto tr = rowLike(d, grid, p.row, &fromAbove);
    // A cell that spans into the row from above spans the new row too.
    for (Element* c : fromAbove)
        if (rowSpanOf(*c) != 0) setSpan(*c, "rowspan", grid.placeOf(c)->rows + 1);
    Element* into = cellAtColumn(*tr, grid, p.row, p.column);
    Element* row = grid.rowElement(p.row);
    row->parentNode()->insertBefore(tr, row);
    // The caret goes into the new row, in the column it stood in: the row is there to be filled.
    if (into) r.set({into->self(), 0}, {into->self(), 0});
    return true;
}

bool insertColumn(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    Grid grid(*tableOf(cell));
    const Place at = *grid.placeOf(cell);
    const std::size_t x = at.column;
    ElementPtr into;
    std::vector<Element*> widened;
    for (std::size_t y = 0; y < grid.rowCount(); ++y) {
        Element* c = grid.at(y, x);
        if (c && grid.placeOf(c)->column < x) {
            // A cell across the column's edge spans the new column too.
            if (std::find(widened.begin(), widened.end(), c) == widened.end()) {
                widened.push_back(c);
                setSpan(*c, "colspan", grid.placeOf(c)->columns + 1);
            }
            continue;
        }
        // A row that ends before the column gets no cell there.
        bool reaches = false;
        for (std::size_t k = x; k < grid.columnCount() && !reaches; ++k) reaches = grid.at(y, k) != nullptr;
        if (!reaches) continue;
        auto td = newCellLike(d, c);
        grid.rowElement(y)->insertBefore(td, cellBefore(grid, y, x));
        if (y == at.row) into = td;
    }
    // The caret goes into the new column, in the row it stood in, as after Insert Row.
    if (into) r.set({into, 0}, {into, 0});
    return true;
}

bool insertCell(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    cell->parentNode()->insertBefore(d.createElement("td"), cell);
    return true;
}

namespace {
// The selection's cells in their table's grid: the table, its grid, the rows and columns they
// cover; none outside a table.
struct Covered {
    Element* table;
    Grid grid;
    Place bounds;
};
std::optional<Covered> covered(Range& r) {
    auto cells = selectedCells(r);
    if (cells.empty()) return std::nullopt;
    Element* table = tableOf(cells.front());
    Grid grid(*table);
    const Place b = bounds(grid, cells);
    return Covered{table, std::move(grid), b};
}
}  // namespace

bool deleteRows(Document&, Range& r) {
    auto on = covered(r);
    if (!on) return false;
    Element* table = on->table;
    const Grid& grid = on->grid;
    const std::size_t top = on->bounds.row, bottom = on->bounds.lastRow();
    // Cells from above lose the rows they spanned; cells that start in the rows and span past
    // them go on in the first row after, with what is left of their span.
    std::vector<std::pair<ElementPtr, Element*>> moves;
    for (Element* c : grid.cells()) {
        const Place p = *grid.placeOf(c);
        if (p.lastRow() < top || p.row > bottom) continue;
        if (p.row < top) {
            if (rowSpanOf(*c) != 0) setSpan(*c, "rowspan", p.rows - (std::min(p.lastRow(), bottom) - top + 1));
        } else if (p.lastRow() > bottom) {
            if (rowSpanOf(*c) != 0) setSpan(*c, "rowspan", p.lastRow() - bottom);
            moves.emplace_back(pointer(c), cellBefore(grid, bottom + 1, p.column));
        }
    }
    for (auto& [c, before] : moves) grid.rowElement(bottom + 1)->insertBefore(c, before);
    std::vector<Element*> rows;
    for (std::size_t y = top; y <= bottom; ++y) rows.push_back(grid.rowElement(y));
    removeAll(rows);
    if (rowsOf(table).empty()) table->remove();
    return true;
}

bool deleteColumns(Document&, Range& r) {
    auto on = covered(r);
    if (!on) return false;
    Element* table = on->table;
    const Grid& grid = on->grid;
    const std::size_t left = on->bounds.column, right = on->bounds.lastColumn();
    // A cell within the columns goes; one across their edge loses the columns it spanned.
    std::vector<Element*> gone;
    for (Element* c : grid.cells()) {
        const Place p = *grid.placeOf(c);
        if (p.lastColumn() < left || p.column > right) continue;
        if (p.column >= left && p.lastColumn() <= right) gone.push_back(c);
        else setSpan(*c, "colspan", p.columns - (std::min(p.lastColumn(), right) - std::max(p.column, left) + 1));
    }
    removeAll(gone);
    if (Grid(*table).cells().empty()) table->remove();
    return true;
}

bool deleteCells(Document&, Range& r) {
    auto cells = selectedCells(r);
    if (cells.empty()) return false;
    removeAll(cells);
    return true;
}

namespace {
// The cells a merge takes: two or more, in rows of one row group (a row span ends with its group).
std::vector<Element*> mergeable(Range& r, const Grid*& grid, std::optional<Grid>& holder) {
    auto cells = selectedCells(r);
    if (cells.size() < 2) return {};
    holder.emplace(*tableOf(cells.front()));
    grid = &*holder;
    const Place b = bounds(*grid, cells);
    if (grid->rowElement(b.row)->parentNode() != grid->rowElement(b.lastRow())->parentNode()) return {};
    return cells;
}
}  // namespace

bool canMerge(Range& r) {
    const Grid* grid = nullptr;
    std::optional<Grid> holder;
    return !mergeable(r, grid, holder).empty();
}

bool mergeCells(Document& d, Range& r) {
    const Grid* grid = nullptr;
    std::optional<Grid> holder;
    auto cells = mergeable(r, grid, holder);
    if (cells.empty()) return false;
    const Place b = bounds(*grid, cells);
    Element* first = cells.front();
    absorb(d, *first, cells);
    setSpan(*first, "colspan", b.columns);
    setSpan(*first, "rowspan", b.rows);
    r.selectNodeContents(*first);
    r.collapse(true);
    return true;
}

bool canSplit(Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    auto p = Grid(*tableOf(cell)).placeOf(cell);
    return p && (p->columns > 1 || p->rows > 1);
}

bool splitCell(Document& d, Range& r) {
    Element* cell = cellOf(r);
    if (!cell) return false;
    const Grid grid(*tableOf(cell));
    const Place p = *grid.placeOf(cell);
    if (p.columns > 1) {
        // One column at a time, the new cell beside it over the same rows.
        setSpan(*cell, "colspan", p.columns - 1);
        auto made = newCellLike(d, cell);
        setSpan(*made, "rowspan", p.rows);
        cell->parentNode()->insertBefore(made, cell->nextSibling());
        return true;
    }
    if (p.rows < 2) return false;
    // Then one row at a time, the new cell in the last row it spanned.
    setSpan(*cell, "rowspan", p.rows - 1);
    grid.rowElement(p.lastRow())->insertBefore(newCellLike(d, cell), cellBefore(grid, p.lastRow(), p.column));
    return true;
}

bool spanCell(Document& d, Element& cell, long rows, long columns) {
    Element* table = tableOf(&cell);
    if (!table) return false;
    const Grid grid(*table);
    auto was = grid.placeOf(&cell);
    if (!was) return false;
    // Within the table's rows and columns, and short of any cell the new span would cut through.
    std::size_t wantRows = static_cast<std::size_t>(std::clamp(rows, 1L, 65534L));
    std::size_t wantColumns = static_cast<std::size_t>(std::clamp(columns, 1L, 1000L));
    wantRows = std::min(wantRows, grid.rowCount() - was->row);
    wantColumns = std::min(wantColumns, std::max(grid.columnCount() - was->column, was->columns));
    auto cuts = [&](std::size_t nr, std::size_t nc) {
        for (std::size_t y = was->row; y < was->row + nr; ++y)
            for (std::size_t x = was->column; x < was->column + nc; ++x) {
                Element* c = grid.at(y, x);
                if (!c || c == &cell) continue;
                const Place p = *grid.placeOf(c);
                if (p.row < was->row || p.lastRow() >= was->row + nr || p.column < was->column || p.lastColumn() >= was->column + nc)
                    return true;
            }
        return false;
    };
    while (wantColumns > 1 && cuts(1, wantColumns)) --wantColumns;
    while (wantRows > 1 && cuts(wantRows, wantColumns)) --wantRows;
    const std::size_t newRows = wantRows, newColumns = wantColumns;
    // The cells it now covers give it their content and go.
    std::vector<Element*> gone;
    for (Element* c : grid.cells()) {
        if (c == &cell) continue;
        const Place p = *grid.placeOf(c);
        if (p.row >= was->row && p.lastRow() < was->row + newRows && p.column >= was->column && p.lastColumn() < was->column + newColumns)
            gone.push_back(c);
    }
    // The slots it no longer covers get empty cells of their own, one each, row by row.
    std::vector<std::pair<std::size_t, std::size_t>> freed;
    for (std::size_t y = was->row; y <= was->lastRow(); ++y)
        for (std::size_t x = was->column; x <= was->lastColumn(); ++x)
            if (y >= was->row + newRows || x >= was->column + newColumns) freed.emplace_back(y, x);
    std::vector<std::pair<std::size_t, Element*>> places;
    for (auto [y, x] : freed) places.emplace_back(y, cellBefore(grid, y, x + 1));
    for (std::size_t i = 0; i < freed.size(); ++i) {
        const std::size_t y = freed[i].first;
        Element* before = places[i].second;
        grid.rowElement(y)->insertBefore(newCellLike(d, &cell), before);
    }
    absorb(d, cell, gone);
    setSpan(cell, "rowspan", newRows);
    setSpan(cell, "colspan", newColumns);
    return true;
}

bool insertTable(Document& d, Range& r, const com::Variant& parameters) {
    long rows = 2, cols = 2;
    std::string tableAttrs, cellAttrs, caption;
    if (parameters.isArray()) {
        const auto& a = parameters.asArray();
        auto number = [&](std::size_t i, long dflt) {
            if (i >= a.size() || !a[i].isNumber()) return dflt;
            double v = a[i].asDouble();
            return v < 1 ? dflt : v > 1000 ? 1000L : static_cast<long>(v);
        };
        auto textAt = [&](std::size_t i) { return i < a.size() && a[i].isString() ? a[i].asString() : std::string(); };
        rows = number(0, 2), cols = number(1, 2);
        tableAttrs = textAt(2), cellAttrs = textAt(3), caption = textAt(4);
    }
    std::string html = "<table " + tableAttrs + ">";
    if (!caption.empty()) html += "<caption>" + caption + "</caption>";
    for (long i = 0; i < rows; ++i) {
        html += "<tr>";
        for (long j = 0; j < cols; ++j) html += "<td " + cellAttrs + "></td>";
        html += "</tr>";
    }
    html += "</table>";
    deleteContents(r);
    auto nodes = HtmlReader::readFragment(d, "body", html);
    BoundaryPoint after = insertNodesAt(r.start, nodes);
    r.start = r.end = after;
    return true;
}

}  // namespace platform::dom::table
