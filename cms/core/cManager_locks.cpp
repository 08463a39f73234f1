// cManager_locks.cpp - the edit locks of administration objects other than pages.
//
// A lock holds the SessionID of the administrator editing the object: in the row's `lock` column,
// or for the site configuration in the Application value vorpix_config_lock. It binds only while
// its holder is still logged in under another login; otherwise it is taken over.
//
// Two choices made for safety: taking the configuration lock without the edit right of the
// function named by the id is refused (false), never answered as a success; and the language lock
// is released in VORPIX_LANGUAGES, the table it was taken in. A row lock is stored with one
// conditional update (the lock column must still hold what was read), so two requests can never
// both take it.
#include "cms/core/cManager.h"

#include <map>

#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::iequals;
using platform::com::Variant;

namespace {

struct LockTable {
    const char* table;
    const char* keyColumn;
    bool quoted;  // the id is a text (quoted) rather than a number
};

const std::map<std::string, LockTable, platform::com::NoCaseLess>& lockTables() {
    static const std::map<std::string, LockTable, platform::com::NoCaseLess> tables = {
        {"application", {"VORPIX_APPLICATIONS", "app_id", false}},
        {"baseTemplate", {"VORPIX_BASETEMPLATES", "btpl_id", false}},
        {"contentTemplate", {"VORPIX_TEMPLATES", "tpl_id", false}},
        {"group", {"VORPIX_USERGROUPS", "groupId", false}},
        {"htmlFeed", {"VORPIX_FEEDS_HTML", "feedId", false}},
        {"interface", {"VORPIX_INTERFACE_LANGUAGES", "lang_id", true}},
        {"language", {"VORPIX_LANGUAGES", "lang", true}},
        {"login", {"VORPIX_LOGINS", "loginId", false}},
        {"metadata", {"VORPIX_METADATA", "metaData_id", false}},
        {"role", {"VORPIX_ROLES", "roleId", false}},
        {"server", {"VORPIX_SERVERS", "serverId", false}},
        {"site", {"VORPIX_SITES", "site", true}},
        {"stylesheet", {"VORPIX_STYLESHEETS", "ss_id", false}},
        {"user", {"VORPIX_USERS", "userId", false}},
        {"xmlFeed", {"VORPIX_FEEDS_XML", "feedId", false}},
    };
    return tables;
}

// "where <key> = <id>", or nothing when a number id is no number (it matches no row).
std::optional<std::string> keyCondition(const LockTable& t, const std::string& id) {
    if (t.quoted) return std::string(" where ") + t.keyColumn + " = '" + sqlQuote(id) + "'";
    if (!tree::isNumericIdent(id)) return std::nullopt;
    return std::string(" where ") + t.keyColumn + " = " + tree::idText(vb::CDbl(Variant(id)));
}

std::string lockEquals(const std::string& value) {
    if (value.empty()) return "(lock = '' or lock is null)";
    return "lock = '" + sqlQuote(value) + "'";
}

}  // namespace

bool cManager::lockBinds(const std::string& lockValue, const std::string& sessionId) {
    if (lockValue.empty() || iequals(lockValue, sessionId)) return false;
    Recordset rs;
    rs.Open("select loginId from VORPIX_LOGINS where sessionId = '" + sqlQuote(lockValue) +
                "' and loginId <> " + std::to_string(loginId_),
            conn_);
    return !rs.Eof();
}

bool cManager::lockItem(std::string_view item, std::string_view itemId) {
    bool stored = false;
    try {
        const std::string kind = vb::Trim(item);
        const std::string id = vb::Trim(itemId);
        const std::string sessionId = session_ ? session_->SessionID() : std::string();
        if (iequals(kind, "config")) {
            std::int16_t advId = vb::CInt(Variant(id));
            if (!checkAdvRights("edit", advId, "", "", "")) return false;
            platform::asp::ApplicationLock hold(*application_);
            std::string holder = vb::TextOf(application_->Value("vorpix_config_lock"));
            if (lockBinds(holder, sessionId)) return false;
            application_->SetValue("vorpix_config_lock", Variant(sessionId));
            stored = true;
            return true;
        }
        auto found = lockTables().find(kind);
        if (found == lockTables().end()) return false;
        const LockTable& t = found->second;
        auto where = keyCondition(t, id);
        if (!where) return false;
        std::string holder;
        {
            Recordset rs;
            rs.Open(std::string("select lock from ") + t.table + *where, conn_);
            if (rs.Eof()) return false;
            holder = vb::TextOf(rs.Fields("lock").Value());
        }
        if (lockBinds(holder, sessionId)) return false;
        auto connection = platform::ado::connectionFrom(conn_);
        auto changed = connection->Execute(std::string("update ") + t.table + " set lock = '" + sqlQuote(sessionId) +
                                           "'" + *where + " and " + lockEquals(holder));
        // Nothing changed: another request stored its lock between the read and the update.
        stored = changed > 0;
        return stored;
    } catch (...) {
        return stored;
    }
}

void cManager::unlockItem(std::string_view item, std::string_view itemId) {
    try {
        const std::string kind = vb::Trim(item);
        const std::string id = vb::Trim(itemId);
        const std::string sessionId = session_ ? session_->SessionID() : std::string();
        if (sessionId.empty()) return;
        if (iequals(kind, "config")) {
            platform::asp::ApplicationLock hold(*application_);
            if (iequals(vb::TextOf(application_->Value("vorpix_config_lock")), sessionId))
                application_->SetValue("vorpix_config_lock", Variant(""));
            return;
        }
        auto found = lockTables().find(kind);
        if (found == lockTables().end()) return;
        auto where = keyCondition(found->second, id);
        if (!where) return;
        platform::ado::connectionFrom(conn_)->Execute(std::string("update ") + found->second.table +
                                                      " set lock = ''" + *where + " and " + lockEquals(sessionId));
    } catch (...) {
        platform::com::passOver("the lock is left to run out");
    }
}

}  // namespace vorpix
