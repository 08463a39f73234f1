// FileSystemObject.h - the scripting file system object over std::filesystem.
//
// Paths may use "\" or "/" as separators. A name that does not exist with its exact letter case
// is looked up again without regard to case, one path segment at a time, as the original file
// system matched names. Relative paths start from the confinement root when there is one, else
// from the working directory.
//
// Confinement: an object made with a root refuses (70 "Permission denied") every path that
// leaves the root once ".." segments and symbolic links are resolved, for every operation
// including the existence tests; listings leave out entries that lead outside.
//
// Errors are raised as the runtime raises them: 53 "File not found", 58 "File already exists",
// 70 "Permission denied" (also for other refusals of the operating system), 76 "Path not found".
// The last segment given to DeleteFile, CopyFile, MoveFile, DeleteFolder and CopyFolder may be a
// pattern with "*" and "?" (matched without regard to case); no match raises 53 (files) or 76
// (folders).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/fso/FolderNames.h"
#include "platform/fso/TextStream.h"

namespace platform::fso {

using com::DateValue;

class FileSystemObject;

// A file as GetFile found it.
class File {
public:
    const std::string& Path() const { return path_; }
    std::string Name() const;
    std::string ParentFolder() const;
    std::uintmax_t Size() const { return size_; }
    DateValue DateCreated() const { return created_; }
    DateValue DateLastModified() const { return modified_; }
    DateValue DateLastAccessed() const { return accessed_; }

private:
    friend class FileSystemObject;
    std::string path_;
    std::uintmax_t size_ = 0;
    DateValue created_, modified_, accessed_;
};

// A folder; its files and sub-folders are listed when asked, sorted by name.
class Folder {
public:
    const std::string& Path() const { return path_; }
    std::string Name() const;
    std::string ParentFolder() const;
    DateValue DateCreated() const { return created_; }
    DateValue DateLastModified() const { return modified_; }
    std::vector<File> Files() const;
    std::vector<Folder> SubFolders() const;

private:
    friend class FileSystemObject;
    const FileSystemObject* fso_ = nullptr;
    std::string path_;
    DateValue created_, modified_;
};

// An absolute path written plainly: "/"-separated, with no empty, "." or ".." part. An unconfined
// object reads such a path as its text, so a look at that text finds the file a read opens.
bool isPlainAbsolute(std::string_view text);

class FileSystemObject {
public:
    // Without a root: no confinement.
    FileSystemObject() = default;
    explicit FileSystemObject(const std::filesystem::path& root);

    bool FileExists(std::string_view path) const;
    bool FolderExists(std::string_view path) const;

    // Creates one folder; its parent must exist. Answers the folder's path.
    std::string CreateFolder(std::string_view path) const;
    // `force` also deletes read-only files.
    void DeleteFile(std::string_view pathOrPattern, bool force = false) const;
    // Deletes folders with everything in them.
    void DeleteFolder(std::string_view pathOrPattern, bool force = false) const;
    // A destination ending in a separator, or an existing folder, receives the files by name.
    void CopyFile(std::string_view source, std::string_view destination, bool overwrite = true) const;
    void MoveFile(std::string_view source, std::string_view destination) const;
    void CopyFolder(std::string_view source, std::string_view destination, bool overwrite = true) const;

    File GetFile(std::string_view path) const;
    Folder GetFolder(std::string_view path) const;

    // `codePage`: a code page number, or kSystemDefault / kUnicode (see TextStream.h).
    TextStream OpenTextFile(std::string_view path, IOMode mode = IOMode::ForReading, bool create = false,
                            int codePage = kSystemDefault) const;
    // What FileExists and then OpenTextFile for reading would answer: nullopt when there is no
    // such file; unconfined, a file found as written takes no look before it is opened.
    std::optional<TextStream> OpenTextFileIfExists(std::string_view path, int codePage = kSystemDefault) const;
    TextStream CreateTextFile(std::string_view path, bool overwrite = true, bool unicode = false) const;

    // Text operations on path names; nothing is looked up.
    static std::string BuildPath(std::string_view path, std::string_view name);
    static std::string GetFileName(std::string_view path);
    static std::string GetBaseName(std::string_view path);
    static std::string GetExtensionName(std::string_view path);
    static std::string GetParentFolderName(std::string_view path);

    // The file system path a name resolves to (letter case found, confinement checked).
    // `seen`, when given, gets the type the path was found with when one look answered (a symbolic
    // link as such), else file_type::none.
    std::filesystem::path resolve(std::string_view path, std::filesystem::file_type* seen = nullptr) const;

private:
    friend class Folder;
    // The path as written made whole (from the root or the working folder), refused when it
    // leaves the root on its face; nothing is looked up.
    std::filesystem::path lexicalPath(std::string_view path) const;
    // Unconfined: the file read as written, nullopt when it does not open so (or when confined).
    std::optional<TextStream> readAsWritten(std::string_view path, int codePage) const;
    bool insideRoot(const std::filesystem::path& resolved) const;
    std::vector<std::filesystem::path> expand(std::string_view pattern, bool folders) const;
    // The (source, target) pairs of a file copy or move: a wildcard source, a destination ending
    // in a slash or naming a folder put each file into that folder by its own name.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> fileTransfers(
        std::string_view source, std::string_view destination) const;
    File fileAt(const std::filesystem::path& p) const;
    Folder folderAt(const std::filesystem::path& p) const;

    // A file as written beneath the root, answered in one look; nullopt when only the long way
    // (letter case, links that leave or are absolute) can tell.
    std::optional<bool> fileBeneathRoot(std::string_view path) const;

    struct Root;
    std::shared_ptr<const Root> root_;  // null when unconfined
    // Listings read for names looked up without regard to case, shared by the object's copies.
    std::shared_ptr<FolderNames> names_ = std::make_shared<FolderNames>();
};

}  // namespace platform::fso
