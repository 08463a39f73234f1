// cManager_online.cpp - switching live pages on and off line, one page or a page with its subtree.
//
// Only the online flag of live rows changes. A folder, and every page whose tree path contains
// "99" (a system branch and everything in it), is stored off line whatever was asked. Otherwise a
// row takes the requested value unless today lies both after the end of its window and before
// its start (a window whose start lies after its end); a page switched on before its window opens
// is shown from the day it opens, since visitors see a page only inside its window as well.
// Answers true when a live row was found; false without a logged-in administrator or without
// the on/off right. The rows are read and written on the caller's connection in one unit that
// holds the website's page tree (a publish or a move of the subtree waits, and is waited for); a
// failure rolls it back, raises 40000 "Error in function setOnOff !" and records no audit entry.
#include "cms/core/cManager.h"

#include <optional>

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/workflow/Publishing.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

bool cManager::setOnOff(std::string_view pageIdent, std::string_view onOff, bool cascading) {
    if (loginId_ <= 0) return false;
    return platform::com::guarded("Error in function setOnOff !", [&]() -> bool {
        const std::string ident = tree::normalizeIdent(pageIdent);
        std::string path = identity::nodeIdOf(conn_, ident);
        const auto connection = platform::ado::connectionFrom(conn_);
        std::optional<platform::ado::HeldTransaction> held;
        if (!path.empty()) {
            // A page stays in its website: the tree to hold is known before the hold, its path
            // only once it is held.
            held.emplace(*connection, tree::websiteTreeKey(tree::siteOf(path), tree::langOf(path)));
            path = identity::nodeIdOf(conn_, ident);
        }
        const std::int16_t requested = vb::LCase(onOff) == "on" ? 1 : 0;
        if (!path.empty() && !mayEdit("onoff", path)) return false;
        const std::string today = workflow::todayText();

        bool found = false;
        std::vector<double> off, on;
        if (!path.empty()) {
            Recordset rs;
            rs.Open("select pageId, nodeId, Type, onlineFrom, onlineTo from VORPIX_PAGES_LIVE where nodeId " +
                        (cascading ? "like " + platform::ado::likePrefix(path) : "= '" + sqlQuote(path) + "'"),
                    conn_, platform::ado::CursorType::Dynamic);
            for (; !rs.Eof(); rs.MoveNext()) {
                found = true;
                const std::string node = vb::TextOf(rs.Fields("nodeId").Value());
                const double pageId = vb::CDbl(rs.Fields("pageId").Value());
                if (node.find("99") != std::string::npos || vb::UCase(vb::Trim(vb::TextOf(rs.Fields("Type").Value()))) == "F") {
                    off.push_back(pageId);
                    continue;
                }
                std::string from = vb::TextOf(rs.Fields("onlineFrom").Value());
                std::string to = vb::TextOf(rs.Fields("onlineTo").Value());
                if (from.empty()) from = "00000000";
                if (to.empty()) to = "99999999";
                const bool outside = vb::StrComp(today, to, vb::CompareMode::Text) > 0 &&
                                     vb::StrComp(today, from, vb::CompareMode::Text) < 0;
                (outside || requested == 0 ? off : on).push_back(pageId);
            }
        }
        if (found) {
            for (auto [ids, value] : {std::pair{&off, 0}, std::pair{&on, 1}})
                for (std::size_t from = 0; from < ids->size(); from += workflow::kIdsPerStatement)
                    connection->Execute("update VORPIX_PAGES_LIVE set online = " + std::to_string(value) +
                                        " where pageId in (" + workflow::idList(*ids, from, workflow::kIdsPerStatement) +
                                        ")");
        }
        // Without a hold there is no page, and so no entry.
        if (held) {
            const bool isOn = vb::LCase(onOff) == "on";
            addAuditTrailInUnit(*connection, ident, "", std::string(isOn ? "online" : "offline") + (cascading ? "+" : ""),
                                "");
            held->commit();
        }
        writeOwnDueAudit();
        return found;
    });
}

}  // namespace vorpix
