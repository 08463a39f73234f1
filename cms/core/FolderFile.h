// FolderFile.h - the one way a file that a database row names is found inside its folder.
//
// Rows name their files (content, base and module templates, style sheets, the registry's items)
// by a plain name kept in a folder of the installation, below the site and language codes:
// "contentTemplates/" + "01" + "/" + "en" + "/" + "page.html". Every reader, page and deletion
// joins such names here, so that no stored name can lead it out of the folder: each part must be
// a plain name (not empty, not "." or "..", no "/" or "\", no "*" or "?"), the rule by which the
// administration takes names in. A part that is not names no file at all.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace vorpix {

// A name that can only name one file (or folder) directly inside the folder it is joined to.
bool isPlainFileName(std::string_view name);

// `folder` (as configured, ending in its separator) followed by the parts joined with "/";
// nothing when the folder is empty or any part is no plain name.
std::optional<std::string> folderFile(std::string_view folder, std::initializer_list<std::string_view> parts);

}  // namespace vorpix
