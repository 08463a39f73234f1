// cManager_page.cpp - the administration page record: getPage and the converting pg setters.
#include "cms/core/cManager.h"

#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/core/ReservedGroups.h"
#include "cms/core/TreePath.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::iequals;
using platform::com::Variant;

namespace {

// The registry and application columns both copies read through the four outer joins.
constexpr const char* kJoinedColumns =
    "b.tpl_id, b.tpl_name, b.tpl_description, b.tpl_filename, c.ss_id, c.ss_name, c.ss_description, "
    "c.ss_filename, d.app_id, d.app_name, d.app_description, d.app_href_public, d.app_href_admin, e.btpl_id, "
    "e.btpl_name, e.btpl_description, e.btpl_filename";
// Outer joins keep the page row when it has no template, style sheet, application or base
// template; the joined columns are then Null. Inner joins would make such a page look missing.
constexpr const char* kJoins =
    " left outer join VORPIX_TEMPLATES b on a.template = b.tpl_id"
    " left outer join VORPIX_STYLESHEETS c on a.stylesheet = c.ss_id"
    " left outer join VORPIX_APPLICATIONS d on a.application = d.app_id"
    " left outer join VORPIX_BASETEMPLATES e on a.baseTemplate = e.btpl_id";

std::string text(const Recordset& rs, const char* column) { return vb::TextOf(rs.Fields(column).Value()); }
std::string trimmed(const Recordset& rs, const char* column) { return vb::Trim(text(rs, column)); }
// Returns a reference, not a copy, so getPage takes what it needs from it before it closes the
// recordset.
const Variant& value(const Recordset& rs, const char* column) { return rs.Fields(column).Value(); }

}  // namespace

// The three setters convert to the 16-bit integers the record holds, so a double or a text from
// the caller passes through CInt before it is stored.
void cManager::setPgOrderId(double v) { page_.orderId = vb::CInt(Variant(v)); }
void cManager::setPgBreadcrumb(std::string_view v) { page_.breadcrumb = vb::CInt(Variant(std::string(v))); }
void cManager::setPgDynMenu(std::string_view v) { page_.dynMenu = vb::CInt(Variant(std::string(v))); }

// Fills page_ from one joined row and then from further lookups for groups, login names, hits and
// navigation. An unknown page or a missing row returns early and leaves the record as initPage set
// it, without an error, so callers should look at exists before using the other fields.
void cManager::getPage(std::string_view pageIdent, std::string_view mode) {
    guarded("Error in function getPage !", [&] {
        initPage();
        const double pageId = identity::pageIdOf(conn_, pageIdent);
        if (pageId <= 0) return;
        const std::string m = vb::UCase(mode) == "D" ? "D" : "L";
        const std::string today = vorpix::today();
        const std::string id = tree::idText(pageId);

        std::string sql;
        if (m == "D") {
            // The design row carries all its states itself, so a.* is enough here.
            sql = std::string("select a.*, ") + kJoinedColumns + " from VORPIX_PAGES_DESIGN a" + kJoins +
                  " where a.pageId = " + id;
        } else {
            // The live copy takes deleteStatus and approveStatus from the design row of the same
            // page. That join is an inner one: a live page without a design row yields no record
            // at all.
            sql = std::string("select a.pageId, a.nodeId, a.orderId, a.Parent, a.Type, a.Title, a.baseTemplate, "
                              "a.template, a.stylesheet, a.application, a.navigation, a.previous, a.Next, a.up, "
                              "a.online, a.onlineFrom, a.onlineTo, a.author, a.authoringDate, a.publisher, "
                              "a.publishingDate, a.breadcrumb, a.dynMenu, a.loginPage, a.app_param_public, "
                              "a.app_param_admin, a.app_system_folder, p.deleteStatus, p.approveStatus, ") +
                  kJoinedColumns + " from VORPIX_PAGES_LIVE a inner join VORPIX_PAGES_DESIGN p on p.pageId = a.pageId" +
                  kJoins + " where a.pageId = " + id;
        }
        Recordset rs;
        rs.Open(sql, conn_);
        if (rs.Eof()) return;

        PageRecord& p = page_;
        p.exists = true;
        p.pageId = pageId;
        p.nodeId = vb::LCase(trimmed(rs, "nodeId"));
        p.orderId = vb::CInt(value(rs, "orderId"));
        p.type = vb::UCase(trimmed(rs, "Type"));
        p.title = trimmed(rs, "Title");
        // A fixed text stands in for a blank title here, unlike getPageTitle, which takes its
        // placeholder from the vocabulary.
        if (p.title.empty()) p.title = "[no title]";
        p.navigation = trimmed(rs, "navigation");
        // The stored neighbours are used only for navigation "M"; for "A" they are worked out at
        // the end of getPage.
        if (iequals(p.navigation, "M")) {
            p.previous = vb::CDbl(value(rs, "previous"));
            p.next = vb::CDbl(value(rs, "Next"));
            p.up = vb::CDbl(value(rs, "up"));
        }
        p.onlineFrom = vb::CStr(value(rs, "onlineFrom"));
        p.onlineTo = vb::CStr(value(rs, "onlineTo"));
        p.breadcrumb = vb::CInt(value(rs, "breadcrumb"));
        p.dynMenu = vb::CInt(value(rs, "dynMenu"));

        p.groups = getGroups(id, m);
        p.loginPage = vb::CDbl(value(rs, "loginPage"));
        // Groups must be read first because they decide the login page. Without groups, or with
        // the everybody group, the stored value is replaced by -1; with the inherited group it is
        // looked up through getLoginPage; for other groups the stored value stands.
        if (p.groups.empty() || iequals(p.groups, kEverybodyGroupName)) {
            p.loginPage = -1;
        } else if (iequals(p.groups, kInheritedGroupName)) {
            p.loginPage = getLoginPage(id, "D");
        }

        // A Null column leaves the target as initPage set it, so no login name is looked up for an
        // action that has not taken place. The date helper below follows the same rule.
        auto loginName = [&](const char* column, std::string& out) {
            if (!value(rs, column).isNull()) out = getLoginName(vb::CInt(value(rs, column)));
        };
        auto date = [&](const char* column, platform::com::DateValue& out) {
            if (!value(rs, column).isNull()) out = vb::CDate(value(rs, column));
        };
        if (m == "L") {
            p.online = vb::CInt(value(rs, "online"));
            // An open end becomes the lowest or highest eight-digit text, so the limits can be
            // compared with today as plain strings.
            std::string from = p.onlineFrom.empty() ? "00000000" : p.onlineFrom;
            std::string to = p.onlineTo.empty() ? "99999999" : p.onlineTo;
            // Both limits are inclusive: a page whose last day is today is still online. The check
            // can only switch a page off; a stored 0 stays 0 even within the period.
            if (today < from || today > to) p.online = 0;
            p.totalHits = getNumberOfViews(id);
            loginName("author", p.author);
            date("authoringDate", p.authoringDate);
            loginName("publisher", p.publisher);
            date("publishingDate", p.publishingDate);
        } else {
            p.editStatus = vb::UCase(trimmed(rs, "editStatus"));
            p.lockStatus = vb::CInt(value(rs, "lockStatus"));
            loginName("editor", p.editor);
            date("editingDate", p.editingDate);
            loginName("lockedBy", p.lockedBy);
            date("lockingDate", p.lockingDate);
            loginName("deletedBy", p.deletedBy);
            date("deletingDate", p.deletingDate);
            loginName("approvedBy", p.approvedBy);
            date("approvingDate", p.approvingDate);
        }
        p.deleteStatus = vb::CInt(value(rs, "deleteStatus"));
        p.approveStatus = vb::CInt(value(rs, "approveStatus"));
        p.templateId = vb::CInt(value(rs, "template"));
        // An id below 1 means none is assigned, and file and name keep their initial values. Style
        // sheet and base template are treated alike.
        if (p.templateId >= 1) {
            p.templateFile = trimmed(rs, "tpl_filename");
            p.templateName = trimmed(rs, "tpl_name");
        }
        p.stylesheetId = vb::CInt(value(rs, "stylesheet"));
        if (p.stylesheetId >= 1) {
            p.stylesheetFile = trimmed(rs, "ss_filename");
            p.stylesheetName = trimmed(rs, "ss_name");
        }
        p.baseTemplateId = vb::CInt(value(rs, "baseTemplate"));
        if (p.baseTemplateId >= 1) {
            p.baseTemplateFile = trimmed(rs, "btpl_filename");
            p.baseTemplateName = trimmed(rs, "btpl_name");
        }
        if (vb::CInt(value(rs, "application")) > 0) {
            fillApplicationAddresses(text(rs, "app_href_public"), text(rs, "app_param_public"), p.appURLpublic,
                                     p.appParamPublic);
            fillApplicationAddresses(text(rs, "app_href_admin"), text(rs, "app_param_admin"), p.appURLadmin,
                                     p.appParamAdmin);
            p.appSystemFolder = vb::CDbl(value(rs, "app_system_folder"));
        }
        // This id comes from the joined application row, not from the page, so it is Null when the
        // page names an application that has no row.
        if (!value(rs, "app_id").isNull()) p.appId = vb::CInt(value(rs, "app_id"));
        p.appName = trimmed(rs, "app_name");
        p.appDesc = trimmed(rs, "app_description");
        rs.Close();

        // Comes last because it needs the page number and orderId already in page_, and it
        // replaces previous, next and up.
        if (iequals(p.navigation, "A")) automaticNavigation(m);
    });
}

// Builds the address that opens an application for the current page. For href "app.asp", page 12
// and a request query of "x=1" the result is "app.asp?pageId=12&x=1". A blank href returns at once
// and leaves both outputs untouched.
void cManager::fillApplicationAddresses(std::string_view href, std::string_view param, std::string& url,
                                        std::string& paramOut) {
    std::string address = vb::Trim(href);
    if (address.empty()) return;
    address += address.find('?') != std::string::npos ? "&" : "?";
    std::string query = request_ ? request_->QueryString() : std::string();
    // The page number is added only if the request's query does not contain "pageId" in any case;
    // otherwise the one from the request is carried along and there is no second.
    if (vb::InStr(query, "pageId", vb::CompareMode::Text) == 0) address += "pageId=" + tree::idText(page_.pageId) + "&";
    address += query;
    paramOut = vb::Trim(param);
    // paramOut keeps its commas for the record; only the copy in the address has them turned into
    // "&" before encoding.
    if (!paramOut.empty()) address += "&" + urlencode(vb::Replace(paramOut, ",", "&"));
    url = std::move(address);
}

// Derives the neighbours from the tree: up is the nearest ancestor that is not a folder, previous
// and next are the siblings with the closest orderId on either side. It relies on pageId and
// orderId already being set in page_.
void cManager::automaticNavigation(const std::string& mode) {
    PageRecord& p = page_;
    const std::string path = getNodeId(p.pageId);
    // -1 stands for no neighbour. It is set before the test for the system branch, so pages there
    // end up with none.
    p.previous = p.next = p.up = -1;
    if (path.find(".99") != std::string::npos) return;

    // From "ws.en.01.02" the first candidate is "ws.en.01"; if that is a folder, "ws.en" comes
    // next. A path under 8 characters has no parent page left, which ends the climb with up still
    // at -1.
    for (std::string current = path; tree::length(current) >= 8;) {
        std::string parent = tree::parentPath(current);
        if (getPageType(parent, mode) != "F") {
            p.up = getPageId(parent);
            break;
        }
        current = parent;
    }

    const std::string table = identity::pagesTable(mode);
    const std::string parent = tree::parentPath(path);
    // In the live copy a neighbour must be marked online; in the design copy every sibling
    // qualifies.
    const std::string online = mode == "L" ? " and online = 1" : "";
    const std::string order = std::to_string(p.orderId);
    // A site root such as "ws.en" has no previous page. Otherwise the descending order puts the
    // nearest lower orderId first, and only that row is read.
    if (tree::length(path) >= 8) {
        Recordset rs;
        rs.Open("select pageId from " + table + " where Parent = '" + sqlQuote(parent) + "' and orderId < " + order +
                    online + " order by orderId desc",
                conn_);
        if (!rs.Eof()) p.previous = vb::CDbl(value(rs, "pageId"));
    }
    Recordset rs;
    // The bound on nodeId keeps the system branch from becoming the next page: under "ws.en" the
    // page "ws.en.02" passes, "ws.en.99" does not. Both queries compare orderId strictly, so a
    // sibling with the same orderId is neither previous nor next.
    rs.Open("select pageId from " + table + " where Parent = '" + sqlQuote(parent) + "' and orderId > " + order +
                " and nodeId < '" + sqlQuote(parent + ".99") + "'" + online + " order by orderId",
            conn_);
    if (!rs.Eof()) p.next = vb::CDbl(value(rs, "pageId"));
}

}  // namespace vorpix
