// MembershipTable.cpp - candidates listed once, then marked from the list of ids held.
#include "cms/rights/MembershipTable.h"

#include <set>
#include <vector>

#include "cms/core/VariantTable.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

using platform::ado::Recordset;
using platform::com::Variant;

// Reads the candidates first, making one row for each with its mark at 0 and keeping the id as
// text in a list beside the table. The held ids are then gathered in a set, and the rows whose id
// is in it are marked 1. With no candidates the second query is not run at all. A held id that is
// no candidate adds no row.
Variant membershipTable(const Variant& conn, const std::string& candidatesSql, const std::string& heldSql,
                        std::size_t columns) {
    VariantTable table(columns);
    std::vector<std::string> ids;
    {
        Recordset rs;
        rs.Open(candidatesSql, conn);
        for (; !rs.Eof(); rs.MoveNext()) {
            auto row = table.addRow();
            table.at(0, row) = rs.Fields(std::size_t{0}).Value();
            table.at(1, row) = rs.Fields(std::size_t{1}).Value();
            table.at(2, row) = Variant(std::int16_t(0));
            ids.push_back(platform::vb::TextOf(rs.Fields(std::size_t{0}).Value()));
        }
    }
    if (table.rows() == 0) return Variant("");
    std::set<std::string> held;
    Recordset rs;
    rs.Open(heldSql, conn);
    for (; !rs.Eof(); rs.MoveNext()) held.insert(platform::vb::TextOf(rs.Fields(std::size_t{0}).Value()));
    // ids grew by one entry with each added row, so one index serves both. With candidates 3, 5, 8
    // and held ids 5, 9, only the row of 5 turns to 1.
    for (std::size_t row = 0; row < ids.size(); ++row)
        if (held.count(ids[row])) table.at(2, row) = Variant(std::int16_t(1));
    return table.toVariant();
}

}  // namespace vorpix
