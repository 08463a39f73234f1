// FirstValue.h - the single-value lookups of the rights members (a role's name, a group's page).
#pragma once

#include <string>

#include "platform/com/Variant.h"

namespace vorpix {

// The first column of the first row `sql` finds on `conn`; Empty without a row.
platform::com::Variant firstValue(const platform::com::Variant& conn, const std::string& sql);

}  // namespace vorpix
