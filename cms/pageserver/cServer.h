// cServer.h - the public page server (vorpix_3_1.cServer): one visitor request for a published page.
//
// The site's public pages create one object per request, hand it their connection with connect
// and call, in this order, getPage(pageIdent, username, password), securityCheck (an empty answer
// serves the page, any other is a redirect), vorpix_preparePage (the assembled HTML, "error:" + an
// error page address, or "" when no page was selected), buildLinks over that HTML, and logPage.
// The login and logout pages call getLoginURL / getLogoutURL and redirect to the answer; the
// secured download calls sendBinaryFile. Every member reads its rows again; nothing is cached
// between calls or requests.
//
// Creation takes Session, Application, Request and Server from the object context bound to the
// thread (429 outside a request), and Response only when a member writes. The class is declared
// whole here and defined topic by topic in the cServer_*.cpp files named below. Members raise
// 40000 with their own text ("Error in function getPage!" and so on), CR LF and the inner
// description, except where a comment says otherwise; ResponseEnd passes every handler.
//
// Where the site's original behaviour was unsafe, the members take the safe form:
//   - visitor passwords are checked through cms/rights/VisitorPassword.h (salted hashes; plain
//     rows of older installations accepted once and upgraded). A successful login keeps a random
//     login token in the Session value vrx_password, never the password; a call that passes the
//     session's own vrx_username and vrx_password is the logged-in visitor and is checked by name;
//   - hasAccess by name alone only for the name of the visitor logged in to the session;
//   - the login flow returns to the Referer only when it is an address of this site (a relative
//     path, or an absolute address on the request's own host), else to the default page;
//   - sendBinaryFile serves only files inside the image and document folders, after ".." and
//     symbolic links are resolved, and never a global.asa;
//   - vrx_log_IP_filter matches whole addresses;
//   - feed parameters are encoded in full, style sheets run with reads confined to the feed's
//     own sources, and failure texts are HTML-encoded;
//   - META names and contents are HTML-encoded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asp/ObjectContext.h"
#include "platform/asp/ResponseFile.h"
#include "platform/com/Dispatch.h"

namespace vorpix {
namespace pageserver {
class DocumentFiles;
}

class cServer : public platform::com::Dispatch {
public:
    // The page state that getPage fills (reset values as declared).
    struct PageState {
        std::int16_t access = -1;
        double pageId = -1;
        std::string nodeId;
        std::int16_t orderId = -1;
        std::string type;
        std::string title;
        std::string navigation;
        double previous = -1;
        double next = -1;
        double up = -1;
        std::int16_t online = -1;
        std::string onlineFrom;
        std::string onlineTo;
        std::string templateFile;
        std::string stylesheetFile;
        std::string baseTemplateFile;
        std::string appParamPublic;
        std::string appURLpublic;
        std::string appURL;
        std::string breadcrumb = "-1";
        std::string dynMenu = "-1";
    };

    // --- object, connection and dispatch (cServer.cpp, cServer_dispatch.cpp)
    cServer();
    explicit cServer(std::shared_ptr<platform::asp::ObjectContext> context);
    std::string typeName() const override { return "cServer"; }
    // Keeps the caller's connection (an open connection or a connection text); never closed here.
    void connect(const platform::com::Variant& conn) { conn_ = conn; }
    const platform::com::Variant& connection() const { return conn_; }
    // The web server's URL encoding with "=" and "&" kept (Quoting.h).
    std::string urlencode(std::string_view queryString) const;
    // Late-bound: every public member by name, the pg properties by get.
    platform::com::Variant get(std::string_view name) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    // --- page lookup and page state (cServer_page.cpp)
    // Resets the page state, then finds the live page (folders served as their first child),
    // decides pgAccess (1 granted, 0 public, -1 not found, -2 offline, -3 refused, -4 login
    // needed, -5 unknown visitor or outside the window, -7 no application) and fills the fields.
    void getPage(std::string_view pageIdent, std::string_view username = "", std::string_view password = "");
    // A live page online today (folders: their first child).
    bool isPage(std::string_view pageIdent);
    // The page needs a visitor login (extranet on and a group above 1, or no group row, decides).
    bool isSecuredPage(std::string_view pageIdent);
    // The live title; "[" + interface text 2597 + "]" when empty; "" for no page.
    std::string getPageTitle(std::string_view pageIdent);
    std::string getNodeId(double pageId);
    double getPageId(std::string_view nodeId);
    const PageState& page() const { return page_; }
    std::int16_t pgAccess() const { return page_.access; }
    double pgPageId() const { return page_.pageId; }
    const std::string& pgNodeId() const { return page_.nodeId; }
    double pgOrderId() const { return page_.orderId; }
    const std::string& pgType() const { return page_.type; }
    const std::string& pgTitle() const { return page_.title; }
    const std::string& pgNavigation() const { return page_.navigation; }
    double pgPrevious() const { return page_.previous; }
    double pgNext() const { return page_.next; }
    double pgUp() const { return page_.up; }
    std::int16_t pgOnline() const { return page_.online; }
    const std::string& pgOnlineFrom() const { return page_.onlineFrom; }
    const std::string& pgOnlineTo() const { return page_.onlineTo; }
    const std::string& pgTemplateFile() const { return page_.templateFile; }
    const std::string& pgStylesheetFile() const { return page_.stylesheetFile; }
    const std::string& pgBaseTemplateFile() const { return page_.baseTemplateFile; }
    const std::string& pgAppParamPublic() const { return page_.appParamPublic; }
    const std::string& pgAppURLpublic() const { return page_.appURLpublic; }
    const std::string& pgAppURL() const { return page_.appURL; }
    const std::string& pgBreadcrumb() const { return page_.breadcrumb; }
    const std::string& pgDynMenu() const { return page_.dynMenu; }

    // --- visitor users, groups and access (cServer_visitors.cpp)
    // May the visitor see the page (online state not looked at)? An empty username asks for the
    // session's visitor; a non-empty one counts only when it names that same visitor, otherwise
    // the answer is that of a visitor without a login.
    bool hasAccess(std::string_view pageIdent, std::string_view username = "");
    // A visitor row with this name and password (both trimmed and lower-cased).
    bool isUser(std::string_view username, std::string_view password);
    // The visitor's id, 0 when none; both empty: the session's visitor.
    double getUserId(std::string_view username = "", std::string_view password = "");
    // The stored password text of the visitor (a hash once upgraded); "" when none.
    std::string getUserPassword(std::string_view username = "");
    // 0 free, 1 granted, -1 no group row, -2 not allowed, -99 no site code or a failure, 100 an
    // image refused. Never raises.
    std::int16_t checkFolderAccess(std::string_view folder);

    // --- security check and visitor login (cServer_security.cpp, cServer_login.cpp)
    // "" to serve the page, else the address to redirect to (login page, error page, protocol switch).
    std::string securityCheck(std::string_view applicationDir = "");
    // The visitor login / logout posted by the site's forms; the address to redirect to, or "".
    std::string getLoginURL();
    std::string getLogoutURL();
    double getLoginPage(std::string_view pageIdent);
    double getEntryPage(std::string_view username = "", std::string_view password = "");
    double getExitPage(std::string_view username = "", std::string_view password = "");

    // --- secured download (cServer_download.cpp)
    // "0" written, "-99" not servable, "-10" https needed, or the folder check's negative code.
    std::string sendBinaryFile(std::string_view fileSpec, bool securityCheck = true);

    // --- hit logging (cServer_logging.cpp)
    void logPage(std::string_view pageIdent);

    // --- language, character set and vocabulary (cServer_language.cpp)
    std::string getCharsetCodepage(std::string_view lang);
    std::string getCharsetLabel(std::string_view lang);
    std::string getCharsetName(std::string_view lang);
    // Sets the session's code page from the requested page's language; failures pass unchanged.
    void setCodePage();
    // The interface text of a label (no fallback to another language); a NULL text stays Null.
    platform::com::Variant getVocab(std::string_view langId, double labelId);
    std::string getWebsiteTitle(std::string_view site, std::string_view lang);

    // --- page assembly and bodies (cServer_assembly.cpp, cServer_bodies.cpp)
    std::string vorpix_preparePage(std::string_view applicationSubTitle = "");
    std::string fillBodies(std::string_view pageIdent, std::string_view html);
    std::string getBody(std::string_view pageIdent, std::int16_t bodyId, std::int16_t bodyType = 0,
                        std::int16_t feedId = 0);

    // --- breadcrumb, metadata and design files (cServer_design.cpp)
    std::string getBreadcrumb(std::string_view pageIdent);
    std::string getMetaDataHTML(std::string_view pageIdent);
    // "" or a table (column 0..3, row): metaData_id, name (lower case), description, empty.
    platform::com::Variant getMetaTags(std::string_view site);
    std::string getTemplateFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getStylesheetFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getBaseTemplateFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getParameterValue(std::string_view parameter, std::string_view queryString);

    // --- public link rewriting (cServer_links.cpp)
    std::string buildLinks(std::string_view html, std::string_view site, std::string_view lang = "",
                           std::string_view mode = "");

private:
    struct Visitor;
    struct GroupDecision;

    // core
    void initPage() { page_ = PageState{}; }
    platform::com::Variant app(std::string_view key) const;
    bool appBool(std::string_view key) const;
    std::string appText(std::string_view key) const;
    platform::com::Variant ses(std::string_view key) const;
    std::string sesText(std::string_view key) const;
    bool sesBool(std::string_view key) const;
    void setSes(std::string_view key, platform::com::Variant value);
    std::string serverVariable(std::string_view name) const;
    std::string htmlEncode(std::string_view text) const;

    // page lookup
    // Where every read is a round trip: the reads the public road's members will ask of the page,
    // sent to the database ahead, together (cServer_readahead.cpp); once per page.
    void readAheadOfPage(std::string_view pageIdent);
    void sendReadsAhead(const std::string& ident);
    std::string getPageType(std::string_view pageIdent);
    GroupDecision pageGroupWalk(double pageId, std::string nodeId);
    bool membershipCheck(const Visitor& visitor, double decidingPageId, const std::string& today);
    bool onlineToday(const platform::com::Variant& online, const platform::com::Variant& from,
                     const platform::com::Variant& to, const std::string& today) const;
    void fillNavigation();
    bool composeAppURL(double application, const std::string& hrefPublic);

    // visitors
    Visitor visitorFrom(std::string_view username, std::string_view password);
    Visitor sessionVisitor();
    bool isSessionVisitor(std::string_view username, std::string_view password);
    // The id of the visitor row whose name and password match (hashes checked, plain rows
    // upgraded); for the session's own visitor the name alone. 0 when none.
    double visitorUserId(const Visitor& visitor);
    bool hasAccessFor(std::string_view pageIdent, const Visitor& visitor);
    std::string getGroups(std::string_view pageIdent);
    std::int16_t folderAccess(std::string_view folder, bool& isImage);

    // login flow
    std::string loginLocation(bool current, bool group, bool sitemap) const;
    double groupPage(const Visitor& visitor, const char* column);
    bool visitorInGroups(const Visitor& visitor);
    std::string refererTarget(const std::string& referer, double formPageId);
    std::string newLoginToken() const;

    // download
    // The file opened for the response; null when it cannot be read or is empty.
    std::shared_ptr<const platform::asp::ResponseFile> readBinaryFile(const std::string& path);
    std::string getMimeType(std::string_view extension);
    std::string getDocFile(std::string_view site, std::string_view title);

    // logging
    bool logFiltered() const;

    // bodies and feeds
    std::string getBodyHTML(std::int16_t feedId);
    std::string getBodyXML(std::int16_t feedId);

    // links
    // What the links of one text share: the settings they are made by, read once for them all,
    // and the checks of the documents they name.
    // isPage as of `day` (the link walk asks it for every link, on the day it began).
    bool isPageOn(std::string_view pageIdent, const std::string& day);
    struct LinkWalk;
    std::string makeLink(std::string_view site, std::string tag, std::string_view tagName, LinkWalk& walk);
    // On the public road: the page reads makeLink asks for each link of `html`, taken at once.
    void keepLinkReads(std::string_view html);
    // On the public road: the later reads of the page that its own row (read by `sql`) answers.
    void keepPageRowReads(const std::string& sql, const std::string& nodeId, const std::string& stylesheetId,
                          const std::string& baseTemplateId);

    platform::com::Variant conn_;
    PageState page_;
    std::string readAheadOf_;  // the page whose reads were sent ahead
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;
    std::shared_ptr<platform::asp::Request> request_;
    std::shared_ptr<platform::asp::Server> server_;
};

}  // namespace vorpix
