// TableEditing.h - the editing component's table commands on the cells the selection covers.
//
// Rows and columns are those of the table's grid (TableGrid.h), every span placed: a command
// over a selection acts on every row or column the selection's cells cover, a cell that spans
// into them is shortened or widened instead of shifting its neighbours. Each operation answers
// false, changing nothing, when the selection is not in a table cell (or, for merging and
// splitting, when there is nothing to merge or split).
#pragma once

#include <string>
#include <vector>

#include "platform/com/Variant.h"

namespace platform::dom {

class Document;
class Element;
class Range;

namespace table {

Element* cellOf(Range& range);
// The cells the selection covers: the cell of a caret, else the cells of the smallest rectangle
// of the grid that holds the cells the selection starts and ends in (in reading order); none
// outside a table.
std::vector<Element*> selectedCells(Range& range);
// The cell after (before) `cell` in its table, row by row in reading order; null at the table's
// last (first) cell. Cells of tables nested in it do not count.
Element* neighbourCell(Element& cell, bool backwards);
// A row of empty cells made like the last grid row `cell` covers (a cell for each cell over it,
// of its kind and column span: as wide as the table), put after that row; its first cell. None (null, nothing changed) where the
// cell, its row or its table carries `contenteditable`: such a table keeps its shape.
Element* rowAfter(Document& document, Element& cell);
bool insertRow(Document& document, Range& range);
bool insertColumn(Document& document, Range& range);
bool insertCell(Document& document, Range& range);
bool deleteRows(Document& document, Range& range);
bool deleteColumns(Document& document, Range& range);
bool deleteCells(Document& document, Range& range);
bool canMerge(Range& range);
bool mergeCells(Document& document, Range& range);
// Splitting takes one column off a cell that spans several, else one row.
bool canSplit(Range& range);
bool splitCell(Document& document, Range& range);
// `cell` made to span `rows` by `columns` (each at least 1): the cells it comes to cover give it
// their content and go, the slots it leaves get empty cells; a span stops short of the table's
// last row and of a cell it would cut through.
bool spanCell(Document& document, Element& cell, long rows, long columns);
// The component's table parameter: an array of rows, columns, table attributes, cell attributes
// and caption (rows and columns default to 2, at most 1000 each).
bool insertTable(Document& document, Range& range, const platform::com::Variant& parameters);

}  // namespace table
}  // namespace platform::dom
