// FolderFile.cpp - plain names and their paths inside a folder.
#include "cms/core/FolderFile.h"

namespace vorpix {

// Joins stored names to a folder part by part, and a single part that fails the name check voids
// the whole path.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\*?") == std::string_view::npos;
}

std::optional<std::string> folderFile(std::string_view folder, std::initializer_list<std::string_view> parts) {
    if (folder.empty()) return std::nullopt;
    std::string path(folder);
    bool first = true;
    for (std::string_view part : parts) {
        if (!isPlainFileName(part)) return std::nullopt;
        // The folder brings its own separator: "t/" with "01" and "a.html" gives "t/01/a.html".
        if (!first) path += '/';
        path += part;
        first = false;
    }
    return path;
}

}  // namespace vorpix
