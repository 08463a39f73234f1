// RoleScope.h - a login's page rights on one website, as its roles' rows give them.
//
// A login holds a page right on a website through each of its roles whose row of
// VORPIX_EDIT_RIGHTS for that site and language reads 1 in the right's column. The scope of the
// right is the website root (site, ".", language) as soon as one granting row has an empty scope,
// otherwise the trimmed scopes of the granting rows joined by commas, and empty when no role
// grants it. The administration (cManager.getLoginScope) and the mailing job both ask here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace vorpix::rights {

// The query of the login's role rows on the website, with the given columns of the rights table.
std::string roleRightsQuery(std::string_view columns, std::int16_t loginId, std::string_view site,
                            std::string_view lang);

// Whether a right column's value grants the right (the number 1; Null does not).
bool rightGranted(const platform::com::Variant& value);

// The scope of `rightColumn` ("publish", "approve", ...: a column of VORPIX_EDIT_RIGHTS, never
// outside text) for the login on the website, read over `connection` (an open Connection as a
// Variant). Site and language are used as given. A granting row whose scope is Null raises 94
// "Invalid use of Null": an unreadable scope never stands for the whole website.
std::string roleScope(const platform::com::Variant& connection, std::int16_t loginId, std::string_view site,
                      std::string_view lang, std::string_view rightColumn);

}  // namespace vorpix::rights
