// cManager_folders.cpp - the folders of every site and website in the installation, created after
// a site or a content language is added and removed with it.
//
// A site owns base template, content template, document, image and style sheet folders; a
// website (a site in one language) owns its base template, content template and style sheet
// folders and copies of wwwroot/admin.css and wwwroot/config.xml, which are never overwritten,
// so a copy an administrator edited stays. Every change goes through the file members, which
// repeat it on the other servers. Only well-formed codes are joined to the roots, so no walk
// ever reaches a root itself or a folder above a site's own.
#include "cms/core/cManager.h"

#include <string>
#include <vector>

#include "cms/sites/SitesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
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

void cManager::removeSiteFolders(platform::ado::Connection& own, const std::string& site) {
    if (!sites::isSiteCode(site)) return;
    const Roots r = rootsOf(*application_);
    for (const std::string& folder : siteFolders(r, site)) deleteDirectory(folder);
    for (const std::string& l : codes(Variant(own.shared_from_this()), "select lang from VORPIX_LANGUAGES order by lang",
                                      sites::isLanguageCode))
        deleteDirectory(r.install + "search/html/" + l + "/" + site);
}

void cManager::removeLanguageFolders(platform::ado::Connection& own, const std::string& lang) {
    if (!sites::isLanguageCode(lang)) return;
    const Roots r = rootsOf(*application_);
    deleteDirectory(r.install + "search/html/" + lang);
    for (const std::string& s :
         codes(Variant(own.shared_from_this()), "select site from VORPIX_SITES order by site", sites::isSiteCode))
        for (const std::string& folder : websiteFolders(r, s, lang)) deleteDirectory(folder);
}

}  // namespace vorpix
