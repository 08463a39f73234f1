// Publishing.cpp - set-based statements of publishing and of removing subtrees.
#include "cms/workflow/Publishing.h"

#include <algorithm>

#include "cms/core/TreePath.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/vb/Conversions.h"

namespace vorpix::workflow {

namespace vb = platform::vb;
using platform::ado::Connection;

namespace {

// Runs make(list) for each chunk of ids.
template <typename Make>
void inChunks(const std::vector<double>& ids, Make make) {
    // The step matches the list length, so 1200 ids give lists starting at 0, 500 and 1000 with
    // 500, 500 and 200 ids. An empty vector never calls make, which keeps an invalid "in ()" out
    // of the SQL.
    for (std::size_t from = 0; from < ids.size(); from += kIdsPerStatement)
        make(idList(ids, from, kIdsPerStatement));
}

// The columns every publish writes into the live row from the design row.
constexpr const char* kCopiedColumns[] = {
    "Type", "Title", "template", "stylesheet", "baseTemplate", "application", "navigation", "previous", "Next",
    "up", "onlineFrom", "onlineTo", "app_param_public", "app_param_admin", "app_system_folder", "breadcrumb",
    "dynMenu", "loginPage"};

}  // namespace

// The window is clipped at the end of ids: for {4, 7, 9}, from 1 and count 5 give "7,9". A start
// at or past the end gives an empty string, which must not be put inside "in (...)".
std::string idList(const std::vector<double>& ids, std::size_t from, std::size_t count) {
    std::string list;
    for (std::size_t i = from; i < ids.size() && i < from + count; ++i) {
        // Compared with from and not with 0, so that the second chunk, which starts at 500, does
        // not begin with a comma.
        if (i > from) list += ",";
        list += tree::idText(ids[i]);
    }
    return list;
}

// The order of steps matters: missing live rows must exist before the update that fills them, and
// the off-line rule must follow the insert, which sets online to 1.
void copyToLive(Connection& unit, const LiveCopy& copy, std::int16_t publisher, platform::com::DateValue now) {
    // The insert fills the identity columns and online only. Title, template, author and the rest
    // come from the update below, which runs over pages, so each id in newRows must be in pages
    // too. An id that already has a live row does not belong here, as nothing in the statement
    // skips it.
    inChunks(copy.newRows, [&](const std::string& ids) {
        unit.Execute("insert into VORPIX_PAGES_LIVE (pageId, nodeId, orderId, site, lang, Parent, online) "
                     "select pageId, nodeId, orderId, site, lang, Parent, 1 from VORPIX_PAGES_DESIGN "
                     "where pageId in (" + ids + ")");
    });
    // Built once, as the assignments are the same for each chunk: "Type = d.Type, Title = d.Title,
    // ...". Each copied column leaves a trailing comma, which the author assignment after the loop
    // needs.
    std::string sets;
    for (const char* column : kCopiedColumns) sets += std::string(column) + " = d." + column + ", ";
    sets += "author = d.editor, authoringDate = d.editingDate, publisher = " + std::to_string(publisher) +
            ", publishingDate = " + sqlDateTime(now);
    // This matches existing live rows only, so a page that has none and is not in newRows is
    // passed over without an error. The list leaves out online, nodeId, orderId and Parent: a live
    // row that already existed keeps its own values for them.
    inChunks(copy.pages, [&](const std::string& ids) {
        unit.Execute("update VORPIX_PAGES_LIVE set " + sets +
                     " from VORPIX_PAGES_DESIGN d where d.pageId = VORPIX_PAGES_LIVE.pageId and "
                     "VORPIX_PAGES_LIVE.pageId in (" + ids + ")");
    });
    // A page in both newRows and offline was just inserted with online 1 and ends at 0 here.
    inChunks(copy.offline, [&](const std::string& ids) {
        unit.Execute("update VORPIX_PAGES_LIVE set online = 0 where pageId in (" + ids + ")");
    });
    // The reset clears a lock and a deletion mark whoever set them, so the caller must have
    // settled both before it lists a page. Afterwards statusText reads "P000" for the row.
    inChunks(copy.pages, [&](const std::string& ids) {
        unit.Execute("update VORPIX_PAGES_DESIGN set editStatus = 'P', lockStatus = 0, deleteStatus = 0, "
                     "approveStatus = 0, lockedBy = null, lockingDate = null, deletedBy = null, deletingDate = null, "
                     "Heraldon = 0 where pageId in (" + ids + ")");
        // Live groups are deleted and inserted again, not merged, so a group taken off the design
        // page also disappears from the live one. A page without design groups ends with none.
        unit.Execute("delete from VORPIX_PAGES_GROUPS_LIVE where pageId in (" + ids + ")");
        unit.Execute("insert into VORPIX_PAGES_GROUPS_LIVE (pageId, groupId) select pageId, groupId "
                     "from VORPIX_PAGES_GROUPS_DESIGN where pageId in (" + ids + ")");
        unit.Execute("delete from VORPIX_BODIES_LIVE where pageId in (" + ids + ")");
        unit.Execute("insert into VORPIX_BODIES_LIVE (pageId, bodyId, bodyType, feedId, bodyText) "
                     "select pageId, bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN "
                     "where pageId in (" + ids + ") order by pageId, bodyId");
        // Only own rows are dropped for being blank: a row with metaData_inherited 0 and a value
        // of two spaces stays behind, while one with metaData_inherited 1 and no value is still
        // copied.
        unit.Execute("delete from VORPIX_PAGES_METADATA_LIVE where metaData_pageId in (" + ids + ")");
        // An own value that is blank says nothing: it is not published.
        unit.Execute("insert into VORPIX_PAGES_METADATA_LIVE (metaData_pageId, metaData_id, metaData_inherited, "
                     "metaData_value) select metaData_pageId, metaData_id, metaData_inherited, metaData_value "
                     "from VORPIX_PAGES_METADATA_DESIGN where metaData_pageId in (" + ids + ") and not "
                     "(metaData_inherited = 0 and coalesce(trim(metaData_value), '') = '') "
                     "order by metaData_pageId, metaData_id");
    });
}

// Works with two keys: path predicates built from the roots, and the page ids those predicates
// find in the design copy. The ids must be read before anything is deleted, because the tables
// that know only a page id can no longer be matched to a path once the design rows are gone.
void removeSubtrees(Connection& unit, const std::vector<std::string>& roots) {
    if (roots.empty()) return;
    // Which rows: every path that begins with one of the roots (each level adds exactly ".nn", so
    // a prefix never matches a sibling).
    std::vector<std::string> predicates;
    // At most 50 roots go into one condition, so 120 roots give three predicates, of 50, 50 and 20
    // "like" terms joined with "or".
    for (std::size_t from = 0; from < roots.size(); from += 50) {
        std::string p;
        for (std::size_t i = from; i < roots.size() && i < from + 50; ++i)
            p += (p.empty() ? "" : " or ") + std::string("nodeId like ") + platform::ado::likePrefix(roots[i]);
        predicates.push_back("(" + p + ")");
    }
    std::vector<double> ids;
    for (const auto& p : predicates) {
        platform::ado::Recordset rs;
        // shared_from_this requires that the connection is owned by a shared_ptr; a Connection on
        // the stack would throw here.
        rs.Open("select pageId from VORPIX_PAGES_DESIGN where " + p, unit.shared_from_this());
        for (; !rs.Eof(); rs.MoveNext()) ids.push_back(vb::CDbl(rs.Fields("pageId").Value()));
    }
    // Roots may overlap: if one root lies below another and they fall into different predicates,
    // the same page is read twice. std::unique drops only neighbouring duplicates, hence the sort
    // first.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    inChunks(ids, [&](const std::string& list) {
        for (const char* table : {"VORPIX_PAGES_GROUPS_DESIGN", "VORPIX_PAGES_GROUPS_LIVE", "VORPIX_BODIES_DESIGN",
                                  "VORPIX_BODIES_LIVE"})
            unit.Execute(std::string("delete from ") + table + " where pageId in (" + list + ")");
    });
    // The hit log is matched by path and not by id, so entries under a root go even where no
    // design page has that path any more.
    for (const auto& p : predicates) unit.Execute("delete from VORPIX_LOGGING where " + p);
    inChunks(ids, [&](const std::string& list) {
        for (const char* table : {"VORPIX_PAGES_METADATA_DESIGN", "VORPIX_PAGES_METADATA_LIVE"})
            unit.Execute(std::string("delete from ") + table + " where metaData_pageId in (" + list + ")");
        for (const char* table : {"VORPIX_MAILFORM", "VORPIX_MAILFORM_OPTIONS"})
            unit.Execute(std::string("delete from ") + table + " where pageId in (" + list + ")");
        for (const char* table : {"VORPIX_SEARCH", "VORPIX_SEARCH_LOG"})
            unit.Execute(std::string("delete from ") + table + " where search_pageId in (" + list + ")");
        for (const char* table : {"VORPIX_DYNMENU_DESIGN", "VORPIX_DYNMENU_LIVE"})
            unit.Execute(std::string("delete from ") + table + " where pageId in (" + list + ")");
        // Each column gets its own update so that the other links of a row survive: with page 12
        // removed, a row with previous 12 and Next 30 becomes previous -1 and Next 30.
        for (const char* column : {"previous", "Next", "up", "loginPage"})
            for (const char* table : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"})
                unit.Execute(std::string("update ") + table + " set " + column + " = -1 where " + column + " in (" +
                             list + ")");
        for (const char* column : {"entryPage", "exitPage"})
            unit.Execute(std::string("update VORPIX_USERGROUPS set ") + column + " = -1 where " + column + " in (" +
                         list + ")");
    });
    // From here on the design rows are not needed: the ids and the predicates are both in memory.
    inChunks(ids, [&](const std::string& list) {
        unit.Execute("delete from VORPIX_PAGES_DESIGN where pageId in (" + list + ")");
    });
    // Deleting by path also takes live rows under a root that have no design row, which the id
    // list could not contain.
    for (const auto& p : predicates) unit.Execute("delete from VORPIX_PAGES_LIVE where " + p);
}
}  // namespace vorpix::workflow
