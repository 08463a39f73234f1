// cServer_page.cpp - the page lookup of a visitor request: access state, page fields, navigation,
// and the small questions about live pages.
#include "cms/pageserver/cServer.h"

#include "cms/core/BatchReads.h"
#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/core/Quoting.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "cms/sites/RegistryWalk.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::idText;
using pageserver::numberOf;
using pageserver::read;
using pageserver::isFolder;
using pageserver::textOf;
using pageserver::trimmedOf;
using platform::com::guarded;
using platform::com::Variant;

namespace {

// A flag column as the page state keeps it: its number as text, "-1" when NULL.
std::string flagText(const platform::ado::Recordset& rs, std::string_view name) {
    const Variant& v = rs[name].Value();
    return v.isNull() ? std::string("-1") : vb::CStr(v);
}

}  // namespace

std::string cServer::getNodeId(double pageId) { return identity::getNodeId(conn_, pageId); }

double cServer::getPageId(std::string_view nodeId) { return identity::getPageId(conn_, nodeId); }

// NULL and Empty are settled before the conversion to a number, and 1 is the one value that counts
// as online. The day is passed in so that all checks of one request can use the same day.
bool cServer::onlineToday(const Variant& online, const Variant& from, const Variant& to,
                          const std::string& today) const {
    if (online.isNull() || online.isEmpty() || vb::CDbl(online) != 1) return false;
    return pageserver::withinWindow(today, vb::Trim(vb::TextOf(from)), vb::Trim(vb::TextOf(to)));
}

// Finds the page whose group decides about access. The first group row of each page is read: group
// 0 passes the question to the parent, any other group decides, and a page without a row ends the
// walk as noGroups. If page 30 has group 0 and its parent 20 has group 3, the result names page 20
// and group 3.
cServer::GroupDecision cServer::pageGroupWalk(double pageId, std::string nodeId) {
    while (tree::length(nodeId) >= 5) {
        auto rs = read(conn_, pageserver::firstGroupQuery(pageId));
        if (rs.Eof()) return GroupDecision{true, pageId, 0};
        auto group = static_cast<std::int16_t>(vb::CInt(rs["groupId"].Value()));
        if (group != 0) return GroupDecision{false, pageId, group};
        nodeId = tree::parentPath(nodeId);
        pageId = getPageId(nodeId);
    }
    // Every page up to the top had group 0. The 0 answered here is treated as open by getPage.
    return GroupDecision{false, -1, 0};
}

// Splits the joined page row into the answers of smaller reads that other members ask later, so
// those need no trip of their own. Each answer is kept under the query text its builder writes, so
// builder and reader must go on producing the same text. Without a keeping connection nothing
// happens.
void cServer::keepPageRowReads(const std::string& sql, const std::string& nodeId, const std::string& stylesheetId,
                               const std::string& baseTemplateId) {
    auto conn = keepingConnection(conn_);
    if (!conn) return;
    namespace ado = platform::ado;
    // The page's entry of the breadcrumb, and the files of the style sheet and base template the
    // page names itself (where the inheritance walk ends at once); a registry row the join did not
    // find leaves its id without a key, so its read goes to the engine.
    ado::keepReadsOf(*conn, sql, "nodeId", {"pageId", "nodeId", "title", "type", "online", "breadcrumb"}, {nodeId},
                     pageserver::breadcrumbQuery);
    const std::pair<const RegistryColumns*, const std::string*> named[] = {{&kStylesheetColumns, &stylesheetId},
                                                                          {&kBaseTemplateColumns, &baseTemplateId}};
    for (const auto& [kind, id] : named)
        ado::keepReadsOf(*conn, sql, kind->idColumn, {kind->fileColumn}, {*id}, [kind](const std::string& key) {
            return registryItemQuery(*kind, RegistryAnswer::File, static_cast<std::int16_t>(vb::CInt(Variant(key))));
        });
}

// Fills page_ and reports the outcome in page_.access: 0 open, 1 admitted by membership, -1 no
// live row, -2 not online, -3 no group row, -4 login missing, -5 not a member, -7 an application
// page without a usable address. An ident that names no page leaves the values set by initPage.
void cServer::getPage(std::string_view pageIdent, std::string_view username, std::string_view password) {
    guarded("Error in function getPage!", [&] {
        initPage();
        // Has to come before resolve, whose own reads can then be answered from what was sent
        // ahead.
        readAheadOfPage(pageIdent);
        identity::PageRef ref = identity::resolve(conn_, pageIdent);
        if (!ref.namesPage()) return;
        page_.pageId = ref.pageId;
        page_.nodeId = ref.nodeId;
        const std::string today = vorpix::today();
        const bool extranet = appBool("vorpix_extranet");
        // Made when the first page with a visitor group is met and kept for the following rounds,
        // so a walk through several folders builds it once.
        std::optional<Visitor> visitor;

        const std::string own = pageserver::pageRowQuery(ref.pageId);
        std::string sql = own;
        platform::ado::Recordset rs;
        // Each round loads one page and checks its access; a folder then leads to its first child.
        // A refused folder therefore stops the walk before its children are read, and a folder
        // without live children ends as -1.
        for (;;) {
            rs.Close();
            rs.Open(sql, conn_);
            if (rs.Eof()) {
                page_.access = -1;
                return;
            }
            page_.pageId = vb::CDbl(rs["pageId"].Value());
            page_.nodeId = textOf(rs, "nodeId");
            if (!extranet) {
                page_.access = 0;
            } else {
                GroupDecision d = pageGroupWalk(page_.pageId, page_.nodeId);
                if (d.noGroups) {
                    page_.access = -3;
                    return;
                }
                // Groups 0 and 1 are open to everyone, so name and password are not even looked
                // at.
                if (d.group <= 1) {
                    page_.access = 0;
                } else if (username.empty() || password.empty()) {
                    page_.access = -4;
                    return;
                } else {
                    if (!visitor) visitor = visitorFrom(username, password);
                    // Membership is asked of the page that carries the group, which may be an
                    // ancestor of the page being served.
                    if (!membershipCheck(*visitor, d.pageId, today)) {
                        page_.access = -5;
                        return;
                    }
                    page_.access = 1;
                }
            }
            if (!isFolder(textOf(rs, "Type"))) break;
            // A folder is served as its first child by sort position.
            sql = pageserver::kLivePageSelect + "where a.Parent = '" + sqlQuote(page_.nodeId) + "' order by a.orderId";
        }
        // An unchanged query means no folder was passed, and the row belongs to the text the reads
        // are kept under. After a folder the served page is a different one, whose reads were not
        // sent ahead because sendReadsAhead stops at folders.
        if (sql == own)
            keepPageRowReads(own, textOf(rs, "nodeId"), textOf(rs, "ss_id"), textOf(rs, "btpl_id"));
        else
            readAheadOfPage(idText(page_.pageId));  // the folder's page is served

        const Variant& online = rs["online"].Value();
        std::string from = vb::Trim(textOf(rs, "onlineFrom"));
        std::string to = vb::Trim(textOf(rs, "onlineTo"));
        // Tested after the access check, so a visitor who may not see the page gets the refusal
        // and not its online state.
        if (!onlineToday(online, Variant(from), Variant(to), today)) {
            page_.access = -2;
            // The start day is handed out only when it is still to come. The comparison is one of
            // texts, so both days must be written in a form that sorts by date.
            if (!from.empty() && today < from) page_.onlineFrom = textOf(rs, "onlineFrom");
            return;
        }

        // NULL columns read as the reset values: an open window is empty, a missing flag -1.
        page_.orderId = static_cast<std::int16_t>(vb::CInt(Variant(numberOf(rs, "orderId", -1))));
        page_.type = vb::UCase(trimmedOf(rs, "Type"));
        page_.title = trimmedOf(rs, "Title");
        page_.navigation = trimmedOf(rs, "navigation");
        page_.online = static_cast<std::int16_t>(vb::CInt(online));
        page_.onlineFrom = textOf(rs, "onlineFrom");
        page_.onlineTo = textOf(rs, "onlineTo");
        page_.breadcrumb = flagText(rs, "breadcrumb");
        page_.dynMenu = flagText(rs, "dynMenu");
        page_.templateFile = trimmedOf(rs, "tpl_filename");
        page_.stylesheetFile = trimmedOf(rs, "ss_filename");
        page_.baseTemplateFile = trimmedOf(rs, "btpl_filename");
        page_.appURL.clear();
        if (page_.type == "A") {
            double application = numberOf(rs, "application", -1);
            page_.appParamPublic = trimmedOf(rs, "app_param_public");
            page_.appURL = trimmedOf(rs, "app_href_public");
            // composeAppURL reads page_.pageId and page_.appParamPublic, which must be set by now.
            if (!composeAppURL(application, page_.appURL)) {
                page_.appURLpublic.clear();
                page_.access = -7;
                return;
            }
        }
        // "M" takes the links stored with the page; any other value has them worked out from the
        // tree.
        if (vb::UCase(page_.navigation) == "M") {
            page_.previous = numberOf(rs, "previous", -1);
            page_.next = numberOf(rs, "Next", -1);
            page_.up = numberOf(rs, "up", -1);
        } else {
            // The row is finished with and its values are copied, so it is closed before
            // fillNavigation starts reads of its own. That method relies on the nodeId and orderId
            // set above.
            rs.Close();
            fillNavigation();
        }
    });
}

// Joins the application's address, the page id, the request's query and the page's parameters into
// page_.appURLpublic. For "/app.asp", page 12, query "x=1" and no parameters it gives
// "/app.asp?pageId=12&x=1". Without an address or an application number it answers false and
// leaves page_.appURLpublic as it was.
bool cServer::composeAppURL(double application, const std::string& hrefPublic) {
    std::string u = hrefPublic;
    if (u.empty() || application == -1) return false;
    // An address that already has a query is continued with "&", so that it does not get a second
    // "?".
    u += u.find('?') == std::string::npos ? "?" : "&";
    std::string query = request_ ? request_->QueryString() : std::string();
    // Left out when the request's query already contains the name, in any case of letters, so that
    // it does not appear twice.
    if (vb::InStr(query, "pageId", vb::CompareMode::Text) == 0) u += "pageId=" + idText(page_.pageId) + "&";
    u += query;
    // The parameters are stored as a comma-separated list; the commas become "&" before the text
    // is encoded.
    if (!page_.appParamPublic.empty()) u += "&" + urlencode(vb::Replace(page_.appParamPublic, ",", "&"));
    page_.appURLpublic = std::move(u);
    return true;
}

// Sets only the links it finds. One that is not found keeps the value it had, which callers see as
// "no such page".
void cServer::fillNavigation() {
    // Up: the nearest ancestor that is not a folder (an ancestor without a live row counts).
    std::string path = page_.nodeId;
    while (tree::length(path) >= 8) {
        path = tree::parentPath(path);
        if (getPageType(path) != "F") {
            page_.up = getPageId(path);
            break;
        }
    }
    // A path shorter than 8 gets no neighbours, just as the loop above gives it no page up.
    if (tree::length(page_.nodeId) < 8) return;
    const std::string parent = tree::parentPath(page_.nodeId);
    {
        // Previous and next are looked for under the same parent, relative to this page's sort
        // position. The inner block lets go of the first recordset before the second read is made.
        auto rs = read(conn_, pageserver::previousPageQuery(parent, page_.orderId));
        if (!rs.Eof()) page_.previous = vb::CDbl(rs["pageId"].Value());
    }
    auto rs = read(conn_, pageserver::nextPageQuery(parent, page_.orderId));
    if (!rs.Eof()) page_.next = vb::CDbl(rs["pageId"].Value());
}

// Answers the type in capital letters, or an empty text when the ident names no page or the page
// has no live row. Callers comparing with "F" thus take a missing page for one that is not a
// folder.
std::string cServer::getPageType(std::string_view pageIdent) {
    return guarded("Error in function getPageType !", [&]() -> std::string {
        double id = identity::pageIdOf(conn_, pageIdent);
        if (id <= 0) return "";
        auto rs = read(conn_, pageserver::pageTypeQuery(id));
        if (rs.Eof()) return "";
        return vb::UCase(trimmedOf(rs, "Type"));
    });
}

bool cServer::isPage(std::string_view pageIdent) { return isPageOn(pageIdent, vorpix::today()); }

// Tells whether the ident leads to a page online on the given day, but nothing about who may see
// it; the login asks hasAccessFor beside it. The kept answer is a text, "1" for yes and empty for
// every kind of no.
bool cServer::isPageOn(std::string_view pageIdent, const std::string& day) {
    return guarded("Error in function isPage !", [&]() -> bool {
        // A page's links name the same pages again and again: the answer is read once per
        // request (and day) where the request keeps its reads.
        return platform::asp::readOnce(pageserver::isPageKey(day, pageIdent), [&]() -> std::string {
                   std::string path = identity::nodeIdOf(conn_, pageIdent);
                   if (tree::length(path) < 5) return "";
                   auto rs = read(conn_, pageserver::livePageQuery(path));
                   while (!rs.Eof() && isFolder(textOf(rs, "Type"))) {
                       // Copied before the recordset is closed, because the next query needs the
                       // folder's path. The loop goes down through nested folders until a page
                       // that is no folder is found or a folder has no live child, which means no.
                       std::string folder = textOf(rs, "nodeId");
                       rs.Close();
                       rs = read(conn_, pageserver::firstLivePageQuery(folder));
                   }
                   if (rs.Eof()) return "";
                   return onlineToday(rs["online"].Value(), rs["onlineFrom"].Value(), rs["onlineTo"].Value(), day) ? "1"
                                                                                                                  : "";
               }) == "1";
    });
}

// The lowest group of the page decides: 1 means open, 0 asks the parent, anything else means
// secured. A page with groups 0 and 5 therefore follows its parent. Without the extranet no page
// is secured.
bool cServer::isSecuredPage(std::string_view pageIdent) {
    return guarded("Error in function isSecuredPage !", [&]() -> bool {
        if (!appBool("vorpix_extranet")) return false;
        std::string path = identity::nodeIdOf(conn_, pageIdent);
        if (tree::length(path) < 5) return false;
        while (tree::length(path) >= 5) {
            auto rs = read(conn_, "select groupId from VORPIX_PAGES_GROUPS_LIVE where pageId = " +
                                      idText(getPageId(path)) + " order by groupId limit 1");
            // No group row counts as secured, in line with getPage, which refuses such a page with
            // -3.
            if (rs.Eof()) return true;
            int group = vb::CInt(rs["groupId"].Value());
            if (group == 1) return false;
            if (group != 0) return true;
            path = tree::parentPath(path);
        }
        // Group 0 all the way up means open, the same result getPage draws from pageGroupWalk.
        return false;
    });
}

// Reads the live row whether or not the page is online today. Empty is answered only when the
// ident names no page or there is no live row.
std::string cServer::getPageTitle(std::string_view pageIdent) {
    return guarded("Error in function getPageTitle !", [&]() -> std::string {
        identity::PageRef ref = identity::resolve(conn_, pageIdent);
        if (!ref.namesPage()) return "";
        auto rs = read(conn_, "select Title from VORPIX_PAGES_LIVE where pageId = " + idText(ref.pageId));
        if (rs.Eof()) return "";
        std::string title = trimmedOf(rs, "Title");
        if (!title.empty()) return title;
        // A page that exists but has a blank title gets a vocabulary text of its own language in
        // square brackets, so that links to it still have something to show.
        return "[" + vb::TextOf(getVocab(tree::langOf(ref.nodeId), 2597)) + "]";
    });
}

}  // namespace vorpix
