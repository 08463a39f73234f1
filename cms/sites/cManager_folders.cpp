// cManager_folders.cpp - the folders of every site and website in the installation, created after
// a site or a content language is added and removed with it.
//
// A site owns base template, content template, document, image and style sheet folders; a
// website (a site in one language) owns its base template, content template and style sheet
// folders and copies of wwwroot/admin.css and wwwroot/config.xml, which are never overwritten,
// so a copy an administrator edited stays. The directory walk goes through the file members,
// which repeat it on the other servers; the work a change left due (followLanguage, followSite)
// is done on each server's folder in turn. Only well-formed codes are joined to the roots, so no walk
// ever reaches a root itself or a folder above a site's own.
#include "cms/core/cManager.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cms/core/Quoting.h"
#include "cms/files/ServerFolders.h"
#include "cms/search/Search.h"
#include "cms/sites/SitesInternal.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/fso/FolderLevels.h"
#include "platform/search/Catalog.h"
#include "platform/win32/WorkFile.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
namespace fs = std::filesystem;
using platform::ado::Recordset;
using platform::com::Variant;

namespace {

struct Roots {
    std::string install, docs, images;
};

// A root setting with "/" separators and a final "/"; "" when it is not set, so that nothing is
// ever made relative to the working folder.
std::string root(const platform::asp::Application& application, const char* key) {
    std::string folder = vb::Replace(vb::Trim(vb::TextOf(application.Value(key))), "\\", "/");
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

Roots rootsOf(const platform::asp::Application& application) {
    return {sites::installFolder(application), root(application, "vorpix_doc_dir"), root(application, "vorpix_image_dir")};
}

// Folders 1 to 6 of a site, in creation order.
std::vector<std::string> siteFolders(const Roots& r, const std::string& s) {
    std::vector<std::string> folders = {r.install + "baseTemplates/" + s, r.install + "contentTemplates/" + s};
    if (!r.docs.empty()) folders.push_back(r.docs + s);
    if (!r.images.empty()) folders.push_back(r.images + s);
    folders.push_back(r.install + "wwwroot/images/" + s);
    folders.push_back(r.install + "wwwroot/stylesheets/" + s);
    return folders;
}

// Folders 7 to 9 of a website; the last one takes the two copies.
std::vector<std::string> websiteFolders(const Roots& r, const std::string& s, const std::string& l) {
    return {r.install + "baseTemplates/" + s + "/" + l, r.install + "contentTemplates/" + s + "/" + l,
            r.install + "wwwroot/stylesheets/" + s + "/" + l};
}

std::vector<std::string> codes(const Variant& conn, const std::string& sql, bool (*wellFormed)(std::string_view)) {
    std::vector<std::string> out;
    Recordset rs;
    rs.Open(sql, conn);
    for (; !rs.Eof(); rs.MoveNext()) {
        std::string code = vb::LCase(vb::Trim(vb::TextOf(rs.Fields(std::size_t{0}).Value())));
        if (wellFormed(code)) out.push_back(std::move(code));
    }
    return out;
}

}  // namespace

void cManager::updateDirectoryStructure() {
    platform::com::guarded("Error in function updateDirectoryStructure !", [&] {
        const Roots r = rootsOf(*application_);
        std::vector<std::pair<std::string, std::string>> websites;
        {
            Recordset rs;
            rs.Open("select a.site, b.lang from VORPIX_SITES a, VORPIX_LANGUAGES b order by a.site", conn_);
            for (; !rs.Eof(); rs.MoveNext())
                websites.emplace_back(vb::LCase(vb::Trim(vb::TextOf(rs["site"].Value()))),
                                      vb::LCase(vb::Trim(vb::TextOf(rs["lang"].Value()))));
        }
        std::string previous;
        for (const auto& [s, l] : websites) {
            if (!sites::isSiteCode(s)) continue;
            if (!platform::com::iequals(s, previous)) {
                previous = s;
                for (const std::string& folder : siteFolders(r, s)) createDirectory(folder);
            }
            if (!sites::isLanguageCode(l)) continue;
            const auto folders = websiteFolders(r, s, l);
            for (const std::string& folder : folders) createDirectory(folder);
            copyFileReplicated(r.install + "wwwroot/admin.css", folders.back() + "/admin.css", false);
            copyFileReplicated(r.install + "wwwroot/config.xml", folders.back() + "/config.xml", false);
        }
    });
}

namespace {

bool exists(const Variant& conn, const std::string& sql) { return sites::countOf(conn, sql) > 0; }

// The search copies of a folder of the mirror go with it, and with them their catalog entries.
bool removeMirrorFolder(const platform::fso::FileSystemObject& fso, const std::string& root, const std::string& dir) {
    if (!fso.FolderExists(dir)) return true;
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(fso.resolve(dir), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(dir + fs::relative(it->path(), fso.resolve(dir), ec).generic_string());
    fso.DeleteFolder(dir, true);
    if (!files.empty()) platform::search::Catalog(Search::catalogFolder(root), Search::catalogOptions(root)).update(files);
    return true;
}

// Runs each step on its own; false when any failed.
bool eachStep(std::initializer_list<std::function<void()>> steps) {
    bool done = true;
    for (const auto& step : steps) {
        try {
            step();
        } catch (...) {
            done = false;
        }
    }
    return done;
}

// The folder `levels` levels above a folder path, with its final "/" ("a/b/c" and 2 give "a/").
std::string above(std::string folder, int levels = 1) {
    for (; levels > 0; --levels) {
        while (!folder.empty() && folder.back() == '/') folder.pop_back();
        folder.erase(folder.rfind('/') + 1);
    }
    return folder;
}

// A website's folders on one server's folder, each made level by level below its root (the site's
// folder there too), and its copies of admin.css and config.xml, never over one an administrator
// edited. False when any step failed; each is tried.
bool makeWebsite(const platform::fso::FileSystemObject& fso, const std::function<std::string(const std::string&)>& there,
                 const Roots& r, const std::string& s, const std::string& l) {
    const auto folders = websiteFolders(r, s, l);
    bool done = true;
    for (const std::string& f : folders)
        done = eachStep({[&] { platform::fso::makeFolderLevels(fso, there(above(f, 2)), there(f)); }}) && done;
    return eachStep({[&] {
               for (const char* name : {"admin.css", "config.xml"}) {
                   const std::string source = r.install + "wwwroot/" + name;
                   const std::string target = there(folders.back() + "/" + name);
                   if (!platform::fso::FileSystemObject().FileExists(source) || fso.FileExists(target)) continue;
                   // A copy another change made at the same moment is the copy wanted.
                   const int failed =
                       platform::win32::copyWholeFile(source, fso.resolve(target), platform::win32::Naming::Exclusive);
                   if (failed && failed != EEXIST)
                       throw platform::com::ComError(platform::com::err::PathNotFound, target + ": " +
                                                                                           std::generic_category().message(failed));
               }
           }}) &&
           done;
}

}  // namespace

namespace sites {

bool followLanguage(const platform::asp::Application& application, const Variant& conn,
                    const files::ServerFolder& folder, const std::string& lang) {
    if (!isLanguageCode(lang)) return true;  // nothing under a malformed code is touched
    std::error_code ec;
    if (!fs::is_directory(folder.root, ec)) return false;
    const Roots r = rootsOf(application);
    const platform::fso::FileSystemObject fso{fs::path(folder.root)};
    auto there = [&](const std::string& local) { return files::onServer(application, folder, local); };
    const auto siteCodes = codes(conn, "select site from VORPIX_SITES order by site", isSiteCode);
    bool done = true;
    if (exists(conn, "select count(*) from VORPIX_LANGUAGES where lang = '" + sqlQuote(lang) + "'")) {
        for (const std::string& s : siteCodes) done = makeWebsite(fso, there, r, s, lang) && done;
        return done;
    }
    done = eachStep({[&] { removeMirrorFolder(fso, folder.root, there(r.install + "search/html/" + lang)); }});
    for (const std::string& s : siteCodes)
        for (const std::string& f : websiteFolders(r, s, lang))
            done = eachStep({[&] {
                       if (fso.FolderExists(there(f))) fso.DeleteFolder(there(f), true);
                   }}) &&
                   done;
    return done;
}

bool followSite(const platform::asp::Application& application, const Variant& conn, const files::ServerFolder& folder,
                const std::string& site) {
    if (!isSiteCode(site)) return true;
    std::error_code ec;
    if (!fs::is_directory(folder.root, ec)) return false;
    const Roots r = rootsOf(application);
    const platform::fso::FileSystemObject fso{fs::path(folder.root)};
    auto there = [&](const std::string& local) { return files::onServer(application, folder, local); };
    bool done = true;
    if (exists(conn, "select count(*) from VORPIX_SITES where site = '" + sqlQuote(site) + "'")) {
        // A site has folders only with a content language, as the directory walk makes them.
        const auto langs = codes(conn, "select lang from VORPIX_LANGUAGES order by lang", isLanguageCode);
        if (langs.empty()) return true;
        for (const std::string& f : siteFolders(r, site)) {
            const std::string target = there(f);
            if (target.empty()) continue;  // a documents or images folder outside the installation
            done = eachStep({[&] { platform::fso::makeFolderLevels(fso, there(above(f)), target); }}) && done;
        }
        for (const std::string& l : langs) done = makeWebsite(fso, there, r, site, l) && done;
        return done;
    }
    for (const std::string& f : siteFolders(r, site)) {
        const std::string target = there(f);
        if (target.empty()) continue;  // a documents or images folder outside the installation
        done = eachStep({[&] {
                   if (fso.FolderExists(target)) fso.DeleteFolder(target, true);
               }}) &&
               done;
    }
    for (const std::string& l : codes(conn, "select lang from VORPIX_LANGUAGES order by lang", isLanguageCode))
        done = eachStep({[&] { removeMirrorFolder(fso, folder.root, there(r.install + "search/html/" + l + "/" + site)); }}) &&
               done;
    return done;
}

}  // namespace sites

}  // namespace vorpix
