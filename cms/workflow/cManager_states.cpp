// cManager_states.cpp - editorial states: check-out, check-in, approval, unlocking and the lock
// list.
//
// Each member works on one page row at a time on the caller's connection, in a unit that holds
// the page's website tree from before the row is read until it is written back
// (workflow::HeldPageTree): two administrators checking out one page never both get it, and an
// approval, a publish or a deletion mark never lands between a test and its write. A page lock names a login, not a web session; only unlockPages releases the lock of a login
// that is no longer logged in. Codes: "-10" nobody logged in, "-99" no such page (checkIn also
// for an approved page; approvePage also for a state other than 0 and 1) or no edit right, "-2"
// the approval state forbids it, "-1" locked. Success answers the status text (never numeric).
#include "cms/core/cManager.h"

#include <optional>

#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "cms/core/VariantTable.h"
#include "cms/workflow/WorkflowInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::CursorType;
using platform::ado::LockType;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::NullValue;
using platform::com::Variant;

namespace {

constexpr const char* kWorkflowColumns =
    "pageId, nodeId, editStatus, lockStatus, lockedBy, lockingDate, approveStatus, approvedBy, approvingDate, "
    "deleteStatus, deletedBy, deletingDate, Heraldon";

// The design row of a page, open for update; false when there is none.
bool openPageRow(Recordset& rs, const Variant& conn, double pageId) {
    rs.Open(std::string("select ") + kWorkflowColumns + " from VORPIX_PAGES_DESIGN where pageId = " +
                tree::idText(pageId),
            conn, CursorType::Dynamic, LockType::Pessimistic);
    return !rs.Eof();
}

std::string rowNodeId(const Recordset& rs) { return vb::Trim(vb::TextOf(rs.Fields("nodeId").Value())); }

Variant flag(bool on) { return Variant(std::int16_t(on ? 1 : 0)); }

}  // namespace

std::string cManager::checkOut(std::string_view pageIdent) {
    if (loginId_ <= 0) return "-10";
    return guarded("Error in function checkOut !", [&]() -> std::string {
        const double id = identity::pageIdOf(conn_, pageIdent);
        if (id <= 0) return "-99";
        const auto connection = platform::ado::connectionFrom(conn_);
        workflow::HeldPageTree held(*connection, id);
        Recordset rs;
        if (!held.found() || !openPageRow(rs, conn_, id)) return "-99";
        if (!mayEdit("edit", rowNodeId(rs))) return workflow::kNoRight;
        if (vb::CInt(rs.Fields("approveStatus").Value()) == 1) return "-2";
        if (workflow::heldByAnother(rs, loginId_)) return "-1";
        if (vb::CInt(rs.Fields("lockStatus").Value()) == 0) {
            const auto now = workflow::now();
            rs.Fields("approveStatus") = flag(false);
            rs.Fields("lockStatus") = flag(true);
            rs.Fields("lockedBy") = Variant(loginId_);
            rs.Fields("lockingDate") = Variant(now);
            rs.Fields("deleteStatus") = flag(false);
            rs.Fields("deletedBy") = Variant(NullValue{});
            rs.Fields("deletingDate") = Variant(NullValue{});
            rs.Fields("Heraldon") = flag(false);
            rs.Update();
            page_.approveStatus = 0;
            page_.lockingDate = now;
        } else {
            // The caller holds the lock already: nothing to write.
            const Variant& taken = rs.Fields("lockingDate").Value();
            page_.lockingDate = taken.isNull() || taken.isEmpty() ? kNoDate : vb::CDate(taken);
        }
        page_.lockStatus = 1;
        page_.lockedBy = fullname_;
        page_.deleteStatus = 0;
        page_.deletedBy.clear();
        page_.deletingDate = kNoDate;
        const std::string status = workflow::statusText(rs);
        const std::string pageId = vb::CStr(rs.Fields("pageId").Value());
        rs.Close();
        addAuditTrailInUnit(*connection, pageId, "", "check out", "");
        held.commit();
        writeOwnDueAudit();
        return status;
    });
}

std::string cManager::checkIn(std::string_view pageIdent) {
    if (loginId_ <= 0) return "-10";
    return guarded("Error in function checkIn !", [&]() -> std::string {
        const double id = identity::pageIdOf(conn_, pageIdent);
        if (id <= 0) return "-99";
        const auto connection = platform::ado::connectionFrom(conn_);
        workflow::HeldPageTree held(*connection, id);
        Recordset rs;
        if (!held.found() || !openPageRow(rs, conn_, id)) return "-99";
        if (!mayEdit("edit", rowNodeId(rs))) return workflow::kNoRight;
        if (vb::CInt(rs.Fields("approveStatus").Value()) == 1) return "-99";
        if (workflow::heldByAnother(rs, loginId_)) return "-1";
        const bool isModified = workflow::modified(rs);
        const bool approve = isModified && workflow::autoApprove(*application_);
        if (approve) {
            const auto now = workflow::now();
            rs.Fields("approveStatus") = flag(true);
            rs.Fields("approvedBy") = Variant(loginId_);
            rs.Fields("approvingDate") = Variant(now);
            page_.approveStatus = 1;
            page_.approvedBy = fullname_;
            page_.approvingDate = now;
        } else {
            rs.Fields("approveStatus") = flag(false);
            page_.approveStatus = 0;
        }
        rs.Fields("deleteStatus") = flag(false);
        rs.Fields("lockStatus") = flag(false);
        rs.Fields("lockedBy") = Variant(NullValue{});
        rs.Fields("lockingDate") = Variant(NullValue{});
        rs.Fields("Heraldon") = flag(workflow::notificationsOn(*application_) && isModified);
        rs.Update();
        page_.deleteStatus = 0;
        page_.lockStatus = 0;
        page_.lockedBy.clear();
        page_.lockingDate = kNoDate;
        const std::string status = workflow::statusText(rs);
        const std::string pageId = vb::CStr(rs.Fields("pageId").Value());
        rs.Close();
        addAuditTrailInUnit(*connection, pageId, "", approve ? "check in - approve" : "check in", "");
        held.commit();
        writeOwnDueAudit();
        return status;
    });
}

std::string cManager::approvePage(std::string_view pageIdent, std::int16_t state) {
    if (loginId_ <= 0) return "-10";
    // Only an approval (1) or its withdrawal (0): any other value would be stored as it came and
    // let a page past the approval rule.
    if (state != 0 && state != 1) return "-99";
    return guarded("Error in function approvePage !", [&]() -> std::string {
        const double id = identity::pageIdOf(conn_, pageIdent);
        if (id <= 0) return "-99";
        const auto connection = platform::ado::connectionFrom(conn_);
        workflow::HeldPageTree held(*connection, id);
        Recordset rs;
        if (!held.found() || !openPageRow(rs, conn_, id)) return "-99";
        if (!mayEdit("approve", rowNodeId(rs))) return workflow::kNoRight;
        const bool isModified = workflow::modified(rs);
        const bool marked = vb::CInt(rs.Fields("deleteStatus").Value()) == 1;
        if (state == 1 && !isModified && !marked) return "-2";
        if (vb::CInt(rs.Fields("lockStatus").Value()) == 1) return "-1";
        rs.Fields("lockStatus") = flag(false);
        rs.Fields("approveStatus") = Variant(state);
        rs.Fields("approvedBy") = Variant(loginId_);
        rs.Fields("approvingDate") = Variant(workflow::now());
        rs.Fields("Heraldon") =
            flag(workflow::notificationsOn(*application_) && (state == 1 || isModified || marked));
        rs.Update();
        page_.lockStatus = 0;
        page_.approveStatus = state;
        const std::string status = workflow::statusText(rs);
        const std::string pageId = vb::CStr(rs.Fields("pageId").Value());
        rs.Close();
        addAuditTrailInUnit(*connection, pageId, "", state == 1 ? "approve" : "unapprove", "");
        held.commit();
        writeOwnDueAudit();
        return status;
    });
}

std::string cManager::approvePages(std::string_view pageList) {
    if (vb::Trim(pageList).empty()) return "";
    auto items = workflow::listItems(pageList);
    // A pass that approved something may have unblocked others: go on until one approves nothing.
    for (bool approvedOne = true; approvedOne;) {
        approvedOne = false;
        for (auto& item : items) {
            if (item.empty()) continue;
            if (!workflow::isNumber(approvePage(item, 1))) {
                item.clear();
                approvedOne = true;
            }
        }
    }
    return workflow::remainingItems(items);
}

std::string cManager::unlockPages(std::string_view pageList) {
    if (vb::Trim(pageList).empty()) return "";
    auto items = workflow::listItems(pageList);
    if (loginId_ <= 0) return workflow::remainingItems(items);
    return guarded("Error in function unlockPages !", [&]() -> std::string {
        const auto connection = platform::ado::connectionFrom(conn_);
        for (auto& item : items) {
            if (item.empty()) continue;
            // The row by page id or by tree path, as the item names it.
            double id = 0;
            if (tree::isNumericIdent(item)) {
                id = vb::CDbl(Variant(item));
            } else {
                Recordset path;
                path.Open("select pageId from VORPIX_PAGES_DESIGN where nodeId = '" + sqlQuote(item) + "'", conn_);
                if (!path.Eof()) id = vb::CDbl(path.Fields("pageId").Value());
            }
            std::optional<workflow::HeldPageTree> held;
            if (id > 0) held.emplace(*connection, id);
            if (!held || !held->found()) {
                item.clear();
                continue;
            }
            Recordset rs;
            // Read again once held: by tree path the page may have been moved away meanwhile.
            rs.Open(std::string("select ") + kWorkflowColumns + " from VORPIX_PAGES_DESIGN where " +
                        (tree::isNumericIdent(item) ? "pageId = " + tree::idText(id)
                                                    : "nodeId = '" + sqlQuote(item) + "'"),
                    conn_, CursorType::Dynamic, LockType::Pessimistic);
            if (rs.Eof() || vb::CInt(rs.Fields("lockStatus").Value()) != 1) {
                item.clear();
                continue;
            }
            const std::int16_t holder = workflow::holderOf(rs);
            // A lock without holder, the caller's own, or one whose holder has left may go.
            const bool releasable = holder == 0 || holder == loginId_ || !getLoginState(holder);
            if (!releasable || !mayEdit("edit", rowNodeId(rs))) continue;
            const bool isModified = workflow::modified(rs);
            if (isModified && workflow::autoApprove(*application_)) {
                rs.Fields("approveStatus") = flag(true);
                rs.Fields("approvedBy") = Variant(loginId_);
                rs.Fields("approvingDate") = Variant(workflow::now());
            } else {
                rs.Fields("approveStatus") = flag(false);
            }
            const bool marked = vb::CInt(rs.Fields("deleteStatus").Value()) == 1;
            rs.Fields("lockStatus") = flag(false);
            rs.Fields("lockedBy") = Variant(NullValue{});
            rs.Fields("lockingDate") = Variant(NullValue{});
            rs.Fields("Heraldon") = flag(workflow::notificationsOn(*application_) && (isModified || marked));
            rs.Update();
            rs.Close();
            addAuditTrailInUnit(*connection, item, "", "unlock", "");
            held->commit();
            writeOwnDueAudit();
            item.clear();
        }
        return workflow::remainingItems(items);
    });
}

Variant cManager::getLockList(std::string_view site, std::string_view lang) {
    // The list names administrators and what they work on: only for administrators.
    if (loginId_ <= 0) return Variant("-10");
    return guarded("Error in function getLockList !", [&]() -> Variant {
        Recordset rs;
        rs.Open("select a.pageId, a.nodeId, a.title, a.lockingDate, b.name from VORPIX_PAGES_DESIGN a "
                "left outer join VORPIX_LOGINS b on a.lockedBy = b.loginId where a.site = '" +
                    sqlQuote(vb::LCase(vb::Trim(site))) + "' and a.lang = '" + sqlQuote(vb::LCase(vb::Trim(lang))) +
                    "' and a.lockStatus = 1 order by a.title, a.nodeId",
                conn_);
        if (rs.Eof()) return Variant("");
        VariantTable table(6);
        std::string unknownHolder;
        for (; !rs.Eof(); rs.MoveNext()) {
            const std::size_t row = table.addRow();
            table.at(0, row) = rs.Fields("pageId").Value();
            table.at(1, row) = rs.Fields("nodeId").Value();
            table.at(2, row) = Variant(vb::Trim(vb::TextOf(rs.Fields("title").Value())));
            const Variant& name = rs.Fields("name").Value();
            if (name.isNull() || name.isEmpty()) {
                if (unknownHolder.empty()) {
                    const std::string language =
                        session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
                    unknownHolder = "[" + vb::TextOf(getVocab(language, 2583, 1)) + "]";
                }
                table.at(3, row) = Variant(unknownHolder);
            } else {
                table.at(3, row) = Variant(vb::Trim(vb::TextOf(name)));
            }
            table.at(4, row) = rs.Fields("lockingDate").Value();
        }
        return table.toVariant();
    });
}

}  // namespace vorpix
