// cManager_access.cpp - page and folder access: the visitor groups of a page or folder, whether a
// page is secured, the login page that guards it, and the change of a folder's groups.
//
// setFolderGroup needs a logged-in administrator with the edit right over that kind of folder on
// the site (AdminTasks.h); the folder prefix of a vanished folder's clean-up is put into LIKE with
// its pattern characters escaped, so "01_2" clears "01_2" and what lies below it, never "0132".
#include "cms/core/cManager.h"

#include <vector>

#include "cms/core/HeldParents.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/ReservedGroups.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/core/VariantTable.h"
#include "cms/rights/AdminTasks.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// Every visitor group in name order with entry 2 at 0; the ids as text beside it.
VariantTable allGroups(const Variant& conn, std::vector<std::string>& ids) {
    VariantTable table(3);
    Recordset rs;
    rs.Open("select groupId, name from VORPIX_USERGROUPS order by name", conn);
    for (; !rs.Eof(); rs.MoveNext()) {
        // The table and ids grow together, so ids[row] is the id of that row; markNamed relies on
        // it.
        auto row = table.addRow();
        table.at(0, row) = rs["groupId"].Value();
        table.at(1, row) = rs["name"].Value();
        table.at(2, row) = Variant(std::int16_t(0));
        ids.push_back(vb::TextOf(rs["groupId"].Value()));
    }
    return table;
}

// Marks the groups whose ids the query (one groupId column) names.
void markNamed(VariantTable& table, const std::vector<std::string>& ids, const Variant& conn, const std::string& sql) {
    std::string named;
    Recordset rs;
    rs.Open(sql, conn);
    // The stars on both sides make only whole ids match: ids 1 and 12 give "*1**12*", in which
    // "*2*" is not found although 12 contains a 2.
    for (; !rs.Eof(); rs.MoveNext()) named += "*" + vb::TextOf(rs["groupId"].Value()) + "*";
    for (std::size_t row = 0; row < ids.size(); ++row)
        if (named.find("*" + ids[row] + "*") != std::string::npos) table.at(2, row) = Variant(std::int16_t(1));
}

const char* pageGroupsTable(std::string_view preparedMode) {
    // The comparison is exact, so callers upper-case the mode first; whatever is not "D" reads the
    // live table.
    return preparedMode == "D" ? "VORPIX_PAGES_GROUPS_DESIGN" : "VORPIX_PAGES_GROUPS_LIVE";
}

std::string folderTypeWord(std::string_view folderType) {
    const std::string word = vb::LCase(vb::Trim(folderType));
    // Any unknown word counts as documents. The result is one of two fixed words, which is why the
    // callers put it into SQL without quoting.
    return word == "pictures" || word == "images" ? "img" : "doc";
}

}  // namespace

// Lists the names of a page's groups in name order. The ", " between them is also what
// getLoginPage splits on, so the two must change together. An unknown page gives the same empty
// text as a page without groups.
std::string cManager::getGroups(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getGroups !", [&]() -> std::string {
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
            // A group without a name is left out, so it adds no empty entry between two commas.
            if (name.isNull()) continue;
            if (!names.empty()) names += ", ";
            names += vb::TextOf(name);
        }
        return names;
    });
}

// Climbs from the page towards the website root until the groups of one page decide. No groups, or
// the everybody group among them, ends with -1; the inherited group sends the search to the
// parent; any other set answers the login page stored with the page reached, which may be an
// ancestor of the one asked for.
double cManager::getLoginPage(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getLoginPage !", [&]() -> double {
        auto page = identity::resolve(conn_, pageIdent);
        // Paths shorter than five characters lie above the website roots and have no login page.
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return -1;
        const std::string m = vb::UCase(mode) == "D" ? "D" : "L";
        for (std::string path = page.nodeId;;) {
            // The path itself serves as the page identifier here, so getGroups looks up the page
            // id anew at each step.
            std::string groups = getGroups(path, m);
            bool everybody = false, inherited = false;
            for (const auto& name : vb::Split(groups, ", ")) {
                everybody = everybody || platform::com::iequals(name, kEverybodyGroupName);
                inherited = inherited || platform::com::iequals(name, kInheritedGroupName);
            }
            // Tested before the inherited group, so a page holding both ends the climb here.
            if (groups.empty() || everybody) return -1;
            if (!inherited) {
                Recordset rs;
                rs.Open("select loginPage from " + identity::pagesTable(m) + " where nodeId = '" + sqlQuote(path) + "'",
                        conn_);
                return rs.Eof() ? -1.0 : vb::CDbl(rs.Fields("loginPage").Value());
            }
            // The website root is the last page asked; if it inherits too, there is nothing above
            // it to inherit from.
            if (tree::length(path) <= 5) return -1;
            path = tree::parentPath(path);
        }
    });
}

// Lists all visitor groups and marks those of the page. An unknown page still gets the full list
// with each mark at 0; "" comes back only when there are no groups at all.
Variant cManager::getPageGroups(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getPageGroups !", [&]() -> Variant {
        const double pageId = identity::pageIdOf(conn_, pageIdent);
        std::vector<std::string> ids;
        VariantTable table = allGroups(conn_, ids);
        if (table.rows() == 0) return Variant("");
        if (pageId > 0)
            markNamed(table, ids, conn_,
                      std::string("select groupId from ") + pageGroupsTable(vb::UCase(vb::Trim(mode))) +
                          " where pageId = " + tree::idText(pageId) + " order by groupId");
        return table.toVariant();
    });
}

// Decides by the lowest group id of a page, climbing while that id is 0. Id 1 means open to
// everybody, any other id means secured, and 0 means the parent's groups apply. A page without any
// group row counts as secured.
bool cManager::isSecuredPage(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function isSecuredPage !", [&]() -> bool {
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return false;
        const char* table = pageGroupsTable(vb::UCase(vb::Trim(mode)));
        double pageId = page.pageId;
        for (std::string path = page.nodeId; tree::length(path) >= 5;) {
            Recordset rs;
            rs.Open(std::string("select groupId from ") + table + " where pageId = " + tree::idText(pageId) +
                        " order by groupId",
                    conn_);
            if (rs.Eof()) return true;
            // Only the first row is read; the ascending order brings 0 and 1 ahead of the higher
            // ids. A page with groups 5 and 7 is secured on reading 5, and one with 0 and 5 passes
            // the question to its parent.
            const double group = vb::CDbl(rs["groupId"].Value());
            if (group == 1) return false;
            if (group != 0) return true;
            path = tree::parentPath(path);
            // The query goes by id and the climb by path, so both must move together, or the next
            // round would ask about the same page again.
            pageId = identity::getPageId(conn_, path);
        }
        return false;  // a website root that inherits
    });
}

// Lists all visitor groups and marks those of the folder. Site and folder are trimmed and
// lower-cased just as setFolderGroup does before it writes, so both address the same rows.
Variant cManager::getFolderGroups(std::string_view folderType, std::string_view site, std::string_view folder) {
    return guarded("Error in function getFolderGroups !", [&]() -> Variant {
        const std::string type = folderTypeWord(folderType);
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string f = vb::LCase(vb::Trim(folder));
        std::vector<std::string> ids;
        VariantTable table = allGroups(conn_, ids);
        if (table.rows() == 0) return Variant("");
        markNamed(table, ids, conn_,
                  "select groupId from VORPIX_FOLDERS_GROUPS where fld_type = '" + type + "' and fld_site = '" +
                      sqlQuote(s) + "' and fld_id = '" + sqlQuote(f) + "' order by groupId");
        return table.toVariant();
    });
}

// Gives a group access to a folder or takes it away, in one transaction. Login and right are
// checked before any connection is opened. Then one of three things happens: if the site or folder
// is gone, its leftover rows are deleted; with accessFlag the group's row is added; without it
// that row is removed.
void cManager::setFolderGroup(std::string_view folderType, std::string_view site, std::string_view folder,
                              std::int16_t groupId, bool accessFlag) {
    guarded("Error in function setFolderGroup !", [&] {
        const std::string type = folderTypeWord(folderType);
        const std::string s = vb::LCase(vb::Trim(site));
        const std::string f = vb::LCase(vb::Trim(folder));
        if (loginId_ <= 0 || !sessionHoldsLogin())
            throw platform::com::ComError(platform::com::err::Application, "No administrator is logged in.");
        // The right asked for follows the folder's type, and s is the same trimmed, lower-cased
        // site the statements below use.
        if (!mayDo(type == "img" ? rights::AdminTask::ImageFolders : rights::AdminTask::DocumentFolders, s))
            throw platform::com::ComError(platform::com::err::Application,
                                          "The administrator may not change the access of this folder.");

        // Shared by the statements on this one folder, so they agree on its rows. It ends in a
        // plain condition, to which " and groupId = ..." can be added.
        const std::string where =
            " where fld_type = '" + type + "' and fld_site = '" + sqlQuote(s) + "' and fld_id = '" + sqlQuote(f) + "'";
        const std::string group = std::to_string(groupId);
        const char* folders = type == "img" ? "VORPIX_IMAGES_FOLDERS" : "VORPIX_DOCUMENTS_FOLDERS";
        // A connection apart from conn_, so the transaction covers these statements and nothing
        // the caller has under way.
        auto own = openOwnConnection(*application_);
        platform::ado::Transaction tx(*own);  // rolled back on any failure below
        // Held like the library's folders by their own writers, which add and remove a folder's
        // rows here too: a group's row is added once, and never for a folder deleted meanwhile;
        // the site and the groups are held against their deletions.
        platform::ado::holdAgainstWriters(
            *own, {folders, parents::below(parents::kSites), parents::below(parents::kVisitorGroups)});
        // Reads over the transaction's own connection and so sees the deletes made just before.
        // The recordset ends with each call, ahead of the next statement.
        auto exists = [&](const std::string& sql) {
            Recordset rs;
            rs.Open(sql, own);
            return !rs.Eof();
        };
        // An empty folder name has no row in the folder table to look for, so for it only the site
        // has to exist.
        if (!parents::there(Variant(own), parents::kSites, "site", s) ||
            (!f.empty() && !exists(std::string("select fld_id from ") + folders + " where fld_site = '" + sqlQuote(s) +
                                   "' and fld_id = '" + sqlQuote(f) + "'"))) {
            // A vanished folder takes its rows and those of the folders below it along.
            own->Execute("delete from VORPIX_FOLDERS_GROUPS where fld_type = '" + type + "' and fld_site = '" +
                         sqlQuote(s) + "' and fld_id like " + platform::ado::likePrefix(f));
        } else if (accessFlag) {
            // Groups 0 and 1 stand alone. With rows 5 and 7 present, granting 1 clears both and
            // leaves only 1; granting 9 to a folder that holds 1 removes the 1, while granting 9
            // beside 5 and 7 keeps them.
            if (groupId != 0 && groupId != 1)
                own->Execute("delete from VORPIX_FOLDERS_GROUPS" + where + " and (groupId = 0 or groupId = 1)");
            else
                own->Execute("delete from VORPIX_FOLDERS_GROUPS" + where);
            // Only an ordinary group can still have its row here, and granting it twice leaves one
            // row. After the full delete for 0 or 1 the insert follows.
            if (!exists("select groupId from VORPIX_FOLDERS_GROUPS" + where + " and groupId = " + group))
                own->Execute("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values ('" + type +
                             "', '" + sqlQuote(s) + "', '" + sqlQuote(f) + "', " + group + ")");
        } else {
            // Taking away the last group leaves the folder without any row; neither 0 nor 1 is put
            // in its place.
            own->Execute("delete from VORPIX_FOLDERS_GROUPS" + where + " and groupId = " + group);
        }
        // The commit comes before the close, because the transaction lives on this connection.
        tx.commit();
        own->Close();
    });
}

}  // namespace vorpix
