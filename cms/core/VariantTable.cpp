// VariantTable.cpp - building and reading the list tables.
#include "cms/core/VariantTable.h"

#include "platform/com/Verify.h"

namespace vorpix {

using platform::com::Variant;
using platform::com::VariantArray;

// Every column grows by one together, which lets rows() read the length from column 0 alone.
// References got from at() may dangle after this call, since the columns can reallocate.
std::size_t VariantTable::addRow() {
    for (auto& column : columns_) column.emplace_back();
    return rows() - 1;
}

Variant VariantTable::toVariant() const {
    VariantArray columns;
    columns.reserve(columns_.size());
    for (const auto& column : columns_) columns.emplace_back(column);
    return Variant(std::move(columns));
}

// The reference points into the table and must not outlive it.
const Variant& tableAt(const Variant& table, std::size_t column, std::size_t row) {
    VERIFY(table.isArray() && column < table.asArray().size());
    const Variant& c = table.asArray()[column];
    VERIFY(c.isArray() && row < c.asArray().size());
    return c.asArray()[row];
}

std::size_t tableColumns(const Variant& table) { return table.isArray() ? table.asArray().size() : 0; }

// The tests run left to right, so element 0 is read only when a first column exists; its length
// stands for the whole table.
std::size_t tableRows(const Variant& table) {
    if (!table.isArray() || table.asArray().empty() || !table.asArray()[0].isArray()) return 0;
    return table.asArray()[0].asArray().size();
}

}  // namespace vorpix
