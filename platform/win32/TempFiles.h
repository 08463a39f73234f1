// TempFiles.h - the user's temporary folder: private to the user, with unpredictable file names.
//
// The platform's temporary folder is shared by every user of the machine. Files the editor keeps
// there (downloads, saved documents, undo snapshots, toolbar customization) go into one folder of
// this user's own below it, made with mode 0700 and checked before use (a real folder, not a link,
// owned by this user, closed to others), and new temporary files get random names and are created
// exclusively, so no other user can predict, pre-create or read them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::win32 {

// The base folder: $TEMP, else $TMPDIR, else $TMP, else /tmp (as given, not checked).
std::filesystem::path systemTempBase();

// This user's private folder below `base`: base/"scrivane-<uid>", made when missing. When that
// name is taken by something unsafe (another owner, a link, open to others and not ours to
// close) a fresh folder with a random name is made below `base` instead. nullopt when no folder can
// be made.
std::optional<std::filesystem::path> privateTempFolder(const std::filesystem::path& base = systemTempBase());

// A new empty file with mode 0600 in `folder`, named prefix + random letters + suffix, created
// exclusively (an existing name is never reused or followed). nullopt when it cannot be made.
std::optional<std::filesystem::path> createTempFile(const std::filesystem::path& folder,
                                                    std::string_view prefix = "scrv",
                                                    std::string_view suffix = ".tmp");

// A new empty folder with mode 0700 in `folder`, named prefix + random letters, made exclusively.
// nullopt when it cannot be made.
std::optional<std::filesystem::path> createTempFolder(const std::filesystem::path& folder,
                                                      std::string_view prefix = "scrv");

// `bytes` random bytes from the system's random source, as lower-case hexadecimal digits.
std::string randomHex(std::size_t bytes);

// The start of the name of a work file that is written beside the file `name` and takes its name
// once whole: "." + name + ".part-". The name is shortened (at a character boundary) so that the
// work file's name, with `unique` more characters after it, stays within 255 bytes, the longest
// name file systems take: a name near that length is still a name the file can have.
std::string workFilePrefix(std::string_view name, std::size_t unique);

}  // namespace platform::win32
