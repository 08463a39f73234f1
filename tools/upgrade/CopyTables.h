// CopyTables.h - the 54 tables the upgrade copies, in step order, each as one descriptor.
//
// Steps 1 to 54 of the run copy these tables in alphabetical order of their names; step 55 copies
// the folders and files (FileTreeCopy.h). Each descriptor says all that sets its table apart
// (TableCopy.h); the copy itself is the one shared procedure.
#pragma once

#include <string_view>
#include <vector>

#include "tools/upgrade/TableCopy.h"

namespace tools::upgrade {

const std::vector<TableCopy>& copyTables();
// nullptr when the upgrade does not copy that table; letter case ignored.
const TableCopy* copyTableNamed(std::string_view table);

}  // namespace tools::upgrade
