// FirstValue.cpp - one row read, its first column answered.
#include "cms/rights/FirstValue.h"

#include "platform/ado/Recordset.h"

namespace vorpix {

platform::com::Variant firstValue(const platform::com::Variant& conn, const std::string& sql) {
    platform::ado::Recordset rs;
    rs.Open(sql, conn);
    return rs.Eof() ? platform::com::Variant() : rs.Fields(std::size_t{0}).Value();
}

}  // namespace vorpix
