// SchemaTables.cpp - the description of every table: names, kinds and identity columns.
#include "cms/core/Schema.h"

#include "platform/com/NoCase.h"

namespace vorpix {

namespace {

using K = ColumnKind;
using platform::ado::Engine;

// The third member is the identity flag, and it is the one difference between col and identity.
// Code that decides it at run time, as the design and live loops below do, writes the braces
// itself instead of calling either.
SchemaColumn col(std::string name, ColumnKind kind) { return {std::move(name), kind, false}; }
SchemaColumn identity(std::string name, ColumnKind kind) { return {std::move(name), kind, true}; }

// The last member, apart, starts as false here. A table that needs it gets it set on the returned
// value before it joins the list, as VORPIX_LOGGING, VORPIX_AUDIT_TRAIL and VORPIX_AUDIT_TAKEN do.
SchemaTable make(std::string name, std::vector<SchemaColumn> columns, std::vector<SchemaIndex> indexes = {}) {
    return SchemaTable{std::move(name), std::move(columns), std::move(indexes), false};
}

// A hash index on PostgreSQL.
SchemaIndex hashIndex(std::string column) {
    // The braces give the column and the engine; hashed is set by name afterwards. PostgreSQL's
    // hash indexes take a single column and answer equality tests only, so this helper accepts one
    // name and does not serve ranges or sorting.
    SchemaIndex ix{{std::move(column)}, Engine::PostgreSQL};
    ix.hashed = true;
    return ix;
}

// The page tables: the design copy holds the workflow columns, the live copy the online switch
// and who published; both keep the listed order.
SchemaTable pages(bool design) {
    // The values are bits, so DL = 3 is D | L and one AND tells whether a column belongs to a
    // copy. A further copy would need the value 4, not 3.
    enum Copy { D = 1, L = 2, DL = 3 };
    struct Entry {
        const char* name;
        ColumnKind kind;
        int copy;
    };
    // The order of the entries becomes the column order of both tables. The third value of an
    // entry decides which copy gets the column, so moving a column between copies means changing
    // that value and nothing else here.
    static const Entry entries[] = {
        {"pageId", K::Id, DL},           {"site", K::Text, DL},          {"lang", K::Text, DL},
        {"nodeId", K::Key, DL},          {"Parent", K::Key, DL},        {"orderId", K::Short, DL},
        {"Type", K::SystemCode, DL},     {"Title", K::UnicodeText, DL},  {"baseTemplate", K::Short, DL},
        {"template", K::Short, DL},      {"stylesheet", K::Short, DL},   {"application", K::Short, DL},
        {"app_param_public", K::Text, DL}, {"app_param_admin", K::Text, DL}, {"app_system_folder", K::Id, DL},
        {"navigation", K::Code, DL},     {"previous", K::Id, DL},        {"Next", K::Id, DL},
        {"up", K::Id, DL},               {"online", K::Flag, L},         {"onlineFrom", K::Day, DL},
        {"onlineTo", K::Day, DL},        {"author", K::LoginId, L},      {"publisher", K::LoginId, L},
        {"editStatus", K::Code, D},      {"lockStatus", K::Flag, D},     {"deleteStatus", K::Flag, D},
        {"approveStatus", K::Flag, D},   {"editor", K::LoginId, D},      {"lockedBy", K::LoginId, D},
        {"deletedBy", K::LoginId, D},    {"approvedBy", K::LoginId, D},  {"breadcrumb", K::Flag, DL},
        {"dynMenu", K::Flag, DL},        {"loginPage", K::Id, DL},       {"Heraldon", K::Flag, D},
        {"editingDate", K::DateTime, D}, {"lockingDate", K::DateTime, D}, {"deletingDate", K::DateTime, D},
        {"approvingDate", K::DateTime, D}, {"authoringDate", K::DateTime, L}, {"publishingDate", K::DateTime, L},
    };
    std::vector<SchemaColumn> columns;
    for (const auto& e : entries) {
        // For the live copy the mask is 2: "online" (2 & 2 = 2) stays, "editStatus" (1 & 2 = 0) is
        // skipped and "pageId" (3 & 2 = 2) stays. For the design copy the mask is 1, which
        // reverses the first two.
        if (!(e.copy & (design ? D : L))) continue;
        // Only the design copy hands out page ids. In the live copy pageId is an ordinary column,
        // so whoever writes a live row must supply the id. The string_view makes this a comparison
        // of text; two const char pointers would compare addresses.
        columns.push_back({e.name, e.kind, design && std::string_view(e.name) == "pageId"});
    }
    // One page at a tree path in each copy; the design copy's page id is its identity (a key of
    // its own on PostgreSQL, SQLite's row id besides its index). A parent's children are read in
    // order. On PostgreSQL the public road's many lookups by path and by id go through hash
    // indexes (the key on the path stays for its refusal and the reads by range).
    return make(design ? "VORPIX_PAGES_DESIGN" : "VORPIX_PAGES_LIVE", std::move(columns),
                {{{"nodeId"}, std::nullopt, true},
                 {{"Parent", "orderId"}},
                 {{"pageId"}, Engine::SQLite},
                 hashIndex("nodeId"),
                 hashIndex("pageId")});
}

// Templates, style sheets and base templates share one shape with their own prefix.
SchemaTable registry(std::string name, const std::string& p, bool templates) {
    // The prefix is put in front of the shared names, so "tpl_" gives tpl_id, tpl_site and so on,
    // while "ss_" gives ss_id and ss_site. A column added here appears in all three registry
    // tables.
    std::vector<SchemaColumn> columns = {identity(p + "id", K::Short),         col(p + "site", K::Text),
                                         col(p + "lang", K::Text),              col(p + "name", K::UnicodeText),
                                         col(p + "description", K::UnicodeText), col(p + "filename", K::UnicodeText)};
    // The flag goes in before "lock", so "lock" stays the last column whether or not the table has
    // the flag. "lock" itself carries no prefix, unlike the other columns.
    if (templates) columns.push_back(col(p + "system", K::Flag));
    columns.push_back(col("lock", K::Text));
    return make(std::move(name), std::move(columns));
}

// Folder ids are text and not an identity, so the code that makes a folder must supply fld_id.
// Without an identity column the table also gets no unique index from withIdentityKeys.
SchemaTable uploadFolders(std::string name) {
    return make(std::move(name), {col("fld_site", K::Text), col("fld_id", K::Text), col("fld_name", K::UnicodeText),
                                  col("fld_level", K::Integer), col("fld_parent", K::Text)});
}

// Builds the whole list once, for Schema::tables(). The order of the push_back calls is the order
// in which a walk over tables() meets the tables. The identity indexes for PostgreSQL are not
// written here, since withIdentityKeys adds them afterwards.
std::vector<SchemaTable> describe() {
    std::vector<SchemaTable> t;

    // Pages, bodies, page groups and metadata, hits, mail forms, search.
    t.push_back(pages(true));
    t.push_back(pages(false));
    for (const char* copy : {"DESIGN", "LIVE"})
        t.push_back(make(std::string("VORPIX_BODIES_") + copy,
                         {col("pageId", K::Id), col("bodyId", K::Short), col("bodyType", K::Short),
                          col("feedId", K::Short), col("bodyText", K::Text)},
                         {{{"pageId"}}}));
    // The live copy's groups are also counted by visitor group (is any page secured?).
    for (const char* copy : {"DESIGN", "LIVE"}) {
        // Each engine gets its own index for reading a page's groups. On SQLite the pair covers
        // both columns of the table, so such a read is answered from the index alone; PostgreSQL
        // uses the hash index on pageId.
        std::vector<SchemaIndex> indexes{{{"pageId", "groupId"}, Engine::SQLite}, hashIndex("pageId")};
        // An index that starts with pageId does not help a search by groupId alone, hence the
        // separate one. It names no engine, unlike the two above. The string_view is needed
        // because copy is a plain pointer.
        if (std::string_view(copy) == "LIVE") indexes.push_back({{"groupId"}});
        t.push_back(make(std::string("VORPIX_PAGES_GROUPS_") + copy, {col("pageId", K::Id), col("groupId", K::Short)},
                         std::move(indexes)));
    }
    for (const char* copy : {"DESIGN", "LIVE"})
        t.push_back(make(std::string("VORPIX_PAGES_METADATA_") + copy,
                         {col("metaData_pageId", K::Id), col("metaData_id", K::Short), col("metaData_inherited", K::Flag),
                          col("metaData_value", K::UnicodeText)},
                         {{{"metaData_pageId"}}}));
    // Hits are counted on every visit: on SQLite they live apart from the pages, so counting one
    // does not make every reader of the pages read its cache again. The page's tree path is a key
    // as in the pages' tables: each turn of counting looks its rows up by it.
    SchemaTable logging = make("VORPIX_LOGGING",
                               {col("site", K::Text), col("lang", K::Text), col("nodeId", K::Key), col("yyyymmdd", K::Day),
                                col("yyyy", K::Short), col("mm", K::Short), col("dd", K::Short), col("hits", K::Integer),
                                col("uniqueHits", K::Integer)},
                               {{{"nodeId", "yyyymmdd"}}, {{"yyyymmdd"}}});
    // The flag must be set before the move into the list, as the list holds its own table
    // afterwards. The second index above is needed besides the first because a search by day alone
    // cannot use an index that begins with nodeId.
    logging.apart = true;
    t.push_back(std::move(logging));
    t.push_back(make("VORPIX_MAILFORM", {col("pageId", K::Id), col("email", K::UnicodeText), col("subject", K::UnicodeText),
                                         col("nextPage", K::Id), col("alpha", K::Integer)}));
    // A page can have several option rows, each with its own optId. pageId is an ordinary column
    // here and repeats from row to row.
    t.push_back(make("VORPIX_MAILFORM_OPTIONS",
                     {identity("optId", K::Integer), col("pageId", K::Id), col("boxId", K::Integer),
                      col("optionDesc", K::UnicodeText), col("email", K::UnicodeText), col("defaultOption", K::Integer)}));
    // The row is tied to a page by search_pageId, but the description sets no key on it. Code that
    // saves the settings must itself see to it that a page has one row.
    t.push_back(make("VORPIX_SEARCH",
                     {col("search_pageId", K::Id), col("search_maxResults", K::Short),
                      col("search_resultsPerPage", K::Short), col("search_security", K::Short),
                      col("search_match", K::Short), col("search_wordLength", K::Short),
                      col("search_derivation", K::Short), col("search_sortOrder", K::Short),
                      col("search_properties", K::UnicodeText), col("search_includePages", K::Short),
                      col("search_pageScopes", K::Text), col("search_includeDocuments", K::Short),
                      col("search_documentScopes", K::Text), col("search_includeDocumentTypes", K::Short),
                      col("search_documentTypes", K::Text), col("search_catalogName", K::UnicodeText),
                      col("search_catalogLocation", K::Short), col("search_serverName", K::UnicodeText),
                      col("search_webshare", K::UnicodeText)}));
    t.push_back(make("VORPIX_SEARCH_LOG", {col("search_pageId", K::Id), col("search_word", K::UnicodeText),
                                           col("search_count", K::Integer)}));

    // People, rights, settings and the audit trail.
    t.push_back(make("VORPIX_LOGINS",
                     {identity("loginId", K::Short), col("username", K::UnicodeText), col("password", K::UnicodeText),
                      col("Name", K::UnicodeText), col("job", K::UnicodeText), col("email", K::UnicodeText),
                      col("Heraldon", K::Short), col("validFrom", K::Day), col("validTo", K::Day),
                      col("sessionId", K::Text), col("ipAddress", K::Text), col("time", K::Text),
                      col("currentSite", K::Text), col("siteLock", K::Text), col("lock", K::Text),
                      col("date", K::DateTime)}));
    t.push_back(make("VORPIX_ROLES", {identity("roleId", K::Short), col("roleName", K::UnicodeText),
                                      col("roleDesc", K::UnicodeText), col("lock", K::Text)}));
    // Links roles to logins, one row for each pair. loginId is of kind LoginId here, as in the
    // page tables and the audit trail, while VORPIX_LOGINS declares its identity as Short.
    t.push_back(make("VORPIX_ROLES_LOGINS", {col("roleId", K::Short), col("loginId", K::LoginId)}));
    t.push_back(make("VORPIX_EDIT_RIGHTS",
                     {col("roleId", K::Short), col("site", K::Text), col("lang", K::Text), col("onOff", K::Flag),
                      col("move", K::Flag), col("edit", K::Flag), col("approve", K::Flag), col("publish", K::Flag),
                      col("scope", K::Text)}));
    // advId is not an identity, so its values come from whoever fills the table, and
    // VORPIX_ADVANCED_RIGHTS refers to them. advTitle is of kind Id despite its name, so it cannot
    // hold the words of a title.
    t.push_back(make("VORPIX_ADVANCED",
                     {col("advId", K::Short), col("advLevel", K::Short), col("advReference", K::Text),
                      col("advTitle", K::Id), col("advIcon", K::Text), col("advProgram", K::Text),
                      col("advView", K::Flag), col("advEdit", K::Flag), col("advAudit", K::Flag)}));
    t.push_back(make("VORPIX_ADVANCED_RIGHTS",
                     {col("advId", K::Short), col("roleId", K::Short), col("site", K::Text), col("lang", K::Text),
                      col("viewAccess", K::Flag), col("editAccess", K::Flag)}));
    // The text columns are of kind Text here, whereas VORPIX_LOGINS uses UnicodeText for names and
    // passwords. userId is an Id rather than a Short, and VORPIX_GROUPS_USERS must keep the same
    // kind for its userId.
    t.push_back(make("VORPIX_USERS",
                     {identity("userId", K::Id), col("username", K::Text), col("password", K::Text),
                      col("lastname", K::Text), col("firstname", K::Text), col("company", K::Text),
                      col("functie", K::Text), col("address", K::Text), col("zipcode", K::Text), col("city", K::Text),
                      col("country", K::Text), col("phone", K::Text), col("fax", K::Text), col("mobile", K::Text),
                      col("email", K::Text), col("description", K::Text), col("validFrom", K::Day),
                      col("validTo", K::Day), col("lock", K::Text)}));
    // Ids 0 and 1 have a fixed meaning (ReservedGroups.h), so these two rows cannot be replaced by
    // rows with ids the identity hands out. nameReservedGroups reads and writes the name column
    // under the names given here.
    t.push_back(make("VORPIX_USERGROUPS", {identity("groupId", K::Short), col("name", K::UnicodeText),
                                           col("description", K::UnicodeText), col("entryPage", K::Id),
                                           col("exitPage", K::Id), col("lock", K::Text)}));
    t.push_back(make("VORPIX_GROUPS_USERS", {col("groupId", K::Short), col("userId", K::Id)}));
    t.push_back(make("VORPIX_FOLDERS_GROUPS", {col("fld_type", K::Code), col("fld_site", K::Text),
                                               col("fld_id", K::Text), col("groupId", K::Short)}));
    // Each row is one parameter of one login. The value is stored as text whatever its type, with
    // dataType beside it, so a new parameter needs a new row and no new column. The index serves
    // reading all parameters of a login together.
    t.push_back(make("VORPIX_SETUP", {col("parameter", K::Text), col("value", K::UnicodeText), col("dataType", K::Code),
                                      col("loginId", K::Short)},
                     {{{"loginId"}}}));
    SchemaTable audit = make("VORPIX_AUDIT_TRAIL",
                             {identity("trailId", K::Integer), col("loginId", K::LoginId),
                              col("loginName", K::UnicodeText), col("pageId", K::Id), col("pageTitle", K::UnicodeText),
                              col("nodeId", K::Text), col("advId", K::Id), col("action", K::UnicodeText),
                              col("description", K::UnicodeText), col("date", K::Day), col("time", K::Text)});
    // Apart from the id, the ten columns are the same, in name, kind and order, as those of
    // VORPIX_AUDIT_DUE below. A column added to one must be added to the other, or an entry
    // waiting there cannot carry it into the trail.
    audit.apart = true;
    t.push_back(std::move(audit));

    // Sites, languages, interface texts, design registry, files, feeds.
    t.push_back(make("VORPIX_SITES", {identity("site_id", K::Short), col("site", K::Text), col("name", K::UnicodeText),
                                      col("description", K::UnicodeText), col("lock", K::Text)}));
    t.push_back(make("VORPIX_LANGUAGES", {identity("lang_id", K::Short), col("lang", K::Text), col("name", K::UnicodeText),
                                          col("charset_id", K::Short), col("lock", K::Text)}));
    // Links sites and languages by their text codes, not by site_id and lang_id. Changing a code
    // in VORPIX_SITES or VORPIX_LANGUAGES therefore leaves the rows here pointing at the old one
    // unless they are changed too.
    t.push_back(make("VORPIX_SITES_LANGUAGES",
                     {col("site", K::Text), col("lang", K::Text), col("title", K::UnicodeText), col("lock", K::Text)}));
    // charset_id is not an identity, so withIdentityKeys gives it no index; the one on SQLite is
    // written out here. VORPIX_LANGUAGES refers to this id with the same kind, Short.
    t.push_back(make("VORPIX_CHARSETS",
                     {col("charset_id", K::Short), col("charset_name", K::Text), col("charset_label", K::Text),
                      col("charset_codepage", K::Integer)},
                     {{{"charset_id"}, Engine::SQLite}}));
    // lang_id is text here, but VORPIX_LANGUAGES has a column of the same name that is a Short
    // identity. The two are not interchangeable in a join.
    t.push_back(make("VORPIX_INTERFACE_LANGUAGES",
                     {col("id", K::Short), col("lang_id", K::Text), col("lang_name", K::UnicodeText),
                      col("lang_enabled", K::Flag), col("lang_default", K::Flag), col("lock", K::Text)}));
    {
        // One text column per interface language the installation can provide; the installation
        // fills 1 (English), 3 (German) and 4 (French).
        std::vector<SchemaColumn> vocab = {col("id", K::Integer), col("lang_label", K::Id)};
        // Counting starts at 1 and includes the last value, because the number is part of the
        // column name: n = 3 gives lang_vocab3, the German column. Raising kVocabularyColumns adds
        // columns at the end and leaves the earlier names as they are.
        for (int n = 1; n <= Schema::kVocabularyColumns; ++n)
            vocab.push_back(col("lang_vocab" + std::to_string(n), K::UnicodeText));
        // The index is on lang_label and not on id, so finding a text by its label does not read
        // the whole table.
        t.push_back(make("VORPIX_INTERFACE_VOCAB", std::move(vocab), {{{"lang_label"}}}));
    }
    t.push_back(make("VORPIX_APPLICATIONS",
                     {identity("app_id", K::Short), col("app_name", K::UnicodeText),
                      col("app_description", K::UnicodeText), col("app_href_public", K::UnicodeText),
                      col("app_href_admin", K::UnicodeText), col("app_href_publish", K::UnicodeText),
                      col("app_system", K::Flag), col("lock", K::Text)}));
    // The prefixes must match the column names that queries write out, such as tpl_id or
    // btpl_name. The last argument adds tpl_system, which the other two tables do not have.
    t.push_back(registry("VORPIX_TEMPLATES", "tpl_", true));
    t.push_back(registry("VORPIX_STYLESHEETS", "ss_", false));
    t.push_back(registry("VORPIX_BASETEMPLATES", "btpl_", false));
    t.push_back(make("VORPIX_METADATA", {identity("metaData_id", K::Short), col("metaData_site", K::Text),
                                         col("metaData_name", K::UnicodeText),
                                         col("metaData_description", K::UnicodeText), col("lock", K::Text)}));
    // With neither identity nor index, the description does not stop a file type from appearing
    // twice.
    t.push_back(make("VORPIX_MIMETYPES", {col("filetype", K::Text), col("mimetype", K::Text)}));
    t.push_back(make("VORPIX_SERVERS", {identity("serverId", K::Short), col("serverName", K::UnicodeText),
                                        col("serverDescription", K::UnicodeText), col("serverIP", K::Text),
                                        col("lock", K::Text)}));
    // The mailing job's mails between the run that made them and their going out: each one's
    // envelope and its whole message text, removed once the mail server took it.
    t.push_back(make("VORPIX_MAIL_OUTBOX", {identity("mailId", K::Integer), col("mailFrom", K::UnicodeText),
                                            col("mailTo", K::UnicodeText), col("message", K::UnicodeText)}));
    // The web hosts serving the installation, each process that started the web application once,
    // and the web sessions their administrators logged in with: what a host's start, stop or
    // death may release is what its own rows name (WebHosts.h).
    t.push_back(make("VORPIX_HOSTS", {col("hostKey", K::Text), col("process", K::Text),
                                      col("computerName", K::UnicodeText), col("installPath", K::UnicodeText),
                                      col("started", K::DateTime), col("seen", K::DateTime)}));
    // A host can have many sessions, so hostKey repeats here. The index is on sessionId, for
    // finding the row of a given session; collecting all sessions of a host has no index of its
    // own.
    t.push_back(make("VORPIX_HOST_SESSIONS", {col("hostKey", K::Text), col("sessionId", K::Text), col("made", K::DateTime)},
                     {{{"sessionId"}}}));
    // What the servers' folders still owe the database after a change that committed: search
    // copies, a language's or a site's folders; for every server, or for one named server whose
    // share refused it (DueWork.h).
    t.push_back(make("VORPIX_DUE_WORK", {identity("dueId", K::Integer), col("token", K::Text),
                                         col("serverName", K::UnicodeText), col("kind", K::Code),
                                         col("subject", K::Text), col("pageId", K::Id), col("made", K::DateTime)}));
    // Audit entries that a change committed with it but the trail has not taken yet: SQLite keeps
    // the trail in a file of its own, which a unit of work does not write (cManager_audit.cpp).
    t.push_back(make("VORPIX_AUDIT_DUE",
                     {identity("dueAuditId", K::Integer), col("loginId", K::LoginId), col("loginName", K::UnicodeText),
                      col("pageId", K::Id), col("pageTitle", K::UnicodeText), col("nodeId", K::Text), col("advId", K::Id),
                      col("action", K::UnicodeText), col("description", K::UnicodeText), col("date", K::Day),
                      col("time", K::Text)}));
    // The ids of the due entries the trail has taken, written with them in the trail's own file:
    // an entry is taken once, and leaves VORPIX_AUDIT_DUE only after (cManager_audit.cpp).
    SchemaTable taken = make("VORPIX_AUDIT_TAKEN", {col("dueAuditId", K::Integer)}, {{{"dueAuditId"}, std::nullopt, true}});
    // The flag must match the one on VORPIX_AUDIT_TRAIL: on SQLite the two tables have to share a
    // file for an entry and its id to be written together. dueAuditId is no identity here, since
    // its values come from VORPIX_AUDIT_DUE, and the unique index refuses the same id a second
    // time.
    taken.apart = true;
    t.push_back(std::move(taken));
    t.push_back(uploadFolders("VORPIX_IMAGES_FOLDERS"));
    t.push_back(uploadFolders("VORPIX_DOCUMENTS_FOLDERS"));
    // doc_fldId is text because fld_id in the folder tables is text. VORPIX_IMAGES follows the
    // same pattern with img_fldId, so a change of the folder id's kind concerns all four tables.
    t.push_back(make("VORPIX_DOCUMENTS",
                     {identity("docId", K::Integer), col("doc_site", K::Text), col("doc_type", K::Text),
                      col("doc_title", K::UnicodeText), col("doc_filename", K::UnicodeText), col("doc_size", K::Integer),
                      col("doc_fldId", K::Text)}));
    t.push_back(make("VORPIX_IMAGES",
                     {identity("imgId", K::Integer), col("img_site", K::Text), col("img_title", K::UnicodeText),
                      col("img_filename", K::UnicodeText), col("img_size", K::Integer), col("img_width", K::Short),
                      col("img_height", K::Short), col("img_fldId", K::Text)}));
    // HTML and XML feeds each count their own identity, so the same feedId, say 5, can exist in
    // both tables. A feedId alone, as in the bodies tables, does not tell which of the two is
    // meant.
    t.push_back(make("VORPIX_FEEDS_HTML",
                     {identity("feedId", K::Short), col("feedSite", K::Text), col("feedLang", K::Text),
                      col("feedName", K::UnicodeText), col("feedDescription", K::UnicodeText),
                      col("feedURL", K::UnicodeText), col("feedFile", K::UnicodeText),
                      col("feedParameters", K::UnicodeText), col("lock", K::Text)}));
    t.push_back(make("VORPIX_FEEDS_XML",
                     {identity("feedId", K::Short), col("feedSite", K::Text), col("feedLang", K::Text),
                      col("feedName", K::UnicodeText), col("feedDescription", K::UnicodeText),
                      col("feedURL_XML", K::UnicodeText), col("feedURL_XSL", K::UnicodeText),
                      col("feedFile_XML", K::UnicodeText), col("feedFile_XSL", K::UnicodeText),
                      col("feedParameters", K::UnicodeText), col("feedPreserveWhiteSpace", K::Flag),
                      col("lock", K::Text)}));

    // Content modules, design and live.
    for (const char* copy : {"DESIGN", "LIVE"})
        t.push_back(make(std::string("VORPIX_DYNMENU_") + copy,
                         {col("site", K::Text), col("lang", K::Text), col("pageId", K::Id), col("minLevels", K::Short),
                          col("maxLevels", K::Short), col("templateId", K::Short), col("display", K::Short),
                          col("deleted", K::Flag), col("modified", K::Flag), col("extranet", K::Short)}));
    // nf_id takes its identity flag from design: the design copy hands out the id, and a live row
    // must be given the one of its design row. Here both copies have deleted and modified, while
    // the message board and forum tables below keep such flags in the design copy alone.
    for (bool design : {true, false})
        t.push_back(make(design ? "VORPIX_NEWSFLASH_DESIGN" : "VORPIX_NEWSFLASH_LIVE",
                         {{"nf_id", K::Short, design}, col("id", K::Short), col("title", K::UnicodeText),
                          col("site", K::Text), col("lang", K::Text), col("itemOrder", K::Short),
                          col("itemLength", K::Short), col("numberOfItems", K::Short), col("mode", K::Code),
                          col("templateId", K::Short), col("imageAlignment", K::Short), col("imageWidth", K::Short),
                          col("imageHeight", K::Short), col("deleted", K::Flag), col("modified", K::Flag)}));
    // The link tables write nf_Id where the main tables have nf_id. SchemaTable::column finds
    // either spelling, but a case-sensitive comparison of the names would not.
    for (const char* copy : {"DESIGN", "LIVE"})
        t.push_back(make(std::string("VORPIX_NEWSFLASH_CATEGORIES_") + copy,
                         {col("nf_Id", K::Short), col("msgB_id", K::Short)}));
    for (bool design : {true, false}) {
        std::vector<SchemaColumn> c = {
            {"msgB_id", K::Short, design},          col("msgB_site", K::Text),
            col("msgB_lang", K::Text),              col("msgB_catId", K::Text),
            col("msgB_catTitle", K::UnicodeText),   col("msgB_catDesc", K::UnicodeText),
            col("msgB_parent", K::Text),            col("msgB_online", K::Flag),
            col("msgB_itemOrder", K::Short),        col("msgB_archiveAfter", K::Short),
            col("msgB_archiveVisible", K::Flag),    col("msgB_linkText", K::UnicodeText),
            col("msgB_imageAlignment", K::Short),   col("msgB_imageWidth", K::Short),
            col("msgB_imageHeight", K::Short),      col("msgB_newsflash", K::Flag)};
        // The two flags go in after 16 shared columns, ahead of the last two. msgB_pageSize is
        // thus column 19 of 20 in the design copy and column 17 of 18 in the live copy, so a copy
        // from one to the other must name its columns.
        if (design) c.insert(c.end(), {col("msgB_modified", K::Flag), col("msgB_deleted", K::Flag)});
        c.insert(c.end(), {col("msgB_pageSize", K::Short), col("msgB_nfDesc", K::Short)});
        // The design copy's id is its key.
        t.push_back(design ? make("VORPIX_MSGB_CATEGORIES_DESIGN", std::move(c))
                           : make("VORPIX_MSGB_CATEGORIES_LIVE", std::move(c), {{{"msgB_id"}, Engine::SQLite}}));
    }
    for (bool design : {true, false}) {
        // msgB_id is an Integer here but a Short in the category tables. The item's own id is
        // msgB_itemId, an identity in the design copy and a plain column in the live one.
        std::vector<SchemaColumn> c = {
            {"msgB_itemId", K::Integer, design},    col("msgB_site", K::Text),
            col("msgB_lang", K::Text),              col("msgB_catId", K::Text),
            col("msgB_id", K::Integer),             col("msgB_itemTitle", K::UnicodeText),
            col("msgB_itemLink", K::UnicodeText),   col("msgB_itemLinkText", K::UnicodeText),
            col("msgB_itemImage", K::UnicodeText),  col("msgB_itemDate", K::Day),
            col("msgB_onlineDate", K::Day),         col("msgB_archiveDate", K::Day),
            col("msgB_itemNewsflash", K::Flag),     col("msgB_itemOnline", K::Flag)};
        // As with the categories, the flags shift what follows: msgB_itemDesc is column 17 in the
        // design copy and column 15 in the live copy. Positions therefore cannot be used to carry
        // a row across.
        if (design) c.insert(c.end(), {col("msgB_modified", K::Flag), col("msgB_deleted", K::Flag)});
        c.push_back(col("msgB_itemDesc", K::UnicodeText));
        t.push_back(make(design ? "VORPIX_MSGB_ITEMS_DESIGN" : "VORPIX_MSGB_ITEMS_LIVE", std::move(c)));
    }
    for (bool design : {true, false}) {
        // forum_reactionsOnline is Text, although most columns about being online are flags, so it
        // must not be read or written as a yes/no value without checking its content.
        std::vector<SchemaColumn> c = {
            {"forum_id", K::Short, design},         col("forum_site", K::Text),
            col("forum_lang", K::Text),             col("forum_reference", K::Text),
            col("forum_name", K::UnicodeText),      col("forum_desc", K::UnicodeText),
            col("forum_hotperiod", K::Short),       col("forum_reactionsOnline", K::Text),
            col("forum_archiveAfter", K::Short),    col("forum_archiveVisible", K::Flag)};
        // Ten shared columns come first, so forum_sendEmail is column 13 in the design copy and
        // column 11 in the live copy.
        if (design) c.insert(c.end(), {col("forum_modified", K::Flag), col("forum_deleted", K::Flag)});
        c.insert(c.end(), {col("forum_sendEmail", K::Flag), col("forum_emailFrom", K::UnicodeText),
                           col("forum_emailSubject", K::UnicodeText), col("forum_pageSize", K::Short)});
        t.push_back(make(design ? "VORPIX_FORUM_DESIGN" : "VORPIX_FORUM_LIVE", std::move(c)));
    }
    // Topics and reactions exist once, without a design and a live copy. topic_id is not an
    // identity, so the code that adds a topic must choose the number, whereas reaction_id is
    // handed out by the database.
    t.push_back(make("VORPIX_FORUM_TOPICS",
                     {col("topic_forumId", K::Short), col("topic_id", K::Short), col("topic_title", K::UnicodeText),
                      col("topic_text", K::UnicodeText), col("topic_name", K::UnicodeText),
                      col("topic_email", K::UnicodeText), col("topic_send", K::Flag), col("topic_online", K::Flag),
                      col("topic_dateCreation", K::Day), col("topic_dateLastReaction", K::Day)}));
    t.push_back(make("VORPIX_FORUM_REACTIONS",
                     {identity("reaction_id", K::Short), col("reaction_forumId", K::Short),
                      col("reaction_topicId", K::Short), col("reaction_reference", K::Text),
                      col("reaction_title", K::UnicodeText), col("reaction_text", K::UnicodeText),
                      col("reaction_name", K::UnicodeText), col("reaction_email", K::UnicodeText),
                      col("reaction_send", K::Flag), col("reaction_online", K::Flag), col("reaction_date", K::Day),
                      col("reaction_parent", K::Text), col("reaction_emailSent", K::Flag)}));
    return t;
}

}  // namespace

// Every identity column is a key: SQLite's INTEGER PRIMARY KEY is one already, PostgreSQL's
// identity is not, and gets a unique index.
static std::vector<SchemaTable> withIdentityKeys(std::vector<SchemaTable> tables) {
    // The loop needs a reference, or the index would be added to a copy and lost. The id pointer
    // stays valid during the push_back because it points into columns, and only indexes grows.
    // VORPIX_ROLES, for example, gains a unique index on roleId; VORPIX_PAGES_LIVE has no identity
    // and gains none.
    for (auto& t : tables)
        if (const SchemaColumn* id = t.identityColumn()) t.indexes.push_back({{id->name}, Engine::PostgreSQL, true});
    return tables;
}

// Compares without regard to case, so "PAGEID" finds pageId. The answer is nullptr for an unknown
// name, and otherwise a pointer into this table's own columns, which lasts only as long as the
// table and its column list stay unchanged.
const SchemaColumn* SchemaTable::column(std::string_view n) const {
    for (const auto& c : columns)
        if (platform::com::iequals(c.name, n)) return &c;
    return nullptr;
}

// Returns the first column marked as identity, or nullptr when there is none. A second identity
// column in the same table would go unnoticed here and get no index from withIdentityKeys.
const SchemaColumn* SchemaTable::identityColumn() const {
    for (const auto& c : columns)
        if (c.identity) return &c;
    return nullptr;
}

// The list is built on the first call and never changed afterwards; the language makes that first
// call happen once even with several threads. References and pointers into it therefore stay valid
// while the program runs normally.
const std::vector<SchemaTable>& Schema::tables() {
    static const std::vector<SchemaTable> all = withIdentityKeys(describe());
    return all;
}

// Goes through the list from the start, ignoring case, so "vorpix_roles" finds VORPIX_ROLES. An
// unknown name gives nullptr, which the caller must test before using the result.
const SchemaTable* Schema::table(std::string_view name) {
    for (const auto& t : tables())
        if (platform::com::iequals(t.name, name)) return &t;
    return nullptr;
}

// Gives the kind as words for people to read. The switch has no default, so a compiler that checks
// enum switches can point out a new kind without a case; until one is added, that kind yields the
// empty text at the end.
std::string_view columnKindName(ColumnKind kind) {
    switch (kind) {
    case K::Id: return "id";
    case K::Short: return "short";
    case K::Flag: return "flag";
    case K::Integer: return "integer";
    case K::Text: return "text";
    case K::UnicodeText: return "Unicode text";
    case K::Code: return "code";
    case K::Day: return "day";
    case K::DateTime: return "datetime";
    case K::LoginId: return "login id";
    case K::Key: return "key";
    case K::SystemCode: return "system code";
    }
    return "";
}

}  // namespace vorpix
