// FileStore.h - writing received files into a destination folder so that a failure leaves
// nothing behind and a write never leaves the folder.
//
// Every name given here must be a plain file name (PlainFileName.h): these functions refuse
// anything with a separator, "." or "..". A new file is created only when no file (or link) of
// that name exists; a replacement is written beside the old file and takes its place only once
// it is whole. Failures are answered as the runtime's file errors: a number and its text; a name
// the file system refuses (too long, or bytes it does not take) is a bad file name (52).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scrivane::upload {

struct FileError {
    std::int32_t number = 0;  // the runtime's number: 53, 58, 61, 70, 75, 76 ...
    std::string description;
};

// The runtime's error for a failed file-system call with this errno.
FileError fileErrorFromErrno(int error);

// dir + "/" + name, dir used as given (a trailing "/" or "\" is not doubled).
std::string joinPath(std::string_view dir, std::string_view name);

// True when something (a file, folder or link) of that name is in the folder.
bool existsInFolder(std::string_view dir, std::string_view name);
// The size in bytes of the file of that name in the folder; 0 when there is none.
std::int64_t fileSizeInFolder(std::string_view dir, std::string_view name);

// Creates the file, which must not exist yet, and writes the bytes in chunks of `chunk` bytes.
// The bytes go into a work file in the folder first (platform/win32/WorkFile.h), which takes the
// name only once whole and only while nothing has it: the name is never seen on a partial file, not even
// when the process is killed half-way. On failure nothing is left behind. `alreadyExists` tells the caller that the name
// was taken (so it may try another one).
std::optional<FileError> writeNewFile(std::string_view dir, std::string_view name, std::string_view data,
                                      std::size_t chunk = 1024, bool* alreadyExists = nullptr);

// Writes the bytes into a work file in the folder, then puts it in place of any file of that
// name (WorkFile.h). The old file stays untouched when anything fails.
std::optional<FileError> replaceFile(std::string_view dir, std::string_view name, std::string_view data,
                                     std::size_t chunk = 1024);

}  // namespace scrivane::upload
