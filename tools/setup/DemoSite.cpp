// DemoSite.cpp - the rows and the search mirror of the demo site beyond its data script: its
// pages, modules, visitors and settings.
#include "tools/setup/DemoSite.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

#include "cms/core/GlobalAsa.h"
#include "cms/core/Setup.h"
#include "cms/rights/VisitorPassword.h"
#include "cms/search/Search.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/Application.h"
#include "platform/asp/ObjectContext.h"
#include "platform/asp/Request.h"
#include "platform/asp/Response.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"

namespace tools::setup {

namespace fs = std::filesystem;
namespace ado = platform::ado;
namespace asp = platform::asp;
using platform::com::Variant;

namespace {

using Fields = std::initializer_list<std::pair<const char*, Variant>>;

// One row appended through the table's recordset, so no value is ever written into SQL text.
void addRow(const std::shared_ptr<ado::Connection>& c, const char* table, Fields fields) {
    // Opened by table name, not by a query, with a dynamic cursor and pessimistic lock so that the
    // recordset can take a new row. If a call raises, the error goes on to the caller, since
    // nothing here catches it.
    ado::Recordset rs;
    rs.Open(table, c, ado::CursorType::Dynamic, ado::LockType::Pessimistic, ado::CommandType::Table);
    // The new row exists only in the recordset until Update sends it, so the values must be set
    // between these two calls. Columns that the caller does not list are not touched here.
    rs.AddNew();
    for (const auto& [name, value] : fields) rs[name] = value;
    rs.Update();
    rs.Close();
}

// Narrows to 16 bits so that the Variant carries a short integer and not an int. The values passed
// here run from -1 to 100; one beyond 32767 would not survive the cast. Ids such as pageId and
// userId go in as plain ints instead.
Variant s16(int v) { return Variant(static_cast<std::int16_t>(v)); }

// One demo page in short form. addPages expands each into a design row, a live row when the page
// is published, and a group row beside each of them.
struct Page {
    // Starts at 3, because pages 1 and 2 are not made here. Other rows point at these numbers: the
    // bodies by pageId, the Members page's login page 6, the visitor group's entry page 5 and the
    // search settings' page 11. Renumbering a page means changing them too.
    int id;
    // The tree path: site, language, then two digits for each level. addPages cuts the parent's
    // path from it by length, so each level must keep to a dot and two digits.
    const char* nodeId;
    // The place among the pages of the same parent; in this table it equals the last two digits of
    // nodeId, as 9 does for 01.en.09.
    int orderId;
    const char* type;
    const char* title;
    // Template numbers are tpl_id values. The login page alone names one, content template 2,
    // which addDesign adds as Login.
    int baseTemplate, contentTemplate, stylesheet;
    // The id of the page that holds the login form, or -1 for none; only the Members page sets it.
    int loginPage;
    int group;  // the page's group row: 0 inherit, 1 everybody, 2 Members
    // A date as eight digits, year first, or empty when no date is set.
    const char* onlineFrom;
    // Written to the live row only, so it differs from published: page 9 has a live row that is
    // switched off, while page 10 has no live row.
    int online;
    // False keeps the page, its group row and its bodies out of the live tables.
    bool published;
    int breadcrumb;
    // An app_id from addDesign for the pages of type A (1 guest book, 2 search), -1 for the
    // others.
    int application;
    const char* appParams;
    // In the dynamic menu: the login page is not, since the menu is the same to a visitor who
    // is logged in; the masthead offers the login to those who are not.
    bool inMenus = true;
};

// A row that ends before inMenus takes its default, true; only the login page spells out false.
// The fields are filled by position, so a new field in the middle of Page shifts the values after
// it in these rows.
const Page pages[] = {
    {3, "01.en.02", 2, "F", "News", 0, 0, 0, -1, 0, "", 1, true, 1, -1, ""},
    {4, "01.en.02.01", 1, "P", "First news", 0, 0, 0, -1, 0, "", 1, true, 0, -1, ""},
    {5, "01.en.03", 3, "P", "Members", 0, 0, 0, 6, 2, "", 1, true, 0, -1, ""},
    {6, "01.en.04", 4, "P", "Log in", 0, 2, 0, -1, 1, "", 1, true, 0, -1, "", false},
    {7, "01.en.05", 5, "P", "Coming soon", 0, 0, 0, -1, 0, "20991231", 1, true, 0, -1, ""},
    {8, "01.en.06", 6, "A", "Guest book", 0, 0, 0, -1, 0, "", 1, true, 0, 1, "view=all"},
    {9, "01.en.07", 7, "P", "Switched off", 0, 0, 0, -1, 0, "", 0, true, 0, -1, ""},
    {10, "01.en.08", 8, "P", "Draft", 0, 0, 0, -1, 0, "", 1, false, 0, -1, ""},
    {11, "01.en.09", 9, "A", "Search", 0, 0, 0, -1, 0, "", 1, true, 0, 2, ""},
};

// One text block of a page, named by page and body number together. The text goes to the design
// copy and, for a published page, unchanged to the live copy.
struct Body {
    int pageId, bodyId;
    const char* html;
};

// Pages 1 and 2 get only a second body here; the home page's first body must already be there for
// linkHomePage to rewrite. The folder News and the two application pages, 8 and 11, have no body
// in this list.
const Body bodies[] = {
    // The second bodies fill the pages' side column.
    {1, 2, "<p>Pages of this demo: home, about, news, members, log in, guest book, search.</p>"},
    {2, 2, "<p>Every page here is made of bodies: this column is the about page's second one.</p>"},
    {4, 1, "<h1>First news</h1>\n<p>The news folder shows its first page.</p>"},
    {4, 2, "<p>Newer pages of the folder would follow this one.</p>"},
    {5, 1, "<h1>Members</h1>\n<p>Only members of the group Members see this page.</p>"},
    {5, 2, "<p>You are logged in: the members' document opens for you too.</p>"},
    {6, 1, "<h1>Log in</h1>\n<p>Members log in here.</p>"},
    {7, 1, "<h1>Coming soon</h1>"},
    {9, 1, "<h1>Switched off</h1>"},
    {10, 1, "<h1>Draft</h1>\n<p>A zeppelin that was never published.</p>"},
};

// The home page the wizard installs links to every page and document of the tests.
const char* homeText =
    "<h1>Welcome to the Vorpix demo</h1>\n"
    "<p>This page was assembled from its base template, its content template and its bodies, "
    "read from the database and the template files on this very request.</p>\n"
    "<ul>\n<li><a href=\"page(01.en.01)\">About this site</a></li>\n"
    "<li><a href=\"page(01.en.02)\">News</a></li>\n"
    "<li><a href=\"page(01.en.03)\">Members' page</a> (log in as ann, password demo)</li>\n"
    "<li><a href=\"page(01.en.06)\">Guest book</a></li>\n"
    "<li><a href=\"page(01.en.09)\">Search this site</a></li>\n"
    "<li><a href=\"file(welcome.txt)\" target=\"_blank\">A public document</a></li>\n"
    "<li><a href=\"file(001/members.txt)\" target=\"_blank\">A members' document</a></li>\n</ul>";


// Columns of the rows one query selects, set through its recordset.
void setColumns(const std::shared_ptr<ado::Connection>& c, const std::string& query, Fields fields) {
    // Opened on a query, so the rows to change are picked by its where clause. The query must
    // select the columns named in fields, which is why the callers use select *.
    ado::Recordset rs;
    rs.Open(query, c, ado::CursorType::Dynamic, ado::LockType::Pessimistic);
    // Changes each row the query finds. When it finds none, the loop does not run and nothing is
    // written or reported, so a caller must be sure that its row exists.
    for (; !rs.Eof(); rs.MoveNext()) {
        for (const auto& [name, value] : fields) rs[name] = value;
        // Sends the current row's values before MoveNext leaves it.
        rs.Update();
    }
    rs.Close();
}

void addPages(const std::shared_ptr<ado::Connection>& c) {
    // The table's nine pages give nine design rows and eight live rows, because the draft stops at
    // its design copy.
    for (const auto& p : pages) {
        std::string nodeId = p.nodeId;
        // Drops the last dot and two digits: 01.en.02.01 has 11 characters and gives 01.en.02, and
        // 01.en.02 gives 01.en. A path of five characters or fewer, such as 01.en, gives the site
        // 01 instead.
        std::string parent = nodeId.size() > 5 ? nodeId.substr(0, nodeId.size() - 3) : nodeId.substr(0, 2);
        for (bool design : {true, false}) {
            // Page 10 has published false, so its second pass ends here, before the page row and
            // the group row.
            if (!design && !p.published) continue;
            const char* table = design ? "VORPIX_PAGES_DESIGN" : "VORPIX_PAGES_LIVE";
            // Writes the columns that both copies share, with the same values in each. The
            // navigation column is derived: A for type P and empty for the folder and application
            // pages. The type is wrapped in std::string so that the text is compared and not the
            // pointer.
            addRow(c, table,
                   {{"pageId", Variant(p.id)},
                    {"site", Variant("01")},
                    {"lang", Variant("en")},
                    {"nodeId", Variant(nodeId)},
                    {"Parent", Variant(parent)},
                    {"orderId", s16(p.orderId)},
                    {"Type", Variant(p.type)},
                    {"Title", Variant(p.title)},
                    {"baseTemplate", s16(p.baseTemplate)},
                    {"template", s16(p.contentTemplate)},
                    {"stylesheet", s16(p.stylesheet)},
                    {"application", s16(p.application)},
                    {"app_param_public", Variant(p.appParams)},
                    {"app_param_admin", Variant("")},
                    {"app_system_folder", Variant(-1)},
                    {"navigation", Variant(std::string(p.type) == "P" ? "A" : "")},
                    {"previous", Variant(-1)},
                    {"Next", Variant(-1)},
                    {"up", Variant(-1)},
                    {"onlineFrom", Variant(p.onlineFrom)},
                    {"onlineTo", Variant("")},
                    {"breadcrumb", s16(p.breadcrumb)},
                    {"dynMenu", s16(p.inMenus ? 1 : 0)},
                    {"loginPage", Variant(p.loginPage)}});
            // The copy's own columns.
            ado::Recordset rs;
            // Opens the row just added once more, because the columns below differ between the two
            // tables and cannot go into the shared list. The text joined into the query is one of
            // two fixed table names and an integer.
            rs.Open(std::string("select * from ") + table + " where pageId = " + std::to_string(p.id), c,
                    ado::CursorType::Dynamic, ado::LockType::Pessimistic);
            if (design) {
                // The draft gets M and the other pages get P, in line with whether a live copy is
                // written.
                rs["editStatus"] = Variant(p.published ? "P" : "M");
                rs["lockStatus"] = s16(0);
                rs["deleteStatus"] = s16(0);
                rs["approveStatus"] = s16(0);
                rs["Heraldon"] = s16(0);
            } else {
                rs["online"] = s16(p.online);
                // Author and publisher are login 1, the same login under which
                // writeDemoSearchMirror runs.
                rs["author"] = s16(1);
                rs["publisher"] = s16(1);
            }
            rs.Update();
            rs.Close();
            // The group row goes to the table of the same copy, so a page without a live row gets
            // no live group row either.
            addRow(c, design ? "VORPIX_PAGES_GROUPS_DESIGN" : "VORPIX_PAGES_GROUPS_LIVE",
                   {{"pageId", Variant(p.id)}, {"groupId", s16(p.group)}});
        }
    }
    for (const auto& b : bodies) {
        // Stays true for a body whose page is not in the table. That is the case for pages 1 and
        // 2, which have a live copy although they are not made here.
        bool published = true;
        for (const auto& p : pages)
            if (p.id == b.pageId) published = p.published;
        for (bool design : {true, false}) {
            // Follows the page's own rule: of the ten bodies, the one of page 10 goes to the
            // design table only, so the live table gets nine.
            if (!design && !published) continue;
            addRow(c, design ? "VORPIX_BODIES_DESIGN" : "VORPIX_BODIES_LIVE",
                   {{"pageId", Variant(b.pageId)},
                    {"bodyId", s16(b.bodyId)},
                    {"bodyType", s16(1)},
                    {"feedId", s16(0)},
                    {"bodyText", Variant(b.html)}});
        }
    }
}

// The wizard's home page, in both copies, links to the pages and documents added here.
void linkHomePage(const std::shared_ptr<ado::Connection>& c) {
    // Replaces the text of body 1 of page 1 in both tables, so that the design and live copies
    // stay alike. The rows must exist already, because setColumns changes rows and does not add
    // them.
    for (const char* table : {"VORPIX_BODIES_DESIGN", "VORPIX_BODIES_LIVE"})
        setColumns(c, std::string("select * from ") + table + " where pageId = 1 and bodyId = 1", {{"bodyText", Variant(homeText)}});
}

// The site's picture library, which the editor's picture dialog lists: a harbour at the top
// and a lighthouse in the folder Coast (the files lie in wwwroot/images/01/).
void addPictures(const std::shared_ptr<ado::Connection>& c) {
    // The folder id 001 ties three things together: the group row below, the img_fldId of the
    // lighthouse and the first part of its file name.
    addRow(c, "VORPIX_IMAGES_FOLDERS", {{"fld_site", Variant("01")}, {"fld_id", Variant("001")}, {"fld_name", Variant("Coast")},
                                        {"fld_level", Variant(1)}, {"fld_parent", Variant("")}});
    // The type img keeps this row apart from the document folder that is also numbered 001, which
    // addVisitorsAndSettings adds with type doc and another group.
    addRow(c, "VORPIX_FOLDERS_GROUPS",
           {{"fld_type", Variant("img")}, {"fld_site", Variant("01")}, {"fld_id", Variant("001")}, {"groupId", s16(0)}});
    // An empty img_fldId puts the picture at the top of the library, and its file name then has no
    // folder in front.
    addRow(c, "VORPIX_IMAGES", {{"img_site", Variant("01")}, {"img_title", Variant("Harbour")},
                                {"img_filename", Variant("harbour.png")}, {"img_size", Variant(132)},
                                {"img_width", s16(64)}, {"img_height", s16(40)}, {"img_fldId", Variant("")}});
    addRow(c, "VORPIX_IMAGES", {{"img_site", Variant("01")}, {"img_title", Variant("Lighthouse")},
                                {"img_filename", Variant("001/lighthouse.png")}, {"img_size", Variant(148)},
                                {"img_width", s16(40)}, {"img_height", s16(64)}, {"img_fldId", Variant("001")}});
}

// What the tests need beyond the wizard's demo site: the login and module templates, the
// applications, the search page's settings, metadata, a document and the pictures.
void addDesign(const std::shared_ptr<ado::Connection>& c) {
    // Number 2 is what the login page names as its content template; a change here must be made in
    // the pages table as well.
    addRow(c, "VORPIX_TEMPLATES", {{"tpl_id", s16(2)}, {"tpl_site", Variant("01")}, {"tpl_lang", Variant("en")},
                                   {"tpl_name", Variant("Login")}, {"tpl_description", Variant("")},
                                   {"tpl_filename", Variant("login.html")}, {"tpl_system", s16(0)}});
    // The module templates of the menu and the newsflash that every page shows.
    addRow(c, "VORPIX_TEMPLATES", {{"tpl_id", s16(3)}, {"tpl_site", Variant("01")}, {"tpl_lang", Variant("en")},
                                   {"tpl_name", Variant("Menu")}, {"tpl_description", Variant("")},
                                   {"tpl_filename", Variant("menu.html")}, {"tpl_system", s16(1)}});
    // Number 4 is the templateId of the newsflash rows in addModules, as 3 is that of the menu
    // rows.
    addRow(c, "VORPIX_TEMPLATES", {{"tpl_id", s16(4)}, {"tpl_site", Variant("01")}, {"tpl_lang", Variant("en")},
                                   {"tpl_name", Variant("Newsflash")}, {"tpl_description", Variant("")},
                                   {"tpl_filename", Variant("newsflash.html")}, {"tpl_system", s16(1)}});
    // Applications 1 and 2 are the numbers that pages 8 and 11 carry in their application field.
    addRow(c, "VORPIX_APPLICATIONS", {{"app_id", s16(1)}, {"app_name", Variant("Guest book")}, {"app_description", Variant("")},
                                      {"app_href_public", Variant("/apps/guestbook.html")}, {"app_href_admin", Variant("")},
                                      {"app_href_publish", Variant("")}, {"app_system", s16(0)}});
    addRow(c, "VORPIX_APPLICATIONS", {{"app_id", s16(2)}, {"app_name", Variant("Search")}, {"app_description", Variant("")},
                                      {"app_href_public", Variant("/vorpix_search/search.asp")}, {"app_href_admin", Variant("")},
                                      {"app_href_publish", Variant("")}, {"app_system", s16(0)}});
    // The search page's settings: this website's pages and documents, ten results a page, words
    // found by their stem.
    addRow(c, "VORPIX_SEARCH", {{"search_pageId", Variant(11)}, {"search_maxResults", s16(100)},
                                {"search_resultsPerPage", s16(10)}, {"search_security", s16(1)}, {"search_match", s16(0)},
                                {"search_wordLength", s16(2)}, {"search_derivation", s16(3)}, {"search_sortOrder", s16(1)},
                                {"search_properties", Variant("all")}, {"search_includePages", s16(3)},
                                {"search_pageScopes", Variant("")}, {"search_includeDocuments", s16(3)},
                                {"search_documentScopes", Variant("")}, {"search_includeDocumentTypes", s16(1)},
                                {"search_documentTypes", Variant("")}, {"search_catalogName", Variant("web")},
                                {"search_catalogLocation", s16(0)}, {"search_serverName", Variant("")},
                                {"search_webshare", Variant("")}});
    // Defines the metadata field as number 1; the two rows after it give the home page a value for
    // that number, one in each copy.
    addRow(c, "VORPIX_METADATA", {{"metaData_id", s16(1)}, {"metaData_site", Variant("01")},
                                  {"metaData_name", Variant("description")}, {"metaData_description", Variant("")}});
    for (const char* copy : {"VORPIX_PAGES_METADATA_DESIGN", "VORPIX_PAGES_METADATA_LIVE"})
        addRow(c, copy, {{"metaData_pageId", Variant(1)}, {"metaData_id", s16(1)}, {"metaData_inherited", s16(0)},
                         {"metaData_value", Variant("The Vorpix demo site")}});
    // The file type txt is the key that the document row below repeats in doc_type.
    addRow(c, "VORPIX_MIMETYPES", {{"filetype", Variant("txt")}, {"mimetype", Variant("text/plain")}});
    // The file name is the one the home page links to as file(welcome.txt). Its empty folder id
    // means the top document folder, which addVisitorsAndSettings opens to group 1.
    addRow(c, "VORPIX_DOCUMENTS", {{"docId", Variant(1)}, {"doc_site", Variant("01")}, {"doc_type", Variant("txt")},
                                   {"doc_title", Variant("Welcome")}, {"doc_filename", Variant("welcome.txt")},
                                   {"doc_size", Variant(57)}, {"doc_fldId", Variant("")}});
    addPictures(c);
}

// The home page's menu (one level below the website) and newsflash 1 over the board's category News.
void addModules(const std::shared_ptr<ado::Connection>& c) {
    for (const char* copy : {"VORPIX_DYNMENU_DESIGN", "VORPIX_DYNMENU_LIVE"})
        addRow(c, copy, {{"site", Variant("01")}, {"lang", Variant("en")}, {"pageId", Variant(1)},
                         {"minLevels", s16(1)}, {"maxLevels", s16(1)}, {"templateId", s16(3)}, {"display", s16(1)},
                         {"extranet", s16(0)}, {"deleted", s16(0)}, {"modified", s16(0)}});
    // Both passes write the same values, so the design and live copies agree. The rows form a
    // chain: newsflash 1, its link to category 1, the category itself and one item in it.
    for (bool design : {true, false}) {
        addRow(c, design ? "VORPIX_NEWSFLASH_DESIGN" : "VORPIX_NEWSFLASH_LIVE",
               {{"nf_id", s16(1)}, {"id", s16(1)}, {"title", Variant("News")}, {"site", Variant("01")},
                {"lang", Variant("en")}, {"itemOrder", s16(1)}, {"itemLength", s16(-1)}, {"numberOfItems", s16(3)},
                {"mode", Variant("A")}, {"templateId", s16(4)}, {"imageAlignment", s16(4)}, {"imageWidth", s16(0)},
                {"imageHeight", s16(0)}, {"deleted", s16(0)}, {"modified", s16(0)}});
        // Joins the newsflash (nf_Id 1) to the board category (msgB_id 1); both numbers must match
        // the rows written before and after this one.
        addRow(c, design ? "VORPIX_NEWSFLASH_CATEGORIES_DESIGN" : "VORPIX_NEWSFLASH_CATEGORIES_LIVE",
               {{"nf_Id", s16(1)}, {"msgB_id", s16(1)}});
        addRow(c, design ? "VORPIX_MSGB_CATEGORIES_DESIGN" : "VORPIX_MSGB_CATEGORIES_LIVE",
               {{"msgB_id", s16(1)}, {"msgB_site", Variant("01")}, {"msgB_lang", Variant("en")},
                {"msgB_catId", Variant("01")}, {"msgB_catTitle", Variant("News")}, {"msgB_catDesc", Variant("")},
                {"msgB_parent", Variant("")}, {"msgB_online", s16(1)}, {"msgB_itemOrder", s16(1)},
                {"msgB_archiveAfter", s16(0)}, {"msgB_archiveVisible", s16(0)}, {"msgB_linkText", Variant("")},
                {"msgB_imageAlignment", s16(4)}, {"msgB_imageWidth", s16(0)}, {"msgB_imageHeight", s16(0)},
                {"msgB_newsflash", s16(1)}, {"msgB_pageSize", s16(10)}, {"msgB_nfDesc", s16(0)}});
        // The item belongs to the category through msgB_id 1 and msgB_catId 01. Its online date
        // lies in 2000 and its archive date in 2999, so the demo does not depend on the day it is
        // made.
        addRow(c, design ? "VORPIX_MSGB_ITEMS_DESIGN" : "VORPIX_MSGB_ITEMS_LIVE",
               {{"msgB_itemId", Variant(1)}, {"msgB_site", Variant("01")}, {"msgB_lang", Variant("en")},
                {"msgB_catId", Variant("01")}, {"msgB_id", Variant(1)}, {"msgB_itemTitle", Variant("Menus & newsflash")},
                {"msgB_itemLink", Variant("")}, {"msgB_itemLinkText", Variant("")}, {"msgB_itemImage", Variant("")},
                {"msgB_itemDate", Variant("20261201")}, {"msgB_onlineDate", Variant("20000101")},
                {"msgB_archiveDate", Variant("29991231")}, {"msgB_itemNewsflash", s16(1)}, {"msgB_itemOnline", s16(1)},
                {"msgB_itemDesc", Variant("Every page shows the site's menu and this newsflash.")}});
    }
    // Sets the two flags that the shared column lists above leave out, in the design tables only.
    // There is no where clause, so the statement reaches the whole table and has to run after the
    // rows are added.
    c->Execute("update VORPIX_MSGB_CATEGORIES_DESIGN set msgB_modified = 0, msgB_deleted = 0");
    c->Execute("update VORPIX_MSGB_ITEMS_DESIGN set msgB_modified = 0, msgB_deleted = 0");
}

// The visitor group Members with its visitor ann, beside the wizard's groups 0 and 1.
void addVisitorsAndSettings(const std::shared_ptr<ado::Connection>& c) {
    // Group 2 is the group that page 5 names in the pages table. Its entry page is that same
    // members' page, and its exit page is the home page.
    addRow(c, "VORPIX_USERGROUPS", {{"groupId", s16(2)}, {"name", Variant("Members")}, {"description", Variant("")},
                                    {"entryPage", Variant(5)}, {"exitPage", Variant(1)}});
    // The password column takes the result of visitorPasswordHash, not the typed word, so a
    // changed demo password has to go through the same function.
    addRow(c, "VORPIX_USERS", {{"userId", Variant(1)}, {"username", Variant("ann")}, {"password", Variant(vorpix::rights::visitorPasswordHash("demo"))},
                               {"lastname", Variant("Member")}, {"firstname", Variant("Ann")},
                               {"validFrom", Variant("")}, {"validTo", Variant("")}});
    // Puts user 1 into group 2; without this row, ann would exist but not belong to Members.
    addRow(c, "VORPIX_GROUPS_USERS", {{"groupId", s16(2)}, {"userId", Variant(1)}});
    // The document folders get their groups here: the top folder, with an empty id, goes to group
    // 1, everybody, and folder 001 to group 2, Members.
    addRow(c, "VORPIX_FOLDERS_GROUPS", {{"fld_type", Variant("doc")}, {"fld_site", Variant("01")}, {"fld_id", Variant("")}, {"groupId", s16(1)}});
    addRow(c, "VORPIX_FOLDERS_GROUPS",
           {{"fld_type", Variant("doc")}, {"fld_site", Variant("01")}, {"fld_id", Variant("001")}, {"groupId", s16(2)}});
    // Visitor access control and document security on, links checked at publishing.
    for (const char* parameter : {"vorpix_extranet", "vorpix_doc_security"})
        setColumns(c, std::string("select * from VORPIX_SETUP where loginId = 0 and parameter = '") + parameter + "'",
                   {{"value", Variant("1")}});
    // This setting is added as a new row, while the two above are changed in place and so must
    // exist already. It carries loginId 0, the value by which those two are found.
    addRow(c, "VORPIX_SETUP", {{"parameter", Variant("vorpix_hyperlink_check")}, {"value", Variant("1")},
                               {"dataType", Variant("B")}, {"loginId", s16(0)}});
}

}  // namespace

// Builds in memory what a web request would supply (application, session, request, response and
// server), so that the site's own search code can run from a program. The database rows must be in
// place first, since the mirror is made from the live pages.
void writeDemoSearchMirror(const fs::path& folder, const std::shared_ptr<ado::Connection>& connection) {
    auto application = std::make_shared<asp::MemoryApplication>();
    // Copies the values of the installation's global.asa into the application object, before the
    // context is built and Setup initialises the application from it.
    for (const auto& s : vorpix::readGlobalAsa(folder / "global.asa")) application->SetValue(s.key, s.value);
    // Publishing writes the mirror for an administrator: the demo's pages were published by login 1.
    auto session = std::make_shared<asp::MemorySession>("demo");
    session->SetValue("vorpix_loginId", Variant(std::int16_t(1)));
    auto context = std::make_shared<asp::ObjectContext>(session, application,
                                                        std::make_shared<asp::MemoryRequest>(asp::RequestData{}),
                                                        std::make_shared<asp::MemoryResponse>(session),
                                                        std::make_shared<asp::MemoryServer>());
    // Named so that it lasts to the end of the function; an unnamed object would be destroyed at
    // once, before the setup and search calls below.
    asp::ObjectContext::Scope scope(context);
    vorpix::Setup(context).initApplication();
    vorpix::Search search(context);
    // The search works on the caller's connection, wrapped as an object in a Variant; no second
    // one is opened here.
    search.connect(Variant(platform::com::ObjectRef(connection)));
    // The text "0" is the answer for success; anything else is turned into an exception, so a
    // caller cannot miss the failure.
    if (search.initializePages("") != "0") throw std::runtime_error("the demo's search mirror cannot be written");
}


// Expects a database that already holds the home page and the settings rows, and none of the rows
// added here: nothing checks for existing ones, so it is meant to run once. The steps refer to
// each other by fixed numbers for templates, applications, pages and groups. An error in any step
// ends the run at that point, and taking back the earlier rows is left to the caller's
// transaction.
void addDemoRows(const std::shared_ptr<ado::Connection>& c) {
    linkHomePage(c);
    addDesign(c);
    addPages(c);
    addModules(c);
    addVisitorsAndSettings(c);
}

}  // namespace tools::setup
