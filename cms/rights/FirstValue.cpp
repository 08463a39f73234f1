// FirstValue.cpp - one row read, its first column answered.
#include "cms/rights/FirstValue.h"

#include "platform/ado/Recordset.h"

namespace vorpix {

using platform::ado::Recordset;
using platform::com::Variant;

Variant firstValue(const Variant& conn, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, conn);
    return rs.Eof() ? Variant() : rs.Fields(std::size_t{0}).Value();
}

}  // namespace vorpix
