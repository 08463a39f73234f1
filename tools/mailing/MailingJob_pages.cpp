// MailingJob_pages.cpp - the pending pages of a run and the pages each login is told about.
#include "tools/mailing/MailingJob.h"

#include "cms/core/Quoting.h"
#include "cms/rights/RoleScope.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace tools::mailing {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

// Both pending-page queries start with this text, and entryOf reads its columns by name, so the
// two must change together. The blank at the end keeps the table name apart from the where clause
// that is appended.
constexpr const char* kPageColumns =
    "select pageId, nodeId, title, editStatus, approveStatus, lockStatus, deleteStatus from VORPIX_PAGES_DESIGN ";

PendingPage entryOf(const Recordset& rs) {
    PendingPage page;
    page.pageId = rs["pageId"].Value();
    const Variant& node = rs["nodeId"].Value();
    // A NULL path stays unset instead of becoming an empty text, so that selectLoginPages can tell
    // that it is missing.
    if (!node.isNull()) page.nodeId = vb::Trim(vb::CStr(node));
    page.title = vb::Trim(vb::TextOf(rs["title"].Value()));
    page.editStatus = vb::Trim(vb::TextOf(rs["editStatus"].Value()));
    page.approveStatus = rs["approveStatus"].Value();
    page.lockStatus = rs["lockStatus"].Value();
    page.deleteStatus = rs["deleteStatus"].Value();
    return page;
}

// Files each row of the query under publishing or approval.
void collect(const std::shared_ptr<platform::ado::Connection>& connection, const std::string& sql, PageList& publish,
             PageList& approve) {
    Recordset rs;
    rs.Open(sql, connection);
    for (; !rs.Eof(); rs.MoveNext()) {
        PendingPage page = entryOf(rs);
        (page.waitsForPublishing() ? publish : approve).add(std::move(page));
    }
}

}  // namespace

// Must run before clearNotificationFlags, which in modes 2 and 3 clears just the flags of the
// pages gathered here. Mode 3 fills both pairs of lists, because each login's own setting then
// picks its pair; modes 1 and 2 leave the other pair empty.
void MailingJob::collectPendingPages() {
    for (auto* list : {&digestPublishPages, &digestApprovePages, &flaggedPublishPages, &flaggedApprovePages})
        list->clear();
    if (notificationMode == 1 || notificationMode == 3) {
        // Every site with every content language, also pairs without pages.
        outerRecordset.Open("select site, lang from VORPIX_SITES, VORPIX_LANGUAGES order by site, lang", connection,
                            platform::ado::CursorType::Dynamic);
        for (; !outerRecordset.Eof(); outerRecordset.MoveNext()) {
            const std::string site = vb::CStr(outerRecordset["site"].Value());
            const std::string lang = vb::CStr(outerRecordset["lang"].Value());
            // Either status is enough, but a lockStatus other than 0 keeps the page out. The
            // brackets make the lock test apply to both, since "and" binds tighter than "or".
            collect(connection,
                    std::string(kPageColumns) + "where site = '" + vorpix::sqlQuote(site) + "' and lang = '" +
                        vorpix::sqlQuote(lang) +
                        "' and (editStatus = 'M' or deleteStatus = 1) and lockStatus = 0 order by parent, orderId",
                    digestPublishPages, digestApprovePages);
        }
        outerRecordset.Close();
    }
    if (notificationMode == 2 || notificationMode == 3)
        collect(connection, std::string(kPageColumns) + "where Heraldon = 1 order by nodeId", flaggedPublishPages,
                flaggedApprovePages);
}

// Takes the login from the current row of outerRecordset, so mailLogins must still stand on that
// row. The two lists filled here are what buildDigest turns into the mail.
void MailingJob::selectLoginPages(std::int16_t selector) {
    loginPublishPages.clear();
    loginApprovePages.clear();
    const std::int16_t loginId = vb::CInt(outerRecordset["loginId"].Value());
    const PageList* publish = nullptr;
    const PageList* approve = nullptr;
    if (selector == 1) {
        publish = &digestPublishPages;
        approve = &digestApprovePages;
    } else if (selector == 2) {
        publish = &flaggedPublishPages;
        approve = &flaggedApprovePages;
    } else {
        // With any other selector both lists stay empty, so buildDigest leaves no body and the
        // login gets no mail.
        return;
    }
    auto walk = [&](const PageList& source, PageList& target, const char* right) {
        // The remembered website and scope last for one walk: the second walk asks for another
        // right and must not reuse the first one's scope.
        std::string previousSite, previousLang, scope;
        for (const auto& page : source) {
            // The error passes through mailLogins and makes run() roll back, so one page without a
            // path undoes the whole run, cleared flags included.
            if (!page.nodeId)
                throw platform::com::ComError(platform::com::err::InvalidUseOfNull, "Heraldon",
                                              "A pending page (id " + vb::TextOf(page.pageId) + ") has no tree path.");
            // Mid counts from 1: the path "ab.en.12" gives the site "ab" and the language "en".
            const std::string site = vb::Mid(*page.nodeId, 1, 2);
            const std::string lang = vb::Mid(*page.nodeId, 4, 2);
            // Consecutive pages of one website share one rights query.
            if (!platform::com::iequals(site, previousSite) || !platform::com::iequals(lang, previousLang)) {
                previousSite = site;
                previousLang = lang;
                scope = getRightScope(site, lang, right, loginId);
            }
            if (isInScope(*page.nodeId, scope)) {
                // Only what the mail shows is copied; the page has already been filed under
                // publishing or approval.
                PendingPage entry;
                entry.pageId = page.pageId;
                entry.nodeId = page.nodeId;
                entry.title = page.title;
                target.add(std::move(entry));
            }
        }
    };
    walk(*publish, loginPublishPages, "publish");
    walk(*approve, loginApprovePages, "approve");
}

std::string MailingJob::getRightScope(std::string_view site, std::string_view lang, std::string_view right,
                                      std::int16_t loginId) {
    const std::string s = vb::Trim(site), l = vb::Trim(lang), r = vb::Trim(right);
    // Whatever its letter case, the right becomes one of two fixed column names; anything else
    // gets an empty scope without a query.
    const char* column = platform::com::iequals(r, "approve")   ? "approve"
                         : platform::com::iequals(r, "publish") ? "publish"
                                                                : nullptr;
    if (!column) return "";
    // The name comes from the current login row, so loginId must belong to that row. For "sa" no
    // roles are asked: "ab" and "en" give "ab.en".
    const Variant& user = outerRecordset["username"].Value();
    if (!user.isNull() && platform::com::iequals(vb::CStr(user), "sa")) return s + "." + l;
    return vorpix::rights::roleScope(Variant(connection), loginId, s, l, column);
}

}  // namespace tools::mailing
