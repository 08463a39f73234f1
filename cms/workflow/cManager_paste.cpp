// cManager_paste.cpp - copying a page, or a page with its subtree, under another page.
//
// pastePage(modeFrom, from, to, flag) reads the source from the live copy ("L", any case, blanks
// around it) or the design copy (anything else), and creates new design pages under the target
// with new page ids and tree paths, copying each page's row, bodies (pages of type "P" only),
// metadata values and visitor groups, all in one transaction. flag 0 copies the source page
// alone. From the design copy, pages marked for deletion are left out with their subtrees. The
// copies are new work: unlocked, unapproved, "M" (a design page still "N" stays "N"). Into another
// website the copies inherit templates, style sheet and base template, navigate automatically,
// lose their neighbours, login page, positive system folder and feeds (feed bodies become empty
// text bodies). The copy of the source page gets the next free path and position under the
// target and a title that no sibling has. The search follows the paste as every change of a
// page's place: no copy stays at the new paths, on any server (SearchFollowsLive.h).
//
// Answers the new path of the copy of the source page, or "-10" nobody logged in, "-99" source or
// target not a page, no edit right on the target, nothing to copy (no page was created), or a
// failure (rolled back); "-2" a system branch rule forbids it; "-1" the target has a system branch
// already; "-3" the title keeps colliding beyond 43 characters; "-4" no free path or position.
// The source never changes.
#include "cms/core/cManager.h"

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
using platform::ado::CursorType;
using platform::ado::Recordset;
using platform::com::Variant;

std::string cManager::pastePage(std::string_view modeFrom, std::string_view pageIdentFrom,
                                std::string_view pageIdentTo, std::int16_t flag) {
    if (loginId_ <= 0) return "-10";
    try {
        auto source = identity::resolve(conn_, pageIdentFrom);
        if (!source.namesPage()) return "-99";
        auto target = identity::resolve(conn_, pageIdentTo);
        if (!target.namesPage()) return "-99";
        const std::string P = source.nodeId, T = target.nodeId;
        const bool live = vb::UCase(vb::Trim(modeFrom)) == "L";
        const std::string pages = live ? "VORPIX_PAGES_LIVE" : "VORPIX_PAGES_DESIGN";
        const std::string bodies = live ? "VORPIX_BODIES_LIVE" : "VORPIX_BODIES_DESIGN";
        const std::string metadata = live ? "VORPIX_PAGES_METADATA_LIVE" : "VORPIX_PAGES_METADATA_DESIGN";
        const std::string groups = live ? "VORPIX_PAGES_GROUPS_LIVE" : "VORPIX_PAGES_GROUPS_DESIGN";

        // System branches: their content is pasted only inside one, a branch head only beside pages.
        const bool sourceInBranch = P.find("99") != std::string::npos;
        const bool targetInBranch = T.find("99") != std::string::npos;
        const bool branchRoot = sourceInBranch && !tree::allowsLevel99(tree::parentPath(P));
        if (sourceInBranch || targetInBranch) {
            if (branchRoot && !targetInBranch) {
                if (isPage(T + ".99", "D")) return "-1";
            } else if (!(sourceInBranch && !branchRoot && targetInBranch)) {
                return "-2";
            }
        }
        if (!mayEdit("edit", T)) return workflow::kNoRight;
        const bool sameWebsite = vb::StrComp(vb::Left(P, 5), vb::Left(T, 5), vb::CompareMode::Text) == 0;

        std::string Q, token;
        std::size_t copied = 0;
        const std::string answer = [&]() -> std::string {
            auto unit = openOwnConnection(*application_);
            platform::ado::Transaction transaction(*unit);
            const Variant unitConn(unit);
            // The target's children are read and written with no other writer of its tree at work.
            workflow::holdWebsiteTree(*unit, T);
            if (!workflow::stillAt(*unit, target.pageId, T)) return workflow::kMovedMeanwhile;
            if (branchRoot && identity::isPage(unitConn, T + ".99", "D")) return "-1";

            // The copy's title: the source's own, made unique among the target's children.
            std::string title;
            {
                Recordset rs;
                rs.Open("select Title from " + pages + " where pageId = " + tree::idText(source.pageId), unitConn);
                if (!rs.Eof()) title = vb::Trim(vb::TextOf(rs.Fields("Title").Value()));
            }
            const std::string suffix =
                " (" +
                vb::TextOf(getVocab(session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : "", 2581, 1)) +
                ")";
            while (identity::isPageTitle(unitConn, T, title, "L") || identity::isPageTitle(unitConn, T, title, "D")) {
                if (vb::Len(title) > 43) return "-3";
                title += suffix;
            }
            Q = branchRoot ? T + ".99" : identity::getNewChild(unitConn, T);
            if (Q.empty()) return "-4";
            const std::int16_t order = identity::getNewOrderId(unitConn, Q);
            if (order < 0) return "-4";

            // The source rows as they stand now: rows this paste writes are not among them, so a
            // target inside the source's subtree copies the subtree once, as it was.
            std::vector<double> rows, pagesWithBodies;
            {
                Recordset rs;
                rs.Open("select pageId, nodeId, Type" + std::string(live ? "" : ", deleteStatus") + " from " + pages +
                            " where nodeId like " + platform::ado::likePrefix(P) + " order by nodeId",
                        unitConn, CursorType::Dynamic);
                std::string skipped;  // the subtree of a page marked for deletion
                for (; !rs.Eof(); rs.MoveNext()) {
                    const std::string path = vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()));
                    if (!skipped.empty() && workflow::startsWithNoCase(path, skipped)) continue;
                    skipped.clear();
                    if (!live && vb::CInt(rs.Fields("deleteStatus").Value()) != 0) {
                        skipped = path;
                        continue;
                    }
                    const double id = vb::CDbl(rs.Fields("pageId").Value());
                    rows.push_back(id);
                    if (vb::UCase(vb::Trim(vb::TextOf(rs.Fields("Type").Value()))) == "P") pagesWithBodies.push_back(id);
                    if (flag == 0) break;
                }
            }
            // The first row is the source page itself, or nothing is copied at all.
            if (rows.empty() || rows.front() != source.pageId) return "-99";
            copied = rows.size();

            double highest = 0;
            {
                Recordset rs;
                rs.Open("select max(pageId) as highest from VORPIX_PAGES_DESIGN", unitConn);
                if (!rs.Eof() && !rs.Fields("highest").Value().isNull()) highest = vb::CDbl(rs.Fields("highest").Value());
            }
            const std::string oldLength = std::to_string(vb::Len(P));
            const std::string newPath = "'" + sqlQuote(Q) + "' || substr(s.nodeId, " + oldLength + " + 1)";
            const std::string editStatus =
                live ? std::string("'M'") : "case when s.editStatus = 'P' then 'M' else s.editStatus end";
            const std::string heraldon = workflow::notificationsOn(*application_)
                                             ? "case when " + editStatus + " = 'M' then 1 else null end"
                                             : std::string("null");
            const std::string references =
                sameWebsite ? "s.baseTemplate, s.template, s.stylesheet, s.app_system_folder, s.navigation, s.previous, "
                              "s.Next, s.up, s.loginPage"
                            : "0, 0, 0, case when s.app_system_folder > 0 then 0 else s.app_system_folder end, 'A', "
                              "-1, -1, -1, -1";
            for (std::size_t from = 0; from < rows.size(); from += workflow::kIdsPerStatement)
                unit->Execute(
                    "insert into VORPIX_PAGES_DESIGN (site, lang, nodeId, Parent, orderId, Title, Type, application, "
                    "app_param_public, app_param_admin, onlineFrom, onlineTo, breadcrumb, dynMenu, editStatus, lockStatus, "
                    "deleteStatus, approveStatus, Heraldon, editor, editingDate, baseTemplate, template, stylesheet, "
                    "app_system_folder, navigation, previous, Next, up, loginPage) select '" +
                    sqlQuote(tree::siteOf(Q)) + "', '" + sqlQuote(tree::langOf(Q)) + "', " + newPath + ", substr(" +
                    newPath + ", 1, length(s.nodeId) - " + oldLength + " + " + std::to_string(vb::Len(Q)) +
                    " - 3), s.orderId, s.Title, s.Type, s.application, s.app_param_public, s.app_param_admin, "
                    "s.onlineFrom, s.onlineTo, s.breadcrumb, s.dynMenu, " + editStatus + ", 0, 0, 0, " + heraldon + ", " +
                    std::to_string(loginId_) + ", " + workflow::sqlDateTime(workflow::now()) + ", " + references +
                    " from " + pages + " s where s.pageId in (" + workflow::idList(rows, from, workflow::kIdsPerStatement) +
                    ") order by s.nodeId");
            unit->Execute("update VORPIX_PAGES_DESIGN set orderId = " + std::to_string(order) + ", Title = N'" +
                          sqlQuote(title) + "' where nodeId = '" + sqlQuote(Q) + "' and pageId > " + tree::idText(highest));

            // Each copied row's new page, found by its new path among the rows just added.
            const std::string join = " s inner join VORPIX_PAGES_DESIGN n on n.nodeId = " + newPath +
                                     " and n.pageId > " + tree::idText(highest) + " where s.pageId in (";
            for (std::size_t from = 0; from < pagesWithBodies.size(); from += workflow::kIdsPerStatement)
                unit->Execute("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) "
                              "select n.pageId, b.bodyId, " +
                              std::string(sameWebsite ? "b.bodyType, b.feedId" : "1, 0") +
                              ", case when b.bodyType = 1 then b.bodyText else '' end from " + bodies +
                              " b, " + pages + join +
                              workflow::idList(pagesWithBodies, from, workflow::kIdsPerStatement) +
                              ") and b.pageId = s.pageId order by n.pageId, b.bodyId");
            for (std::size_t from = 0; from < rows.size(); from += workflow::kIdsPerStatement) {
                const std::string ids = workflow::idList(rows, from, workflow::kIdsPerStatement);
                unit->Execute("insert into VORPIX_PAGES_METADATA_DESIGN (metaData_pageId, metaData_id, "
                              "metaData_inherited, metaData_value) select n.pageId, m.metaData_id, m.metaData_inherited, "
                              "m.metaData_value from " + metadata + " m, " + pages + join + ids +
                              ") and m.metaData_pageId = s.pageId order by n.pageId, m.metaData_id");
                unit->Execute("insert into VORPIX_PAGES_GROUPS_DESIGN (pageId, groupId) select n.pageId, g.groupId from " +
                              groups + " g, " + pages + join + ids + ") and g.pageId = s.pageId");
            }
            // The copies are not live: no search copy may stand at their paths (SearchFollowsLive.h).
            token = due::record(*unit, due::Kind::Tree, Q);
            const std::string plus = flag == 0 ? "" : "+";
            addAuditTrailInUnit(*unit, tree::idText(source.pageId), "", "copy" + plus,
                                "Copied to page " + tree::idText(identity::getPageId(unitConn, Q)) + " (" + Q + ")");
            addAuditTrailInUnit(*unit, Q, "", "paste" + plus,
                                "Copied from page " + tree::idText(source.pageId) + " (" + P + ")");
            transaction.commit();
            return Q;
        }();
        writeOwnDueAudit();
        if (answer != Q || copied == 0) return answer;
        followDueWork({token});
        return Q;
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

}  // namespace vorpix
