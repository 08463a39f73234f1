// cManager_logins.cpp - login records and per-login settings: saving, deleting, reading and
// listing logins, their roles, and the setting update.
//
// Changing logins takes the edit right over logins (AdminTasks.h), not only a logged-in
// administrator. A new password is stored as the salted hash of AdminPassword.h, whole (the old
// digest was cut to 20 digits; the hash is longer and is never cut). A new login and its copy of
// the default settings are written in one transaction, so a failure leaves neither behind; every
// change's audit entry goes with it. A login is deleted as HeldDeletion.h says.
//
// updateParam writes a setting live and into VORPIX_SETUP. It asks for a logged-in administrator
// with the edit right over the configuration (site-wide settings, login id 0) or over logins
// (another login's settings); the live value goes into this web session only for the session's
// own login, never into the caller's session for somebody else's. It refuses the settings that
// only the installation may set (data source, user and password, the administration's address
// filter, the installation folder, the folders derived from it and the servers' share folders)
// and the session values that hold the login itself and the configuration lock: through them a
// page could point the library at another database, open the administration to every address,
// or make its administrator someone else.
#include "cms/core/cManager.h"

#include <array>
#include <vector>

#include "cms/core/HeldParents.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/core/VariantTable.h"
#include "cms/rights/AdminPassword.h"
#include "cms/rights/AdminTasks.h"
#include "cms/rights/HeldDeletion.h"
#include "cms/rights/MembershipTable.h"
#include "cms/rights/RightsInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CommandType;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::iequals;
using platform::com::Variant;

namespace {

// What a login's name is checked and written under: no two logins take one name at once.
constexpr std::string_view kLoginNames = "VORPIX_LOGINS names";
// What a setting's row is read and written under.
constexpr std::string_view kSettings = "VORPIX_SETUP";

bool refusedSetting(std::string_view parameter) {
    static constexpr std::array<std::string_view, 20> refused = {
        "vorpix_access_IP_filter",  "vorpix_install_path",        "vorpix_root_path",
        "vorpix_imgDir",            "vorpix_image_dir",           "vorpix_image_url",
        "vorpix_docDir",            "vorpix_doc_dir",             "vorpix_doc_url",
        "vorpix_contentTemplates_dir", "vorpix_adminTemplates_dir", "vorpix_system_images",
        "vorpix_baseTemplates_dir", "vorpix_stylesheets_dir",     "vorpix_config_lock",
        "vorpix_loginId",           "vorpix_username",            "vorpix_password",
        "vorpix_fullname",          "vorpix_loadBalancing_shareRoot",
    };
    if (vb::LCase(vb::Left(parameter, 11)) == "vorpix_odbc") return true;
    for (auto key : refused)
        if (iequals(parameter, key)) return true;
    return false;
}

bool isDay(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int year = std::stoi(text.substr(0, 4));
    const int month = std::stoi(text.substr(4, 2));
    const int day = std::stoi(text.substr(6, 2));
    if (year < 1 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= (month == 2 && !leap ? 28 : days[month - 1]);
}

// A validity window side as given: a day "yyyymmdd" stays, "" opens the side, anything else
// is "-1" (not given).
std::string windowSide(std::string_view given) {
    const std::string text = vb::Trim(given);
    if (text.empty()) return "";
    return isDay(text) ? text : "-1";
}

}  // namespace

std::string cManager::saveLogin(std::int16_t advId, std::int16_t loginId, std::string_view username,
                                std::string_view password, std::string_view name, std::string_view job,
                                std::string_view email, std::int16_t Heraldon, std::string_view validFrom,
                                std::string_view validTo) {
    return guarded("Error in function saveLogin !", [&]() -> std::string {
        if (loginId_ <= 0 || !mayDo(rights::AdminTask::Logins)) return "-10";
        std::string user = vb::Trim(username);
        if (!user.empty()) user = vb::Left(user, 20);
        const std::string fullName = vb::Left(vb::Trim(name), 30);
        const std::string jobText = vb::Left(vb::Trim(job), 50);
        const std::string mail = vb::Left(vb::Trim(email), 50);
        const bool passwordGiven = rights::adminPasswordGiven(password);
        const std::string from = windowSide(validFrom);
        const std::string to = windowSide(validTo);

        if (loginId == 0) {
            if (user.empty()) return "-3";
            if (!passwordGiven) return "-4";
            if (fullName.empty()) return "-5";
        }
        if (!user.empty()) {
            Recordset rs;
            rs.Open("select loginId from VORPIX_LOGINS where username = N'" + sqlQuote(user) + "' " +
                        (loginId != 0 ? " and loginId <> " + std::to_string(loginId) : std::string()),
                    conn_);
            if (!rs.Eof()) return "-2";
        }

        if (loginId != 0) {
            // A new name is still free when written: read again with no other writer of the names at work.
            auto connection = platform::ado::connectionFrom(conn_);
            platform::ado::HeldTransaction held(*connection, kLoginNames);
            if (!user.empty()) {
                Recordset taken;
                taken.Open("select loginId from VORPIX_LOGINS where username = N'" + sqlQuote(user) +
                               "' and loginId <> " + std::to_string(loginId),
                           Variant(connection));
                if (!taken.Eof()) return "-2";
            }
            Recordset rs;
            rs.Open("select * from VORPIX_LOGINS where loginId = " + std::to_string(loginId), Variant(connection),
                    CursorType::Dynamic, LockType::Pessimistic);
            if (rs.Eof()) return "-1";
            const bool builtIn = iequals(rights::trimmedText(rs, "username"), "sa");
            if (builtIn)
                rs["username"] = Variant("sa");
            else if (!user.empty())
                rs["username"] = Variant(user);
            if (!fullName.empty()) rs["name"] = Variant(fullName);
            if (passwordGiven) rs["password"] = Variant(encryptPassword(password));
            if (!jobText.empty()) rs["job"] = Variant(jobText);
            if (!mail.empty()) rs["email"] = Variant(mail);
            if (Heraldon >= 0) rs["Heraldon"] = Variant(Heraldon);
            if (builtIn) {
                rs["validFrom"] = Variant("");
                rs["validTo"] = Variant("");
            } else {
                if (from != "-1") rs["validFrom"] = Variant(from);
                if (to != "-1") rs["validTo"] = Variant(to);
            }
            rs["lock"] = Variant("");
            rs.Update();
            rs.Close();
            const std::string audited = fullName.empty() ? getLoginName(loginId) : fullName;
            if (advId > 0)
                addAuditTrailInUnit(*connection, "", std::to_string(advId), "save",
                                    "Login \"" + audited + "\" has been updated");
            held.commit();
            writeOwnDueAudit();
            return std::to_string(loginId);
        }

        const std::string hash = encryptPassword(password);
        std::int16_t newId = 0;
        {
            auto own = openOwnConnection(*application_);
            platform::ado::Transaction tx(*own);
            platform::ado::holdAgainstWriters(*own, kLoginNames);  // the name is still free when written
            Recordset rs;
            rs.Open("select * from VORPIX_LOGINS where username = N'" + sqlQuote(user) + "'", own, CursorType::Dynamic,
                    LockType::Pessimistic);
            if (!rs.Eof()) return "-2";
            rs.AddNew();
            rs["username"] = Variant(user);
            rs["name"] = Variant(fullName);
            rs["password"] = Variant(hash);
            rs["job"] = Variant(jobText);
            rs["email"] = Variant(mail);
            rs["Heraldon"] = Variant(Heraldon >= 0 ? Heraldon : std::int16_t(0));
            // A window side not given stays open: the reading members expect texts.
            rs["validFrom"] = Variant(from == "-1" ? std::string() : from);
            rs["validTo"] = Variant(to == "-1" ? std::string() : to);
            for (const char* column : {"lock", "sessionId", "ipAddress", "currentSite", "siteLock", "time"})
                rs[column] = Variant("");
            rs.Update();
            newId = vb::CInt(rs["loginId"].Value());
            rs.Close();

            struct Setting {
                Variant parameter, value, dataType;
            };
            std::vector<Setting> defaults;
            {
                Recordset d;
                d.Open("select * from VORPIX_SETUP where loginId = 1", own);
                for (; !d.Eof(); d.MoveNext())
                    defaults.push_back({d["parameter"].Value(), d["value"].Value(), d["dataType"].Value()});
            }
            Recordset setup;
            setup.Open("VORPIX_SETUP", own, CursorType::Dynamic, LockType::Pessimistic, CommandType::Table);
            for (const auto& s : defaults) {
                setup.AddNew();
                setup["parameter"] = s.parameter;
                setup["value"] = s.value;
                setup["dataType"] = s.dataType;
                setup["loginId"] = Variant(newId);
                setup.Update();
            }
            setup.Close();
            if (advId > 0)
                addAuditTrailInUnit(*own, "", std::to_string(advId), "new", "New login \"" + fullName + "\"");
            tx.commit();
            own->Close();
        }
        writeOwnDueAudit();
        return std::to_string(newId);
    });
}

std::string cManager::deleteLogin(std::int16_t loginId, std::int16_t advId) {
    return guarded("Error in function deleteLogin !", [&]() -> std::string {
        if (loginId_ <= 0 || !sessionHoldsLogin()) return "-10";
        if (!mayDo(rights::AdminTask::Logins)) return "-3";
        const std::string id = std::to_string(loginId);
        // Held as saveLogin holds the logins and updateParam the settings: a login or a setting of
        // its being saved is deleted after, or found gone.
        return rights::deleteHeld(
            *this, conn_,
            {{std::string(kLoginNames), std::string(kSettings)}, "login", id, {"VORPIX_LOGINS", "VORPIX_ROLES_LOGINS", "VORPIX_SETUP"}, "loginId", "-3", "-99",
             ""},
            [&]() -> std::optional<std::string> {
                Recordset rs;
                rs.Open("select username from VORPIX_LOGINS where loginId = " + id, conn_, CursorType::Dynamic,
                        LockType::Pessimistic);
                const std::string user = rs.Eof() ? std::string() : rights::trimmedText(rs, "username");
                if (user.empty()) return "-1";
                if (iequals(user, "sa")) return "-2";
                return std::nullopt;
            },
            [&] { return "Login \"" + getLoginName(loginId) + "\" has been removed"; }, advId);
    });
}

void cManager::getLoginDetails(std::int16_t loginId) {
    guarded("Error in function getLoginDetails !", [&] {
        adminLoginId_ = -1;
        adminUsername_.clear();
        adminFullname_.clear();
        adminJob_.clear();
        adminEmail_.clear();
        adminHeraldon_ = 0;
        adminValidFrom_.clear();
        adminValidTo_.clear();
        Recordset rs;
        rs.Open("select * from VORPIX_LOGINS where loginId = " + std::to_string(loginId), conn_);
        if (rs.Eof()) return;
        adminLoginId_ = loginId;
        adminUsername_ = rights::trimmedText(rs, "username");
        adminFullname_ = rights::trimmedText(rs, "name");
        adminJob_ = rights::trimmedText(rs, "job");
        adminEmail_ = rights::trimmedText(rs, "email");
        const Variant& heraldon = rs["Heraldon"].Value();
        adminHeraldon_ = heraldon.isNull() ? std::int16_t(0) : vb::CInt(heraldon);
        // A NULL window side (rows of other tools) reads as open, never as a failure.
        adminValidFrom_ = vb::TextOf(rs["validFrom"].Value());
        adminValidTo_ = vb::TextOf(rs["validTo"].Value());
    });
}

Variant cManager::getLoginList(std::int16_t sortId) {
    return guarded("Error in function getLoginList !", [&]() -> Variant {
        Recordset rs;
        rs.Open(std::string("select loginId, username, name from VORPIX_LOGINS order by ") +
                    (sortId == 1 ? "name" : "username"),
                conn_);
        VariantTable table(4);
        for (; !rs.Eof(); rs.MoveNext()) {
            auto row = table.addRow();
            table.at(0, row) = rs["loginId"].Value();
            table.at(1, row) = Variant(rights::trimmedText(rs, "username"));
            table.at(2, row) = Variant(rights::trimmedText(rs, "name"));
        }
        return table.rows() == 0 ? Variant("") : table.toVariant();
    });
}

std::int16_t cManager::getLoginId(std::string_view username) {
    return guarded("Error in function getLoginId !", [&]() -> std::int16_t {
        std::string name = username.empty() ? username_ : std::string(username);
        Recordset rs;
        rs.Open("select loginId from VORPIX_LOGINS where username = N'" + sqlQuote(name) + "'", conn_);
        return rs.Eof() ? std::int16_t(-1) : vb::CInt(rs.Fields("loginId").Value());
    });
}

Variant cManager::getLoginRoles(std::int16_t loginId) {
    return guarded("Error in function getLoginRoles !", [&]() -> Variant {
        return membershipTable(conn_, "select roleId, roleName from VORPIX_ROLES order by roleName",
                               "select roleId from VORPIX_ROLES_LOGINS where loginId = " + std::to_string(loginId),
                               4);
    });
}

void cManager::updateParam(std::int16_t loginId, std::string_view parameter, std::string_view value,
                           std::string_view dataType) {
    guarded("Error in function updateParam !", [&] {
        if (loginId_ <= 0 || !sessionHoldsLogin())
            throw platform::com::ComError(platform::com::err::Application, "No administrator is logged in.");
        const bool allowed = loginId == 0          ? mayDo(rights::AdminTask::Configuration)
                             : loginId == loginId_ ? true
                                                   : mayDo(rights::AdminTask::Logins);
        if (!allowed)
            throw platform::com::ComError(platform::com::err::Application,
                                          "The administrator may not change these settings.");
        const std::string name = vb::Trim(parameter);
        if (name.empty() || refusedSetting(name))
            throw platform::com::ComError(platform::com::err::Application,
                                          "The setting \"" + name + "\" cannot be changed here.");
        const std::string text = value.empty() ? std::string() : vb::Trim(vb::Left(value, 2000));
        const std::string type = vb::UCase(vb::Trim(dataType));

        // Converted before anything changes, so a bad number leaves both stores as they were.
        Variant live;
        if (type == "N") live = Variant(vb::CInt(Variant(text)));
        else if (type == "C") live = Variant(text);
        else if (type == "B") live = Variant(text == "1");

        auto own = openOwnConnection(*application_);
        // Whether the setting's row is there is read and acted on with no other writer of the settings at work.
        platform::ado::HeldTransaction held(*own, kSettings);
        if (!live.isEmpty()) {
            if (loginId == 0) {
                platform::asp::ApplicationLock hold(*application_);
                application_->SetValue(name, live);
            } else if (loginId == loginId_ && session_) {
                // Another login's value takes effect in its own sessions, at their next start.
                session_->SetValue(name, live);
            }
        }
        // A login's setting is written only while its login is there: held like the settings by
        // the login's deletion, which takes them along, it is never left behind by one.
        if (loginId != 0 && !parents::there(Variant(own), "VORPIX_LOGINS", "loginId", std::to_string(loginId))) return;
        Recordset rs;
        rs.Open("select * from VORPIX_SETUP where parameter = '" + sqlQuote(name) +
                    "' and loginId = " + std::to_string(loginId),
                Variant(own), CursorType::Dynamic, LockType::Pessimistic);
        if (rs.Eof()) {
            rs.AddNew();
            rs.Fields("parameter") = Variant(name);
            rs.Fields("dataType") = Variant(type);
            rs.Fields("loginId") = Variant(loginId);
        }
        rs.Fields("value") = Variant(text);
        rs.Update();
        rs.Close();
        held.commit();
    });
}

}  // namespace vorpix
