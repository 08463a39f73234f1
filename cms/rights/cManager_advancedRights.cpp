// cManager_advancedRights.cpp - whether a login may view or edit an administration function.
#include "cms/core/cManager.h"

#include "cms/core/Quoting.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;

bool cManager::checkAdvRights(std::string_view flag, std::int16_t advId, std::string_view site, std::string_view lang,
                              std::string_view username) {
    return platform::com::guarded("Error in function checkAdvRights  !", [&]() -> bool {
        if (platform::com::iequals(username_, "sa")) return true;
        const std::string f = vb::LCase(vb::Trim(flag));
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string l = vb::LCase(vb::Trim(lang));
        const std::string user = vb::Trim(username);
        const std::int16_t login = user.empty() ? loginId_ : getLoginId(user);

        int level = 0;
        bool view = false, edit = false;
        {
            Recordset rs;
            rs.Open("select advLevel, advView, advEdit from VORPIX_ADVANCED where advId = " + std::to_string(advId),
                    conn_);
            if (rs.Eof()) return false;
            level = vb::CInt(rs.Fields("advLevel").Value());
            view = vb::CInt(rs.Fields("advView").Value()) == 1;
            edit = vb::CInt(rs.Fields("advEdit").Value()) == 1;
        }
        if ((f == "view" && !view) || (f == "edit" && !edit) || (f.empty() && !view && !edit)) return false;
        if (f != "view" && f != "edit" && !f.empty()) return false;

        std::string sql = "select b.viewAccess, b.editAccess from VORPIX_ROLES_LOGINS a "
                          "inner join VORPIX_ADVANCED_RIGHTS b on b.roleId = a.roleId where a.loginId = " +
                          std::to_string(login) + " and b.advId = " + std::to_string(advId);
        if (level == 0) {
            sql += " and b.site = '' and b.lang = ''";
        } else if (level == 1) {
            sql += " and (b.site = '' or b.site= '" + sqlQuote(s) + "') and b.lang = ''";
        } else {
            sql += " and (b.site = '' or b.site= '" + sqlQuote(s) + "') and (b.lang = '' or b.lang= '" + sqlQuote(l) +
                   "')";
        }
        Recordset rs;
        rs.Open(sql, conn_);
        for (; !rs.Eof(); rs.MoveNext()) {
            bool viewAccess = vb::CInt(rs.Fields("viewAccess").Value()) == 1;
            bool editAccess = vb::CInt(rs.Fields("editAccess").Value()) == 1;
            if ((f.empty() && (viewAccess || editAccess)) || (f == "view" && viewAccess) || (f == "edit" && editAccess))
                return true;
        }
        return false;
    });
}

}  // namespace vorpix
