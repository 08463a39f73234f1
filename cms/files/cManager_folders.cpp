// cManager_folders.cpp - the folders of the document and image libraries: the next free id, adding
// a folder, deleting a folder with everything below it, and a folder's name.
//
// Safety choices: the id of a new folder is chosen and its rows written in one unit of work on a
// connection of its own that holds the library's folder table against other writers first
// (platform::ado::holdAgainstWriters), so two administrators adding at once never get the same
// id; a deletion holds the same table before it deletes, so a folder added below a folder being
// deleted is either deleted with it or refused for want of its parent, and never outlives it (nor
// shows up below the next folder given the freed id). Sites must be two digits and folder ids
// digit groups before any path is built from them, and a physical folder is removed only below
// its library's base folder. Prefix conditions escape the pattern characters.
#include "cms/core/cManager.h"

#include "cms/core/HeldParents.h"
#include "cms/core/OwnConnection.h"
#include "cms/core/Quoting.h"
#include "cms/files/FilesInternal.h"
#include "cms/files/Library.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/SqlText.h"
#include "platform/asp/Application.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

namespace {

using files::lowTrim;

// The first free child id of `parent` in the site (the lowest gap wins); "" when none is left or
// the id would pass 250 characters.
std::string nextFolderId(const Variant& conn, const files::Library& library, const std::string& site,
                         const std::string& parent) {
    Recordset rs;
    rs.Open(std::string("select fld_id from ") + library.folderTable + " where fld_site = '" + sqlQuote(site) +
                "' and fld_parent = '" + sqlQuote(parent) + "' order by fld_id",
            conn);
    int number = 1;
    std::string candidate = "001";
    for (; !rs.Eof(); rs.MoveNext()) {
        if (!platform::com::iequals(vb::Trim(vb::TextOf(rs.Fields("fld_id").Value())), parent + candidate)) break;
        ++number;
        candidate = vb::Right("00" + std::to_string(number), 3);
    }
    rs.Close();
    if (candidate == "000" || number > 999) return "";
    std::string id = parent + candidate;
    return id.size() > 250 ? "" : id;
}

// The physical folder of a folder: base + site, then the id's groups.
// The folder's name as `conn` reads it, trimmed; "" without its row.
std::string folderNameOn(const Variant& conn, const files::Library& library, const std::string& site,
                         const std::string& folder) {
    Recordset rs;
    rs.Open(std::string("select fld_name from ") + library.folderTable + " where fld_site = '" + sqlQuote(site) +
                "' and fld_id = '" + sqlQuote(folder) + "'",
            conn);
    return rs.Eof() ? std::string() : vb::Trim(vb::TextOf(rs.Fields("fld_name").Value()));
}

std::string physicalFolder(const std::string& base, const std::string& site, const std::string& folder) {
    std::string path = base + site;
    if (!folder.empty()) path += "/" + files::folderPath(folder, false);
    return path;
}

}  // namespace

std::string cManager::getNextFolder(std::string_view site, std::string_view parentFolder, std::string_view folderType) {
    return guarded("Error in function getNextFolder !", [&] {
        return nextFolderId(conn_, files::libraryOf(folderType), lowTrim(site), lowTrim(parentFolder));
    });
}

std::string cManager::addFolder(std::string_view siteIn, std::string_view parentIn, std::string_view nameIn,
                                std::string_view folderType, std::int16_t advId) {
    return guarded("Error in function addFolder !", [&]() -> std::string {
        if (loginId_ <= 0) return "";
        const std::string site = lowTrim(siteIn), parent = lowTrim(parentIn);
        const std::string name = vb::Left(vb::Trim(nameIn), 50);
        const files::Library& library = files::libraryOf(folderType);
        if (!files::isSiteCode(site) || !files::isFolderId(parent)) return "";
        const std::string base = files::baseFolder(*application_, library);
        if (base.empty()) return "";
        const std::string table = library.folderTable;
        const std::string siteIs = "fld_site = '" + sqlQuote(site) + "'";

        std::string result;
        bool made = false;
        {
            auto own = openOwnConnection(*application_);
            const ClosedAtExit closer(*own);
            platform::ado::Transaction tx(*own);
            // The site is held against its deletion and found in the unit: no folder is added to
            // a site that goes meanwhile.
            platform::ado::holdAgainstWriters(*own, {table, parents::below(parents::kSites)});
            const Variant conn(own);
            if (!parents::there(conn, parents::kSites, "site", site)) return "";
            std::string id;
            try {
                id = nextFolderId(conn, library, site, parent);
            } catch (...) {
                platform::com::rethrowAs("Error in function getNextFolder !");
            }
            if (id.empty()) return "";
            if (!parent.empty()) {
                Recordset rs;
                rs.Open("select fld_id from " + table + " where " + siteIs + " and fld_id = '" + sqlQuote(parent) + "'", conn);
                if (rs.Eof()) return "";
            }
            {
                Recordset rs;
                rs.Open("select fld_id from " + table + " where " + siteIs + " and fld_parent = '" + sqlQuote(parent) +
                            "' and fld_name = N'" + sqlQuote(name) + "' order by fld_id",
                        conn);
                if (!rs.Eof()) result = vb::Trim(vb::TextOf(rs.Fields("fld_id").Value()));
            }
            if (result.empty()) {
                result = id;
                made = true;
                own->Execute("insert into " + table + " (fld_site, fld_id, fld_name, fld_level, fld_parent) values ('" +
                             sqlQuote(site) + "', '" + sqlQuote(id) + "', N'New folder', " + std::to_string(id.size() / 3) +
                             ", '" + sqlQuote(parent) + "')");
                own->Execute(std::string("delete from VORPIX_FOLDERS_GROUPS where fld_type = '") + library.code + "' and " +
                             siteIs + " and fld_id like " + platform::ado::likePrefix(id));
                own->Execute(std::string("insert into VORPIX_FOLDERS_GROUPS (fld_type, fld_site, fld_id, groupId) values ('") +
                             library.code + "', '" + sqlQuote(site) + "', '" + sqlQuote(id) + "', 0)");
            }
            if (made && advId > 0)
                addAuditTrailInUnit(*own, "", std::to_string(advId), "new",
                                    library.images ? "New image folder" : "New document folder");
            tx.commit();
        }
        writeOwnDueAudit();
        if (made) deleteFile(physicalFolder(base, site, result) + "/*");  // files left by an earlier folder of that id
        std::string path = base + site;
        createDirectory(path);
        for (std::size_t level = 3; level <= result.size(); level += 3) createDirectory(physicalFolder(base, site, result.substr(0, level)));
        return result;
    });
}

bool cManager::deleteFolder(std::string_view siteIn, std::string_view folderIn, std::string_view folderType,
                            std::int16_t advId) {
    return guarded("Error in function deleteFolder !", [&]() -> bool {
        if (loginId_ <= 0) return false;
        const std::string site = lowTrim(siteIn), folder = lowTrim(folderIn), type = lowTrim(folderType);
        if (type.empty() || folder.empty()) return false;
        if (!files::isSiteCode(site) || !files::isFolderId(folder)) return false;
        const files::Library& library = files::libraryOf(type);
        const std::string base = files::baseFolder(*application_, library);
        if (base.empty()) return false;
        const std::string physical = physicalFolder(base, site, folder);

        try {
            runUnitOfWork(*application_, [&](platform::ado::Connection& own) {
                // Held like an addition, so that no folder is added below this one meanwhile; the
                // name its entry gives is read once held, before anything is deleted.
                platform::ado::holdAgainstWriters(own, library.folderTable);
                const Variant unit(std::static_pointer_cast<platform::com::Dispatch>(own.shared_from_this()));
                const std::string name = folderNameOn(unit, library, site, folder);
                const std::string below = platform::ado::likePrefix(folder);
                const std::string siteText = "'" + sqlQuote(site) + "'";
                const std::string code = library.code;
                own.Execute(std::string("delete from ") + library.fileTable + " where " + code + "_site = " + siteText +
                            " and " + code + "_fldId like " + below);
                own.Execute(std::string("delete from ") + library.folderTable + " where fld_site = " + siteText +
                            " and fld_id like " + below);
                own.Execute("delete from VORPIX_FOLDERS_GROUPS where fld_type = '" + code + "' and fld_site = " +
                            siteText + " and fld_id like " + below);
                if (advId > 0)
                    addAuditTrailInUnit(own, "", std::to_string(advId), "delete",
                                        std::string(library.images ? "Image folder " : "Document folder ") + "\"" +
                                            name + "\" has been removed");
            });
        } catch (const platform::com::ResponseEnd&) {
            throw;
        } catch (...) {
            return false;
        }
        // Only ever below the library's base folder.
        if (auto rest = files::below(physical, base); rest && !rest->empty()) {
            std::string path = physical;
            deleteDirectory(path);
        }
        writeOwnDueAudit();
        return true;
    });
}

std::string cManager::getFolderName(std::string_view folderType, std::string_view site, std::string_view folder) {
    return guarded("Error in function getFolderName !", [&]() -> std::string {
        return folderNameOn(conn_, files::libraryOf(folderType), lowTrim(site), lowTrim(folder));
    });
}

}  // namespace vorpix
