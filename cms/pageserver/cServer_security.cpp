// cServer_security.cpp - what happens to a request once its page is known: serve it, send the
// visitor to a login page or the error page, or switch the protocol; and the login, entry and
// exit pages that guard pages and groups.
#include "cms/core/DayTime.h"
#include "cms/core/PageIdentity.h"
#include "cms/pageserver/PageServerInternal.h"
#include "cms/pageserver/VisitorInternal.h"
#include "platform/com/ComError.h"

namespace vorpix {

namespace vb = platform::vb;
using pageserver::counterOf;
using platform::com::guarded;
using platform::com::Variant;

// Turns a page already loaded into page_ into an answer: an empty string serves it, anything else
// is the address to send the visitor to. The page's access number is settled first, then a login
// page is looked up for guarded pages, then errors are reported, and only a page that passes all
// this has its protocol checked. The lookups further down follow page groups up the tree for the
// login page, and the visitor's own groups for the entry and exit pages. In those lookups -1
// stands for no such page.
std::string cServer::securityCheck(std::string_view applicationDir) {
    return guarded("Error in function securityCheck !", [&]() -> std::string {
        int s = -1;
        double id = -1;
        if (page_.pageId > 0 && tree::length(page_.nodeId) >= 5) {
            std::string appDir = vb::Trim(applicationDir);
            s = page_.access;
            id = page_.pageId;
            // A Long, so that a long session never overflows its counter.
            std::int32_t counter = counterOf(ses("vrx_counter")) + 1;
            // Sending a visitor to a login page stores -1, so the login page's own request counts
            // to 0 and keeps vrx_pageAppliedFor. The request after that counts to 1 and clears it.
            setSes("vrx_counter", Variant(counter));
            if (counter != 0) setSes("vrx_pageAppliedFor", Variant(""));
            // A path with 99 anywhere in it is answered as page_not_found, whatever its access
            // number says.
            if (page_.nodeId.find("99") != std::string::npos) s = -1;
            // Only pages still allowed are tested, so a page that already has an error keeps it. A
            // mismatch gives -3, which skips the login page below and ends as no_login.
            if (!appDir.empty() && s >= 0 && vb::LCase(page_.appURLpublic).find(vb::LCase(appDir)) == std::string::npos)
                s = -3;
            if (s == -4 || s == -5) {
                double loginPage = getLoginPage(pageserver::idText(id));
                if (loginPage > 0) {
                    // The first page asked for is kept: a visitor sent to log in for page 12 who
                    // then tries page 15 still has 12 stored.
                    if (sesText("vrx_pageAppliedFor").empty())
                        setSes("vrx_pageAppliedFor", Variant(pageserver::idText(id)));
                    setSes("vrx_counter", Variant(std::int32_t(-1)));
                    return "/vrx.asp?pageId=" + pageserver::idText(loginPage);
                }
                setSes("vrx_pageAppliedFor", Variant(""));
                s = -3;
            }
        }
        const std::string error = "/error.asp?pageId=" + pageserver::idText(id) + "&error=";
        switch (s) {
            case -7: return error + "no_application";
            case -6: return error + "no_template";
            case -3: return error + "no_login";
            case -2:
                // The dates compare as text, so both must be in the same form with the year first.
                if (!page_.onlineFrom.empty() && page_.onlineFrom > vorpix::today())
                    return error + "page_offline&onlineFrom=" + page_.onlineFrom;
                return error + "page_offline";
            case -1: return error + "page_not_found";
            default: break;
        }
        // Protocol. The host is the request's HTTP_HOST, which the web host answers with the
        // configured site name when one is set.
        const bool need = appBool("vrx_website_ssl") || (s == 1 && appBool("vrx_extranet_ssl"));
        const std::string scheme = need ? "https://" : "http://";
        // With frames the session's own ssl flag is compared, not the HTTPS variable of this
        // request.
        if (appBool("vorpix_frames")) {
            if (sesBool("ssl") != need)
                return scheme + serverVariable("http_host") + "/redirect.asp?pageId=" + pageserver::idText(id);
            return "";
        }
        std::string https = vb::LCase(serverVariable("HTTPS"));
        // An HTTPS value other than on or off causes no switch, which avoids a redirect loop where
        // the server leaves it unset.
        if ((https == "on" && !need) || (https == "off" && need))
            return scheme + serverVariable("http_host") + serverVariable("script_name") + "?" +
                   (request_ ? request_->QueryString() : std::string());
        return "";
    });
}

// Climbs until a page has a group other than 0, which means inherit. Page 9 with group 0 under
// page 4 with group 6 gives the loginPage stored on page 4.
double cServer::getLoginPage(std::string_view pageIdent) {
    return guarded("Error in function getLoginPage !", [&]() -> double {
        if (!appBool("vorpix_extranet")) return -1;
        identity::PageRef ref = identity::resolve(conn_, pageIdent);
        if (!ref.namesPage()) return -1;
        double pageId = ref.pageId;
        std::string path = ref.nodeId;
        while (tree::length(path) >= 5) {
            auto rs = pageserver::read(conn_,
                                       "select a.groupId from VORPIX_PAGES_GROUPS_LIVE a inner join VORPIX_USERGROUPS b on "
                                       "a.groupId = b.groupId where a.pageId = " +
                                           pageserver::idText(pageId) + " order by a.groupId limit 1");
            if (rs.Eof()) return -1;
            int group = vb::CInt(rs["groupId"].Value());
            // Group 1 is everybody, so there is nothing to log in for. Rows come lowest first, so
            // 0 or 1 outranks a named group on the same page.
            if (group == 1) return -1;
            if (group != 0) {
                auto page = pageserver::read(conn_, "select loginPage from VORPIX_PAGES_LIVE where pageId = " +
                                                        pageserver::idText(pageId));
                return page.Eof() ? -1 : pageserver::numberOf(page, "loginPage", -1);
            }
            path = tree::parentPath(path);
            pageId = getPageId(path);
        }
        return -1;
    });
}

// The column name goes into the SQL as it stands, so callers must pass a fixed name. A user in
// group 3 with entryPage 0 and group 5 with entryPage 12 gets 12, since zero values are filtered
// out before the lowest group is taken.
double cServer::groupPage(const Visitor& visitor, const char* column) {
    double userId = visitorUserId(visitor);
    if (userId == 0) return -1;
    const std::string c = column;
    auto rs = pageserver::read(conn_,
                               "select c." + c + " from VORPIX_GROUPS_USERS b inner join VORPIX_USERGROUPS c on b.groupId = " +
                                   "c.groupId where b.userId = " + pageserver::idText(userId) + " and c." + c + " > 0 " +
                                   "order by b.groupId limit 1");
    return rs.Eof() ? -1 : pageserver::numberOf(rs, c, -1);
}

double cServer::getEntryPage(std::string_view username, std::string_view password) {
    return guarded("Error in function getEntryPage !", [&]() -> double {
        if (!appBool("vorpix_extranet")) return -1;
        std::string user = vb::LCase(vb::Trim(username));
        std::string pass = vb::LCase(vb::Trim(password));
        // Only when both are empty does the session's visitor count; a name without a password
        // goes to visitorFrom and finds no user.
        return groupPage(user.empty() && pass.empty() ? sessionVisitor() : visitorFrom(user, pass), "entryPage");
    });
}

double cServer::getExitPage(std::string_view username, std::string_view password) {
    return guarded("Error in function getExitPage !", [&]() -> double {
        if (!appBool("vorpix_extranet")) return -1;
        std::string user = vb::LCase(vb::Trim(username));
        std::string pass = vb::LCase(vb::Trim(password));
        return groupPage(user.empty() && pass.empty() ? sessionVisitor() : visitorFrom(user, pass), "exitPage");
    });
}

}  // namespace vorpix
