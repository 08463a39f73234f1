// cManager_visitors.cpp - visitor users and groups: names, pages and memberships, and the
// deletion of a group or a user with everything that hangs on it.
//
// Deletions need the edit right over visitor groups or users (AdminTasks.h) besides a logged-in
// administrator, and never touch the built-in groups 0 ("inherited") and 1 ("everybody"), which
// every page and folder relies on. Each deletion decides and deletes in one unit holding the
// groups or the users (HeldDeletion.h); a group's deletion also holds every website's page tree.
#include "cms/core/cManager.h"


#include "cms/core/HeldParents.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/rights/AdminTasks.h"
#include "cms/rights/FirstValue.h"
#include "cms/rights/HeldDeletion.h"
#include "cms/rights/MembershipTable.h"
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

double pageOrNone(const Variant& v) { return v.isEmpty() || v.isNull() ? -1.0 : vb::CDbl(v); }

std::string groupSql(const char* column, std::int16_t groupId) {
    return std::string("select ") + column + " from VORPIX_USERGROUPS where groupId = " + std::to_string(groupId);
}

}  // namespace

std::string cManager::getGroupName(std::int16_t groupId) {
    return guarded("Error in function getGroupName !",
                   [&]() -> std::string { return vb::TextOf(firstValue(conn_, groupSql("name", groupId))); });
}

std::string cManager::getGroupDescription(std::int16_t groupId) {
    return guarded("Error in function getGroupDescription !",
                   [&]() -> std::string { return vb::TextOf(firstValue(conn_, groupSql("description", groupId))); });
}

double cManager::getGroupEntryPage(std::int16_t groupId) {
    return guarded("Error in function getGroupEntryPage !",
                   [&]() -> double { return pageOrNone(firstValue(conn_, groupSql("entryPage", groupId))); });
}

double cManager::getGroupExitPage(std::int16_t groupId) {
    return guarded("Error in function getGroupExitPage !",
                   [&]() -> double { return pageOrNone(firstValue(conn_, groupSql("exitPage", groupId))); });
}

std::int16_t cManager::getGroupId(std::string_view groupName) {
    return guarded("Error in function getGroupId !", [&]() -> std::int16_t {
        Variant id = firstValue(conn_, "select groupId from VORPIX_USERGROUPS where name = N'" +
                                           sqlQuote(vb::Trim(groupName)) + "'");
        return id.isEmpty() ? std::int16_t(-1) : vb::CInt(id);
    });
}

std::int16_t cManager::getExtranetGroupId(std::string_view groupName) {
    return guarded("Error in function getExtranetGroupId !", [&]() -> std::int16_t {
        Variant id = firstValue(conn_, "select groupId from VORPIX_USERGROUPS where name = N'" +
                                           sqlQuote(vb::Trim(groupName)) + "' order by groupId");
        return id.isEmpty() ? std::int16_t(-1) : vb::CInt(id);
    });
}

std::string cManager::getUserFullname(double userId) {
    return guarded("Error in function getUserFullname !", [&]() -> std::string {
        std::string name;
        {
            Recordset rs;
            rs.Open("select lastname, firstname from VORPIX_USERS where userId = " + tree::idText(userId), conn_);
            if (!rs.Eof())
                name = vb::Trim(vb::TextOf(rs["lastname"].Value()) + " " + vb::TextOf(rs["firstname"].Value()));
        }
        if (!name.empty()) return name;
        std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
        return "[" + vb::TextOf(getVocab(language, 2582, 1)) + "]";
    });
}

Variant cManager::getUserGroups(double userId) {
    return guarded("Error in function getUserGroups !", [&]() -> Variant {
        return membershipTable(conn_,
                               "select groupId, name from VORPIX_USERGROUPS where groupId > 1 and "
                               "name <> N'everybody' and name <> N'inherited' order by name",
                               "select groupId from VORPIX_GROUPS_USERS where userId = " + tree::idText(userId), 3);
    });
}

std::string cManager::deleteGroup(std::int16_t groupId, std::int16_t advId) {
    return guarded("Error in function deleteGroup !", [&]() -> std::string {
        if (loginId_ <= 0 || !sessionHoldsLogin()) return "1";
        // The built-in groups carry the meaning of every page and folder that names them.
        if (groupId == 0 || groupId == 1) return "2";
        if (!mayDo(rights::AdminTask::VisitorGroups)) return "2";
        // A group gone is refused by its lock, which it took along. The pages' groups are written
        // and published by the units of their website's page tree and the folders' groups by
        // setFolderGroup, each holding the groups shared: held alone, no group of a page or a
        // folder is written or published meanwhile, on any website.
        return rights::deleteHeld(
            *this, conn_,
            {{parents::kVisitorGroups}, "group", std::to_string(groupId),
             {"VORPIX_PAGES_GROUPS_DESIGN", "VORPIX_PAGES_GROUPS_LIVE", "VORPIX_FOLDERS_GROUPS", "VORPIX_GROUPS_USERS",
              "VORPIX_USERGROUPS"},
             "groupId", "2", "99", "0"},
            [] { return std::optional<std::string>(); },
            [&] { return "Intranet/extranet group \"" + getGroupName(groupId) + "\" has been removed"; }, advId);
    });
}

std::string cManager::deleteUser(double userId, std::int16_t advId) {
    return guarded("Error in function deleteUser !", [&]() -> std::string {
        if (loginId_ <= 0 || !sessionHoldsLogin()) return "-10";
        if (!mayDo(rights::AdminTask::VisitorUsers)) return "-3";
        const std::string id = tree::idText(userId);
        return rights::deleteHeld(
            *this, conn_,
            {{std::string(rights::kVisitorUsers)}, "user", id, {"VORPIX_GROUPS_USERS", "VORPIX_USERS"}, "userId", "-3", "-99", ""},
            [&]() -> std::optional<std::string> {
                if (!rights::rowThere(conn_, "select userId from VORPIX_USERS where userId = " + id)) return "-1";
                return std::nullopt;
            },
            [&] { return "Intranet/extranet user \"" + getUserFullname(userId) + "\" has been removed"; }, advId);
    });
}

}  // namespace vorpix
