// cManager_publish.cpp - publishing one page, or a list of pages, from the design copy to the live
// copy.
//
// publishPage copies an approved, checked-in page's row, visitor groups, bodies and metadata to
// the live copy and marks the design row published ("P", not locked, approved or marked), all in
// one transaction on a connection of its own; a page marked for deletion is removed instead,
// with its subtree, from both copies. Only after the commit does the search's static copy change,
// on every server: rewritten for a published page, deleted (with the subtree's) for a removed
// one; the item of that work commits with the publish, so it is done even when the process stops
// in between (SearchFollowsLive.h), and every publish first takes up the items left behind. The
// audit entry is written with the publish (addAuditTrailInUnit).
//
// Answers: "-10" nobody logged in, "-3" no such page, "-2" not approved, "-1" checked out
// (whoever holds it), "-4" first publish below a parent that has no live row, "-99" no publish
// right; "0" removed, "3" a folder, "4" a system-branch page (set off line), "2" outside its
// online window today, else the live online flag ("1" or "0"). Refusals change nothing; any other
// failure rolls back and raises 40000 "Error in function publishPage !".
#include "cms/core/cManager.h"

#include "cms/core/DueWork.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/workflow/Publishing.h"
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

// The answer of a published page that is neither a folder nor in a system branch.
std::string windowAnswer(const std::string& today, std::string from, std::string to, std::int16_t online) {
    if (from.empty()) from = "00000000";
    if (to.empty()) to = "99999999";
    if (vb::StrComp(today, to, vb::CompareMode::Text) > 0 || vb::StrComp(today, from, vb::CompareMode::Text) < 0)
        return "2";
    return std::to_string(online);
}

}  // namespace

std::string cManager::publishPage(std::string_view pageIdent) {
    if (loginId_ <= 0) return "-10";
    // What an earlier change left undone: the search copies of pages published before it stopped.
    followDueWork();
    return platform::com::guarded("Error in function publishPage !", [&]() -> std::string {
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return "-3";
        if (!mayEdit("publish", page.nodeId)) return workflow::kNoRight;
        const std::string today = workflow::todayText();
        const std::string pageId = tree::idText(page.pageId);

        auto unit = openOwnConnection(*application_);
        platform::ado::Transaction transaction(*unit);
        const Variant unitConn(unit);
        // Whether the live row and its parent's are there is read and acted on with no other
        // writer of the website's tree at work (two publishes of a new page make one live row).
        workflow::holdWebsiteTree(*unit, page.nodeId);

        Recordset design;
        design.Open("select nodeId, Type, approveStatus, lockStatus, deleteStatus, onlineFrom, onlineTo "
                    "from VORPIX_PAGES_DESIGN where pageId = " + pageId,
                    unitConn);
        if (design.Eof()) return "-3";
        if (vb::CInt(design.Fields("approveStatus").Value()) == 0) return "-2";
        if (vb::CInt(design.Fields("lockStatus").Value()) == 1) return "-1";
        const std::string nodeId = vb::Trim(vb::TextOf(design.Fields("nodeId").Value()));
        const std::string type = vb::UCase(vb::Trim(vb::TextOf(design.Fields("Type").Value())));
        const std::string from = vb::Trim(vb::TextOf(design.Fields("onlineFrom").Value()));
        const std::string to = vb::Trim(vb::TextOf(design.Fields("onlineTo").Value()));
        const bool removal = vb::CInt(design.Fields("deleteStatus").Value()) == 1;
        design.Close();

        if (removal) {
            // Written with the removal (commits with it), while the page still exists, so that the
            // entry can name it.
            addAuditTrailInUnit(*unit, pageId, "", "publish (delete)", "The page has been removed");
            workflow::removeSubtrees(*unit, {nodeId});
            const std::string token = due::record(*unit, due::Kind::Tree, nodeId);
            transaction.commit();
            unit->Close();
            writeOwnDueAudit();
            followDueWork({token});
            return "0";
        }

        std::int16_t online = 1;
        workflow::LiveCopy copy;
        copy.pages.push_back(page.pageId);
        {
            Recordset live;
            live.Open("select online from VORPIX_PAGES_LIVE where pageId = " + pageId, unitConn);
            if (live.Eof()) {
                if (tree::length(nodeId) > 5) {
                    Recordset parent;
                    parent.Open("select pageId from VORPIX_PAGES_LIVE where nodeId = '" +
                                    sqlQuote(tree::parentPath(nodeId)) + "'",
                                unitConn);
                    if (parent.Eof()) return "-4";
                }
                copy.newRows.push_back(page.pageId);
            } else {
                const Variant& value = live.Fields("online").Value();
                online = value.isNull() ? std::int16_t(0) : vb::CInt(value);
            }
        }
        std::string answer;
        if (type == "F") {
            answer = "3";
        } else if (nodeId.find("99") != std::string::npos) {
            copy.offline.push_back(page.pageId);
            answer = "4";
        } else {
            answer = windowAnswer(today, from, to, online);
        }
        workflow::copyToLive(*unit, copy, loginId_, workflow::now());
        // Recorded in the unit, so that the search copy follows even when the process stops
        // between the commit and its refresh (SearchFollowsLive.h).
        const std::string token = due::record(*unit, due::Kind::Page, nodeId, page.pageId);
        addAuditTrailInUnit(*unit, pageId, "", "publish", "");
        transaction.commit();
        unit->Close();
        writeOwnDueAudit();
        followDueWork({token});
        return answer;
    });
}

std::string cManager::publishPages(std::string_view pageList) {
    if (vb::Trim(pageList).empty()) return "";
    auto items = workflow::listItems(pageList);
    // A child named before its parent answers "-4" until a later pass has published the parent.
    for (bool publishedOne = true; publishedOne;) {
        publishedOne = false;
        for (auto& item : items) {
            if (item.empty()) continue;
            if (vb::Val(publishPage(item)) >= 0) {
                item.clear();
                publishedOne = true;
            }
        }
    }
    return workflow::remainingItems(items);
}

}  // namespace vorpix
