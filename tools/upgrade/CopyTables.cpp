// CopyTables.cpp - the descriptors of the copied tables, written as column lists.
//
// A column is written name:form (n t u s d); name:form<source reads another source field, and
// name:=text writes that constant for every row.
#include "tools/upgrade/CopyTables.h"

#include <sstream>

#include "platform/com/NoCase.h"

namespace tools::upgrade {

namespace {

// Turns compact column lists into the descriptors that drive the copy of each table. Each entry of
// the rows array pairs a table name with a text of column words; build walks the entries, cuts
// each text at white space and has parseColumn make one CopyColumn of each word. copyTables does
// this once, on its first call, and keeps the result for the rest of the run; copyTableNamed
// searches that same list. The order of the entries carries over into the result, so it settles
// the order of the steps.
struct Row {
    const char* table;
    // Becomes identityInsert, by which copyTable switches identity_insert on around the inserts so
    // that the old ids are kept. SQL Server refuses that switch for a table without an identity
    // column, and refuses explicit ids when it is off, so the flag must match the new table.
    bool identity;
    // Words are separated by white space, so a single word, a constant included, cannot hold a
    // blank.
    const char* columns;
    // The column by which the date pass sorts both sides and pairs their rows. An entry with d
    // columns names it, and its values must be unique, or equal keys could pair different rows
    // unnoticed.
    const char* dateKey = "";
};

// The page tables share their first nineteen columns and their last three.
#define PAGE_HEAD                                                                                         \
    "pageId:n site:t lang:t nodeId:t Parent:t orderId:n Type:t Title:u baseTemplate:n template:n "       \
    "stylesheet:n application:n app_param_public:t app_param_admin:t app_system_folder:n navigation:t " \
    "previous:n Next:n up:n "
// The closing blank matters, because the compiler joins adjacent literals with nothing between
// them. Without it the design table would get the single word
// "forum_archiveVisible:nforum_modified:n", which parseColumn reads as forum_archiveVisible with
// form n, and forum_modified would drop out of the copy without an error.
#define FORUM_HEAD                                                                                      \
    "forum_id:n forum_site:t forum_lang:t forum_reference:t forum_name:u forum_desc:u forum_hotperiod:n " \
    "forum_reactionsOnline:t forum_archiveAfter:n forum_archiveVisible:n "
// The design table puts forum_modified and forum_deleted in front of this part, while the live
// table goes straight on from the head.
#define FORUM_TAIL "forum_sendEmail:n forum_emailFrom:u forum_emailSubject:u forum_pageSize:n"
#define MSGB_CAT_HEAD                                                                                         \
    "msgB_id:n msgB_site:t msgB_lang:t msgB_catId:t msgB_catTitle:u msgB_catDesc:u msgB_parent:t msgB_online:n " \
    "msgB_itemOrder:n msgB_archiveAfter:n msgB_archiveVisible:n msgB_linkText:u msgB_imageAlignment:n "          \
    "msgB_imageWidth:n msgB_imageHeight:n msgB_newsflash:n "
// msgB_id has form t here but n in the category tables: a NULL is then written as the empty text,
// or as 0 in a number column, where form n would raise an error.
#define MSGB_ITEM_HEAD                                                                                     \
    "msgB_itemId:n msgB_site:t msgB_lang:t msgB_catId:t msgB_id:t msgB_itemTitle:u msgB_itemLink:u "        \
    "msgB_itemLinkText:u msgB_itemImage:u msgB_itemDate:t msgB_onlineDate:t msgB_archiveDate:t "           \
    "msgB_itemNewsflash:n msgB_itemOnline:n "
// Serves the design and the live table alike, which differ only in the identity flag, so a column
// added here must exist in both.
#define NEWSFLASH                                                                                         \
    "nf_id:n id:n title:u site:t lang:t itemOrder:n itemLength:n numberOfItems:n mode:t templateId:n "   \
    "imageAlignment:n imageWidth:n imageHeight:n deleted:n modified:n"
#define DYNMENU "site:t lang:t pageId:n minLevels:n maxLevels:n templateId:n display:n deleted:n modified:n extranet:n"
#define BODIES "pageId:n bodyId:n bodyType:n feedId:n bodyText:t"
#define FOLDERS "fld_site:t fld_id:t fld_name:u fld_level:n fld_parent:t"
#define PAGE_METADATA "metaData_pageId:n metaData_id:n metaData_inherited:n metaData_value:u"

// Each name stands for the table in the old and in the new database, and the column names are
// those of the new one unless a < gives another source. Where a design and live pair differs in
// the identity flag, the design table is the one that has it.
const Row rows[] = {
    {"VORPIX_ADVANCED_RIGHTS", false, "advId:n roleId:n site:t lang:t viewAccess:n editAccess:n"},
    {"VORPIX_APPLICATIONS", true,
     "app_id:n app_name:u app_description:u app_href_public:u app_href_admin:u app_href_publish:u app_system:n lock:t"},
    {"VORPIX_AUDIT_TRAIL", true,
     "trailId:n loginId:n loginName:u pageId:n pageTitle:u nodeId:t advId:n action:u description:u date:t time:t"},
    {"VORPIX_BASETEMPLATES", true,
     "btpl_id:n btpl_site:t btpl_lang:t btpl_name:u btpl_description:u btpl_filename:u lock:t"},
    {"VORPIX_BODIES_DESIGN", false, BODIES},
    {"VORPIX_BODIES_LIVE", false, BODIES},
    {"VORPIX_DOCUMENTS", true, "docId:n doc_site:t doc_type:t doc_title:u doc_filename:u doc_size:n doc_fldId:t"},
    {"VORPIX_DOCUMENTS_FOLDERS", false, FOLDERS},
    {"VORPIX_DYNMENU_DESIGN", false, DYNMENU},
    {"VORPIX_DYNMENU_LIVE", false, DYNMENU},
    {"VORPIX_EDIT_RIGHTS", false, "roleId:n site:t lang:t onOff:n move:n edit:n approve:n publish:n scope:t"},
    {"VORPIX_FEEDS_HTML", true,
     "feedId:n feedSite:t feedLang:t feedName:u feedDescription:u feedURL:u feedFile:u feedParameters:u lock:t"},
    {"VORPIX_FEEDS_XML", true,
     "feedId:n feedSite:t feedLang:t feedName:u feedDescription:u feedURL_XML:u feedURL_XSL:u feedFile_XML:u "
     "feedFile_XSL:u feedParameters:u feedPreserveWhiteSpace:n lock:t"},
    {"VORPIX_FOLDERS_GROUPS", false, "fld_type:t fld_site:t fld_id:t groupId:n"},
    {"VORPIX_FORUM_DESIGN", true, FORUM_HEAD "forum_modified:n forum_deleted:n " FORUM_TAIL},
    {"VORPIX_FORUM_LIVE", false, FORUM_HEAD FORUM_TAIL},
    {"VORPIX_FORUM_REACTIONS", true,
     "reaction_id:n reaction_forumId:n reaction_topicId:n reaction_reference:t reaction_title:u reaction_text:u "
     "reaction_name:u reaction_email:u reaction_send:n reaction_online:n reaction_date:t reaction_parent:t "
     "reaction_emailSent:n"},
    {"VORPIX_FORUM_TOPICS", false,
     "topic_forumId:n topic_id:n topic_title:u topic_text:u topic_name:u topic_email:u topic_send:n topic_online:n "
     "topic_dateCreation:t topic_dateLastReaction:t"},
    {"VORPIX_GROUPS_USERS", false, "groupId:n userId:n"},
    {"VORPIX_IMAGES", true,
     "imgId:n img_site:t img_title:u img_filename:u img_size:n img_width:n img_height:n img_fldId:t"},
    {"VORPIX_IMAGES_FOLDERS", false, FOLDERS},
    // Every content language starts out with the character set of id 16 of the new database.
    {"VORPIX_LANGUAGES", true, "lang_id:n lang:t name:u charset_id:=16 lock:t"},
    {"VORPIX_LOGGING", false, "site:t lang:t nodeId:t yyyymmdd:t yyyy:n mm:n dd:n hits:n uniqueHits:n"},
    {"VORPIX_LOGINS", true,
     "loginId:n username:u password:u Name:u job:u email:u Heraldon:n validFrom:t validTo:t sessionId:t "
     "ipAddress:t time:t currentSite:t siteLock:t lock:t Date:d",
     "loginId"},
    {"VORPIX_MAILFORM", false, "pageId:n email:u subject:u nextPage:n alpha:n"},
    {"VORPIX_MAILFORM_OPTIONS", true, "optId:n pageId:n boxId:n optionDesc:u email:u defaultOption:n"},
    {"VORPIX_METADATA", true, "metaData_id:n metaData_site:t metaData_name:u metaData_description:u lock:t"},
    {"VORPIX_MIMETYPES", false, "filetype:t mimetype:t"},
    {"VORPIX_MSGB_CATEGORIES_DESIGN", true, MSGB_CAT_HEAD "msgB_modified:n msgB_deleted:n msgB_pageSize:n msgB_nfDesc:n"},
    {"VORPIX_MSGB_CATEGORIES_LIVE", false, MSGB_CAT_HEAD "msgB_pageSize:n msgB_nfDesc:n"},
    {"VORPIX_MSGB_ITEMS_DESIGN", true, MSGB_ITEM_HEAD "msgB_modified:n msgB_deleted:n msgB_itemDesc:u"},
    {"VORPIX_MSGB_ITEMS_LIVE", false, MSGB_ITEM_HEAD "msgB_itemDesc:u"},
    {"VORPIX_NEWSFLASH_CATEGORIES_DESIGN", false, "nf_Id:n msgB_id:n"},
    {"VORPIX_NEWSFLASH_CATEGORIES_LIVE", false, "nf_Id:n msgB_id:n"},
    {"VORPIX_NEWSFLASH_DESIGN", true, NEWSFLASH},
    {"VORPIX_NEWSFLASH_LIVE", false, NEWSFLASH},
    {"VORPIX_PAGES_DESIGN", true,
     PAGE_HEAD "onlineFrom:t onlineTo:t editStatus:t lockStatus:n deleteStatus:n approveStatus:n editor:t lockedBy:t "
               "deletedBy:t approvedBy:t breadcrumb:n dynMenu:n loginPage:n Heraldon:n "
               "editingDate:d lockingDate:d deletingDate:d approvingDate:d",
     "pageId"},
    {"VORPIX_PAGES_GROUPS_DESIGN", false, "pageId:n groupId:n"},
    {"VORPIX_PAGES_GROUPS_LIVE", false, "pageId:n groupId:n"},
    {"VORPIX_PAGES_LIVE", false,
     PAGE_HEAD "online:t onlineFrom:t onlineTo:t author:t publisher:t breadcrumb:n dynMenu:n loginPage:n "
               "authoringDate:d publishingDate:d",
     "pageId"},
    {"VORPIX_PAGES_METADATA_DESIGN", false, PAGE_METADATA},
    {"VORPIX_PAGES_METADATA_LIVE", false, PAGE_METADATA},
    {"VORPIX_ROLES", true, "roleId:n roleName:u roleDesc:u lock:t"},
    {"VORPIX_ROLES_LOGINS", false, "roleId:n loginId:n"},
    {"VORPIX_SEARCH", false,
     "search_pageId:n search_maxResults:n search_resultsPerPage:n search_security:n search_match:n "
     "search_wordLength:n search_derivation:n search_sortOrder:n search_properties:u search_includePages:n "
     "search_pageScopes:t search_includeDocuments:n search_documentScopes:t search_includeDocumentTypes:n "
     "search_documentTypes:t search_catalogName:u search_catalogLocation:n search_serverName:u search_webshare:u"},
    {"VORPIX_SEARCH_LOG", false, "search_pageId:n search_word:u search_count:n"},
    {"VORPIX_SERVERS", true, "serverId:n serverName:u serverDescription:u serverIP:t lock:t"},
    {"VORPIX_SETUP", false, "parameter:t value:u dataType:t loginId:n"},
    {"VORPIX_SITES", true, "site_id:n site:t name:u description:u lock:t"},
    {"VORPIX_SITES_LANGUAGES", false, "site:t lang:t title:u lock:t"},
    {"VORPIX_STYLESHEETS", true, "ss_id:n ss_site:t ss_lang:t ss_name:u ss_description:u ss_filename:u lock:t"},
    {"VORPIX_TEMPLATES", true,
     "tpl_id:n tpl_site:t tpl_lang:t tpl_name:u tpl_description:u tpl_filename:u tpl_system:n lock:t"},
    {"VORPIX_USERGROUPS", true, "groupId:n name:u description:u entryPage:n exitPage:n lock:t"},
    // The 3.0 table names the job title "function"; every visitor text is required (form s), a NULL
    // arriving as the empty text.
    {"VORPIX_USERS", true,
     "userId:n username:s password:s lastname:s firstname:s company:s functie:s<function address:s zipcode:s "
     "city:s country:s phone:s fax:s mobile:s email:s description:s validFrom:s validTo:s lock:s"},
};

// Splits a word at its first colon, which must be there: the name stands before it, the form and
// its extras after it. The letters and column names are not checked here, so a misspelt name first
// shows when the copy runs.
CopyColumn parseColumn(const std::string& word) {
    CopyColumn c;
    const auto colon = word.find(':');
    c.name = word.substr(0, colon);
    const std::string rest = word.substr(colon + 1);
    // For "charset_id:=16" the rest is "=16" and the constant becomes "16". It goes into the
    // insert statement as it stands, so a text constant would have to bring its own quotes.
    if (rest[0] == '=') {
        c.form = ValueForm::constant;
        c.constant = rest.substr(1);
        return c;
    }
    // The position of a letter is used as the value of the enum, n being 0 and d being 4, so
    // ValueForm must list its forms in this same order and the letter must be one of these five.
    static const std::string letters = "ntusd";
    c.form = static_cast<ValueForm>(letters.find(rest[0]));
    // For "functie:s<function" the rest is "s<function", so the form is s, the source field is
    // function and the target column stays functie. The length test leaves the source unset when
    // nothing follows the <.
    if (rest.size() > 2 && rest[1] == '<') c.source = rest.substr(2);
    return c;
}

std::vector<TableCopy> build() {
    std::vector<TableCopy> tables;
    for (const Row& r : rows) {
        // The values are matched to the members of TableCopy by position, so reordering that
        // struct means changing this line too. The empty braces are the column list, filled next.
        TableCopy t{r.table, r.identity, {}, r.dateKey};
        std::istringstream words(r.columns);
        // Extraction skips runs of white space of any length, so extra blanks where macros and
        // literals meet do no harm. Columns keep their written order, which becomes their order in
        // the insert statement.
        for (std::string w; words >> w;) t.columns.push_back(parseColumn(w));
        tables.push_back(std::move(t));
    }
    return tables;
}

}  // namespace

// The list is never changed after it is built, so references to it, and the pointers that
// copyTableNamed hands out, stay good until the program ends.
const std::vector<TableCopy>& copyTables() {
    static const std::vector<TableCopy> tables = build();
    return tables;
}

// Walks the descriptors from the first on and returns a pointer into the shared list, which the
// caller must not delete.
const TableCopy* copyTableNamed(std::string_view table) {
    for (const TableCopy& t : copyTables())
        if (platform::com::iequals(t.table, table)) return &t;
    return nullptr;
}

}  // namespace tools::upgrade
