// cManager_files.cpp - the file operations of the server library on this server: deleting a file
// or the files matching a pattern, and copying a file.
//
// Paths arrive as the callers build them (installation folder + relative path): blanks around
// them are dropped and "\" counts as "/". Neither member raises: a failure here answers false.
// Repeating the change on the other servers of a load-balanced installation comes with the
// replication members; until then these act on this server only.
#include "cms/core/cManager.h"

#include <string>

#include "platform/fso/FileSystemObject.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;

namespace {

std::string normalized(std::string_view path) { return vb::Replace(vb::Trim(path), "\\", "/"); }

// Folder part (ending in "/") and name; false when there is no "/" or no name.
bool splitPath(const std::string& path, std::string& folder, std::string& name) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    folder = path.substr(0, slash + 1);
    name = path.substr(slash + 1);
    return !name.empty();
}

}  // namespace

bool cManager::deleteFile(std::string_view file) {
    try {
        std::string path = normalized(file), folder, name;
        if (!splitPath(path, folder, name)) return false;
        platform::fso::FileSystemObject fso;
        if (name.find_first_of("*?") == std::string::npos) {
            if (fso.FileExists(path)) fso.DeleteFile(path, true);
        } else if (fso.FolderExists(folder)) {
            fso.DeleteFile(path, true);  // no match raises: the deletion failed
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool cManager::copyFileReplicated(std::string_view source, std::string_view target, bool overwrite) {
    try {
        std::string from = normalized(source), fromFolder, fromName;
        if (!splitPath(from, fromFolder, fromName)) return false;
        std::string to = normalized(target);
        if (to.find('/') == std::string::npos) to = fromFolder + to;
        platform::fso::FileSystemObject fso;
        if (!fso.FileExists(from)) return false;
        fso.CopyFile(from, to, overwrite);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vorpix
