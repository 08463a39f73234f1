// TableEditing.h - the editing component's table commands on the cell that holds the selection.
//
// Rows and columns count cells by their position in the row (a spanned cell counts once). Each
// operation answers false, changing nothing, when the selection is not in a table cell (or, for
// merging and splitting, when there is nothing to merge or split).
#pragma once

#include <string>

#include "platform/com/Variant.h"

namespace platform::dom {

class Document;
class Element;
class Range;

namespace table {

Element* cellOf(Range& range);
// The cell after (before) `cell` in its table, row by row in reading order; null at the table's
// last (first) cell. Cells of tables nested in it do not count.
Element* neighbourCell(Element& cell, bool backwards);
// A row of empty cells made like the row of `cell` (as many, of their kinds and spans, as Insert
// Row makes them), put after that row; its first cell. None (null, nothing changed) where the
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
bool canSplit(Range& range);
bool splitCell(Document& document, Range& range);
// The component's table parameter: an array of rows, columns, table attributes, cell attributes
// and caption (rows and columns default to 2, at most 1000 each).
bool insertTable(Document& document, Range& range, const platform::com::Variant& parameters);

}  // namespace table
}  // namespace platform::dom
