// cManager_login.cpp - administrator logins and sessions: the full name of a login.
#include "cms/core/cManager.h"

#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;

std::string cManager::getLoginName(std::int16_t loginId) {
    return platform::com::guarded("Error in function getLoginName !", [&]() -> std::string {
        platform::ado::Recordset rs;
        rs.Open("select name from VORPIX_LOGINS where loginId = " + std::to_string(loginId), conn_);
        std::string name = rs.Eof() ? std::string() : vb::Trim(vb::TextOf(rs.Fields("name").Value()));
        if (!name.empty()) return name;
        std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
        return "[" + vb::TextOf(getVocab(language, 2582, 1)) + "]";
    });
}

}  // namespace vorpix
