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
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cms/core/PageRecord.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace platform::ado {
class Connection;  // platform/ado/Connection.h
}

namespace vorpix {

namespace rights {
enum class AdminTask;  // cms/rights/AdminTasks.h
}
namespace pageserver {
struct FeedContext;  // cms/pageserver/FeedBodies.h
}

class cManager : public platform::com::Dispatch {
public:
    // --- object core, session state and small services (cms/core/cManager.cpp)
    cManager();
    explicit cManager(std::shared_ptr<platform::asp::ObjectContext> context);
    std::string typeName() const override { return "cManager"; }
    // The members and properties below by name, for a page or host that creates the object by
    // ProgID (cms/core/cManager_dispatch.cpp); other names raise 438.
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;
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
    // nothing; a positive id given by a caller of this member is charged to the session's
    // administrator (see the .cpp). An unknown page or function writes nothing. A row the trail
    // refuses is kept due (VORPIX_AUDIT_DUE, see writeDueAudit) and told on standard error.
    // Raises 40000 when it cannot be kept either; no row is written then.
    void addAuditTrail(std::string_view pageIdent, std::string_view advIdent, std::string_view action,
                       std::string_view description, std::int16_t loginId = 0);
    // The same entry for each of several pages at once (publishing a subtree), charged to the
    // session's administrator: one row per page id that names a design page, in tree-path order,
    // as addAuditTrail writes it; ids without a page write nothing. Raises 40000 "Error in
    // function addAuditTrail !"; the rows of a failing statement are not written.
    void addAuditTrails(const std::vector<double>& pageIds, std::string_view action, std::string_view description);
    // Those entries written with a change, on the unit's own connection inside its open
    // transaction, as addAuditTrailInUnit writes one.
    void addAuditTrailsInUnit(platform::ado::Connection& unit, const std::vector<double>& pageIds,
                              std::string_view action, std::string_view description);
    // The entry of a change written with the change, on the unit's own connection inside its open
    // transaction (the same charges as addAuditTrail). On PostgreSQL it goes into the trail, so
    // the change and its entry commit together or not at all. SQLite keeps the trail in a file of
    // its own, which a unit does not write: the entry is kept due in the main file
    // (VORPIX_AUDIT_DUE), with the change, and writeDueAudit moves it into the trail once the unit
    // committed. Raises 40000 "Error in function addAuditTrail !" (the unit then rolls back).
    void addAuditTrailInUnit(platform::ado::Connection& unit, std::string_view pageIdent, std::string_view advIdent,
                             std::string_view action, std::string_view description);
    // Moves every entry kept due into the trail, in the order made: the trail takes it with its
    // id, and only then does it leave VORPIX_AUDIT_DUE, so an entry is written once and kept
    // whichever step fails or is killed. Entries the trail refuses stay due, are told on standard
    // error, and are moved by a later call (every host's look at the due work, every publish,
    // vorpix-index). Needs no login; never raises; true when none is left.
    bool writeDueAudit();
    // After a unit that kept an entry of this manager's due has committed: the entries moved into
    // the trail. Not while the caller's own connection holds a transaction (the entry commits
    // with it, and the next look at the due work moves it), which the move would wait for.
    // Never raises.
    void writeOwnDueAudit();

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

    // --- page editing and editorial workflow (cms/workflow)
    // Every member needs a logged-in administrator ("-10", false or the whole list otherwise) and
    // the edit right of its action on the page (checkEditRights); a refused right answers "-99"
    // (moveNode "-1", setOnOff false) and changes nothing. Result codes are given per member in
    // its file; "raises 40000" as above.
    //
    // Editorial states (cManager_states.cpp). checkOut, checkIn and approvePage answer the status
    // text (editStatus, lockStatus, deleteStatus, approveStatus: "M100") or a code; they refresh
    // the workflow fields of the page record. approvePage accepts the states 0 and 1 only.
    std::string checkOut(std::string_view pageIdent);
    std::string checkIn(std::string_view pageIdent);
    std::string approvePage(std::string_view pageIdent, std::int16_t state);
    // The items of the page list that were not approved / stay locked, ","-joined.
    std::string approvePages(std::string_view pageList);
    std::string unlockPages(std::string_view pageList);
    // "" when no page of the website is locked, else a table (column, row) of pageId, nodeId,
    // title, holder's name, lockingDate and an empty column; "-10" when nobody is logged in.
    platform::com::Variant getLockList(std::string_view site, std::string_view lang);
    // Deletion marks (cManager_deletion.cpp): any state but 0 marks, 0 unmarks; the status text.
    std::string deletePage(std::string_view pageIdent, std::int16_t state);
    // Publishing (cManager_publish.cpp, cManager_cascade.cpp), each in one transaction on a
    // connection of its own; static search copies change only after the commit. publishPage
    // answers "3" folder, "4" system branch, "2" outside the online window, the live online flag,
    // "0" removed, or "-10", "-3", "-2", "-1", "-4"; publishPages the entries not published;
    // publishPageCascading the number of pages published or removed.
    std::string publishPage(std::string_view pageIdent);
    std::string publishPages(std::string_view pageList);
    std::string publishPageCascading(std::string_view pageIdent);
    // The work due on the servers' folders (DueWork.h): the items recorded under these tokens, or
    // every item, carried out on every server each is due on (SearchFollowsLive.cpp). Needs no
    // login; never raises. Answers the number of items finished, and sets `hereDone` (when
    // given) false when this installation's own folder did not take one of them.
    std::size_t followDueWork(const std::vector<std::string>& tokens = {}, bool* hereDone = nullptr);
    // Reset from live (cManager_reset.cpp): the type letter and the status text ("PP000").
    std::string resetPage(std::string_view pageIdent);
    // Online switching (cManager_online.cpp): true when a live row was found.
    bool setOnOff(std::string_view pageIdent, std::string_view onOff, bool cascading = false);
    // Page setup from the page record (cManager_setup.cpp): the new tree path or a code; "0", a
    // code, or "" after an unexpected failure.
    std::string saveNewPageSetup(std::string_view site, std::string_view lang, std::string_view parentIdent,
                                 std::string_view insertIdent = "");
    std::string savePageSetup(std::string_view pageIdent);
    // Moving (cManager_move.cpp): moveNode exchanges two siblings' positions ("" when done or
    // nothing to do); movePage moves a subtree under a new parent and answers its new path.
    std::string moveNode(std::string_view nodeIdentFrom, std::string_view nodeIdentTo, std::string_view direction);
    std::string movePage(std::string_view pageIdentFrom, std::string_view pageIdentTo);
    // Copy and paste (cManager_paste.cpp): the new path of the copy of the source page.
    std::string pastePage(std::string_view modeFrom, std::string_view pageIdentFrom, std::string_view pageIdentTo,
                          std::int16_t flag);

    // --- administrator logins and sessions (cms/rights/cManager_login.cpp)
    // 0 logged in (session values, login row and an audit entry written); 1 no such login, wrong
    // password, outside its validity window, or (without arguments) this web session no longer
    // holds its login; 2 the address filter refuses the client; 3 held by another web session
    // from another address. Passwords are checked through AdminPassword.h. Raises 40000.
    std::int16_t login(std::string_view username = "", std::string_view password = "");
    // Frees the login row held by this web session, writes the audit entry and abandons the web
    // session. Raises 40000.
    void logout();
    // Frees the login row of loginId: the caller's own always, another only with the edit right
    // over logins; otherwise, or with nobody logged in, nothing happens. Raises 40000.
    void endLogin(std::int16_t loginId);
    // With an id: the login row is held by some web session (true when the look-up fails).
    // Without: this web session still holds its login ("sa" always; false when the look-up fails).
    bool getLoginState(std::int16_t loginId = 0);
    // The trimmed full name of the login, or "[" + interface text 2582 + "]". Raises 40000.
    std::string getLoginName(std::int16_t loginId);

    // --- login records and per-login settings (cms/rights/cManager_logins.cpp)
    // Saves login loginId (0 = new): its id as text, or "-1" no such login, "-2" user name taken,
    // "-3"/"-4"/"-5" a new login without user name/password/full name, "-10" nobody logged in or
    // no edit right over logins. validFrom/validTo "-1" = not given, "" = open. Raises 40000.
    std::string saveLogin(std::int16_t advId, std::int16_t loginId, std::string_view username,
                          std::string_view password, std::string_view name, std::string_view job,
                          std::string_view email = "", std::int16_t Heraldon = -1,
                          std::string_view validFrom = "-1", std::string_view validTo = "-1");
    // "" deleted (with its roles and settings); "-1" no such login, "-2" "sa", "-3" locked by
    // another administrator or no edit right over logins, "-10" nobody logged in, "-99" rolled
    // back. Raises 40000 outside the transaction.
    std::string deleteLogin(std::int16_t loginId, std::int16_t advId = 0);
    // Fills the admin* properties (adminLoginId -1 when there is no such login). Raises 40000.
    void getLoginDetails(std::int16_t loginId);
    std::int16_t adminLoginId() const { return adminLoginId_; }
    const std::string& adminUsername() const { return adminUsername_; }
    const std::string& adminFullname() const { return adminFullname_; }
    const std::string& adminJob() const { return adminJob_; }
    const std::string& adminEmail() const { return adminEmail_; }
    std::int16_t adminHeraldon() const { return adminHeraldon_; }
    const std::string& adminValidFrom() const { return adminValidFrom_; }
    const std::string& adminValidTo() const { return adminValidTo_; }
    // A table of loginId, user name, full name, (empty); by name for sortId 1, else by user name;
    // "" when there is no login. Raises 40000.
    platform::com::Variant getLoginList(std::int16_t sortId = 1);
    // The login id of a user name ("" means the session's); -1 when none. Raises 40000.
    std::int16_t getLoginId(std::string_view username = "");
    // A table of roleId, role name, 1/0 held by the login, (empty); "" when there is no role.
    platform::com::Variant getLoginRoles(std::int16_t loginId);
    // Stores a setting in VORPIX_SETUP and live: in the Application for login id 0, in this web
    // session for the session's own login id, nowhere live for another login. Needs a logged-in
    // administrator, and the edit right over the configuration (login id 0) or over logins
    // (another login); refuses the data source, address filter and folder keys (see the .cpp).
    // Raises 40000.
    void updateParam(std::int16_t loginId, std::string_view parameter, std::string_view value,
                     std::string_view dataType = "C");

    // --- page edit rights and scopes (cms/rights/cManager_editRights.cpp); see Scope.h
    // Five characters "1"/"0": on/off, move, publish, approve, edit, of the login's roles on the
    // website, limited to their scopes for the page ("" = the website root). "sa": "11111".
    std::string getLoginEditRights(std::string_view site, std::string_view lang, std::string_view pageIdent = "",
                                   std::string_view username = "");
    // action "onoff", "move", "publish", "approve" or "edit"; any other word is false.
    bool checkEditRights(std::string_view action, std::string_view site, std::string_view lang,
                         std::string_view pageIdent = "", std::string_view username = "");
    // The scope of the task on the website: the root path for the whole website, the roles'
    // scopes joined by commas, or "" for nowhere.
    std::string getLoginScope(std::string_view site, std::string_view lang, std::string_view task,
                              std::string_view username = "");
    bool isMemberOfScope(std::string_view nodeId, std::string_view scope);

    // --- roles (cms/rights/cManager_roles.cpp)
    std::string getRoleName(std::int16_t roleId);
    std::string getRoleDescription(std::int16_t roleId);
    std::int16_t getRoleId(std::string_view roleName);
    // The role's rights text on the website (first row); "00000" when it has none there.
    std::string getRoleEditRights(std::int16_t roleId, std::string_view site, std::string_view lang);
    std::string getRoleScope(std::string_view site, std::string_view lang, std::int16_t roleId);
    // "" deleted with its rows in every rights table, in one transaction; "-10" nobody logged in;
    // "-3" lock refused, no such role or no edit right over roles; "-99" rolled back.
    std::string deleteRole(std::int16_t roleId, std::int16_t advId = 0);

    // --- administration function rights (cms/rights/cManager_advancedRights.cpp)
    // flag "view", "edit" or "" (either). "sa" in this web session: true. An empty username is
    // the session's own login, which holds no rights once its web session lost the login.
    bool checkAdvRights(std::string_view flag, std::int16_t advId, std::string_view site = "",
                        std::string_view lang = "", std::string_view username = "");
    // The content modules' publishing (cms/modules/cManager_modules.cpp): the session's login, still
    // held, with the edit right over the task; false for nobody logged in.
    bool mayPublishModule(rights::AdminTask task, std::string_view site);
    // A table per function: advId, level, reference, title, icon, program, hasChildren, view
    // state, edit state (-1 the function lacks it, 0 not held, 1 held); "" for an empty tree.
    platform::com::Variant getRoleAdvancedRights(std::int16_t roleId, std::string_view site, std::string_view lang,
                                                 std::int16_t order = 0);
    // A table per function: advId, level, reference, title, icon, program, advEdit, advView,
    // advAudit (level 2 first); "" for an empty tree.
    platform::com::Variant getAdvList();
    std::string getAdvTitle(std::int16_t advId);

    // --- administration menu map (cms/rights/cManager_menuMap.cpp)
    // The "#"/"###" menu map of the website for the session's administrator; "-1" when a
    // logged-in administrator holds the website locked; "" for an empty tree. Records the
    // website as the administrator's current one. Raises 40000 (also with nobody logged in).
    std::string getAdvancedMap(std::string_view site, std::string_view lang, std::int16_t order = 0);

    // --- visitor users and groups (cms/rights/cManager_visitors.cpp)
    std::string getGroupName(std::int16_t groupId);
    std::string getGroupDescription(std::int16_t groupId);
    double getGroupEntryPage(std::int16_t groupId);  // -1 when none
    double getGroupExitPage(std::int16_t groupId);   // -1 when none
    std::int16_t getGroupId(std::string_view groupName);  // -1 when none
    // "lastname firstname", or "[" + interface text 2582 + "]".
    std::string getUserFullname(double userId);
    // A table of the ordinary groups (ids above 1) in name order: groupId, name, 1/0 member;
    // "" when there is none.
    platform::com::Variant getUserGroups(double userId);
    // "0" deleted with its page, folder and member rows; "1" nobody logged in; "2" lock refused,
    // no such group, a built-in group (0, 1) or no edit right over groups; "99" rolled back.
    std::string deleteGroup(std::int16_t groupId, std::int16_t advId = 0);
    // "" deleted with its memberships; "-10" nobody logged in; "-1" no such user; "-3" lock
    // refused or no edit right over users; "-99" rolled back.
    std::string deleteUser(double userId, std::int16_t advId = 0);

    // --- page and folder access (cms/rights/cManager_access.cpp)
    // A table of every group in name order: groupId, name, 1/0 named by the page; "" when there
    // is no group. Raises 40000.
    platform::com::Variant getPageGroups(std::string_view pageIdent, std::string_view mode = "L");
    // The page is restricted: its lowest group id decides (none: yes, 1: no, 0: ask the parent).
    bool isSecuredPage(std::string_view pageIdent, std::string_view mode = "L");
    // The login page that guards the page; -1 when none. Raises 40000.
    double getLoginPage(std::string_view pageIdent, std::string_view mode = "L");
    // As getPageGroups for an image ("pictures", "images") or document folder (any other word).
    platform::com::Variant getFolderGroups(std::string_view folderType, std::string_view site, std::string_view folder);
    // Grants or revokes a group on a folder in one transaction (a reserved group alone, or
    // ordinary groups only); a folder that no longer exists loses its rows and those below it.
    // Raises 40000 with nobody logged in, without the edit right over that kind of folder, or
    // when the transaction fails (rolled back).
    void setFolderGroup(std::string_view folderType, std::string_view site, std::string_view folder,
                        std::int16_t groupId, bool accessFlag);

    // === page bodies, administration rendering, feeds and metadata (cms/render) ===
    // Texts written into pages are HTML-encoded where they land in HTML and escaped for script
    // strings where they land in script; "raises 40000" as above.
    //
    // Page bodies (cManager_bodies.cpp): the design copy's body writers, each of which marks the
    // page modified ("M"); "0" or a refusal code. getBody: the content of one body of the design
    // ("D", the default) or live ("L") copy, a feed's content for a feed body; "" when none.
    std::string getBody(std::string_view pageIdent, std::int16_t bodyId, std::int16_t bodyType = 0,
                        std::int16_t feedId = 0, std::string_view mode = "D");
    std::string saveBody(std::string_view pageIdent, std::int16_t bodyId, std::string_view bodyContent);
    std::string saveBodySetup(std::string_view pageIdent, std::int16_t bodyId, std::int16_t bodyType,
                              std::int16_t feedId);
    std::string clearBody(std::string_view pageIdent, std::int16_t bodyId);
    std::string pasteBody(std::string_view pageIdentFrom, std::string_view pageIdentTo, std::int16_t bodyIdFrom,
                          std::int16_t bodyIdTo, std::string_view modeFrom = "D");
    // The highest body placeholder number of a content template's file, so that page setup never
    // drops a body the template shows; 0 without placeholders, -1 without row, name or file.
    std::int16_t getNumberOfBodies(std::int16_t templateId);

    // Administration page view (cManager_view.cpp), on the page loaded by getPage: the preview,
    // the edit view (applicationSubTitle "#edit#") or an application's sub-page (its title); ""
    // without a page or a login, or "error:" + the administration error page's address.
    std::string vorpix_preparePage(std::string_view mode = "L", std::string_view applicationSubTitle = "");
    // Bodies put into their placeholders (cManager_fillBodies.cpp): red edit frames, feed lists
    // and the edit form with editFlag; grey frames when the request asks for vorpix_borders=true.
    // mode "L..." the live copy, anything else the design copy. "" without a login or a page.
    std::string fillBodies(std::string_view pageIdent, std::string_view mode, std::string_view html,
                           bool editFlag = false);
    // Link rewriting for the administration frame set (cManager_links.cpp): page, document,
    // page-script, external and other links of the text after "<body"; mode "L" or "D".
    std::string buildLinks(std::string_view html, std::string_view site, std::string_view lang,
                           std::string_view mode = "L");
    // Every link made inert, with the tooltip text 2587 (flag: double-quoted attributes).
    std::string disableLinks(std::string_view str, bool flag = true);

    // HTML and XML feeds (cManager_feeds.cpp). check*: "1" the name is taken in the website (by
    // another feed than feedId), "0" free. delete*: "" deleted; "-1" no such feed, "-2" a body
    // uses it, "-3" the lock is refused or the caller lacks the edit right of the feeds' function,
    // "-10" nobody logged in, "-99" rolled back. Lists: a table of feedId, feedName,
    // feedDescription, (empty) by name; "" without feeds. getBody*: the feed's content, an
    // encoded error frame, or ""; they never raise.
    std::string checkHTMLfeed(std::string_view site, std::string_view lang, std::string_view name,
                              std::int16_t feedId = 0);
    std::string deleteHTMLfeed(std::int16_t feedId, std::int16_t advId = 0);
    platform::com::Variant getHTMLfeedList(std::string_view site, std::string_view lang);
    std::string getBodyHTML(std::int16_t feedId);
    std::string checkXMLfeed(std::string_view site, std::string_view lang, std::string_view name,
                             std::int16_t feedId = 0);
    std::string deleteXMLfeed(std::int16_t feedId, std::int16_t advId = 0);
    platform::com::Variant getXMLfeedList(std::string_view site, std::string_view lang);
    std::string getBodyXML(std::int16_t feedId);

    // Meta tag definitions of a site (cManager_metaTags.cpp). saveMetaTag and deleteMetaTag need
    // a logged-in administrator with the edit right of the meta tags' function: saveMetaTag does
    // nothing otherwise; deleteMetaTag answers "-10" (nobody) or "-3" (no right, lock refused),
    // "-1" no such definition of the site, "" deleted (values, search lists and the definition in
    // one transaction), "-99" rolled back.
    std::string checkMetadata(std::string_view site, std::int16_t metaDataId, std::string_view name);
    std::int16_t getMetaTagId(std::string_view site, std::string_view metaTagName);
    std::string getMetaTagName(std::int16_t metaTagId);
    platform::com::Variant getMetaTags(std::string_view site);
    void saveMetaTag(std::string_view site, std::string_view metaTagName, std::string_view metaTagDescription);
    std::string deleteMetaTag(std::string_view site, std::string_view metaTagIdent, std::int16_t advId = 0);

    // Page metadata values (cManager_metaData.cpp). getMetaData: a table of metaData_id, name,
    // own value, inherited mark, (empty) per definition of the site; "". getMetaDataHTML: the
    // META lines of the live copy, inherited values taken from the nearest ancestor with its own
    // value, names and values HTML-encoded. saveMetaData writes the design copy only for a
    // logged-in administrator with the page's edit right; it does nothing otherwise.
    platform::com::Variant getMetaData(std::string_view pageIdent, std::string_view mode = "L");
    std::string getMetaDataHTML(std::string_view pageIdent);
    void saveMetaData(std::string_view pageIdent, std::string_view metaIdent, std::string_view metaDataValue,
                      bool inherited = false);

private:
    // rendering: one link tag rewritten, its target attributes removed, the status handler
    // added; a document title's file name; a vocabulary text HTML-encoded; the borders flag
    // that fillBodies sets from the request.
    std::string makeLink(std::string_view site, std::string_view lang, std::string_view mode, std::string tag,
                         std::string_view tagName);
    std::string getDocFile(std::string_view site, std::string_view title);
    std::string encodedVocab(double labelId);
    std::string deleteFeed(bool xml, std::int16_t feedId, std::int16_t advId);
    pageserver::FeedContext feedContext();
    bool borders_ = false;

public:
    // === end of rendering

    // === sites, languages, vocabulary and the site design registry (cms/sites) ===
    // Every member that changes something needs a logged-in administrator who holds the edit right
    // of the administration function of its kind (rights::AdminTask, AdminTasks.h): "-10", false
    // or -10 otherwise, nothing changed. Codes: a site is two digits, a content language two
    // letters a-z, an interface language two letters or digits; nothing else reaches a folder
    // path. "raises 40000" as above.
    //
    // Interface languages and vocabulary (cManager_vocab.cpp). getVocab: the trimmed text of a
    // label; langId is a language code, or the number of a vocabulary column (digits only); flag 1
    // falls back to "en". saveVocab: "" (also for a code without a row: nothing written), "-10",
    // "-99" on failure. getInterfaceLanguages: a table of code, name, enabled, default; "".
    // setInterfaceOnOff: 1 on, -1 (switched off) without its template folder, 0 off, state for the
    // default language or a code without a row, -10.
    platform::com::Variant getVocab(std::string_view langId, double labelId, std::int16_t flag = 1);
    std::string saveVocab(std::string_view langId, double labelId, std::string_view text, std::int16_t advId = 0);
    platform::com::Variant getInterfaceLanguages();
    std::string getInterfaceId(std::string_view languageName);
    std::string getInterfaceName(std::string_view langId);
    std::int16_t setInterfaceOnOff(std::string_view langId, std::int16_t state, std::int16_t advId = 0);
    // Administration templates (cManager_interface.cpp): createInterface translates every template
    // of "vorpix/templates/gen" (and its first-level folders) into "vorpix/templates/" + code,
    // written as UTF-16 LE with a byte-order mark: "" or "-99" (bad code, no installation folder,
    // failure), "-10". deleteInterface: "" removed (row, vocabulary column emptied, folder), "-10",
    // "-2" the session's own, "-1" no row, "-3" the default, "-4" another administrator logged in,
    // "-99" rolled back or a bad code.
    std::string createInterface(std::string_view langId, std::int16_t advId = 0);
    std::string deleteInterface(std::string_view langId, std::int16_t advId = 0);

    // Sites and websites (cManager_sites.cpp). addSite: true when created (rows, folders, the six
    // meta tag definitions); false for a bad code, an empty name, a name or code in use, or no
    // right. deleteSite: "" deleted (rows of every site table in one transaction, then folders),
    // "-10", "-2" another administrator works in it, "-3" it has pages, "-4" the last site, "-99"
    // a bad code or a failure. Lists: tables ending in an empty column; "" without rows.
    bool addSite(std::string_view siteId, std::string_view siteName, std::string_view siteDescription,
                 std::int16_t advId = 0);
    bool updateSite(std::string_view site, std::string_view name, std::string_view description, std::int16_t advId = 0);
    std::string deleteSite(std::string_view site, std::int16_t advId = 0);
    platform::com::Variant getSites(std::int16_t sortId = 1);
    std::string getSiteName(std::string_view site);
    std::string getSiteDescription(std::string_view site);
    std::string getSiteId(std::string_view siteName);
    platform::com::Variant getWebsites(std::string_view site = "", std::int16_t sortId = 1);
    std::string getWebsiteTitle(std::string_view site, std::string_view lang);
    bool saveWebsiteTitle(std::string_view site, std::string_view lang, std::string_view title, std::int16_t advId = 0);
    // Site and language codes (cManager_siteCodes.cpp): exactly two characters and a row.
    bool isSite(std::string_view site);
    bool isLang(std::string_view lang);

    // Content languages and character sets (cManager_languages.cpp). addLanguage/updateLanguage:
    // true when saved; deleteLanguage: "" or the codes of deleteSite. getCharsetID -1 without a
    // language; getCharsets fails for a sortId outside 0-3.
    bool addLanguage(std::string_view langId, std::string_view langName, std::int16_t charsetID, std::int16_t advId = 0);
    bool updateLanguage(std::string_view lang, std::string_view name, std::int16_t charsetID, std::int16_t advId = 0);
    std::string deleteLanguage(std::string_view lang, std::int16_t advId = 0);
    platform::com::Variant getLanguages(std::int16_t sortId = 1);
    std::string getLanguageName(std::string_view lang);
    std::string getLanguageId(std::string_view languageName);
    std::int16_t getCharsetID(std::string_view lang);
    std::string getCharsetName(std::string_view lang);
    std::string getCharsetLabel(std::string_view lang);
    std::string getCharsetCodepage(std::string_view lang);
    platform::com::Variant getCharsets(std::int16_t sortId = 1);
    // Recomputes vorpix_charset and vorpix_codepage from the content languages (CommonCharset.h)
    // and stores them between the Application's Lock and UnLock.
    void refreshDefaultCharset();

    // Library-internal: the design registry classes ask whether the session's administrator may
    // change the registry of a kind (logged in, holding the function's edit right).
    bool mayChangeDesign(rights::AdminTask task, std::string_view site = "");
    // === end of sites

    // --- files, folders, replication and explorer trees (cms/files; FilesInternal.h for paths)
    // Replicated file operations (cManager_files.cpp, cManager_replication.cpp): the change here,
    // then on every other server of VORPIX_SERVERS through its share. Never raise; false when
    // refused or when the step here failed. Need a logged-in administrator; every path must lie
    // in the installation folder once ".." and links are resolved (the folder itself is never
    // deleted). createDirectory and deleteDirectory store the normalised path (no final "/")
    // back into `dir`; a name with "*" or "?" deletes the matching files of its folder.
    bool createDirectory(std::string& dir);
    bool createDirectory(std::string_view dir);
    bool deleteDirectory(std::string& dir);
    bool deleteDirectory(std::string_view dir);
    bool deleteFile(std::string_view file);
    // Repeat a change made here on the other servers; false when the share setting is empty, the
    // path is no file (folder) below the installation folder, or the server list cannot be read.
    bool replicateFile(std::string_view file, bool overwrite = false, bool del = false);
    bool replicateFolder(std::string_view dir, bool del = false);
    // The work of a change repeated on the other servers, run on each other server's share folder
    // (its installation folder as mounted here, ending in "/"); false when the server list cannot
    // be read. The site search keeps the other servers' catalogs with it.
    bool forOtherServers(const std::function<void(const std::string& shareFolder)>& work);
    // Load-balanced servers (cManager_servers.cpp). getServerList: a table of serverId,
    // serverName, serverDescription, serverIP, (empty), by name; "" without rows; raises 40000.
    platform::com::Variant getServerList();
    // True when a file could be written to and deleted from the server's share.
    bool testServer(std::int16_t serverId);
    // "" deleted; "-10" nobody logged in; "-1" no such server; "-3" lock refused; "-99" rolled back.
    std::string deleteServer(std::int16_t serverId, std::int16_t advId = 0);
    // Document and image folders (cManager_folders.cpp): folderType "images"/"pictures" is the
    // image library, any other word the document library (Library.h). addFolder answers the new
    // folder's id (named "New folder"), or an existing sibling's of that name, "" when refused
    // (nobody logged in, no site of two digits, a parent that is no folder, no free id); the id is
    // chosen and the row written in one unit. deleteFolder: true once the rows of the folder and
    // of everything below it are deleted (then its physical folder on every server); false when
    // refused or rolled back. Both raise 40000 otherwise.
    std::string addFolder(std::string_view site, std::string_view parentFolder, std::string_view newFolderName,
                          std::string_view folderType, std::int16_t advId = 0);
    bool deleteFolder(std::string_view site, std::string_view folder, std::string_view folderType,
                      std::int16_t advId = 0);
    std::string getFolderName(std::string_view folderType, std::string_view site, std::string_view folder);
    // Document and image records (cManager_records.cpp). saveFile registers a file already in the
    // folder's physical folder: the lower-cased plain file name, or "-99" (nobody logged in, no
    // plain name, an image that cannot be read); raises 40000 for a document that cannot be read.
    std::string saveFile(std::string_view site, std::string_view folder, std::string_view folderType,
                         std::string_view filename, std::string_view title);
    // Tables (VariantTable.h) of fldId, title, filename, type, (empty) and of fldId, title,
    // filename, size, width, height, (empty); "" when no row matches. Raise 40000.
    platform::com::Variant getDocumentList(std::string_view site, std::string_view folderId = "",
                                           std::string_view docType = "");
    platform::com::Variant getImageList(std::string_view site, std::string_view folderId = "", std::int16_t width = -1,
                                        std::int16_t height = -1);
    std::string getDocTitle(std::string_view site, std::string_view filename);
    std::string getDocType(std::string_view site, std::string_view filename);
    std::string getImageTitle(std::string_view site, std::string_view filename);
    // A file name fit for the libraries: blanks, "/" and "\" become "_", other unfit characters
    // random ones; flag 1 a random stem. The extension is kept.
    std::string encryptFilename(std::string_view filename, std::int16_t flag = 0);
    // Upload folder tree and explorer trees (cManager_uploadFolders.cpp, cManager_treeView.cpp):
    // the upload dialog's tree script; the explorer tree page written to the response, which is
    // then ended (a single space when nobody is logged in). treeView raises 40000.
    std::string getUploadFolders(std::string_view site, std::string_view tvMode, std::string_view activeFolder,
                                 std::string_view job);
    platform::com::Variant treeView(std::string_view site, std::string_view lang, std::string_view mode,
                                    std::string_view tvMode);

private:
    // core
    void loadSession();
    // audit trail: who a positive login id charges. A page's call charges the session's
    // administrator; the library's own callers name the login the entry is about (endLogin
    // charges the login it ended) and get that login with its name.
    enum class AuditCharge { SessionLogin, NamedLogin };
    // With `unit`, the entry goes with the unit (addAuditTrailInUnit); without, on a connection
    // of its own.
    void writeAuditTrail(std::string_view pageIdent, std::string_view advIdent, std::string_view action,
                         std::string_view description, std::int16_t loginId, AuditCharge charge,
                         platform::ado::Connection* unit = nullptr);
    void writeAuditTrails(const std::vector<double>& pageIds, std::string_view action, std::string_view description,
                          platform::ado::Connection* unit);
    // logins and rights (cms/rights): the old digest's member name, now the salted hash of
    // AdminPassword.h; whether this web session still holds its login (cached; a session that
    // lost it is treated as nobody from then on); the edit right over one administration task
    // (AdminTasks.h); the lowest id of a visitor group name.
    std::string encryptPassword(std::string_view password);
    bool sessionHoldsLogin();
    bool mayDo(rights::AdminTask task, std::string_view site = "");
    std::int16_t getExtranetGroupId(std::string_view groupName);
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
    // workflow: the caller may perform the action ("edit", "publish", ...) on the page (its
    // website taken from the path); moveFile and unlockSite serve movePage.
    bool mayEdit(std::string_view action, const std::string& nodeId);
    // page setup: normalises the page record and checks it rule by rule; "" when every rule holds,
    // else the first code (cManager_setup.cpp). pageId -1 for a new page.
    std::string checkPageSetup(const std::string& site, const std::string& lang, const std::string& parent,
                               double pageId, bool websiteRoot);
    void replaceDesignGroups(platform::ado::Connection& unit, double pageId);
    bool moveFile(std::string_view from, std::string_view to);
    void unlockSite();
    // sites: the folders of every website (cManager_folders.cpp); the interface template
    // generation.
    void updateDirectoryStructure();
    void generateInterfaceTemplates(const std::string& source, const std::string& target, const std::string& key);
    std::string translateLabels(const std::string& text, const std::string& key);
    // files (cms/files): copies a file here and on the other servers (a target without folder
    // stays in the source's folder); the work of the replicate members on each other server's
    // share folder (false when the server list cannot be read).
    bool copyFileReplicated(std::string_view source, std::string_view target, bool overwrite);
    // folders and records: the next free child id ("" when none); the halves of saveFile; random
    // names; the fixed tree engines of the upload folder tree and of the explorer tree page.
    std::string getNextFolder(std::string_view site, std::string_view parentFolder, std::string_view folderType);
    bool saveDoc(std::string_view site, std::string_view folder, std::string_view filename, std::string_view path,
                 std::string_view title);
    bool saveImage(std::string_view site, std::string_view folder, std::string_view filename, std::string_view path,
                   std::string_view title);
    std::string randomChar();
    std::string randomName();
    std::string folderTreeScript();
    std::string explorerTreeScript(std::string_view tvMode);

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
    bool auditKeptDue_ = false;  // an entry of this manager's is waiting in VORPIX_AUDIT_DUE
    std::int16_t sitemapLoadLevel_ = 0;
    std::string adminTemplatesDir_;

    PageRecord page_;

    // logins and rights
    enum class SessionLogin { Unknown, Held, Lost };
    SessionLogin sessionLogin_ = SessionLogin::Unknown;
    std::int16_t adminLoginId_ = -1;
    std::string adminUsername_;
    std::string adminFullname_;
    std::string adminJob_;
    std::string adminEmail_;
    std::int16_t adminHeraldon_ = 0;
    std::string adminValidFrom_;
    std::string adminValidTo_;
};

}  // namespace vorpix
