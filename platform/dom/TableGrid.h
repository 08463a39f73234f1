// TableGrid.h - a table's grid: its rows by its columns, every cell placed in the slots its row
// and column spans cover, as HTML's table processing model builds it.
//
// Rows are the table's own rows in document order (not those of tables nested in its cells); a
// cell takes the first slot of its row that no cell above spans into; a row span ends with its
// row group (THEAD, TBODY, TFOOT or the table itself), 0 meaning to the group's end; spans are
// read as the model reads them (colspan 1 to 1000, rowspan 0 to 65534, anything else 1). A slot
// no cell covers is empty.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace platform::dom {

class Element;

namespace table {

// Where a cell stands: its first row and column and how many of each it covers in the grid.
struct Place {
    std::size_t row = 0, column = 0, rows = 1, columns = 1;
    std::size_t lastRow() const { return row + rows - 1; }
    std::size_t lastColumn() const { return column + columns - 1; }
};

// The span attributes as the model reads them.
long colSpanOf(const Element& cell);
long rowSpanOf(const Element& cell);

class Grid {
public:
    explicit Grid(Element& table);

    Element& table() const { return *table_; }
    std::size_t rowCount() const { return rows_.size(); }
    std::size_t columnCount() const { return width_; }
    // The row element of grid row `row`.
    Element* rowElement(std::size_t row) const { return row < rows_.size() ? rows_[row] : nullptr; }
    // The cell that covers the slot; null where none does (or outside the grid).
    Element* at(std::size_t row, std::size_t column) const;
    std::optional<Place> placeOf(const Element* cell) const;
    // Every cell in reading order (by its first row, then its first column).
    const std::vector<Element*>& cells() const { return cells_; }
    // The cells of the smallest rectangle of slots that holds both cells and cuts no cell (what a
    // selection from one cell to the other covers), in reading order.
    std::vector<Element*> rectangle(const Element& from, const Element& to) const;
    // The cells that start in grid row `row`, by column.
    std::vector<Element*> cellsStartingIn(std::size_t row) const;

private:
    Element* table_;
    std::vector<Element*> rows_;
    std::vector<Element*> cells_;
    std::vector<Place> places_;  // of cells_, one for one
    std::vector<std::vector<Element*>> slots_;
    std::size_t width_ = 0;
};

}  // namespace table
}  // namespace platform::dom
