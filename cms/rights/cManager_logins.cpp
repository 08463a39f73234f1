// cManager_logins.cpp - login records and per-login settings: the id of a user name and the
// setting update.
//
// updateParam writes a setting live and into VORPIX_SETUP. It asks for a logged-in administrator,
// and it refuses the settings that only the installation may set (data source, user and password,
// the administration's address filter, the installation folder and the folders derived from it)
// and the session values that hold the login itself and the configuration lock: through them a
// page could point the library at another database, open the administration to every address, or
// make its administrator someone else.
#include "cms/core/cManager.h"

#include <array>

#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::ComError;
using platform::com::Variant;

namespace {

bool refusedSetting(std::string_view parameter) {
    static constexpr std::array<std::string_view, 19> refused = {
        "vorpix_access_IP_filter",  "vorpix_install_path",        "vorpix_root_path",
        "vorpix_imgDir",            "vorpix_image_dir",           "vorpix_image_url",
        "vorpix_docDir",            "vorpix_doc_dir",             "vorpix_doc_url",
        "vorpix_contentTemplates_dir", "vorpix_adminTemplates_dir", "vorpix_system_images",
        "vorpix_baseTemplates_dir", "vorpix_stylesheets_dir",     "vorpix_config_lock",
        "vorpix_loginId",           "vorpix_username",            "vorpix_password",
        "vorpix_fullname",
    };
    if (vb::LCase(vb::Left(parameter, 11)) == "vorpix_odbc") return true;
    for (auto key : refused)
        if (platform::com::iequals(parameter, key)) return true;
    return false;
}

}  // namespace

std::int16_t cManager::getLoginId(std::string_view username) {
    return platform::com::guarded("Error in function getLoginId !", [&]() -> std::int16_t {
        std::string name = username.empty() ? username_ : std::string(username);
        Recordset rs;
        rs.Open("select loginId from VORPIX_LOGINS where username = N'" + sqlQuote(name) + "'", conn_);
        return rs.Eof() ? std::int16_t(-1) : vb::CInt(rs.Fields("loginId").Value());
    });
}

void cManager::updateParam(std::int16_t loginId, std::string_view parameter, std::string_view value,
                           std::string_view dataType) {
    platform::com::guarded("Error in function updateParam !", [&] {
        if (loginId_ <= 0) throw ComError(platform::com::err::Application, "No administrator is logged in.");
        const std::string name = vb::Trim(parameter);
        if (name.empty() || refusedSetting(name))
            throw ComError(platform::com::err::Application, "The setting \"" + name + "\" cannot be changed here.");
        const std::string text = value.empty() ? std::string() : vb::Trim(vb::Left(value, 2000));
        const std::string type = vb::UCase(vb::Trim(dataType));

        // Converted before anything changes, so a bad number leaves both stores as they were.
        Variant live;
        if (type == "N") live = Variant(vb::CInt(Variant(text)));
        else if (type == "C") live = Variant(text);
        else if (type == "B") live = Variant(text == "1");

        auto own = openOwnConnection(*application_);
        if (!live.isEmpty()) {
            if (loginId == 0) {
                platform::asp::ApplicationLock hold(*application_);
                application_->SetValue(name, live);
            } else if (session_) {
                session_->SetValue(name, live);
            }
        }
        Recordset rs;
        rs.Open("select * from VORPIX_SETUP where parameter = '" + sqlQuote(name) +
                    "' and loginId = " + std::to_string(loginId),
                Variant(own), platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
        if (rs.Eof()) {
            rs.AddNew();
            rs.Fields("parameter") = Variant(name);
            rs.Fields("dataType") = Variant(type);
            rs.Fields("loginId") = Variant(loginId);
        }
        rs.Fields("value") = Variant(text);
        rs.Update();
        rs.Close();
    });
}

}  // namespace vorpix
