// cManager_editRights.cpp - page edit rights and scopes: the five page rights a login holds on a
// website or a page through its roles, one action tested, and the scope of a task.
//
// The rights of all the login's roles on the website come in one join and are combined in
// memory: a right granted by a row with an empty scope holds on the whole website, otherwise on
// the union of the rows' scopes (Scope.h). "sa" holds everything. An empty user name means the
// session's administrator, who holds nothing once this web session lost its login.
#include "cms/core/cManager.h"

#include <array>

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/rights/RoleScope.h"
#include "cms/rights/Scope.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::iequals;
using platform::com::Variant;

namespace {

// The five rights in the order of the rights text, with their columns.
constexpr std::array<const char*, 5> kRightColumns = {"onOff", "move", "publish", "approve", "edit"};

bool granted(const Recordset& rs, const char* column) { return rights::rightGranted(rs[column].Value()); }

// The index of a right word in the rights text; -1 when it is none of the five.
int rightIndex(std::string_view word) {
    for (std::size_t i = 0; i < kRightColumns.size(); ++i)
        if (iequals(word, kRightColumns[i])) return static_cast<int>(i);
    return -1;
}

bool exists(const Variant& conn, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, conn);
    return !rs.Eof();
}

}  // namespace

std::string cManager::getLoginEditRights(std::string_view site, std::string_view lang, std::string_view pageIdent,
                                         std::string_view username) {
    return guarded("Error in function getLoginEditRights  !", [&]() -> std::string {
        const std::string user =
            !username.empty() ? std::string(username) : (sessionHoldsLogin() ? username_ : std::string());
        if (iequals(user, "sa")) return "11111";
        if (user.empty()) return "00000";
        std::string target = tree::normalizeIdent(pageIdent);
        if (target.empty())
            target = std::string(site) + "." + std::string(lang);
        else if (tree::isNumericIdent(target))
            target = identity::getNodeId(conn_, vb::CDbl(Variant(target)));
        if (tree::length(target) < 5) return "00000";

        Recordset rs;
        rs.Open(rights::roleRightsQuery("loginId, onOff, move, edit, approve, publish, scope", getLoginId(user), site, lang), conn_);
        std::array<bool, 5> flags{};
        std::array<std::string, 5> scopes{};
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string scope = vb::Trim(vb::TextOf(rs["scope"].Value()));
            if (scope.empty()) scope = "ALL";
            for (std::size_t i = 0; i < kRightColumns.size(); ++i) {
                if (!granted(rs, kRightColumns[i])) continue;
                flags[i] = true;
                if (scope == "ALL" || scopes[i] == "ALL")
                    scopes[i] = "ALL";
                else
                    scopes[i] += "," + scope;
            }
        }
        std::string result;
        for (std::size_t i = 0; i < kRightColumns.size(); ++i) {
            bool on = flags[i] && (scopes[i] == "ALL" || rights::isMemberOfScope(target, scopes[i]));
            result += on ? '1' : '0';
        }
        return result;
    });
}

bool cManager::checkEditRights(std::string_view action, std::string_view site, std::string_view lang,
                               std::string_view pageIdent, std::string_view username) {
    return guarded("Error in function checkEditRights  !", [&]() -> bool {
        const std::string word = vb::LCase(vb::Trim(action));
        std::string user = vb::LCase(vb::Trim(username));
        if (user.empty()) user = sessionHoldsLogin() ? username_ : std::string();
        if (iequals(user, "sa")) return true;
        if (user.empty()) return false;
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string l = vb::LCase(vb::Trim(lang));
        std::string path = tree::normalizeIdent(pageIdent);
        if (!path.empty()) {
            if (tree::isNumericIdent(path)) path = identity::getNodeId(conn_, vb::CDbl(Variant(path)));
            if (tree::length(path) < 5) return false;
        }
        const int index = rightIndex(word);
        if (index < 0) return false;
        return getLoginEditRights(s, l, path, user)[static_cast<std::size_t>(index)] == '1';
    });
}

std::string cManager::getLoginScope(std::string_view site, std::string_view lang, std::string_view task,
                                    std::string_view username) {
    return guarded("Error in function getLoginScope  !", [&]() -> std::string {
        const std::string s = vb::Trim(site);
        const std::string l = vb::Trim(lang);
        const int index = rightIndex(vb::Trim(task));
        if (index < 0) return "";
        if (!exists(conn_, "select site from VORPIX_SITES where site = '" + sqlQuote(s) + "'") ||
            !exists(conn_, "select lang from VORPIX_LANGUAGES where lang = '" + sqlQuote(l) + "'"))
            return "";
        const std::string user =
            !username.empty() ? std::string(username) : (sessionHoldsLogin() ? username_ : std::string());
        if (iequals(user, "sa")) return s + "." + l;
        if (user.empty()) return "";

        return rights::roleScope(conn_, getLoginId(user), s, l, kRightColumns[static_cast<std::size_t>(index)]);
    });
}

bool cManager::isMemberOfScope(std::string_view nodeId, std::string_view scope) {
    return rights::isMemberOfScope(nodeId, scope);
}

}  // namespace vorpix
