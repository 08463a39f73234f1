// ConfigStoreFiles.cpp - CConfigStore: making the files the configuration names available locally.
#include <filesystem>
#include <memory>
#include <system_error>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/HttpGetFile.h"
#include "editor/foundation/Path.h"

namespace scrivane {

namespace fs = std::filesystem;

// Turns a source named in the configuration into a path that can be opened locally. An http or
// https address is downloaded into the downloader's folder, under a name picked so that no foreign
// file is overwritten; other sources are answered from their text alone. Refused schemes, failed
// downloads and exceptions come back as the word "default". This short form has a downloader made
// for the one call and lets the name of an earlier download be used again.
std::string CConfigStore::MakeAvailableFilePath(std::string& source) {
    return MakeAvailableFilePathEx(source, nullptr, false, false);
}

std::string CConfigStore::MakeUniqueFileName(const std::string& path, const CHttpGetFile& downloader,
                                             bool replaceOwn) const {
    std::size_t sep = path.find_last_of("/\\");
    std::size_t dot = path.rfind('.');
    std::string head = path, extension;
    // A dot counts only after the last separator: my.dir/file has its dot at 2 and its separator
    // at 6, so the number goes at the end, giving my.dir/file(1), while pics/a.png gives
    // pics/a(1).png.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        head = path.substr(0, dot);
        extension = path.substr(dot);
    }
    std::string name = path;
    int attempts = 0;
    while (modFileFunctions::FileExists(name) && attempts < 256) {
        ++attempts;
        // Only a copy an earlier download made may be replaced or deleted; a file of anyone
        // else's makes the next name be tried.
        if (downloader.IsDownloadedFile(name)) {
            if (!replaceOwn) return name;
            std::error_code ec;
            // After a successful delete the same name is tested again and, now free, returned; a
            // failed delete falls through to the next number.
            if (fs::remove(name, ec)) continue;
        }
        name = head + "(" + std::to_string(attempts) + ")" + extension;
    }
    return name;
}

std::string CConfigStore::MakeAvailableFilePathEx(std::string& source, CHttpGetFile* downloader, bool secure,
                                                  bool unique) {
    try {
        // Qualified in place: the caller's string changes too, and the scheme tests below see the
        // qualified form.
        if (path_) path_->QualifyPath(source);
        if (source.rfind("http:", 0) == 0 || source.rfind("https:", 0) == 0) {
            // Declared out here so that a downloader made below lives until GetFile is done.
            std::unique_ptr<CHttpGetFile> own;
            if (!downloader) {
                own = std::make_unique<CHttpGetFile>();
                downloader = own.get();
            }
            std::string folder;
            downloader->GetLocalFileDirectory(folder);
            downloader->EnsureTargetLocation(folder);
            if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
            std::string local = folder + CHttpGetFile::LocalNameForUrl(source);
            local = MakeUniqueFileName(local, *downloader, unique);
            if (downloader->GetFile(source, local, secure) != 0) return "default";
            return local;
        }
        if (source.rfind("ftp:", 0) == 0) return "default";
        if (source.rfind("file:", 0) == 0) return source.substr(5);
        return source;
    } catch (...) {
        return "default";
    }
}

}  // namespace scrivane
