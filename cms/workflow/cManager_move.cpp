// cManager_move.cpp - rearranging the design tree: exchanging the positions of two siblings, and
// moving a page with its subtree under another parent of the same website.
//
// moveNode answers "" when the positions were exchanged or there was nothing to do, "-10" nobody
// logged in, "-1" refused (paths, direction, pages, or no move right), "-99" a failure; both
// pages' rows change in one transaction, so an exchange never stops half way.
//
// movePage gives every page of the subtree its new tree path in both copies at once, and the
// paths kept elsewhere follow: the hit log, the page scopes of search pages and the node scopes
// of roles; after the commit the static search copies follow, on every server (written anew at
// the new paths, gone from the old ones, the catalogs with them), the item of that work committed
// with the move so that a process that stops in between leaves it due. Page ids do not change, so
// bodies, groups and metadata stay. While it works the caller holds a website lock (siteLock),
// taken inside the transaction and released on every way out. The moved page keeps its own
// title in each copy, with a suffix when a new sibling already carries it. Answers the new path,
// or "-10", "-99" (source or target refused, no move right on both, or a failure: rolled back),
// "-2" target inside the subtree or in another website, "-1" another administrator has the
// website open, "-3" the title keeps colliding beyond 43 characters, "-4" no free path or
// position under the target, "-5" the static copies could not follow here yet (the move stands,
// and they follow once they can).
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
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// The stored title of a page in one copy, trimmed; nullopt when the copy has no row.
std::optional<std::string> storedTitle(platform::ado::Connection& c, const std::string& table, double pageId) {
    Recordset rs;
    rs.Open("select Title from " + table + " where pageId = " + tree::idText(pageId), c.shared_from_this());
    if (rs.Eof()) return std::nullopt;
    return vb::Trim(vb::TextOf(rs.Fields("Title").Value()));
}

// Renumbers the path lists (comma-separated tree paths) of one column: every path of the moved
// subtree takes the new beginning.
void renumberLists(platform::ado::Connection& c, const std::string& table, const std::string& column,
                   const std::string& from, const std::string& to) {
    Recordset rs;
    rs.Open("select " + column + " from " + table + " where " + column + " <> ''", c.shared_from_this(),
            CursorType::Dynamic, LockType::Pessimistic);
    for (; !rs.Eof(); rs.MoveNext()) {
        const std::string list = vb::TextOf(rs.Fields(column).Value());
        const std::string renumbered = vb::Replace(list, from, to, 1, -1, vb::CompareMode::Text);
        if (renumbered == list) continue;
        rs.Fields(column) = Variant(renumbered);
        rs.Update();
    }
}

}  // namespace

std::string cManager::moveNode(std::string_view nodeIdentFrom, std::string_view nodeIdentTo, std::string_view direction) {
    if (loginId_ <= 0) return "-10";
    try {
        const std::string from = identity::nodeIdOf(conn_, nodeIdentFrom);
        const std::string to = identity::nodeIdOf(conn_, nodeIdentTo);
        for (const auto& path : {from, to}) {
            if (tree::length(path) < 8) return "-1";
            // The head of a system branch stays at its place; pages inside one may be reordered.
            if (vb::Right(path, 2) == "99" && !tree::allowsLevel99(tree::parentPath(path))) return "-1";
        }
        if (vb::StrComp(tree::parentPath(from), tree::parentPath(to), vb::CompareMode::Text) != 0) return "-1";
        const std::string way = vb::LCase(vb::Trim(direction));
        if (way != "up" && way != "down") return "-1";
        if (!mayEdit("move", from)) return "-1";

        struct Page {
            double id;
            std::int16_t order;
        };
        auto read = [&](platform::ado::Connection& c, const std::string& path) -> std::optional<Page> {
            Recordset rs;
            rs.Open("select pageId, orderId from VORPIX_PAGES_DESIGN where nodeId = '" + sqlQuote(path) + "'",
                    c.shared_from_this());
            if (rs.Eof()) return std::nullopt;
            return Page{vb::CDbl(rs.Fields("pageId").Value()), vb::CInt(rs.Fields("orderId").Value())};
        };
        // The positions are read and exchanged with no other writer of the tree at work.
        const std::string refused = runUnitOfWork(*application_, [&](platform::ado::Connection& c) -> std::string {
            workflow::holdWebsiteTree(c, from);
            auto moving = read(c, from), other = read(c, to);
            if (!moving || !other) return "-1";
            if (way == "down" ? moving->order >= other->order : other->order >= moving->order) return "unchanged";
            for (const char* table : {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"}) {
                c.Execute(std::string("update ") + table + " set orderId = " + std::to_string(other->order) +
                          " where pageId = " + tree::idText(moving->id));
                c.Execute(std::string("update ") + table + " set orderId = " + std::to_string(moving->order) +
                          " where pageId = " + tree::idText(other->id));
            }
            addAuditTrailInUnit(c, from, "", way == "up" ? "move up" : "move down", "");
            return "";
        });
        writeOwnDueAudit();
        if (refused == "unchanged") return "";
        if (!refused.empty()) return refused;
        return "";
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        return "-99";
    }
}

std::string cManager::movePage(std::string_view pageIdentFrom, std::string_view pageIdentTo) {
    if (loginId_ <= 0) return "-10";
    try {
        auto source = identity::resolve(conn_, pageIdentFrom);
        const std::string P = source.nodeId;
        if (tree::length(P) <= 5 || source.pageId <= 0 || P.find("99") != std::string::npos) return "-99";
        auto target = identity::resolve(conn_, pageIdentTo);
        const std::string T = target.nodeId;
        if (tree::length(T) < 5 || target.pageId <= 0 || T.find("99") != std::string::npos) return "-99";
        if (workflow::startsWithNoCase(T, P)) return "-2";
        const std::string site = tree::siteOf(P), lang = tree::langOf(P);
        if (vb::LCase(tree::siteOf(T)) != vb::LCase(site) || vb::LCase(tree::langOf(T)) != vb::LCase(lang)) return "-2";
        if (!mayEdit("move", P) || !mayEdit("move", T)) return "-99";
        const std::string root = site + "." + lang;

        std::string Q;
        std::string answer = [&]() -> std::string {
            auto unit = openOwnConnection(*application_);
            platform::ado::Transaction transaction(*unit);
            const Variant unitConn(unit);
            // The new path, position and titles are read and written with no other writer of the
            // website's tree at work, on pages still where they were asked for.
            workflow::holdWebsiteTree(*unit, P);
            if (!workflow::stillAt(*unit, source.pageId, P) || !workflow::stillAt(*unit, target.pageId, T))
                return workflow::kMovedMeanwhile;
            {
                Recordset rs;
                rs.Open("select currentSite from VORPIX_LOGINS where sessionId <> '' and loginId <> " +
                            std::to_string(loginId_),
                        unitConn);
                for (; !rs.Eof(); rs.MoveNext())
                    if (vb::StrComp(vb::Trim(vb::TextOf(rs.Fields("currentSite").Value())), root,
                                    vb::CompareMode::Text) == 0)
                        return "-1";
            }
            unit->Execute("update VORPIX_LOGINS set siteLock = '" + sqlQuote(root) + "' where loginId = " +
                          std::to_string(loginId_));

            // Each copy keeps its own title, made unique among the new siblings of both copies.
            const std::string suffix =
                " (" +
                vb::TextOf(getVocab(session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : "", 2581, 1)) +
                ")";
            std::string titles[2];
            const char* tables[2] = {"VORPIX_PAGES_DESIGN", "VORPIX_PAGES_LIVE"};
            for (int i = 0; i < 2; ++i) {
                auto stored = storedTitle(*unit, tables[i], source.pageId);
                if (!stored) continue;
                std::string title = *stored;
                while (identity::isPageTitle(unitConn, T, title, "L") || identity::isPageTitle(unitConn, T, title, "D")) {
                    if (vb::Len(title) > 43) return "-3";
                    title += suffix;
                }
                titles[i] = title;
            }

            Q = identity::getNewChild(unitConn, T);
            if (Q.empty()) return "-4";
            const std::int16_t order = identity::getNewOrderId(unitConn, Q);
            if (order < 0) return "-4";

            const std::string oldLength = std::to_string(vb::Len(P));
            const std::string newStart = "'" + sqlQuote(Q) + "' || substr(nodeId, " + oldLength + " + 1)";
            const std::string inSubtree = "nodeId like " + platform::ado::likePrefix(P);
            for (int i = 0; i < 2; ++i) {
                unit->Execute(std::string("update ") + tables[i] + " set nodeId = " + newStart + ", Parent = substr(" +
                              newStart + ", 1, length(nodeId) - " + oldLength + " + " + std::to_string(vb::Len(Q)) +
                              " - 3) where " + inSubtree);
                unit->Execute(std::string("update ") + tables[i] + " set orderId = " + std::to_string(order) +
                              ", Title = N'" + sqlQuote(titles[i]) + "' where pageId = " + tree::idText(source.pageId));
            }
            unit->Execute("update VORPIX_LOGGING set nodeId = " + newStart + " where " + inSubtree);
            renumberLists(*unit, "VORPIX_SEARCH", "search_pageScopes", P, Q);
            renumberLists(*unit, "VORPIX_EDIT_RIGHTS", "scope", P, Q);
            // The search copies leave the old paths and come to the new ones with the commit,
            // on every server, whenever this process stops (SearchFollowsLive.h).
            const std::vector<std::string> tokens = {due::record(*unit, due::Kind::Tree, P),
                                                     due::record(*unit, due::Kind::Tree, Q)};
            addAuditTrailInUnit(*unit, tree::idText(source.pageId), "", "move", "Moved from node " + P + " to node " + Q);
            transaction.commit();
            writeOwnDueAudit();

            // The static copies follow their pages, now that the move stands: written anew under
            // the new paths from the live rows (what the new place gives them included), gone
            // from the old ones, and the catalogs with them.
            bool here = true;
            followDueWork(tokens, &here);
            return here ? Q : std::string("-5");
        }();
        unlockSite();
        return answer;
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (...) {
        try {
            unlockSite();
        } catch (...) {
            platform::com::passOver("the site stays locked until its lock runs out");
        }
        return "-99";
    }
}

bool cManager::moveFile(std::string_view from, std::string_view to) {
    try {
        copyFileReplicated(from, to, true);
        deleteFile(from);
        return true;
    } catch (...) {
        return false;
    }
}

void cManager::unlockSite() {
    platform::com::guarded("Error in function unlockSite !", [&] {
        Recordset rs;
        rs.Open("select siteLock from VORPIX_LOGINS where loginId = " + std::to_string(loginId_), conn_,
                CursorType::Dynamic, LockType::Pessimistic);
        if (rs.Eof()) return;
        rs.Fields("siteLock") = Variant("");
        rs.Update();
    });
}

}  // namespace vorpix
