// cManager_roles.cpp - roles: their names, descriptions, page rights and scopes, and the deletion
// of a role with every row that hangs on it.
//
// The administration pages write roles and their rights rows directly; the library reads them,
// and deletes a role in one unit holding the roles (HeldDeletion.h), only for an administrator
// who holds the edit right over roles (AdminTasks.h).
#include "cms/core/cManager.h"

#include "cms/core/Quoting.h"
#include "cms/rights/AdminTasks.h"
#include "cms/rights/FirstValue.h"
#include "cms/rights/HeldDeletion.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// The first column of the first row as text; "" without a row.
std::string firstText(const Variant& conn, const std::string& sql) { return vb::TextOf(firstValue(conn, sql)); }

std::string siteCondition(std::string_view site, std::string_view lang) {
    return " and site = '" + sqlQuote(site) + "' and lang = '" + sqlQuote(lang) + "'";
}

}  // namespace

std::string cManager::getRoleName(std::int16_t roleId) {
    return guarded("Error in function getRoleName !", [&]() -> std::string {
        return firstText(conn_, "select roleName from VORPIX_ROLES where roleId = " + std::to_string(roleId));
    });
}

std::string cManager::getRoleDescription(std::int16_t roleId) {
    return guarded("Error in function getRoleDescription !", [&]() -> std::string {
        return firstText(conn_, "select roleDesc from VORPIX_ROLES where roleId = " + std::to_string(roleId));
    });
}

std::int16_t cManager::getRoleId(std::string_view roleName) {
    return guarded("Error in function getRoleId !", [&]() -> std::int16_t {
        Recordset rs;
        rs.Open("select roleId from VORPIX_ROLES where roleName = N'" + sqlQuote(vb::Trim(roleName)) + "'", conn_);
        return rs.Eof() ? std::int16_t(-1) : vb::CInt(rs["roleId"].Value());
    });
}

std::string cManager::getRoleEditRights(std::int16_t roleId, std::string_view site, std::string_view lang) {
    return guarded("Error in function getRoleEditRights  !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select * from VORPIX_EDIT_RIGHTS where roleId = " + std::to_string(roleId) + siteCondition(site, lang),
                conn_);
        if (rs.Eof()) return "00000";
        std::string text;
        for (const char* column : {"onOff", "move", "publish", "approve", "edit"}) {
            const Variant& v = rs[column].Value();
            text += !v.isNull() && vb::CDbl(v) == 1 ? '1' : '0';
        }
        return text;
    });
}

std::string cManager::getRoleScope(std::string_view site, std::string_view lang, std::int16_t roleId) {
    return guarded("Error in function getRoleScope !", [&]() -> std::string {
        return firstText(conn_, "select scope from VORPIX_EDIT_RIGHTS where roleId = " + std::to_string(roleId) +
                                    siteCondition(site, lang));
    });
}

std::string cManager::deleteRole(std::int16_t roleId, std::int16_t advId) {
    return guarded("Error in function deleteRole !", [&]() -> std::string {
        if (loginId_ <= 0 || !sessionHoldsLogin()) return "-10";
        if (!mayDo(rights::AdminTask::Roles)) return "-3";
        // A role gone is refused by its lock, which it took along.
        return rights::deleteHeld(
            *this, conn_,
            {{std::string(rights::kRoles)}, "role", std::to_string(roleId),
             {"VORPIX_ROLES_LOGINS", "VORPIX_EDIT_RIGHTS", "VORPIX_ADVANCED_RIGHTS", "VORPIX_ROLES"}, "roleId", "-3",
             "-99", ""},
            [] { return std::optional<std::string>(); },
            [&] { return "Role \"" + getRoleName(roleId) + "\" has been removed"; }, advId);
    });
}

}  // namespace vorpix
