// VariantTable.h - the two-dimensional arrays that list members answer to the administration
// pages: element (column, row), both counted from 0, rows in the order of the query.
//
// A table is held as a Variant array of columns, each column a Variant array of its rows, so
// element (c, r) is table.asArray()[c].asArray()[r]. List members answer the empty text instead
// of a table when there is no row; a table therefore always has at least one row.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/com/Variant.h"

namespace vorpix {

class VariantTable {
public:
    explicit VariantTable(std::size_t columns) : columns_(columns) {}

    // Appends a row of empty values and answers its index.
    std::size_t addRow();
    platform::com::Variant& at(std::size_t column, std::size_t row) { return columns_.at(column).at(row); }
    std::size_t rows() const { return columns_.empty() ? 0 : columns_[0].size(); }

    platform::com::Variant toVariant() const;

private:
    std::vector<platform::com::VariantArray> columns_;
};

// Element (column, row) of a table answered by a list member; VERIFY when it is no such table.
const platform::com::Variant& tableAt(const platform::com::Variant& table, std::size_t column, std::size_t row);
// Rows and columns of a table; 0 for a Variant that is no table (the empty text of "no rows").
std::size_t tableRows(const platform::com::Variant& table);
std::size_t tableColumns(const platform::com::Variant& table);

}  // namespace vorpix
