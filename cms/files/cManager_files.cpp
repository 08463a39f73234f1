// cManager_files.cpp - the file operations of the server library: creating and deleting folders,
// deleting a file or the files matching a pattern, and copying a file, each made here first and
// then repeated on the other servers of a load-balanced installation.
//
// None raises: a refusal or a failed step here answers false, and nothing is replicated then; a
// failure on another server never changes the answer. The public members need a logged-in
// administrator (they take any path). Every path is confined to the installation folder: the
// file system object works with the installation folder as its root, so ".." and symbolic links
// that lead out are refused before anything is touched, and the folder itself is never deleted.
#include "cms/core/cManager.h"

#include <filesystem>
#include <string>

#include "cms/files/FilesInternal.h"
#include "platform/asp/Application.h"
#include "platform/fso/Confinement.h"
#include "platform/fso/FileSystemObject.h"
#include "platform/fso/FolderLevels.h"

namespace vorpix {

namespace fs = std::filesystem;
using files::normalized;
using files::splitPath;

namespace {

// The installation folder's confined file system object; nothing when the folder is not set.
std::optional<platform::fso::FileSystemObject> confinedTo(const std::string& install) {
    if (install.empty()) return std::nullopt;
    return platform::fso::FileSystemObject(fs::path(install));
}

// The folder a request names, normalised and without a trailing slash (written back: the caller
// hands it on); false for an empty folder or one with a wildcard.
bool normalizedFolder(std::string& dir) {
    dir = normalized(dir);
    if (!dir.empty() && dir.back() == '/') dir.pop_back();
    return !dir.empty() && !files::hasWildcard(dir);
}

// The folder lies strictly below the installation folder.
bool strictlyBelow(const std::string& path, const std::string& install) {
    auto rest = files::below(path, install);
    return rest && !rest->empty();
}

}  // namespace

bool cManager::createDirectory(std::string_view dir) {
    std::string copy(dir);
    return createDirectory(copy);
}

bool cManager::createDirectory(std::string& dir) {
    try {
        if (!normalizedFolder(dir) || loginId_ <= 0) return false;
        const std::string install = files::installFolder(*application_);
        auto fso = confinedTo(install);
        if (!fso || !files::below(dir, install)) return false;
        platform::fso::makeFolder(*fso, dir);
        replicateFolder(dir, false);
        return true;
    } catch (...) {
        return false;
    }
}

bool cManager::deleteDirectory(std::string_view dir) {
    std::string copy(dir);
    return deleteDirectory(copy);
}

bool cManager::deleteDirectory(std::string& dir) {
    try {
        if (!normalizedFolder(dir) || loginId_ <= 0) return false;
        const std::string install = files::installFolder(*application_);
        auto fso = confinedTo(install);
        if (!fso || !strictlyBelow(dir, install)) return false;
        // The folder itself must also resolve below the installation folder (not through a link
        // to it or to its parent).
        if (fso->FolderExists(dir)) {
            auto place = platform::fso::placeWithin(fs::path(install), fso->resolve(dir));
            if (!place || place->empty()) return false;
            fso->DeleteFolder(dir, true);
        }
        replicateFolder(dir, true);
        return true;
    } catch (...) {
        return false;
    }
}

bool cManager::deleteFile(std::string_view file) {
    try {
        std::string path = normalized(file), folder, name;
        if (!splitPath(path, folder, name) || loginId_ <= 0) return false;
        const std::string install = files::installFolder(*application_);
        auto fso = confinedTo(install);
        if (!fso || !files::below(folder, install)) return false;
        if (!files::hasWildcard(name)) {
            if (fso->FileExists(path)) fso->DeleteFile(path, true);
        } else if (fso->FolderExists(folder)) {
            fso->DeleteFile(path, true);  // no match raises: the deletion failed
        }
        replicateFile(path, false, true);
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
        std::string toFolder, toName;
        if (!splitPath(to, toFolder, toName) || files::hasWildcard(fromName) || files::hasWildcard(toName)) return false;
        const std::string install = files::installFolder(*application_);
        auto fso = confinedTo(install);
        if (!fso || !files::below(fromFolder, install) || !files::below(toFolder, install)) return false;
        if (!fso->FileExists(from)) return false;
        fso->CopyFile(from, to, overwrite);
        replicateFile(to, overwrite, false);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace vorpix
