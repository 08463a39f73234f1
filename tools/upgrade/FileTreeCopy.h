// FileTreeCopy.h - the last step of the upgrade: the site's own folders and files.
//
// Templates, the search's page mirror, the image, document and style sheet folders, the module
// images and the custom server page are copied from the 3.0 installation folder into the 3.1
// one, in a fixed order. A folder or file the 3.0 installation lacks is passed over; a copied
// folder merges into an existing one (files of the same name replaced, the target's own kept).
// Last, the files below the old web root that the new one lacks come over: the site's own pages
// (its applications, the search's results page), without which their addresses, copied with the
// tables, would lead nowhere. There the new version's files stay, its system folder
// "wwwroot/vorpix" is left alone and no start-up file (".asa") is copied.
#pragma once

#include <string>
#include <vector>

namespace tools::upgrade {

struct FileTreeItem {
    std::string path;  // relative to the installation folder, "/" separated
    bool folder;
};
const std::vector<FileTreeItem>& fileTreeItems();

// Copies every item; raises the first error (ComError with the file system's description), after
// which the later items are not copied.
void copyFileTree(const std::string& sourceDir, const std::string& targetDir);

}  // namespace tools::upgrade
