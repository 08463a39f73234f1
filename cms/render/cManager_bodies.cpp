// cManager_bodies.cpp - one body of a page in either copy, the writers of a page's bodies in the
// design copy, and the count of body placeholders in a content template.
//
// Each writer needs a logged-in administrator and the edit right on the page, refuses a page
// checked out by another administrator, writes the design copy only and marks the page modified
// ("M", editor and editing date); the live copy changes only by publishing. The checks and their
// codes differ from member to member, as the administration pages expect them:
//   saveBody       -10, -3 unknown page, -2 approved, -1 locked        (one transaction)
//   saveBodySetup  -10, -2 unknown page, -1 locked                      (caller's connection)
//   clearBody      -10, -99 unknown page, -1 no design row, -2 locked   (own connection, one transaction)
//   pasteBody      -10, -99 unknown page, -2 source missing in its copy, -3 no target, -1 locked
// A refused edit right answers "-99". Only saveBody leaves an approval and a deletion mark in
// place; the other three withdraw both. Each one's audit entry is written with its change
// (addAuditTrailInUnit), so a body saved is never answered as failed for its entry.
#include "cms/core/cManager.h"

#include <algorithm>
#include <string>

#include "cms/core/FolderFile.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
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

// lockStatus 1 with a lockedBy that is another login; a null holder never counts.
bool lockedByAnother(const Recordset& rs, std::int16_t loginId) {
    if (vb::CInt(rs.Fields("lockStatus").Value()) != 1) return false;
    const Variant& holder = rs.Fields("lockedBy").Value();
    return !holder.isNull() && !holder.isEmpty() && vb::CInt(holder) != loginId;
}

// The modified mark of the writers that also clear the deletion mark and the approval.
void markModified(const Variant& conn, double pageId, std::int16_t loginId) {
    Recordset rs;
    rs.Open("select editStatus, editor, editingDate, deleteStatus, deletedBy, deletingDate, approveStatus "
            "from VORPIX_PAGES_DESIGN where pageId = " + tree::idText(pageId),
            conn, CursorType::Dynamic, LockType::Pessimistic);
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
        {
            Recordset rs;
            rs.Open("select approveStatus, lockStatus, lockedBy from VORPIX_PAGES_DESIGN where pageId = " +
                        tree::idText(page.pageId),
                    conn_);
            if (rs.Eof()) return "-3";
            if (vb::CInt(rs.Fields("approveStatus").Value()) == 1) return "-2";
            if (lockedByAnother(rs, loginId_)) return "-1";
        }
        if (!mayEdit("edit", page.nodeId)) return kNoEditRight;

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
        runUnitOfWork(*application_, [&](platform::ado::Connection& c) {
            // A body updated, else added, with no other writer of the bodies at work.
            platform::ado::holdAgainstWriters(c, "VORPIX_BODIES_DESIGN");
            if (c.Execute("update VORPIX_BODIES_DESIGN set bodyText = '" + sqlQuote(text) + "' where pageId = " +
                          pageId + " and bodyId = " + num(bodyId)) == 0)
                c.Execute("insert into VORPIX_BODIES_DESIGN (pageId, bodyId, bodyType, feedId, bodyText) values (" +
                          pageId + ", " + num(bodyId) + ", 1, 0, '" + sqlQuote(text) + "')");
            c.Execute("update VORPIX_PAGES_DESIGN set editStatus = 'M', editor = " + num(loginId_) +
                      ", editingDate = GetDate() where pageId = " + pageId);
            addAuditTrailInUnit(c, pageId, "", "save body", "Body content " + num(bodyId) + " has been updated");
        });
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
            Recordset rs;
            rs.Open("select pageId, lockStatus, lockedBy from VORPIX_PAGES_DESIGN where pageId = " + pageId, conn_);
            if (rs.Eof()) return "-2";
            if (lockedByAnother(rs, loginId_)) return "-1";
        }
        if (!mayEdit("edit", page.nodeId)) return kNoEditRight;
        {
            // Whether the body is there is read and acted on with no other writer of the bodies at work.
            auto connection = platform::ado::connectionFrom(conn_);
            platform::ado::HeldTransaction held(*connection, "VORPIX_BODIES_DESIGN");
            Recordset rs;
            rs.Open("select pageId, bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN where pageId = " +
                        pageId + " and bodyId = " + num(bodyId),
                    Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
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
            addAuditTrailInUnit(*connection, pageId, "", "save body", "Body setup " + num(bodyId) + " has been updated");
            held.commit();
        }
        writeOwnDueAudit();
        markModified(conn_, page.pageId, loginId_);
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
        const Variant ownConn(own);
        {
            Recordset rs;
            rs.Open("select pageId, lockStatus, lockedBy from VORPIX_PAGES_DESIGN where pageId = " + pageId, ownConn);
            if (rs.Eof()) return "-1";
            if (lockedByAnother(rs, loginId_)) return "-2";
        }
        if (!mayEdit("edit", page.nodeId)) return kNoEditRight;
        {
            platform::ado::Transaction tx(*own);
            own->Execute("delete from VORPIX_BODIES_DESIGN where pageId = " + pageId + " and bodyId = " + num(bodyId));
            markModified(ownConn, page.pageId, loginId_);
            addAuditTrailInUnit(*own, pageId, "", "save", "Body " + num(bodyId) + " has been cleared");
            tx.commit();
        }
        own->Close();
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
        {
            Recordset rs;
            rs.Open(std::string("select pageId from ") + (live ? "VORPIX_PAGES_LIVE" : "VORPIX_PAGES_DESIGN") +
                        " where pageId = " + fromId,
                    conn_);
            if (rs.Eof()) return "-2";
        }
        {
            Recordset rs;
            rs.Open("select pageId, lockStatus, lockedBy from VORPIX_PAGES_DESIGN where pageId = " + toId, conn_);
            if (rs.Eof()) return "-3";
            if (lockedByAnother(rs, loginId_)) return "-1";
        }
        if (!mayEdit("edit", to.nodeId)) return kNoEditRight;

        // Whether the target body is there is read and acted on with no other writer of the bodies at work.
        auto connection = platform::ado::connectionFrom(conn_);
        platform::ado::HeldTransaction held(*connection, "VORPIX_BODIES_DESIGN");
        Recordset source;
        source.Open(std::string("select bodyType, feedId, bodyText from ") +
                        (live ? "VORPIX_BODIES_LIVE" : "VORPIX_BODIES_DESIGN") + " where pageId = " + fromId +
                        " and bodyId = " + num(bodyIdFrom),
                    Variant(connection), CursorType::Dynamic, LockType::ReadOnly);
        Recordset target;
        target.Open("select pageId, bodyId, bodyType, feedId, bodyText from VORPIX_BODIES_DESIGN where pageId = " +
                        toId + " and bodyId = " + num(bodyIdTo),
                    Variant(connection), CursorType::Dynamic, LockType::Pessimistic);
        if (!source.Eof()) {
            if (target.Eof()) {
                target.AddNew();
                target.Fields("pageId") = Variant(to.pageId);
                target.Fields("bodyId") = Variant(bodyIdTo);
            }
            // Feeds belong to a website: across websites a body can only travel as text.
            const bool sameWebsite = vb::LCase(vb::Left(from.nodeId, 5)) == vb::LCase(vb::Left(to.nodeId, 5));
            const std::int16_t sourceType = vb::CInt(source.Fields("bodyType").Value());
            target.Fields("bodyType") = sameWebsite ? source.Fields("bodyType").Value() : Variant(std::int16_t(1));
            target.Fields("feedId") = sameWebsite ? source.Fields("feedId").Value() : Variant(std::int16_t(0));
            target.Fields("bodyText") = sourceType == 1 ? source.Fields("bodyText").Value() : Variant("");
            target.Update();
        } else if (!target.Eof()) {
            target.Fields("bodyType") = Variant(std::int16_t(1));
            target.Fields("feedId") = Variant(std::int16_t(0));
            target.Fields("bodyText") = Variant("");
            target.Update();
        }
        source.Close();
        target.Close();
        addAuditTrailInUnit(*connection, toId, "", "save body",
                            "Body content " + num(bodyIdTo) + " copied from page " + fromId + ", body " + num(bodyIdFrom));
        held.commit();
        writeOwnDueAudit();
        markModified(conn_, to.pageId, loginId_);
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
