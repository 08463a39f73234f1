// Library.cpp - the library table and the folder identifier helpers.
#include "cms/files/Library.h"

#include "cms/files/FilesInternal.h"
#include "platform/asp/Application.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::files {

namespace vb = platform::vb;

// Describes the two file libraries and handles the identifiers of their folders. The library
// chosen by the folder type word is a static object, so the reference stays valid and callers
// share it. Its baseSetting leads baseFolder to the library's root, and folderPath supplies the
// part below it; folderPath checks nothing, so an identifier should pass isFolderId first.
const Library& libraryOf(std::string_view folderType) {
    static const Library documents{false, "VORPIX_DOCUMENTS_FOLDERS", "VORPIX_DOCUMENTS", "doc", "vorpix_doc_dir", "docId"};
    static const Library images{true, "VORPIX_IMAGES_FOLDERS", "VORPIX_IMAGES", "img", "vorpix_image_dir", "imgId"};
    const std::string type = vb::LCase(vb::Trim(folderType));
    return type == "images" || type == "pictures" ? images : documents;
}

bool isSiteCode(std::string_view site) {
    return site.size() == 2 && site[0] >= '0' && site[0] <= '9' && site[1] >= '0' && site[1] <= '9';
}

bool isFolderId(std::string_view folder) {
    // Since the length must divide by three, the 250 limit admits at most 249 characters, or 83
    // levels. The empty identifier passes.
    if (folder.size() % 3 != 0 || folder.size() > 250) return false;
    for (std::size_t at = 0; at < folder.size(); at += 3) {
        std::string_view group = folder.substr(at, 3);
        for (char c : group)
            if (c < '0' || c > '9') return false;
        if (group == "000") return false;
    }
    return true;
}

std::string folderPath(std::string_view folder, bool trailing) {
    std::string path;
    for (std::size_t at = 0; at < folder.size(); at += 3) {
        if (!path.empty()) path += "/";
        path += folder.substr(at, 3);
    }
    if (trailing && !path.empty()) path += "/";
    return path;
}

std::string baseFolder(const platform::asp::Application& application, const Library& library) {
    // Only blanks and slashes are adjusted: unlike lexical, this keeps a relative setting and any
    // ".." in it.
    std::string base = normalized(vb::TextOf(application.Value(library.baseSetting)));
    if (!base.empty() && base.back() != '/') base += "/";
    return base;
}

}  // namespace vorpix::files
