// cManager_access.cpp - page access: the visitor groups of a page and the login page that guards it.
#include "cms/core/cManager.h"

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::iequals;

std::string cManager::getGroups(std::string_view pageIdent, std::string_view mode) {
    return platform::com::guarded("Error in function getGroups !", [&]() -> std::string {
        double pageId = identity::pageIdOf(conn_, pageIdent);
        if (pageId <= 0) return "";
        const char* table = vb::UCase(mode) == "D" ? "VORPIX_PAGES_GROUPS_DESIGN" : "VORPIX_PAGES_GROUPS_LIVE";
        Recordset rs;
        rs.Open(std::string("select name from ") + table +
                    " a inner join VORPIX_USERGROUPS b on a.groupId = b.groupId where pageId = " +
                    tree::idText(pageId) + " order by name",
                conn_);
        std::string names;
        for (; !rs.Eof(); rs.MoveNext()) {
            const auto& name = rs.Fields("name").Value();
            if (name.isNull()) continue;
            if (!names.empty()) names += ", ";
            names += vb::TextOf(name);
        }
        return names;
    });
}

double cManager::getLoginPage(std::string_view pageIdent, std::string_view mode) {
    return platform::com::guarded("Error in function getLoginPage !", [&]() -> double {
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return -1;
        const std::string m = vb::UCase(mode) == "D" ? "D" : "L";
        for (std::string path = page.nodeId;;) {
            std::string groups = getGroups(path, m);
            bool everybody = false, inherited = false;
            for (const auto& name : vb::Split(groups, ", ")) {
                everybody = everybody || iequals(vb::LCase(name), "everybody");
                inherited = inherited || iequals(vb::LCase(name), "inherited");
            }
            if (groups.empty() || everybody) return -1;
            if (!inherited) {
                Recordset rs;
                rs.Open("select loginPage from " + identity::pagesTable(m) + " where nodeId = '" + sqlQuote(path) + "'",
                        conn_);
                return rs.Eof() ? -1.0 : vb::CDbl(rs.Fields("loginPage").Value());
            }
            if (tree::length(path) <= 5) return -1;
            path = tree::parentPath(path);
        }
    });
}

}  // namespace vorpix
