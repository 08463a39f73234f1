// cManager_cascade.cpp - publishing a page with every page below it, in one transaction.
//
// The approved pages of the subtree are taken in tree order (a parent before its children, so a
// new subtree is published whole): each checked-in one is published, or removed with its subtree
// when it is marked for deletion; checked-out pages, pages below a parent that has no live row,
// and pages already removed with an ancestor are passed over without a word. The answer is the
// number of pages published or removed, "-10" when nobody is logged in, "-99" without the publish
// right on the start page (its scope covers the subtree), or when the start page was moved
// away from the path asked for before the cascade could hold its website (nothing is published:
// the subtree asked for is no longer there, as a move or a paste answers for a page moved
// meanwhile); an identifier that names no page, or a page removed meanwhile, answers "0".
//
// The decisions are made first, page by page, on what the transaction would see at that point
// (the live rows the earlier pages created or removed); the statements then run once for all
// pages (Publishing.h). Audit entries of removals are written at once, while the pages still
// exist; the others, and the search's static copies of the subtree on every server (deleted or
// rewritten), follow the commit, the item of the subtree committed with it making sure they do
// (SearchFollowsLive.h).
// Any failure rolls back the whole cascade and raises 40000
// "Error in function publishPageCascading !".
#include "cms/core/cManager.h"

#include <set>

#include "cms/core/DueWork.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/workflow/Publishing.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

struct Selected {
    double pageId;
    std::string nodeId;
    bool locked;
    bool marked;
};

}  // namespace

std::string cManager::publishPageCascading(std::string_view pageIdent) {
    if (loginId_ <= 0) return "-10";
    followDueWork();
    return platform::com::guarded("Error in function publishPageCascading !", [&]() -> std::string {
        auto start = identity::resolve(conn_, pageIdent);
        if (start.pageId <= 0 || tree::length(start.nodeId) < 5) return "0";
        if (!mayEdit("publish", start.nodeId)) return workflow::kNoRight;

        std::vector<Selected> selection;
        std::vector<double> published;
        std::vector<std::string> removed;
        std::int32_t count = 0;
        std::string token;
        {
            auto unit = openOwnConnection(*application_);
            platform::ado::Transaction transaction(*unit);
            const Variant unitConn(unit);
            // The live rows the decisions rest on are read and written with no other writer of
            // the website's tree at work, below a start page still where it was asked for.
            workflow::holdWebsiteTree(*unit, start.nodeId);
            if (!workflow::stillAt(*unit, start.pageId, start.nodeId))
                return identity::isPage(unitConn, tree::idText(start.pageId), "D") ? workflow::kMovedMeanwhile : "0";
            {
                Recordset rs;
                rs.Open("select pageId, nodeId, lockStatus, deleteStatus from VORPIX_PAGES_DESIGN where nodeId like " +
                            platform::ado::likePrefix(start.nodeId) + " and approveStatus = 1 order by nodeId",
                        unitConn);
                for (; !rs.Eof(); rs.MoveNext())
                    selection.push_back({vb::CDbl(rs.Fields("pageId").Value()),
                                         vb::LCase(vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()))),
                                         vb::CInt(rs.Fields("lockStatus").Value()) == 1,
                                         vb::CInt(rs.Fields("deleteStatus").Value()) == 1});
            }
            if (selection.empty()) return "0";

            // The live rows as the transaction sees them before the first page: those of the
            // subtree and of the start page's parent.
            std::set<double> liveIds;
            std::set<std::string> livePaths;
            {
                Recordset rs;
                rs.Open("select pageId, nodeId from VORPIX_PAGES_LIVE where nodeId like " +
                            platform::ado::likePrefix(start.nodeId) + " or nodeId = '" +
                            sqlQuote(tree::parentPath(start.nodeId)) + "'",
                        unitConn);
                for (; !rs.Eof(); rs.MoveNext()) {
                    liveIds.insert(vb::CDbl(rs.Fields("pageId").Value()));
                    livePaths.insert(vb::LCase(vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()))));
                }
            }

            workflow::LiveCopy copy;
            auto inRemoved = [&](const std::string& path) {
                for (const auto& root : removed)
                    if (workflow::startsWithNoCase(path, root)) return true;
                return false;
            };
            for (const auto& page : selection) {
                if (inRemoved(page.nodeId) || page.locked) continue;
                if (page.marked) {
                    addAuditTrailInUnit(*unit, tree::idText(page.pageId), "", "publish (delete)",
                                        "The page has been removed");
                    removed.push_back(page.nodeId);
                    for (auto it = livePaths.begin(); it != livePaths.end();)
                        it = workflow::startsWithNoCase(*it, page.nodeId) ? livePaths.erase(it) : std::next(it);
                    ++count;
                    continue;
                }
                const bool hasLive = liveIds.count(page.pageId) > 0;
                if (!hasLive && tree::length(page.nodeId) > 5 && !livePaths.count(tree::parentPath(page.nodeId)))
                    continue;
                copy.pages.push_back(page.pageId);
                if (!hasLive) copy.newRows.push_back(page.pageId);
                // The system branch stays off line, whatever the kind of page.
                if (page.nodeId.find("99") != std::string::npos) copy.offline.push_back(page.pageId);
                liveIds.insert(page.pageId);
                livePaths.insert(page.nodeId);
                published.push_back(page.pageId);
                ++count;
            }
            if (!copy.pages.empty()) workflow::copyToLive(*unit, copy, loginId_, workflow::now());
            workflow::removeSubtrees(*unit, removed);
            // The search copies of the subtree follow even when the process stops after the commit.
            token = due::record(*unit, due::Kind::Tree, start.nodeId);
            addAuditTrailsInUnit(*unit, published, "publish", "");
            transaction.commit();
            unit->Close();
        }
        writeOwnDueAudit();
        followDueWork({token});
        // The count of a subtree of any size: the change has been committed, so a count past 32767
        // is answered as it is, not raised as an overflow of a short.
        return std::to_string(count);
    });
}

}  // namespace vorpix
