// HeldParents.cpp - whether a parent's row is there.
#include "cms/core/HeldParents.h"

#include <string>

#include "cms/core/Quoting.h"
#include "platform/ado/Recordset.h"

namespace vorpix::parents {

// Selects the code column by its own value and tells whether a row came back. Only code is quoted;
// table and column enter the statement as they are.
bool there(const platform::com::Variant& conn, const char* table, const char* column, std::string_view code) {
    platform::ado::Recordset rs;
    rs.Open(std::string("select ") + column + " from " + table + " where " + column + " = '" + sqlQuote(code) + "'",
            conn);
    return !rs.Eof();
}

}  // namespace vorpix::parents
