// MembershipTable.h - the tables of "which of these does this one belong to" (a login's roles, a
// visitor's groups): every candidate with its id, its name and a held mark.
#pragma once

#include <cstddef>
#include <string>

#include "platform/com/Variant.h"

namespace vorpix {

// Runs `candidatesSql` (first column the id, second the name) and `heldSql` (first column the
// ids held) on `conn`. Answers a table of `columns` columns (at least 3): id, name, and Integer
// 1 where the id is held, else 0; the further columns stay Empty. Answers "" when there is no
// candidate at all.
platform::com::Variant membershipTable(const platform::com::Variant& conn, const std::string& candidatesSql,
                                       const std::string& heldSql, std::size_t columns);

}  // namespace vorpix
