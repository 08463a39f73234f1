// FilesInternal.h - path helpers shared by the file, replication and library members of cms/files.
//
// Paths arrive as callers build them: blanks around them are dropped and "\" counts as "/".
// Everything that decides whether a path lies below a folder works on the lexically normal form
// ("." and ".." resolved, repeated "/" merged) and ignores letter case, so "I/x/../../etc" is not
// below I. Whether the file system agrees (symbolic links) is left to the confined file system
// objects the members use.
//
// Another server's share "//S/H/" is a mounted folder here: the installation setting
// vorpix_loadBalancing_shareRoot is a pattern in which "{server}" and "{share}" are replaced by
// the server's and the share's names; without it the automounter's "/net/{server}/{share}/". A
// pattern that is no absolute path is read from the installation folder, as the start-up file's
// other relative paths are ("../{server}/" names folders beside it, as on one machine).
// Server and share names must be plain names (see plainName), or they name no folder at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::asp {
class Application;
}

namespace vorpix::files {

// Trimmed, every "\" turned into "/".
std::string normalized(std::string_view path);
// Trimmed and in lower case, as sites, folders and file names are kept.
std::string lowTrim(std::string_view text);
// Splits at the last "/": the folder part (with its "/") and the name; false when there is no "/"
// or no name.
bool splitPath(const std::string& path, std::string& folder, std::string& name);
bool hasWildcard(std::string_view name);
// The lexically normal form of an absolute path, written with "/"; a folder (`asFolder`) ends in
// "/". A relative path gives "" (it is below nothing).
std::string lexical(std::string_view path, bool asFolder);
// The part of `path` below the folder `root` (both lexical, case ignored), without a leading or
// trailing "/"; "" for the root itself; nothing when the path lies elsewhere.
std::optional<std::string> below(std::string_view path, std::string_view root);
// A name that can stand for one path segment: not empty, not "." or "..", no "/", "\", NUL or
// control characters.
bool plainName(std::string_view name);
// The local folder (ending in "/") of the share `share` on `server`, under its real path when it
// exists; "" when either is no plain name.
std::string shareRoot(const platform::asp::Application& application, std::string_view server, std::string_view share);
// The installation folder (vorpix_install_path) as a lexical folder; "" when it is not set.
std::string installFolder(const platform::asp::Application& application);

}  // namespace vorpix::files
