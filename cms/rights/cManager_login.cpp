// cManager_login.cpp - administrator logins and sessions: log-in, log-out, the forced end of a
// session, the question whether a login is in use, and the full name of a login.
//
// Passwords go through AdminPassword.h only: the row is found by user name and the typed password
// is checked against its stored hash (a row still holding the old digest is checked by the old
// rule and then stores a hash of the password just typed). The web session keeps a fingerprint of
// the stored text in vorpix_password, never the password or the hash.
//
// A web session counts as logged in only while the login row still names it (sessionId): once
// another administrator ends it (endLogin) or another web session takes the login, every member
// that needs an administrator refuses it, and login() without arguments no longer takes the row
// back; the administrator logs in again with the password. "sa", which may be logged in from
// several web sessions at once, keeps counting as logged in, as getLoginState has it.
#include "cms/core/cManager.h"

#include "cms/core/DayTime.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/core/WebHosts.h"
#include "cms/rights/AddressFilter.h"
#include "cms/rights/AdminPassword.h"
#include "cms/rights/AdminTasks.h"
#include "cms/rights/PasswordHash.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::iequals;
using platform::com::Variant;
using rights::AdminPasswordMatch;

std::int16_t cManager::login(std::string_view username, std::string_view password) {
    return guarded("Error in function login !", [&]() -> std::int16_t {
        loadSession();
        sessionLogin_ = SessionLogin::Unknown;
        const bool typed = !username.empty() || !password.empty();
        const std::string user = typed ? vb::LCase(vb::Trim(username)) : username_;
        const std::string sessionToken = typed ? std::string() : password_;
        const std::string day = vorpix::today();
        const std::string client = request_ ? vb::Trim(request_->ServerVariables("remote_addr")) : std::string();
        const std::string sessionId = session_ ? session_->SessionID() : std::string();

        auto refuse = [&](std::int16_t code) {
            addAuditTrail("", "", "Access denied", "Unauthorized access - IP " + client, -99);
            return code;
        };
        if (!rights::addressAdmitted(vb::TextOf(application_->Value("vorpix_access_IP_filter")), client))
            return refuse(2);
        if (user.empty()) return refuse(1);

        Recordset rs;
        rs.Open("select * from VORPIX_LOGINS where username = N'" + sqlQuote(user) + "' order by loginId", conn_,
                CursorType::Dynamic, LockType::Pessimistic);
        AdminPasswordMatch match = AdminPasswordMatch::NoMatch;
        bool hashChecked = false;
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::string stored = vb::TextOf(rs["password"].Value());
            if (typed) {
                hashChecked = hashChecked || rights::isPasswordHash(stored);
                match = rights::matchAdminPassword(stored, password);
            } else if (rights::sameLoginToken(rights::loginToken(stored), sessionToken)) {
                match = AdminPasswordMatch::Hashed;
            }
            if (match != AdminPasswordMatch::NoMatch) break;
        }
        // A name without a row costs what a wrong password does, so the time tells no names.
        if (typed && !hashChecked && rights::adminPasswordGiven(password)) rights::spendPasswordCheck(password);
        if (match == AdminPasswordMatch::NoMatch) return refuse(1);

        std::string from = vb::Trim(vb::TextOf(rs["validFrom"].Value()));
        std::string to = vb::Trim(vb::TextOf(rs["validTo"].Value()));
        if (from.empty()) from = day;
        if (to.empty()) to = day;
        if (day > to || day < from) return refuse(1);

        if (!iequals(vb::TextOf(rs["username"].Value()), "sa")) {
            const std::string heldBy = vb::Trim(vb::TextOf(rs["sessionId"].Value()));
            const std::string heldFrom = vb::Trim(vb::TextOf(rs["ipAddress"].Value()));
            const bool otherSession = !heldBy.empty() && !iequals(heldBy, sessionId);
            if (otherSession && !heldFrom.empty() && !iequals(heldFrom, client)) return refuse(3);
            // Revalidation only while this web session still holds the row: a session that was
            // ended or displaced logs in again with its password.
            if (!typed && (heldBy.empty() || otherSession)) return refuse(1);
        }

        std::string stored = vb::TextOf(rs["password"].Value());
        if (match == AdminPasswordMatch::Legacy) {
            stored = rights::adminPasswordHash(password);
            rs["password"] = Variant(stored);
        }
        loginId_ = vb::CInt(rs["loginId"].Value());
        username_ = vb::TextOf(rs["username"].Value());
        password_ = rights::loginToken(stored);
        fullname_ = vb::TextOf(rs["name"].Value());
        // The host that holds the session is known before the row names it: another host's start
        // releases only the logins of sessions that no living host holds (WebHosts.h).
        hosts::recordSession(*application_, *platform::ado::connectionFrom(conn_), sessionId);
        rs["ipAddress"] = Variant(client);
        rs["sessionId"] = Variant(sessionId);
        rs["currentSite"] = Variant("");
        rs["siteLock"] = Variant("");
        rs["date"] = Variant(vb::Date());
        rs["time"] = Variant(vb::Left(vorpix::timeNow(), 5));
        rs.Update();
        rs.Close();

        if (session_) {
            session_->SetValue("vorpix_loginId", Variant(loginId_));
            session_->SetValue("vorpix_username", Variant(username_));
            session_->SetValue("vorpix_password", Variant(password_));
            session_->SetValue("vorpix_fullname", Variant(fullname_));
            session_->SetValue("vorpix_ssl", application_->Value("vorpix_ssl"));
        }
        // A browser that switches to another login frees the previous one.
        platform::ado::connectionFrom(conn_)->Execute(
            "update VORPIX_LOGINS set sessionId = '', currentSite = '', siteLock = '' where sessionId = '" +
            sqlQuote(sessionId) + "' and loginId <> " + std::to_string(loginId_));
        sessionLogin_ = SessionLogin::Held;
        addAuditTrail("", "", "login", fullname_ + " - IP " + client, 0);
        return 0;
    });
}

void cManager::logout() {
    guarded("Error in function logout !", [&] {
        const std::string user = session_ ? vb::TextOf(session_->Value("vorpix_username")) : std::string();
        const std::string client = request_ ? vb::Trim(request_->ServerVariables("remote_addr")) : std::string();
        const std::string sessionId = session_ ? session_->SessionID() : std::string();
        if (!user.empty()) {
            // The row freed and its entry together.
            runUnitOfWork(*application_, [&](platform::ado::Connection& own) {
                // Only while this web session still holds the row: never free another's login.
                own.Execute("update VORPIX_LOGINS set sessionId = '', currentSite = '', siteLock = '' where username = N'" +
                            sqlQuote(user) + "' and sessionId = '" + sqlQuote(sessionId) + "'");
                addAuditTrailInUnit(own, "", "", "logout", fullname_ + " - IP " + client);
            });
            sessionLogin_ = SessionLogin::Unknown;
            writeOwnDueAudit();
        } else {
            addAuditTrail("", "", "Access denied", "Unauthorized access - IP " + client, -99);
        }
        if (session_) session_->Abandon();
    });
}

void cManager::endLogin(std::int16_t loginId) {
    guarded("Error in function endLogin !", [&] {
        if (loginId_ <= 0 || !sessionHoldsLogin()) return;
        if (loginId != loginId_ && !mayDo(rights::AdminTask::Logins)) return;
        const std::string ended = getLoginName(loginId);
        const std::string by = getLoginName(loginId_);
        // The row freed and both entries together.
        runUnitOfWork(*application_, [&](platform::ado::Connection& own) {
            own.Execute("update VORPIX_LOGINS set sessionId = '', currentSite = '', siteLock = '' where loginId = " +
                        std::to_string(loginId));
            writeAuditTrail("", "", "forced logout", ended + " logged out by " + by, loginId, AuditCharge::NamedLogin,
                            &own);
            addAuditTrailInUnit(own, "", "", "forced logout", "Forced end of session of " + ended);
        });
        if (loginId == loginId_) sessionLogin_ = SessionLogin::Unknown;
        writeOwnDueAudit();
    });
}

bool cManager::getLoginState(std::int16_t loginId) {
    if (loginId != 0) {
        try {
            Recordset rs;
            rs.Open("select sessionId from VORPIX_LOGINS where loginId = " + std::to_string(loginId), conn_);
            return !rs.Eof() && !vb::Trim(vb::TextOf(rs["sessionId"].Value())).empty();
        } catch (...) {
            return true;  // a login that cannot be asked about is treated as in use
        }
    }
    try {
        const std::string user = session_ ? vb::TextOf(session_->Value("vorpix_username")) : std::string();
        if (vb::LCase(user) == "sa") return true;
        if (user.empty() || !session_) return false;
        Recordset rs;
        rs.Open("select sessionId from VORPIX_LOGINS where username = N'" + sqlQuote(user) + "'", conn_);
        return !rs.Eof() && iequals(vb::Trim(vb::TextOf(rs["sessionId"].Value())), session_->SessionID());
    } catch (...) {
        return false;
    }
}

std::string cManager::getLoginName(std::int16_t loginId) {
    return guarded("Error in function getLoginName !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select name from VORPIX_LOGINS where loginId = " + std::to_string(loginId), conn_);
        std::string name = rs.Eof() ? std::string() : vb::Trim(vb::TextOf(rs.Fields("name").Value()));
        if (!name.empty()) return name;
        std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
        return "[" + vb::TextOf(getVocab(language, 2582, 1)) + "]";
    });
}

std::string cManager::encryptPassword(std::string_view password) {
    return guarded("Error in function encryptPassword !", [&]() -> std::string {
        return rights::adminPasswordGiven(password) ? rights::adminPasswordHash(password) : std::string();
    });
}

bool cManager::sessionHoldsLogin() {
    if (loginId_ <= 0) return false;
    if (iequals(username_, "sa")) return true;
    if (sessionLogin_ == SessionLogin::Unknown) {
        const std::string sessionId = session_ ? session_->SessionID() : std::string();
        Recordset rs;
        rs.Open("select sessionId from VORPIX_LOGINS where loginId = " + std::to_string(loginId_), conn_);
        const bool held = !sessionId.empty() && !rs.Eof() &&
                          iequals(vb::Trim(vb::TextOf(rs["sessionId"].Value())), sessionId);
        sessionLogin_ = held ? SessionLogin::Held : SessionLogin::Lost;
    }
    return sessionLogin_ == SessionLogin::Held;
}

}  // namespace vorpix
