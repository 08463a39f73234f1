// cManager_audit.cpp - the audit trail: one row per administrative change.
//
// A change made in a unit of work writes its entry with it (addAuditTrailInUnit): on PostgreSQL
// into the trail inside the unit's transaction, so that the two commit together or not at all.
// SQLite keeps the trail in an attached file of its own (so that an entry never waits for
// another connection's write transaction on the main file), which cannot commit with the unit:
// there the entry commits with the change into VORPIX_AUDIT_DUE of the main file, and right after
// the commit the trail takes it by its id and then it leaves the main file (writeDueAudit); while
// the trail refuses it, it stays due, is told on standard error and is moved by the next look at
// the due work. A change that stands is never answered
// as failed for its entry, and its entry is never lost. Other entries are written on a connection
// of their own; one the trail refuses is kept due the same way, on either engine.
//
// Who is charged: loginId 0 charges the session's administrator. A positive loginId from a page is
// not taken on the caller's word: the row records the administrator logged in to this session, so
// no page can put its change in another login's name. The library's own callers may charge the
// login an entry is about (a forced logout names the login it ended), with that login's name.
// -99 marks the refused logins (no login, no page, no function); any other negative id writes
// nothing.
#include "cms/core/cManager.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "cms/core/DayTime.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

constexpr const char* kAuditColumns = "loginId, loginName, pageId, pageTitle, nodeId, advId, action, description, date, time";

// Says once per reason in this process (the entries are tried again every few seconds) that
// audit entries wait for the trail, and why.
void tellAuditKeptDue(const std::string& why) {
    static std::mutex mutex;
    static std::set<std::string> told;
    {
        std::lock_guard lock(mutex);
        if (!told.insert(why).second) return;
        if (told.size() > 1000) told.clear();
    }
    std::string line = "vorpix: the audit trail did not take its entries; they are kept due and written once it does: " +
                       (why.empty() ? std::string("it refused them") : why);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void cManager::addAuditTrail(std::string_view pageIdent, std::string_view advIdent, std::string_view action,
                             std::string_view description, std::int16_t loginId) {
    writeAuditTrail(pageIdent, advIdent, action, description, loginId, AuditCharge::SessionLogin);
}

void cManager::addAuditTrailInUnit(platform::ado::Connection& unit, std::string_view pageIdent,
                                   std::string_view advIdent, std::string_view action, std::string_view description) {
    writeAuditTrail(pageIdent, advIdent, action, description, 0, AuditCharge::SessionLogin, &unit);
}

void cManager::writeAuditTrail(std::string_view pageIdent, std::string_view advIdent, std::string_view action,
                               std::string_view description, std::int16_t loginId, AuditCharge charge,
                               platform::ado::Connection* unit) {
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
        std::shared_ptr<platform::ado::Connection> own;
        if (!unit) own = openOwnConnection(*application_);
        platform::ado::Connection& writer = unit ? *unit : *own;
        const Variant writerConn(std::static_pointer_cast<platform::com::Dispatch>(writer.shared_from_this()));

        double pageId = -1;
        std::string nodeId, pageTitle;
        if (!pageText.empty()) {
            // In a unit the page is read as the unit leaves it: a page it adds, moves or retitles
            // is named by its new path and title.
            auto page = identity::resolve(unit ? writerConn : conn_, pageText);
            if (page.pageId <= 0 || tree::length(page.nodeId) < 5) return;
            pageId = page.pageId;
            nodeId = page.nodeId;
            if (unit) {
                Recordset rs;
                rs.Open("select Title from VORPIX_PAGES_DESIGN where pageId = " + tree::idText(pageId), writerConn);
                if (!rs.Eof()) {
                    pageTitle = vb::Trim(vb::TextOf(rs.Fields("Title").Value()));
                    if (pageTitle.empty()) pageTitle = noTitleText();
                }
            } else {
                pageTitle = getPageTitle(tree::idText(pageId), "D");
            }
        }

        double advId = -1;
        if (pageText.empty() && !advText.empty()) {
            if (tree::isNumericIdent(advText)) {
                advId = vb::CDbl(Variant(advText));
            } else {
                Recordset rs;
                rs.Open("select advId from VORPIX_ADVANCED where advReference = '" + sqlQuote(advText) + "'", writerConn);
                if (!rs.Eof()) advId = vb::CDbl(rs.Fields("advId").Value());
            }
            if (advId <= 0) return;
        }

        const std::string values = std::to_string(chargedId) + ", N'" + sqlQuote(chargedName) + "', " +
                                   vb::doubleText(pageId) + ", N'" + sqlQuote(pageTitle) + "', '" + sqlQuote(nodeId) +
                                   "', " + vb::doubleText(advId) + ", N'" + sqlQuote(vb::Left(vb::Trim(action), 50)) +
                                   "', N'" + sqlQuote(vb::Left(vb::Trim(description), 2000)) + "', '" +
                                   vorpix::today() + "', '" + vorpix::timeNow() + "'";
        auto insertInto = [&](platform::ado::Connection& c, const char* table) {
            c.Execute(std::string("insert into ") + table + " (" + kAuditColumns + ") values (" + values + ")");
        };
        const bool apart = writer.engine() == platform::ado::Engine::SQLite;
        if (unit) {
            // On PostgreSQL the trail commits with the change; SQLite's trail file cannot be
            // written inside the unit, so the entry waits beside the change in the main file.
            insertInto(*unit, apart ? "VORPIX_AUDIT_DUE" : "VORPIX_AUDIT_TRAIL");
            if (apart) auditKeptDue_ = true;
            return;
        }
        try {
            insertInto(*own, "VORPIX_AUDIT_TRAIL");
        } catch (const platform::com::ComError& refused) {
            // The change this entry tells of stands already; a trail refusing it (SQLite's file
            // full, locked or damaged, a table that takes no row) must not lose it: it is kept
            // due beside the other tables, and raised only when that fails too.
            try {
                insertInto(*own, "VORPIX_AUDIT_DUE");
            } catch (...) {
                throw refused;
            }
            tellAuditKeptDue(refused.description());
        }
        own->Close();
    });
}

void cManager::writeOwnDueAudit() {
    if (!auditKeptDue_) return;
    if (conn_.isObject()) {
        const auto caller = std::dynamic_pointer_cast<platform::ado::Connection>(conn_.asObject());
        if (caller && caller->IsOpen() && caller->InTransaction()) return;
    }
    auditKeptDue_ = !writeDueAudit();
}

namespace {

// The ids as a list for "in (...)", at most 500 at a time.
std::vector<std::string> idLists(const std::vector<std::int64_t>& ids) {
    std::vector<std::string> out;
    for (std::size_t from = 0; from < ids.size(); from += 500) {
        std::string list;
        for (std::size_t i = from; i < ids.size() && i < from + 500; ++i)
            list += (i > from ? "," : "") + std::to_string(ids[i]);
        out.push_back(std::move(list));
    }
    return out;
}

std::vector<std::int64_t> idsOf(const std::string& sql, const Variant& connection) {
    std::vector<std::int64_t> out;
    Recordset rs;
    rs.Open(sql, connection);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(static_cast<std::int64_t>(vb::CDbl(rs.Fields(std::size_t{0}).Value())));
    return out;
}

}  // namespace

bool cManager::writeDueAudit() {
    try {
        auto own = openOwnConnection(*application_);
        const ClosedAtExit closer(*own);
        const Variant ownConn(own);
        // No transaction ever writes the trail and the main file together: on SQLite such a
        // commit is two commits, and a failure or a death between them loses the entry. The trail
        // takes each entry with its id first (one commit of its own file; a second take of an id
        // is refused), and only what it took leaves the main file; a step cut short is done by
        // the next call, which writes nothing twice.
        const auto due = idsOf("select dueAuditId from VORPIX_AUDIT_DUE where dueAuditId not in "
                               "(select dueAuditId from VORPIX_AUDIT_TAKEN) order by dueAuditId",
                               ownConn);
        if (!due.empty()) {
            own->BeginApartTrans();
            try {
                // Two writers may move at once. The trail's file is held first, by a taken id 0
                // (no due entry has it) that only one transaction at a time can write, before the
                // main file is read in this one: what the other took and forgot meanwhile has left
                // the main file as this transaction reads it, and what it took is still taken. So
                // each entry is taken once, whoever took it, and neither writer is refused.
                own->Execute("insert into VORPIX_AUDIT_TAKEN (dueAuditId) values (0)");
                for (const auto& ids : idLists(due)) {
                    const std::string untaken = " from VORPIX_AUDIT_DUE where dueAuditId in (" + ids +
                                                ") and dueAuditId not in (select dueAuditId from VORPIX_AUDIT_TAKEN)";
                    own->Execute(std::string("insert into VORPIX_AUDIT_TRAIL (") + kAuditColumns + ") select " +
                                 kAuditColumns + untaken + " order by dueAuditId");
                    own->Execute("insert into VORPIX_AUDIT_TAKEN (dueAuditId) select dueAuditId" + untaken);
                }
                own->Execute("delete from VORPIX_AUDIT_TAKEN where dueAuditId = 0");
                own->CommitTrans();
            } catch (...) {
                if (own->InTransaction()) own->RollbackTrans();
                throw;
            }
        }
        // Ids once taken never come back (the due entries are numbered onwards), so a taken id
        // is forgotten once its entry has left the main file.
        for (const auto& ids : idLists(idsOf("select dueAuditId from VORPIX_AUDIT_TAKEN", ownConn))) {
            own->Execute("delete from VORPIX_AUDIT_DUE where dueAuditId in (" + ids + ")");
            own->Execute("delete from VORPIX_AUDIT_TAKEN where dueAuditId in (" + ids + ")");
        }
        return true;
    } catch (const platform::com::ResponseEnd&) {
        throw;
    } catch (const platform::com::ComError& e) {
        tellAuditKeptDue(e.description());
    } catch (const std::exception& e) {
        tellAuditKeptDue(e.what());
    } catch (...) {
        tellAuditKeptDue("");
    }
    return false;
}

namespace {

// One entry for each design page of `pageIds` that has a tree path, into `table` on `c`, in
// tree-path order: the page's tree path and title read with it.
void insertPageEntries(platform::ado::Connection& c, const char* table, const std::vector<double>& pageIds,
                       const std::string& values) {
    for (std::size_t from = 0; from < pageIds.size(); from += 500) {
        std::string ids;
        for (std::size_t i = from; i < pageIds.size() && i < from + 500; ++i)
            ids += (i > from ? "," : "") + tree::idText(pageIds[i]);
        c.Execute(std::string("insert into ") + table + " (" + kAuditColumns + ") select " + values +
                  " from VORPIX_PAGES_DESIGN where pageId in (" + ids + ") and length(nodeId) >= 5 order by nodeId");
    }
}

}  // namespace

void cManager::addAuditTrails(const std::vector<double>& pageIds, std::string_view action,
                              std::string_view description) {
    writeAuditTrails(pageIds, action, description, nullptr);
}

void cManager::addAuditTrailsInUnit(platform::ado::Connection& unit, const std::vector<double>& pageIds,
                                    std::string_view action, std::string_view description) {
    writeAuditTrails(pageIds, action, description, &unit);
}

void cManager::writeAuditTrails(const std::vector<double>& pageIds, std::string_view action,
                                std::string_view description, platform::ado::Connection* unit) {
    platform::com::guarded("Error in function addAuditTrail !", [&] {
        if (pageIds.empty()) return;
        // The rows as addAuditTrail makes them, the page's tree path and title read with it.
        const std::string values = std::to_string(loginId_) + ", N'" + sqlQuote(fullname_) + "', pageId, " +
                                   "case when trim(coalesce(Title, '')) = '' then N'" + sqlQuote(noTitleText()) +
                                   "' else trim(Title) end, nodeId, -1, N'" + sqlQuote(vb::Left(vb::Trim(action), 50)) +
                                   "', N'" + sqlQuote(vb::Left(vb::Trim(description), 2000)) + "', '" + vorpix::today() +
                                   "', '" + vorpix::timeNow() + "'";
        if (unit) {
            const bool apart = unit->engine() == platform::ado::Engine::SQLite;
            insertPageEntries(*unit, apart ? "VORPIX_AUDIT_DUE" : "VORPIX_AUDIT_TRAIL", pageIds, values);
            if (apart) auditKeptDue_ = true;
            return;
        }
        auto own = openOwnConnection(*application_);
        insertPageEntries(*own, "VORPIX_AUDIT_TRAIL", pageIds, values);
        own->Close();
    });
}

}  // namespace vorpix
