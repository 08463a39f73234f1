// Library.h - the two libraries of uploaded files (documents, images) and the shape of their
// folder identifiers.
//
// A folder identifier is a text of three-digit groups ("001" to "999"), one per level, at most 250
// characters; the site's own folder is the empty identifier. A folder and everything below it are
// the rows whose identifier begins with its identifier.
#pragma once

#include <string>
#include <string_view>

namespace platform::asp {
class Application;
}

namespace vorpix::files {

struct Library {
    bool images;
    const char* folderTable;  // VORPIX_DOCUMENTS_FOLDERS, VORPIX_IMAGES_FOLDERS
    const char* fileTable;    // VORPIX_DOCUMENTS, VORPIX_IMAGES
    const char* code;         // "doc", "img": fld_type and the file table's column prefix
    const char* baseSetting;  // vorpix_doc_dir, vorpix_image_dir
    const char* key;          // docId, imgId
};

// "images" and "pictures" (trimmed, any case) are the image library; every other word documents.
const Library& libraryOf(std::string_view folderType);

// Two digits.
bool isSiteCode(std::string_view site);
// Empty, or three-digit groups of at most 250 characters.
bool isFolderId(std::string_view folder);
// "001002" -> "001/002" (with a final "/" when `trailing` and the id is not empty).
std::string folderPath(std::string_view folder, bool trailing);
// The library's base folder (the setting, written with "/" and ending in "/"); "" when unset.
std::string baseFolder(const platform::asp::Application& application, const Library& library);

}  // namespace vorpix::files
