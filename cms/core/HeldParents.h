// HeldParents.h - the keys that name the parents of the rows the library writes.
//
// A unit that writes a row below a parent (a site's folders, files, titles and pages, a
// language's titles and pages, a meta tag's values) holds the parent's key shared and finds the
// parent in its own transaction; the parent's deletion holds the key alone (platform::ado::Hold).
// So a child is never written beside a parent that goes, while writers below one parent never wait
// for each other. SQLite's write transaction keeps every other writer out on its own.
#pragma once

#include <string_view>

#include "platform/ado/UnitOfWork.h"
#include "platform/com/Variant.h"

namespace vorpix::parents {

inline constexpr const char* kSites = "VORPIX_SITES";
inline constexpr const char* kLanguages = "VORPIX_LANGUAGES";
inline constexpr const char* kMetaTags = "VORPIX_METADATA";
inline constexpr const char* kVisitorGroups = "VORPIX_USERGROUPS";

// The hold of a writer below the parent named by `key`.
inline platform::ado::HeldKey below(const char* key) { return {key, platform::ado::Hold::Shared}; }

// Whether the parent's row of `code` (its code column `column`) is in `table`, as the connection
// reads it now (in a unit: once the parent is held).
bool there(const platform::com::Variant& conn, const char* table, const char* column, std::string_view code);

}  // namespace vorpix::parents
