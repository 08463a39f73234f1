// cManager_reset.cpp - throwing away a page's design changes: its live copy is copied back over its
// design copy (settings, visitor groups, bodies, metadata) in one transaction.
//
// Answers the page's type letter and its status text read back after the reset ("PP000", or
// "PP100" for a page that stays checked out by the caller), or "-10" nobody logged in, "-3" no
// such page or never published, "-4" no design row, "-99" no edit right, "-1" checked out by
// another login, "-2" approved (it waits for publishing). Any other failure rolls back and
// raises 40000 "Error in function resetPage !". The live copy is not touched; a lock stays.
#include "cms/core/cManager.h"

#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/TreePath.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

constexpr const char* kFromLive[] = {
    "site", "lang", "Parent", "Type", "Title", "template", "stylesheet", "baseTemplate", "application",
    "app_param_public", "app_param_admin", "app_system_folder", "navigation", "previous", "Next", "up",
    "onlineFrom", "onlineTo", "breadcrumb", "dynMenu", "loginPage"};

}  // namespace

std::string cManager::resetPage(std::string_view pageIdent) {
    if (loginId_ <= 0) return "-10";
    return platform::com::guarded("Error in function resetPage !", [&]() -> std::string {
        const std::string ident = tree::normalizeIdent(pageIdent);
        const double id = tree::isNumericIdent(ident) ? vb::CDbl(Variant(ident)) : getPageId(ident);
        if (id <= 0) return "-3";
        const std::string pageId = tree::idText(id);

        auto unit = openOwnConnection(*application_);
        platform::ado::Transaction transaction(*unit);
        const Variant unitConn(unit);
        // The live copy is read with no publish of the website's tree at work.
        if (const std::string path = identity::getNodeId(unitConn, id); !path.empty()) workflow::holdWebsiteTree(*unit, path);
        {
            Recordset live;
            live.Open("select pageId from VORPIX_PAGES_LIVE where pageId = " + pageId, unitConn);
            if (live.Eof()) return "-3";
        }
        {
            Recordset design;
            design.Open("select nodeId, lockStatus, lockedBy, approveStatus from VORPIX_PAGES_DESIGN where pageId = " +
                            pageId,
                        unitConn);
            if (design.Eof()) return "-4";
            if (!mayEdit("edit", vb::Trim(vb::TextOf(design.Fields("nodeId").Value())))) return workflow::kNoRight;
            if (workflow::heldByAnother(design, loginId_)) return "-1";
            if (vb::CInt(design.Fields("approveStatus").Value()) == 1) return "-2";
        }
        std::string sets;
        for (const char* column : kFromLive) sets += std::string(column) + " = l." + column + ", ";
        unit->Execute("update VORPIX_PAGES_DESIGN set " + sets +
                      "editor = l.author, editingDate = l.authoringDate, editStatus = 'P', deleteStatus = 0, "
                      "approveStatus = 0, deletedBy = null, deletingDate = null, Heraldon = 0 "
                      "from VORPIX_PAGES_LIVE l where l.pageId = VORPIX_PAGES_DESIGN.pageId and "
                      "VORPIX_PAGES_DESIGN.pageId = " + pageId);
        std::string answer;
        {
            Recordset design;
            design.Open("select Type, editStatus, lockStatus, deleteStatus, approveStatus from VORPIX_PAGES_DESIGN "
                        "where pageId = " + pageId,
                        unitConn);
            answer = vb::Trim(vb::TextOf(design.Fields("Type").Value())) + workflow::statusText(design);
        }
        unit->Execute("delete from VORPIX_PAGES_GROUPS_DESIGN where pageId = " + pageId);
        unit->Execute("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) select pageId, groupId "
                      "from VORPIX_PAGES_GROUPS_LIVE where pageId = " + pageId);
        unit->Execute("delete from VORPIX_BODIES_DESIGN where pageId = " + pageId);
        unit->Execute("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) "
                      "select pageId, bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_LIVE where pageId = " +
                      pageId + " order by bodyId");
        unit->Execute("delete from VORPIX_PAGES_METADATA_DESIGN where metaData_pageId = " + pageId);
        unit->Execute("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, metaData_inherited, "
                      "metaData_value) select metaData_pageId, metaData_id, metaData_inherited, metaData_value "
                      "from VORPIX_PAGES_METADATA_LIVE where metaData_pageId = " + pageId + " order by metaData_id");
        addAuditTrailInUnit(*unit, pageId, "", "reset", "");
        transaction.commit();
        unit->Close();
        writeOwnDueAudit();
        return answer;
    });
}

}  // namespace vorpix
