// RegistryItems.cpp - check, lookup, load and deletion of the design and application registries.
#include "cms/sites/RegistryItems.h"

#include "cms/core/FolderFile.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/core/cManager.h"
#include "cms/rights/AdminTasks.h"
#include "cms/sites/SitesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/UnitOfWork.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

// Checks, finds, loads and deletes items of four registries with one set of functions, driven by a
// RegistryKind that supplies the column names, folder setting, lock word and answer codes. The
// functions build their SQL from those names and put caller text through sqlQuote.
// checkRegistryItem, registryIdOf and loadRegistryItem read on the caller's connection, while
// deleteRegistryItem opens its own and does its checks and the delete in one transaction. A null
// column name in a kind means that the registry lacks that feature, so a function must either test
// it or be called only for kinds that have it.
const RegistryKind kTemplateKind{kTemplateColumns,
                                 "tpl_site",
                                 "tpl_lang",
                                 "tpl_description",
                                 "tpl_system",
                                 "vorpix_contentTemplates_dir",
                                 "contentTemplate",
                                 "6",
                                 "Content template ",
                                 rights::AdminTask::ContentTemplates,
                                 true};
// The values are positional and must follow the field order of RegistryKind. Most neighbours are
// plain strings, so two swapped ones would still compile and only show up as wrong SQL or a wrong
// answer code.
const RegistryKind kStylesheetKind{kStylesheetColumns,
                                   "ss_site",
                                   "ss_lang",
                                   "ss_description",
                                   nullptr,
                                   "vorpix_stylesheets_dir",
                                   "stylesheet",
                                   "4",
                                   "Stylesheet ",
                                   rights::AdminTask::StyleSheets,
                                   false};
const RegistryKind kBaseTemplateKind{kBaseTemplateColumns,
                                     "btpl_site",
                                     "btpl_lang",
                                     "btpl_description",
                                     nullptr,
                                     "vorpix_baseTemplates_dir",
                                     "baseTemplate",
                                     "4",
                                     "Base template ",
                                     rights::AdminTask::BaseTemplates,
                                     false};
// Applications belong to no website and have no file. The null siteColumn drops the website
// condition in readRow, usersCode and registryIdOf, and the null fileColumn makes
// deleteRegistryItem skip the file step.
const RegistryKind kApplicationKind{{"application", "VORPIX_APPLICATIONS", "app_id", nullptr, "app_name"},
                                    nullptr,
                                    nullptr,
                                    "app_description",
                                    nullptr,
                                    nullptr,
                                    "application",
                                    "4",
                                    "Application ",
                                    rights::AdminTask::Applications,
                                    false};

namespace {

// For values compared without the N prefix, such as site and language; names and file names are
// written as N'...' where they are used.
std::string textLiteral(std::string_view text) { return "'" + sqlQuote(text) + "'"; }

// Callers test siteColumn first or take only kinds that have one, because a null column name
// cannot be made into a string here.
std::string websiteCondition(const RegistryKind& kind, std::string_view site, std::string_view lang) {
    return std::string(kind.siteColumn) + " = " + textLiteral(site) + " and " + kind.langColumn + " = " +
           textLiteral(lang);
}

// Only the existence of a row counts, so the selected column is never read and the first row
// settles the answer.
bool anyRow(const Variant& conn, const std::string& sql) {
    Recordset rs;
    rs.Open(sql, conn);
    return !rs.Eof();
}

// What a deletion still needs once the row is gone: the name for the audit text, and site,
// language and file name for the path. Fields whose column the kind lacks stay empty.
struct RegistryRow {
    std::string site, lang, name, filename;
};

// The row of the id; false without one.
bool readRow(const Variant& conn, const RegistryKind& kind, std::int16_t id, RegistryRow& row) {
    const RegistryColumns& c = kind.columns;
    // The column list grows with what the kind has: an application is read by its name alone, a
    // style sheet by name, site, language and file. The same tests guard the reads below, so no
    // field is asked for that was not selected.
    std::string columns = c.nameColumn;
    if (kind.siteColumn) columns += std::string(", ") + kind.siteColumn + ", " + kind.langColumn;
    if (c.fileColumn) columns += std::string(", ") + c.fileColumn;
    Recordset rs;
    rs.Open("select " + columns + " from " + c.table + " where " + c.idColumn + " = " + std::to_string(id), conn);
    if (rs.Eof()) return false;
    row.name = vb::TextOf(rs[c.nameColumn].Value());
    if (kind.siteColumn) {
        row.site = vb::TextOf(rs[kind.siteColumn].Value());
        row.lang = vb::TextOf(rs[kind.langColumn].Value());
    }
    if (c.fileColumn) row.filename = vb::TextOf(rs[c.fileColumn].Value());
    return true;
}

// "0", or the code of the first user of the item that is found.
std::string usersCode(const Variant& conn, const RegistryKind& kind, const RegistryRow& row, std::int16_t id) {
    const std::string idText = std::to_string(id);
    // Without a site column the condition is empty, so a page of any website that uses the
    // application counts as a user.
    const std::string website = kind.siteColumn
                                    ? " and site = " + textLiteral(row.site) + " and lang = " + textLiteral(row.lang)
                                    : std::string();
    // Both copies of the pages are searched, VORPIX_PAGES_DESIGN and then VORPIX_PAGES_LIVE, since
    // an item dropped from the design may still be used by the live page.
    for (const char* copy : {"DESIGN", "LIVE"})
        if (anyRow(conn, std::string("select pageId from VORPIX_PAGES_") + copy + " where " + kind.columns.pageColumn +
                             " = " + idText + website))
            return "3";
    // Pages are checked first, so a content template used by both a page and a dynamic menu
    // answers "3", not "5". The other kinds stop here.
    if (!kind.moduleUsers) return "0";
    // These codes take "4" and "5", which is why kTemplateKind reports a refused lock as "6" while
    // the other kinds can use "4" for it.
    for (const auto& [table, code] : {std::pair{"NEWSFLASH", "4"}, std::pair{"DYNMENU", "5"}})
        for (const char* copy : {"DESIGN", "LIVE"})
            if (anyRow(conn, std::string("select templateId from VORPIX_") + table + "_" + copy +
                                 " where templateId = " + idText + website))
                return code;
    return "0";
}

// Backslashes become slashes, so a setting of D:\cms\tpl gives D:/cms/tpl. The kind must have a
// folderSetting; deleteRegistryItem makes sure of it by testing fileColumn first.
std::string registryFolder(const platform::asp::Application& application, const RegistryKind& kind) {
    return vb::Replace(vb::TextOf(application.Value(kind.folderSetting)), "\\", "/");
}

}  // namespace

// For kinds with site, language and file columns only, as all three go into the SQL without a
// test.
std::string checkRegistryItem(const Variant& conn, const RegistryKind& kind, std::string_view site,
                              std::string_view lang, std::string_view itemId, std::string_view name,
                              std::string_view file) {
    // The id is turned into a number before it joins the SQL, so no caller text gets there
    // unquoted; the cast drops any fraction.
    const std::string id = itemId.empty() ? "0" : std::to_string(static_cast<long long>(vb::CDbl(Variant(itemId))));
    // Only a backslash separates folders here: C:\work\main.css is compared as main.css, while a
    // text without one is compared whole.
    const std::size_t backslash = file.rfind('\\');
    const std::string_view fileName = backslash == std::string_view::npos ? file : file.substr(backslash + 1);
    const RegistryColumns& c = kind.columns;
    // Leaving out the item's own id lets an existing item keep its name and file without clashing
    // with itself. With id 0 the rows of all other ids in the website are compared.
    const std::string others = std::string(" from ") + c.table + " where " + websiteCondition(kind, site, lang) +
                               " and " + c.idColumn + " <> " + id;
    // The name is tested before the file, so an item that clashes on both answers "1".
    if (anyRow(conn,
               std::string("select ") + c.idColumn + others + " and " + c.nameColumn + " = N'" + sqlQuote(name) + "'"))
        return "1";
    if (anyRow(conn, std::string("select ") + c.idColumn + others + " and " + c.fileColumn + " = N'" +
                         sqlQuote(fileName) + "'"))
        return "2";
    return "0";
}

// For a kind without a site column, site and lang are ignored and the name alone decides.
std::int16_t registryIdOf(const Variant& conn, const RegistryKind& kind, std::string_view name, std::string_view site,
                          std::string_view lang) {
    const RegistryColumns& c = kind.columns;
    std::string sql = std::string("select ") + c.idColumn + " from " + c.table + " where " + c.nameColumn + " = N'" +
                      sqlQuote(name) + "'";
    if (kind.siteColumn) sql += " and " + websiteCondition(kind, site, lang);
    Recordset rs;
    rs.Open(sql, conn);
    return rs.Eof() ? std::int16_t(-1) : vb::CInt(rs[c.idColumn].Value());
}

// Fills the record in two stages, first from the row and then from the file, and returns early
// with what it has when the second cannot be done. The kind must have site, language, description
// and file columns.
RegistryRecord loadRegistryItem(const Variant& conn, const RegistryKind& kind, std::int16_t id,
                                const platform::asp::ObjectContext& context) {
    RegistryRecord record;
    const RegistryColumns& c = kind.columns;
    Recordset rs;
    rs.Open(std::string("select * from ") + c.table + " where " + c.idColumn + " = " + std::to_string(id), conn);
    if (rs.Eof()) return record;
    auto text = [&](const char* column) { return vb::Trim(vb::TextOf(rs[column].Value())); };
    // Set as soon as the row is found, so exists says nothing about the file: a row whose file is
    // missing has exists true and an empty source.
    record.exists = true;
    record.site = text(kind.siteColumn);
    record.lang = text(kind.langColumn);
    record.name = text(c.nameColumn);
    record.description = text(kind.descriptionColumn);
    record.filename = text(c.fileColumn);
    // A null value, or a kind without this column, leaves system at 0.
    if (kind.systemColumn && !rs[kind.systemColumn].IsNull()) record.system = vb::CInt(rs[kind.systemColumn].Value());
    rs.Close();

    // The codes become folder names in the path, so they are tested before it is built. The
    // language is lowered for the test only; the path uses it as stored.
    if (!sites::isSiteCode(record.site) || !sites::isLanguageCode(vb::LCase(record.lang))) return record;
    const auto file =
        folderFile(registryFolder(*context.application(), kind), {record.site, record.lang, record.filename});
    platform::fso::FileSystemObject fso;
    if (!file || !fso.FileExists(*file)) return record;
    const auto& server = context.server();
    auto in = fso.OpenTextFile(*file, platform::fso::IOMode::ForReading, false, platform::fso::kSystemDefault);
    while (!in.AtEndOfStream()) {
        const std::string line = in.ReadLine();
        // Every line gets CR LF, the last one too, whatever line ends the file has. Without a
        // server object the lines are added unencoded.
        record.source += (server ? server->HTMLEncode(line) : line) + "\r\n";
    }
    return record;
}

std::string deleteRegistryItem(const std::shared_ptr<platform::asp::ObjectContext>& context, const RegistryKind& kind,
                               std::int16_t id, std::int16_t advId, const std::string& errorText) {
    // Declared outside both try blocks because the first creates them and the second uses them.
    // The manager is destroyed before this holder of the connection, in reverse order of
    // declaration.
    std::shared_ptr<platform::ado::Connection> own;
    std::unique_ptr<cManager> manager;
    try {
        own = openOwnConnection(*context->application());
        manager = std::make_unique<cManager>(context);
    } catch (...) {
        // Failures up to here are raised to the caller with errorText; those in the next block are
        // answered as "-1" instead.
        platform::com::rethrowAs(errorText);
    }
    try {
        const Variant ownConn(own);
        // The manager's reads and its lock run on this connection, in the unit below.
        manager->connect(ownConn);
        // Asked before the transaction starts, so a caller without the right never holds the
        // registry table.
        if (!manager->mayChangeDesign(kind.task)) return "-10";
        // Lives outside the transaction's block because the file step after the commit still needs
        // its fields.
        RegistryRow row;
        {
            // The refusals below return without reaching commit, and the block ends this object
            // before the connection is closed.
            platform::ado::Transaction tx(*own);
            // The row, its users and its lock are read in the unit that deletes it, holding its
            // table: a second deletion at once finds no row.
            platform::ado::holdAgainstWriters(*own, kind.columns.table);
            if (!readRow(ownConn, kind, id, row)) return "2";
            if (std::string code = usersCode(ownConn, kind, row, id); code != "0") return code;
            // Asked after the users, so an item that is both in use and locked is reported as in
            // use.
            if (!manager->lockItem(kind.lockWord, std::to_string(id))) return kind.lockRefused;
            own->Execute(std::string("delete from ") + kind.columns.table + " where " + kind.columns.idColumn + " = " +
                         std::to_string(id));
            // Written on the same connection before the commit, so the entry and the deletion
            // stand or fall together. A style sheet named Main gives: Stylesheet "Main" has been
            // removed.
            if (advId > 0)
                manager->addAuditTrailInUnit(*own, "", std::to_string(advId), "delete",
                                             kind.auditNoun + ("\"" + row.name + "\" has been removed"));
            tx.commit();
        }
        own->Close();
        manager->writeOwnDueAudit();
        // The row and its audit entry are in: its file follows, and cannot change the answer any more.
        try {
            const std::string site = vb::Trim(row.site), lang = vb::Trim(row.lang);
            // The same tests as in loadRegistryItem, so only a path that loading would also build
            // is deleted. Applications have no file column and skip this.
            if (kind.columns.fileColumn && sites::isSiteCode(site) && sites::isLanguageCode(vb::LCase(lang)))
                if (auto file = folderFile(registryFolder(*context->application(), kind), {site, lang, vb::Trim(row.filename)}))
                    manager->deleteFile(*file);
        } catch (const platform::com::ResponseEnd&) {
            // Must come before the catch-all, which would otherwise swallow the end of the
            // response as a failed file deletion.
            throw;
        } catch (...) {
            platform::com::passOver("the item's file stays where it is");
        }
        return "0";
    } catch (const platform::com::ResponseEnd&) {
        // Passed on for the same reason: the catch-all below would turn the end of the response
        // into "-1".
        throw;
    } catch (...) {
        return "-1";
    }
}

}  // namespace vorpix
