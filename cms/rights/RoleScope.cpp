// RoleScope.cpp - the scope of one right, walked over the login's role rows on a website.
#include "cms/rights/RoleScope.h"

#include "cms/core/Quoting.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::rights {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

// Finds the part of a website on which a login holds a right, from the rows of its roles.
// roleRightsQuery builds the query, rightGranted judges one value, and roleScope walks the rows
// until one opens the whole site or none is left. The columns go into the SQL as they are, while
// site and language are quoted.
std::string roleRightsQuery(std::string_view columns, std::int16_t loginId, std::string_view site,
                            std::string_view lang) {
    return "select " + std::string(columns) +
           " from VORPIX_ROLES_LOGINS a inner join VORPIX_EDIT_RIGHTS b on a.roleId = b.roleId where a.loginId = " +
           std::to_string(loginId) + " and b.site = '" + sqlQuote(site) + "' and b.lang = '" + sqlQuote(lang) +
           "' order by a.roleId";  // a stable order, so a scope text comes out the same each time
}

bool rightGranted(const Variant& value) { return !value.isNull() && vb::CDbl(value) == 1; }

std::string roleScope(const Variant& connection, std::int16_t loginId, std::string_view site, std::string_view lang,
                      std::string_view rightColumn) {
    Recordset rs;
    rs.Open(roleRightsQuery(std::string(rightColumn) + ", scope", loginId, site, lang), connection);
    std::string collected;
    for (; !rs.Eof(); rs.MoveNext()) {
        if (!rightGranted(rs[rightColumn].Value())) continue;
        // CStr rather than TextOf: TextOf would read Null as empty, and empty means the whole site
        // below.
        const std::string scope = vb::Trim(vb::CStr(rs["scope"].Value()));
        // One unrestricted row outweighs whatever scopes were collected before it.
        if (scope.empty()) return std::string(site) + "." + std::string(lang);
        collected += "," + scope;
    }
    // Each scope was added behind a comma, so the first character goes: ",a,b" becomes "a,b".
    return collected.empty() ? std::string() : collected.substr(1);
}

}  // namespace vorpix::rights
