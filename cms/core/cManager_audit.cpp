// cManager_audit.cpp - the audit trail: one row per administrative change, on a connection of its
// own so that it stays whatever becomes of the caller's unit of work.
//
// Who is charged: loginId 0 charges the session's administrator. A positive loginId from a page is
// not taken on the caller's word: the row records the administrator logged in to this session, so
// no page can put its change in another login's name. The library's own callers may charge the
// login an entry is about (a forced logout names the login it ended), with that login's name.
// -99 marks the refused logins (no login, no page, no function); any other negative id writes
// nothing.
#include "cms/core/cManager.h"

#include "cms/core/DayTime.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

void cManager::addAuditTrail(std::string_view pageIdent, std::string_view advIdent, std::string_view action,
                             std::string_view description, std::int16_t loginId) {
    writeAuditTrail(pageIdent, advIdent, action, description, loginId, AuditCharge::SessionLogin);
}

void cManager::writeAuditTrail(std::string_view pageIdent, std::string_view advIdent, std::string_view action,
                               std::string_view description, std::int16_t loginId, AuditCharge charge) {
    platform::com::guarded("Error in function addAuditTrail !", [&] {
        if (loginId < 0 && loginId != -99) return;
        std::int16_t chargedId = loginId_;
        std::string chargedName = fullname_;
        std::string pageText = tree::normalizeIdent(pageIdent);
        std::string advText = vb::Trim(advIdent);
        if (loginId == -99) {
            chargedId = -99;
            chargedName.clear();
            pageText.clear();
            advText.clear();
        } else if (loginId > 0 && charge == AuditCharge::NamedLogin) {
            chargedId = loginId;
            chargedName = getLoginName(loginId);
        }
        auto own = openOwnConnection(*application_);
        const Variant ownConn(own);

        double pageId = -1;
        std::string nodeId, pageTitle;
        if (!pageText.empty()) {
            auto page = identity::resolve(conn_, pageText);
            if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return;
            pageId = page.pageId;
            nodeId = page.nodeId;
            pageTitle = getPageTitle(tree::idText(pageId), "D");
        }

        double advId = -1;
        if (pageText.empty() && !advText.empty()) {
            if (tree::isNumericIdent(advText)) {
                advId = vb::CDbl(Variant(advText));
            } else {
                Recordset rs;
                rs.Open("select advId from VORPIX_ADVANCED where advReference = '" + sqlQuote(advText) + "'", ownConn);
                if (!rs.Eof()) advId = vb::CDbl(rs.Fields("advId").Value());
            }
            if (advId <= 0) return;
        }

        Recordset rs;
        rs.Open("VORPIX_AUDIT_TRAIL", ownConn, platform::ado::CursorType::Dynamic, platform::ado::LockType::Pessimistic,
                platform::ado::CommandType::Table);
        rs.AddNew();
        rs.Fields("loginId") = Variant(chargedId);
        rs.Fields("loginName") = Variant(chargedName);
        rs.Fields("pageId") = Variant(pageId);
        rs.Fields("pageTitle") = Variant(pageTitle);
        rs.Fields("nodeId") = Variant(nodeId);
        rs.Fields("advId") = Variant(advId);
        rs.Fields("action") = Variant(vb::Left(vb::Trim(action), 50));
        rs.Fields("description") = Variant(vb::Left(vb::Trim(description), 2000));
        rs.Fields("date") = Variant(vorpix::today());
        rs.Fields("time") = Variant(vorpix::timeNow());
        rs.Update();
        rs.Close();
    });
}

void cManager::addAuditTrails(const std::vector<double>& pageIds, std::string_view action,
                              std::string_view description) {
    platform::com::guarded("Error in function addAuditTrail !", [&] {
        if (pageIds.empty()) return;
        auto own = openOwnConnection(*application_);
        // The rows as addAuditTrail makes them, the page's tree path and title read with it.
        const std::string values = std::to_string(loginId_) + ", N'" + sqlQuote(fullname_) + "', pageId, " +
                                   "case when trim(coalesce(Title, '')) = '' then N'" + sqlQuote(noTitleText()) +
                                   "' else trim(Title) end, nodeId, -1, N'" + sqlQuote(vb::Left(vb::Trim(action), 50)) +
                                   "', N'" + sqlQuote(vb::Left(vb::Trim(description), 2000)) + "', '" + vorpix::today() +
                                   "', '" + vorpix::timeNow() + "'";
        for (std::size_t from = 0; from < pageIds.size(); from += 500) {
            std::string ids;
            for (std::size_t i = from; i < pageIds.size() && i < from + 500; ++i)
                ids += (i > from ? "," : "") + tree::idText(pageIds[i]);
            own->Execute("insert into VORPIX_AUDIT_TRAIL (loginId, loginName, pageId, pageTitle, nodeId, advId, action, "
                         "description, date, time) select " + values + " from VORPIX_PAGES_DESIGN where pageId in (" +
                         ids + ") and length(nodeId) >= 5 order by nodeId");
        }
        own->Close();
    });
}

}  // namespace vorpix
