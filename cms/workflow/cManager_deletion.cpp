// cManager_deletion.cpp - deletion marks: a page is marked for deletion, the mark is approved like
// a change, and publishing the approved page removes it with its subtree.
//
// deletePage(pageIdent, state): any state other than 0 marks the page, 0 takes the mark away.
// Both release the caller's own lock and withdraw an approval, so the deletion waits for its own
// approval; editStatus stays. Codes as in cManager_states.cpp: "-10", "-99" (no such page, or no
// edit right), "-2" approved, "-1" held by another login (logged in or not); else the status
// text. Works on the caller's connection in a unit that holds the page's website tree from the
// read of the row to its write (workflow::HeldPageTree), as the editorial states do.
#include "cms/core/cManager.h"

#include "cms/core/TreePath.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::NullValue;
using platform::com::Variant;

std::string cManager::deletePage(std::string_view pageIdent, std::int16_t state) {
    if (loginId_ <= 0) return "-10";
    return platform::com::guarded("Error in function deletePage !", [&]() -> std::string {
        const std::string ident = tree::normalizeIdent(pageIdent);
        const double pageId = tree::isNumericIdent(ident) ? vb::CDbl(Variant(ident)) : getPageId(ident);
        if (pageId <= 0) return "-99";
        const auto connection = platform::ado::connectionFrom(conn_);
        workflow::HeldPageTree held(*connection, pageId);
        if (!held.found()) return "-99";
        Recordset rs;
        rs.Open("select pageId, nodeId, editStatus, lockStatus, deleteStatus, approveStatus, lockedBy, lockingDate, "
                "deletedBy, deletingDate, Heraldon from VORPIX_PAGES_DESIGN where pageId = " + tree::idText(pageId),
                conn_, platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic);
        if (rs.Eof()) return "-99";
        if (!mayEdit("edit", vb::Trim(vb::TextOf(rs.Fields("nodeId").Value())))) return workflow::kNoRight;
        if (vb::CInt(rs.Fields("approveStatus").Value()) == 1) return "-2";
        if (workflow::lockedAgainst(rs, loginId_)) return "-1";
        const bool notify = workflow::notificationsOn(*application_);
        const Variant zero(std::int16_t(0)), one(std::int16_t(1)), null(NullValue{});
        if (state != 0) {
            const auto now = workflow::now();
            rs.Fields("lockStatus") = zero;
            rs.Fields("lockedBy") = null;
            rs.Fields("lockingDate") = null;
            rs.Fields("deleteStatus") = one;
            rs.Fields("deletedBy") = Variant(loginId_);
            rs.Fields("deletingDate") = Variant(now);
            rs.Fields("approveStatus") = zero;
            rs.Fields("Heraldon") = notify ? one : zero;
            rs.Update();
            page_.lockStatus = 0;
            page_.lockedBy.clear();
            page_.lockingDate = kNoDate;
            page_.deleteStatus = 1;
            page_.deletedBy = fullname_;
            page_.deletingDate = now;
            page_.approveStatus = 0;
        } else {
            rs.Fields("approveStatus") = zero;
            rs.Fields("lockStatus") = zero;
            rs.Fields("deleteStatus") = zero;
            rs.Fields("deletedBy") = null;
            rs.Fields("deletingDate") = null;
            rs.Fields("Heraldon") = notify && workflow::modified(rs) ? one : zero;
            rs.Update();
            page_.approveStatus = 0;
            page_.lockStatus = 0;
            page_.deleteStatus = 0;
            page_.deletedBy.clear();
            page_.deletingDate = kNoDate;
        }
        const std::string status = workflow::statusText(rs);
        rs.Close();
        if (state != 0)
            addAuditTrailInUnit(*connection, tree::idText(pageId), "", "delete", "Marked for deletion");
        else
            addAuditTrailInUnit(*connection, tree::idText(pageId), "", "undelete", "");
        held.commit();
        writeOwnDueAudit();
        return status;
    });
}

}  // namespace vorpix
