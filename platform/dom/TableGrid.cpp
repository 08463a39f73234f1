// TableGrid.cpp - slots of a table filled row by row, as the table processing model fills them.
#include "platform/dom/TableGrid.h"

#include <algorithm>
#include <string>

#include "platform/dom/Element.h"

namespace platform::dom::table {
namespace {

// A non-negative integer as the model parses one (leading white space, digits); -1 for none.
long parsedNumber(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f')) ++i;
    // A plus sign is skipped but a minus is not, so "-3" reads no digit and returns -1, which both
    // callers turn into a span of 1.
    if (i < s.size() && s[i] == '+') ++i;
    long n = -1;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = (n < 0 ? 0 : n) * 10 + (s[i] - '0');
        // Capping at every digit keeps a long run of digits from overflowing; the cap lies above
        // both callers' own limits, so it never alters their result.
        if (n > 100000) n = 100000;
    }
    return n;
}

Element* tableOf(Element* e) {
    for (Node* n = e->parentNode(); n; n = n->parentNode())
        if (n->isElement() && static_cast<Element*>(n)->is("table")) return static_cast<Element*>(n);
    return nullptr;
}

}  // namespace

long colSpanOf(const Element& cell) {
    const long n = parsedNumber(cell.attribute("colspan"));
    return n < 1 ? 1 : std::min(n, 1000L);
}

long rowSpanOf(const Element& cell) {
    const long n = parsedNumber(cell.attribute("rowspan"));
    // Unlike a column span, 0 passes through here: the grid takes it as reaching to the end of the
    // row group.
    return n < 0 ? 1 : std::min(n, 65534L);
}

Grid::Grid(Element& table) : table_(&table) {
    // The search by tag name also returns rows of tables nested in cells; the nearest table above
    // each row tells them apart.
    for (auto& e : table.getElementsByTagName("tr"))
        if (tableOf(e.get()) == &table) rows_.push_back(e.get());
    // Each row group's last row: a row span ends there.
    std::vector<std::size_t> groupEnd(rows_.size());
    // Runs from the last row up because each entry copies the one below it. One THEAD row followed
    // by two TBODY rows gives 0, 2, 2.
    for (std::size_t i = rows_.size(); i-- > 0;)
        groupEnd[i] = i + 1 < rows_.size() && rows_[i + 1]->parentNode() == rows_[i]->parentNode() ? groupEnd[i + 1] : i;
    slots_.assign(rows_.size(), {});
    for (std::size_t y = 0; y < rows_.size(); ++y) {
        std::size_t x = 0;
        for (auto& child : rows_[y]->children()) {
            if (!child->is("td") && !child->is("th")) continue;
            while (x < slots_[y].size() && slots_[y][x]) ++x;
            const std::size_t columns = static_cast<std::size_t>(colSpanOf(*child));
            const long spanned = rowSpanOf(*child);
            // A rowspan of 5 starting in row 1 of a group that ends at row 2 gives min(2, 5) = 2,
            // so the cell covers two rows.
            const std::size_t last = spanned == 0 ? groupEnd[y] : std::min(groupEnd[y], y + static_cast<std::size_t>(spanned) - 1);
            Place p{y, x, last - y + 1, columns};
            for (std::size_t r = y; r <= last; ++r) {
                if (slots_[r].size() < x + columns) slots_[r].resize(x + columns, nullptr);
                // Where spans overlap, the slot stays with the cell placed first, while the later
                // cell's place still counts the full rectangle.
                for (std::size_t c = x; c < x + columns; ++c)
                    if (!slots_[r][c]) slots_[r][c] = child.get();
            }
            cells_.push_back(child.get());
            places_.push_back(p);
            width_ = std::max(width_, x + columns);
            x += columns;
        }
    }
    // Short rows are padded with null so that a column check against the width is enough for every
    // row.
    for (auto& row : slots_) row.resize(width_, nullptr);
}

Element* Grid::at(std::size_t row, std::size_t column) const {
    return row < slots_.size() && column < width_ ? slots_[row][column] : nullptr;
}

std::optional<Place> Grid::placeOf(const Element* cell) const {
    auto it = std::find(cells_.begin(), cells_.end(), cell);
    if (it == cells_.end()) return std::nullopt;
    return places_[static_cast<std::size_t>(it - cells_.begin())];
}

std::vector<Element*> Grid::rectangle(const Element& from, const Element& to) const {
    auto a = placeOf(&from), b = placeOf(&to);
    if (!a || !b) return {};
    std::size_t top = std::min(a->row, b->row), bottom = std::max(a->lastRow(), b->lastRow());
    std::size_t left = std::min(a->column, b->column), right = std::max(a->lastColumn(), b->lastColumn());
    // Grown until no cell in it reaches out of it.
    for (bool grown = true; grown;) {
        // From (0,0) to (1,1), a cell over columns 1 and 2 of row 0 moves the right edge to 2;
        // another pass then checks the larger area. The edges only move outward, so this ends.
        grown = false;
        for (std::size_t r = top; r <= bottom; ++r)
            for (std::size_t c = left; c <= right; ++c) {
                const Element* cell = at(r, c);
                if (!cell) continue;
                // Every cell in a slot was also recorded with its place by the constructor, so the
                // lookup has a value.
                const Place p = *placeOf(cell);
                if (p.row < top || p.lastRow() > bottom || p.column < left || p.lastColumn() > right) {
                    top = std::min(top, p.row), bottom = std::max(bottom, p.lastRow());
                    left = std::min(left, p.column), right = std::max(right, p.lastColumn());
                    grown = true;
                }
            }
    }
    std::vector<Element*> out;
    // Going through the cells instead of the slots lists a spanning cell once.
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const Place& p = places_[i];
        if (p.row >= top && p.lastRow() <= bottom && p.column >= left && p.lastColumn() <= right) out.push_back(cells_[i]);
    }
    return out;
}

std::vector<Element*> Grid::cellsStartingIn(std::size_t row) const {
    std::vector<Element*> out;
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (places_[i].row == row) out.push_back(cells_[i]);
    return out;
}

}  // namespace platform::dom::table
