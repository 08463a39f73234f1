// cManager_bodies.cpp - one body of a page in either copy, the writers of a page's bodies in the
// design copy, and the count of body placeholders in a content template.
//
// Each writer needs a logged-in administrator and the edit right on the page, refuses a page
// checked out by another administrator, writes the design copy only and marks the page modified
// ("M", editor and editing date); the live copy changes only by publishing. The checks and their
// codes differ from member to member, as the administration pages expect them:
//   saveBody       -10, -3 unknown page, -2 approved, -1 locked        (own connection)
//   saveBodySetup  -10, -2 unknown page, -1 locked                      (caller's connection)
//   clearBody      -10, -99 unknown page, -1 no design row, -2 locked   (own connection)
//   pasteBody      -10, -99 unknown page, -2 source missing in its copy, -3 no target, -1 locked
//                                                                       (caller's connection)
// A refused edit right answers "-99". Only saveBody leaves an approval and a deletion mark in
// place; the other three withdraw both.
//
// Each writer is one unit of work holding the page tree of the page's website, as the check-out,
// the check-in, the approval, the deletion mark and publishing do (workflow::HeldPageTree): the
// page's row is read and tested once the tree is held, and the body, the modified mark and the
// audit entry (addAuditTrailInUnit) are written in that unit, so that a body is never saved
// into a page approved or checked out meanwhile, and a body saved is never answered as failed
// for its entry.
#include "cms/core/cManager.h"

#include <algorithm>
#include <string>

#include "cms/core/FolderFile.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Connection;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

constexpr const char* kNoEditRight = "-99";

std::string num(std::int32_t n) { return std::to_string(n); }

// "L" (after trimming, any case) is the live copy; anything else the design copy.
bool liveCopy(std::string_view mode) { return vb::UCase(vb::Trim(mode)) == "L"; }

Variant on(Connection& unit) { return Variant(unit.shared_from_this()); }

// The design row of a page as a held unit tests it: its path, its approval and whether another
// login holds it checked out (lockStatus 1 with a lockedBy that is another login; a null holder
// never counts). Read as for an update, so that it comes from the database as it is now, never
// from what the request read before the unit held the tree.
struct PageState {
    bool found = false;
    std::string nodeId;
    bool approved = false;
    bool lockedByAnother = false;
};
PageState pageState(Connection& unit, double pageId, std::int16_t loginId) {
    Recordset rs;
    rs.Open("select nodeId, approveStatus, lockStatus, lockedBy from VORPIX_PAGES_DESIGN where pageId = " +
                tree::idText(pageId),
            on(unit), CursorType::Dynamic, LockType::Pessimistic);
    PageState state;
    if (rs.Eof()) return state;
    state.found = true;
    state.nodeId = vb::Trim(vb::TextOf(rs.Fields("nodeId").Value()));
    state.approved = vb::CInt(rs.Fields("approveStatus").Value()) == 1;
    state.lockedByAnother = workflow::heldByAnother(rs, loginId);
    return state;
}

// The modified mark of the writers that also clear the deletion mark and the approval.
void markModified(Connection& unit, double pageId, std::int16_t loginId) {
    Recordset rs;
    rs.Open("select editStatus, editor, editingDate, deleteStatus, deletedBy, deletingDate, approveStatus "
            "from VORPIX_PAGES_DESIGN where pageId = " + tree::idText(pageId),
            on(unit), CursorType::Dynamic, LockType::Pessimistic);
    if (rs.Eof()) return;
    rs.Fields("editStatus") = Variant("M");
    rs.Fields("editor") = Variant(loginId);
    rs.Fields("editingDate") = Variant(vb::Now());
    rs.Fields("deleteStatus") = Variant(std::int16_t(0));
    rs.Fields("deletedBy") = Variant(platform::com::NullValue{});
    rs.Fields("deletingDate") = Variant(platform::com::NullValue{});
    rs.Fields("approveStatus") = Variant(std::int16_t(0));
    rs.Update();
}

}  // namespace

std::string cManager::saveBody(std::string_view pageIdent, std::int16_t bodyId, std::string_view bodyContent) {
    return guarded("Error in function saveBody !", [&]() -> std::string {
        if (loginId_ <= 0) return "-10";
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0) return "-3";
        // This host's absolute picture addresses become root-relative, so a page keeps working
        // under every host name of the site.
        std::string text(bodyContent);
        const std::string host = session_ ? vb::TextOf(session_->Value("vorpix_dns")) : std::string();
        const std::string images = vb::TextOf(application_->Value("vorpix_image_url"));
        if (!images.empty()) {
            for (const char* scheme : {"http://", "https://"})
                text = vb::Replace(text, scheme + host + images, images, 1, -1, vb::CompareMode::Text);
        }
        const std::string pageId = tree::idText(page.pageId);
        auto own = openOwnConnection(*application_);
        const ClosedAtExit closer(*own);
        workflow::HeldPageTree held(*own, page.pageId);
        const PageState state = held.found() ? pageState(*own, page.pageId, loginId_) : PageState{};
        if (!state.found) return "-3";
        if (state.approved) return "-2";
        if (state.lockedByAnother) return "-1";
        if (!mayEdit("edit", state.nodeId)) return kNoEditRight;
        // A body updated, else added.
        if (own->Execute("update VORPIX_BODIES_DESIGN set bodyText = '" + sqlQuote(text) + "' where pageId = " +
                         pageId + " and bodyId = " + num(bodyId)) == 0)
            own->Execute("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (" +
                         pageId + ", " + num(bodyId) + ", 1, 0, '" + sqlQuote(text) + "')");
        own->Execute("update VORPIX_PAGES_DESIGN set editStatus = 'M', editor = " + num(loginId_) +
                     ", editingDate = GetDate() where pageId = " + pageId);
        addAuditTrailInUnit(*own, pageId, "", "save body", "Body content " + num(bodyId) + " has been updated");
        held.commit();
        writeOwnDueAudit();
        return "0";
    });
}

std::string cManager::saveBodySetup(std::string_view pageIdent, std::int16_t bodyId, std::int16_t bodyType,
                                    std::int16_t feedId) {
    return guarded("Error in function saveBodySetup !", [&]() -> std::string {
        if (loginId_ <= 0) return "-10";
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0) return "-2";
        const std::string pageId = tree::idText(page.pageId);
        {
            auto connection = platform::ado::connectionFrom(conn_);
            workflow::HeldPageTree held(*connection, page.pageId);
            const PageState state = held.found() ? pageState(*connection, page.pageId, loginId_) : PageState{};
            if (!state.found) return "-2";
            if (state.lockedByAnother) return "-1";
            if (!mayEdit("edit", state.nodeId)) return kNoEditRight;
            Recordset rs;
            rs.Open("select pageId, bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN where pageId = " +
                        pageId + " and bodyId = " + num(bodyId),
                    on(*connection), CursorType::Dynamic, LockType::Pessimistic);
            if (rs.Eof()) {
                rs.AddNew();
                rs.Fields("pageId") = Variant(page.pageId);
                rs.Fields("bodyId") = Variant(bodyId);
                rs.Fields("bodyText") = Variant("");
            }
            rs.Fields("bodyType") = Variant(bodyType);
            rs.Fields("feedId") = Variant(feedId);
            rs.Update();
            rs.Close();
            markModified(*connection, page.pageId, loginId_);
            addAuditTrailInUnit(*connection, pageId, "", "save body", "Body setup " + num(bodyId) + " has been updated");
            held.commit();
        }
        writeOwnDueAudit();
        return "0";
    });
}

std::string cManager::clearBody(std::string_view pageIdent, std::int16_t bodyId) {
    return guarded("Error in function clearBody !", [&]() -> std::string {
        if (loginId_ <= 0) return "-10";
        auto page = identity::resolve(conn_, pageIdent);
        if (page.pageId <= 0) return "-99";
        const std::string pageId = tree::idText(page.pageId);
        auto own = openOwnConnection(*application_);
        const ClosedAtExit closer(*own);
        {
            workflow::HeldPageTree held(*own, page.pageId);
            const PageState state = held.found() ? pageState(*own, page.pageId, loginId_) : PageState{};
            if (!state.found) return "-1";
            if (state.lockedByAnother) return "-2";
            if (!mayEdit("edit", state.nodeId)) return kNoEditRight;
            own->Execute("delete from VORPIX_BODIES_DESIGN where pageId = " + pageId + " and bodyId = " + num(bodyId));
            markModified(*own, page.pageId, loginId_);
            addAuditTrailInUnit(*own, pageId, "", "save", "Body " + num(bodyId) + " has been cleared");
            held.commit();
        }
        writeOwnDueAudit();
        return "0";
    });
}

std::string cManager::pasteBody(std::string_view pageIdentFrom, std::string_view pageIdentTo, std::int16_t bodyIdFrom,
                                std::int16_t bodyIdTo, std::string_view modeFrom) {
    return guarded("Error in function pasteBody !", [&]() -> std::string {
        if (loginId_ <= 0) return "-10";
        const bool live = liveCopy(modeFrom);
        auto from = identity::resolve(conn_, pageIdentFrom);
        auto to = identity::resolve(conn_, pageIdentTo);
        if (!from.namesPage() || !to.namesPage()) return "-99";
        const std::string fromId = tree::idText(from.pageId), toId = tree::idText(to.pageId);
        auto connection = platform::ado::connectionFrom(conn_);
        workflow::HeldPageTree held(*connection, to.pageId);
        const PageState target = held.found() ? pageState(*connection, to.pageId, loginId_) : PageState{};
        // The source page and its body in one read, so that both are of one moment when the
        // source lies in another website, whose tree is not held.
        Recordset source;
        source.Open(std::string("select b.bodyId, b.bodyType, b.feedId, b.bodyText from ") +
                        (live ? "VORPIX_PAGES_LIVE" : "VORPIX_PAGES_DESIGN") + " p left join " +
                        (live ? "VORPIX_BODIES_LIVE" : "VORPIX_BODIES_DESIGN") + " b on b.pageId = p.pageId and b.bodyId = " +
                        num(bodyIdFrom) + " where p.pageId = " + fromId,
                    on(*connection), CursorType::Dynamic, LockType::ReadOnly);
        if (source.Eof()) return "-2";
        if (!target.found) return "-3";
        if (target.lockedByAnother) return "-1";
        if (!mayEdit("edit", target.nodeId)) return kNoEditRight;
        const bool sourceBody = !source.Fields("bodyId").Value().isNull();

        Recordset body;
        body.Open("select pageId, bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN where pageId = " + toId +
                      " and bodyId = " + num(bodyIdTo),
                  on(*connection), CursorType::Dynamic, LockType::Pessimistic);
        if (sourceBody) {
            if (body.Eof()) {
                body.AddNew();
                body.Fields("pageId") = Variant(to.pageId);
                body.Fields("bodyId") = Variant(bodyIdTo);
            }
            // Feeds belong to a website: across websites a body can only travel as text.
            const bool sameWebsite = vb::LCase(vb::Left(from.nodeId, 5)) == vb::LCase(vb::Left(target.nodeId, 5));
            const std::int16_t sourceType = vb::CInt(source.Fields("bodyType").Value());
            body.Fields("bodyType") = sameWebsite ? source.Fields("bodyType").Value() : Variant(std::int16_t(1));
            body.Fields("feedId") = sameWebsite ? source.Fields("feedId").Value() : Variant(std::int16_t(0));
            body.Fields("bodyText") = sourceType == 1 ? source.Fields("bodyText").Value() : Variant("");
            body.Update();
        } else if (!body.Eof()) {
            body.Fields("bodyType") = Variant(std::int16_t(1));
            body.Fields("feedId") = Variant(std::int16_t(0));
            body.Fields("bodyText") = Variant("");
            body.Update();
        }
        source.Close();
        body.Close();
        markModified(*connection, to.pageId, loginId_);
        addAuditTrailInUnit(*connection, toId, "", "save body",
                            "Body content " + num(bodyIdTo) + " copied from page " + fromId + ", body " + num(bodyIdFrom));
        held.commit();
        writeOwnDueAudit();
        return "0";
    });
}

std::string cManager::getBody(std::string_view pageIdent, std::int16_t bodyId, std::int16_t bodyType,
                              std::int16_t feedId, std::string_view mode) {
    return guarded("Error in function getBody !", [&]() -> std::string {
        const double pageId = identity::pageIdOf(conn_, tree::normalizeIdent(pageIdent));
        if (pageId <= 0) return "";
        const std::string where = std::string(" from ") + (liveCopy(mode) ? "VORPIX_BODIES_LIVE" : "VORPIX_BODIES_DESIGN") +
                                  " where pageId = " + tree::idText(pageId) + " and bodyId = " + num(bodyId);
        if (bodyType < 1) {
            Recordset rs;
            rs.Open("select bodyType, feedId" + where, conn_);
            if (rs.Eof()) return "";
            bodyType = vb::CInt(rs.Fields("bodyType").Value());
            feedId = vb::CInt(rs.Fields("feedId").Value());
        }
        switch (bodyType) {
            case 1: {
                Recordset rs;
                rs.Open("select bodyText" + where, conn_);
                return rs.Eof() ? std::string() : vb::TextOf(rs.Fields("bodyText").Value());
            }
            case 2: return getBodyHTML(feedId);
            case 3: return getBodyXML(feedId);
            default: return "";
        }
    });
}

std::int16_t cManager::getNumberOfBodies(std::int16_t templateId) {
    return guarded("Error in function getNumberOfBodies !", [&]() -> std::int16_t {
        Recordset rs;
        rs.Open("select tpl_filename, tpl_site, tpl_lang from VORPIX_TEMPLATES where tpl_id = " + num(templateId), conn_);
        if (rs.Eof()) return -1;
        // Stored names may carry blanks around them; the file is named without.
        const std::string file = vb::Trim(vb::TextOf(rs.Fields("tpl_filename").Value()));
        const auto path = folderFile(vb::TextOf(application_->Value("vorpix_contentTemplates_dir")),
                                     {vb::Trim(vb::TextOf(rs.Fields("tpl_site").Value())),
                                      vb::Trim(vb::TextOf(rs.Fields("tpl_lang").Value())), file});
        rs.Close();
        platform::fso::FileSystemObject fso;
        if (!path || !fso.FileExists(*path)) return -1;
        auto stream = fso.OpenTextFile(*path, platform::fso::IOMode::ForReading, false, platform::fso::kSystemDefault);
        const std::string text = stream.ReadAll();
        stream.Close();
        // The highest number that stands as a whole placeholder (a tag or a block's start), so
        // that "vorpix_body_1" is not read into "vorpix_body_10" and page setup keeps every body
        // the template shows.
        std::int32_t count = 0;
        const std::string lower = vb::LCase(text);
        const std::string mark = "<!--!vorpix_body_";
        for (std::size_t at = lower.find(mark); at != std::string::npos; at = lower.find(mark, at + 1)) {
            std::size_t p = at + mark.size(), digits = p;
            while (digits < lower.size() && lower[digits] >= '0' && lower[digits] <= '9' && digits - p < 6) ++digits;
            if (digits == p || lower[p] == '0') continue;
            const std::string_view after = std::string_view(lower).substr(digits);
            if (after.substr(0, 4) != "!-->" && after.substr(0, 10) != "_start!-->") continue;
            count = std::max(count, static_cast<std::int32_t>(std::stol(lower.substr(p, digits - p))));
        }
        return vb::CInt(Variant(count));
    });
}

}  // namespace vorpix
