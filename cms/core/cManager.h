// cManager.h - the administration manager (vorpix_3_1.cManager): the one class through which the
// administration pages work, declared whole here and defined topic by topic.
//
// The administration pages create one object per request, hand it their connection with connect
// and call its members. Creation takes Session, Application, Server and Request from the object
// context bound to the thread (429 outside a request) and loads the administrator of the web
// session (loadSession). Reads run on the caller's connection; the audit trail and every unit of
// work open a connection of their own (OwnConnection.h).
//
// Each group of members below names the file that defines it. Members answer the result codes
// and raise the errors their comments give; "raises 40000" means number 40000 with the member's
// own text ("Error in function NAME !"), CR LF and the inner description.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cms/core/PageRecord.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class cManager : public platform::com::Dispatch {
public:
    // --- object core, session state and small services (cms/core/cManager.cpp)
    cManager();
    explicit cManager(std::shared_ptr<platform::asp::ObjectContext> context);
    std::string typeName() const override { return "cManager"; }
    // Keeps the caller's connection: an open connection or a connection text. Never closed here.
    void connect(const platform::com::Variant& conn) { conn_ = conn; }
    const platform::com::Variant& connection() const { return conn_; }
    // The computer's name (at most 31 characters); "" when the system cannot tell. Raises 40000.
    std::string getServerName();
    // Interface text 2800 + monthId in the session's interface language, else in "en". Failures
    // pass unchanged (a monthId above 29967 overflows).
    std::string getMonth(std::int16_t monthId);
    // The web server's URL encoding, with "=" and "&" kept (Quoting.h).
    std::string urlencode(std::string_view queryString) const;
    // The session's administrator as loaded at creation (or by the last successful login):
    // login id 0 and empty texts when nobody is logged in.
    std::int16_t loginId() const { return loginId_; }
    const std::string& username() const { return username_; }
    const std::string& password() const { return password_; }
    const std::string& Fullname() const { return fullname_; }
    std::int16_t sitemapLoadLevel() const { return sitemapLoadLevel_; }

    // --- page identity and tree paths (cms/core/cManager_identity.cpp); see PageIdentity.h
    std::string getNodeId(double pageId);
    double getPageId(std::string_view nodeId);
    std::string getNewChild(std::string_view parentIdent);
    std::int16_t getNewOrderId(std::string_view pageIdent);
    bool isPage(std::string_view pageIdent, std::string_view mode = "L");
    bool isPageTitle(std::string_view parentIdent, std::string_view title, std::string_view mode = "",
                     std::string_view pageIdent = "");
    // Internal to the library (the administration's link rewriting): -1 not found, -2 off line.
    double getPgId(std::string_view pageIdent, std::string_view mode);

    // --- administration page record (cms/core/cManager_page.cpp)
    // Resets the record, then fills it from the design ("D") or live copy; pgExists tells whether
    // the page was found. Raises 40000; fields filled before a failure keep their values.
    void getPage(std::string_view pageIdent, std::string_view mode = "L");
    void initPage() { page_ = PageRecord{}; }
    const PageRecord& pageRecord() const { return page_; }
    bool pgExists() const { return page_.exists; }
    double pgPageId() const { return page_.pageId; }
    void setPgPageId(double v) { page_.pageId = v; }
    const std::string& pgNodeId() const { return page_.nodeId; }
    void setPgNodeId(std::string v) { page_.nodeId = std::move(v); }
    double pgOrderId() const { return page_.orderId; }
    void setPgOrderId(double v);  // rounded to a 16-bit integer; 6 "Overflow" outside
    const std::string& pgType() const { return page_.type; }
    void setPgType(std::string v) { page_.type = std::move(v); }
    const std::string& pgTitle() const { return page_.title; }
    void setPgTitle(std::string v) { page_.title = std::move(v); }
    const std::string& pgNavigation() const { return page_.navigation; }
    void setPgNavigation(std::string v) { page_.navigation = std::move(v); }
    double pgPrevious() const { return page_.previous; }
    void setPgPrevious(double v) { page_.previous = v; }
    double pgNext() const { return page_.next; }
    void setPgNext(double v) { page_.next = v; }
    double pgUp() const { return page_.up; }
    void setPgUp(double v) { page_.up = v; }
    std::int16_t pgOnline() const { return page_.online; }
    const std::string& pgOnlineFrom() const { return page_.onlineFrom; }
    void setPgOnlineFrom(std::string v) { page_.onlineFrom = std::move(v); }
    const std::string& pgOnlineTo() const { return page_.onlineTo; }
    void setPgOnlineTo(std::string v) { page_.onlineTo = std::move(v); }
    const std::string& pgEditStatus() const { return page_.editStatus; }
    void setPgEditStatus(std::string v) { page_.editStatus = std::move(v); }
    std::int16_t pgLockStatus() const { return page_.lockStatus; }
    void setPgLockStatus(std::int16_t v) { page_.lockStatus = v; }
    std::int16_t pgDeleteStatus() const { return page_.deleteStatus; }
    void setPgDeleteStatus(std::int16_t v) { page_.deleteStatus = v; }
    std::int16_t pgApproveStatus() const { return page_.approveStatus; }
    void setPgApproveStatus(std::int16_t v) { page_.approveStatus = v; }
    const std::string& pgAuthor() const { return page_.author; }
    platform::com::DateValue pgAuthoringDate() const { return page_.authoringDate; }
    const std::string& pgPublisher() const { return page_.publisher; }
    platform::com::DateValue pgPublishingDate() const { return page_.publishingDate; }
    const std::string& pgEditor() const { return page_.editor; }
    void setPgEditor(std::string v) { page_.editor = std::move(v); }
    platform::com::DateValue pgEditingDate() const { return page_.editingDate; }
    void setPgEditingDate(platform::com::DateValue v) { page_.editingDate = v; }
    const std::string& pgLockedBy() const { return page_.lockedBy; }
    void setPgLockedBy(std::string v) { page_.lockedBy = std::move(v); }
    platform::com::DateValue pgLockingDate() const { return page_.lockingDate; }
    void setPgLockingDate(platform::com::DateValue v) { page_.lockingDate = v; }
    const std::string& pgDeletedBy() const { return page_.deletedBy; }
    void setPgDeletedBy(std::string v) { page_.deletedBy = std::move(v); }
    platform::com::DateValue pgDeletingDate() const { return page_.deletingDate; }
    void setPgDeletingDate(platform::com::DateValue v) { page_.deletingDate = v; }
    const std::string& pgApprovedBy() const { return page_.approvedBy; }
    void setPgApprovedBy(std::string v) { page_.approvedBy = std::move(v); }
    platform::com::DateValue pgApprovingDate() const { return page_.approvingDate; }
    void setPgApprovingDate(platform::com::DateValue v) { page_.approvingDate = v; }
    std::int16_t pgTemplateId() const { return page_.templateId; }
    void setPgTemplateId(std::int16_t v) { page_.templateId = v; }
    const std::string& pgTemplateFile() const { return page_.templateFile; }
    const std::string& pgTemplateName() const { return page_.templateName; }
    std::int16_t pgStylesheetId() const { return page_.stylesheetId; }
    void setPgStylesheetId(std::int16_t v) { page_.stylesheetId = v; }
    const std::string& pgStylesheetFile() const { return page_.stylesheetFile; }
    const std::string& pgStylesheetName() const { return page_.stylesheetName; }
    std::int16_t pgBaseTemplateId() const { return page_.baseTemplateId; }
    void setPgBaseTemplateId(std::int16_t v) { page_.baseTemplateId = v; }
    const std::string& pgBaseTemplateFile() const { return page_.baseTemplateFile; }
    const std::string& pgBaseTemplateName() const { return page_.baseTemplateName; }
    std::int16_t pgAppId() const { return page_.appId; }
    void setPgAppId(std::int16_t v) { page_.appId = v; }
    const std::string& pgAppName() const { return page_.appName; }
    const std::string& pgAppDesc() const { return page_.appDesc; }
    const std::string& pgAppParamPublic() const { return page_.appParamPublic; }
    void setPgAppParamPublic(std::string v) { page_.appParamPublic = std::move(v); }
    const std::string& pgAppParamAdmin() const { return page_.appParamAdmin; }
    void setPgAppParamAdmin(std::string v) { page_.appParamAdmin = std::move(v); }
    const std::string& pgAppURLpublic() const { return page_.appURLpublic; }
    const std::string& pgAppURLadmin() const { return page_.appURLadmin; }
    double pgAppSystemFolder() const { return page_.appSystemFolder; }
    void setPgAppSystemFolder(double v) { page_.appSystemFolder = v; }
    const std::string& pgGroups() const { return page_.groups; }
    void setPgGroups(std::string v) { page_.groups = std::move(v); }
    double pgLoginPage() const { return page_.loginPage; }
    void setPgLoginPage(double v) { page_.loginPage = v; }
    // Texts over 16-bit integers: "-1" when empty; setting a text that is no number raises 13
    // (6 outside the range) and leaves the value as it was.
    std::string pgBreadcrumb() const { return std::to_string(page_.breadcrumb); }
    void setPgBreadcrumb(std::string_view v);
    std::string pgDynMenu() const { return std::to_string(page_.dynMenu); }
    void setPgDynMenu(std::string_view v);
    double pgTotalHits() const { return page_.totalHits; }

    // --- audit trail (cms/core/cManager_audit.cpp)
    // One row of VORPIX_AUDIT_TRAIL on a connection of its own. loginId 0 charges the session's
    // administrator, -99 no login (page and function dropped), any other negative id writes
    // nothing; a positive id must be the session's administrator (see the .cpp), or the row is
    // charged to the session's administrator. An unknown page or function writes nothing.
    // Raises 40000; no row is written then.
    void addAuditTrail(std::string_view pageIdent, std::string_view advIdent, std::string_view action,
                       std::string_view description, std::int16_t loginId = 0);

    // --- edit locks (cms/core/cManager_locks.cpp)
    // True when the caller now holds the lock of the object (kinds in the .cpp); never raises.
    bool lockItem(std::string_view item, std::string_view itemId);
    // Releases the caller's own lock; never raises.
    void unlockItem(std::string_view item, std::string_view itemId);

    // --- page lists, sitemap and breadcrumb (cms/core/cManager_lists.cpp, cManager_sitemap.cpp)
    std::int16_t getPageCount(std::string_view mode = "L", bool folders = false);
    // A table (VariantTable.h) of pageId, nodeId, Title, Type, system flag; "" when no page matches.
    platform::com::Variant getPageList(std::string_view site, std::string_view lang, std::string_view mode = "L",
                                       std::string_view parentIdent = "", std::string_view docType = "",
                                       bool system = true);
    std::string getPageParameters(std::string_view pageIdent);
    std::string getPageTitle(std::string_view pageIdent, std::string_view mode = "L");
    std::string getPageType(std::string_view pageIdent, std::string_view mode = "L");
    std::int16_t countPages(std::string_view parentIdent, std::int16_t levels = 1);
    std::string getBreadcrumb(std::string_view pageIdent, std::string_view mode = "L");
    // "-1" when a logged-in administrator holds the website locked; records the website in the
    // administrator's login row.
    std::string getSitemap(std::string_view site, std::string_view lang, std::string_view startNode = "",
                           std::int16_t flag = 0);
    // A table of pageId, nodeId, Title; "" when none.
    platform::com::Variant getSystemFolders(std::string_view site, std::string_view lang);

    // --- hit statistics (cms/core/cManager_statistics.cpp)
    double getNumberOfViews(std::string_view pageIdent);
    // HTML of the day-by-day hits through the administration template "statDetail.html"; failures
    // pass unchanged.
    std::string statistics(std::string_view pageIdent, std::string_view fromDay, std::string_view fromMonth,
                           std::string_view fromYear, std::string_view toDay, std::string_view toMonth,
                           std::string_view toYear, std::int16_t statType);

    // --- design file lookups (cms/core/cManager_design.cpp)
    std::string getTemplateFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getTemplateName(std::string_view pageIdent, std::string_view mode = "L");
    std::string getStylesheetFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getStylesheetName(std::string_view pageIdent, std::string_view mode = "L");
    std::string getBaseTemplateFile(std::string_view pageIdent, std::string_view mode = "L");
    std::string getBaseTemplateName(std::string_view pageIdent, std::string_view mode = "L");
    bool isApplication(std::int16_t appId);
    bool isBaseTemplate(std::int16_t baseTemplateId);
    bool isStylesheet(std::int16_t stylesheetId);
    bool isTemplate(std::int16_t templateId);

    // --- page editing and editorial workflow (cms/workflow): comes with that topic

    // --- administrator logins and sessions (cms/rights/cManager_login.cpp)
    // The trimmed full name of the login, or "[" + interface text 2582 + "]". Raises 40000.
    std::string getLoginName(std::int16_t loginId);

    // --- login records and per-login settings (cms/rights/cManager_logins.cpp)
    // The login id of a user name ("" means the session's); -1 when none. Raises 40000.
    std::int16_t getLoginId(std::string_view username = "");
    // Stores a setting live (Application for login id 0, Session otherwise) and in VORPIX_SETUP.
    // Needs a logged-in administrator; refuses the data source, address filter and folder keys
    // (see the .cpp). Raises 40000.
    void updateParam(std::int16_t loginId, std::string_view parameter, std::string_view value,
                     std::string_view dataType = "C");

    // --- page edit rights and roles (cms/rights): come with that topic

    // --- administration function rights (cms/rights/cManager_advancedRights.cpp)
    bool checkAdvRights(std::string_view flag, std::int16_t advId, std::string_view site = "",
                        std::string_view lang = "", std::string_view username = "");

    // --- page and folder access (cms/rights/cManager_access.cpp)
    // The login page that guards the page; -1 when none. Raises 40000.
    double getLoginPage(std::string_view pageIdent, std::string_view mode = "L");

    // --- page bodies, administration rendering, feeds and metadata (cms/render): come with that topic

    // --- interface languages and vocabulary (cms/sites/cManager_vocab.cpp)
    // The trimmed text of a label: langId is a language code, or the number of a vocabulary column
    // (digits only); flag 1 falls back to "en". Raises 40000.
    platform::com::Variant getVocab(std::string_view langId, double labelId, std::int16_t flag = 1);

    // --- content languages and character sets (cms/sites/cManager_languages.cpp)
    // Recomputes vorpix_charset and vorpix_codepage from the content languages (CommonCharset.h)
    // and stores them between the Application's Lock and UnLock; addLanguage, updateLanguage and
    // deleteLanguage run it after changing the languages.
    void refreshDefaultCharset();

    // --- sites, folders and the design registry (cms/sites), files and replication (cms/files):
    //     come with those topics

private:
    // core
    void loadSession();
    // page and folder access: the visitor group names of a page, ", "-joined, in name order.
    std::string getGroups(std::string_view pageIdent, std::string_view mode);
    // page record
    void fillApplicationAddresses(std::string_view href, std::string_view param, std::string& url,
                                  std::string& paramOut);
    void automaticNavigation(const std::string& mode);
    // sitemap
    std::string getSitemap1(std::string_view site, std::string_view lang, std::string_view startNode,
                            std::int16_t flag);
    // edit locks: the lock value binds (held by a logged-in session of another login)
    bool lockBinds(const std::string& lockValue, const std::string& sessionId);
    // a design file lookup through a registry object
    template <typename Registry, typename Ask>
    std::string askRegistry(std::string_view pageIdent, std::string_view mode, Ask ask);
    // the empty-title text "[" + interface text 2597 + "]"
    std::string noTitleText();

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;
    std::shared_ptr<platform::asp::Server> server_;
    std::shared_ptr<platform::asp::Request> request_;

    std::int16_t loginId_ = 0;
    std::string username_;
    std::string password_;
    std::string fullname_;
    std::int16_t sitemapLoadLevel_ = 0;
    std::string adminTemplatesDir_;

    PageRecord page_;
};

}  // namespace vorpix
