// FileFunctions.h - modFileFunctions: splitting and joining URLs and paths, extensions, file tests.
//
// The separators these routines look for are ASCII, so they work on UTF-8 text directly.
#pragma once

#include <string>
#include <string_view>

namespace scrivane::modFileFunctions {

// Scheme and host of the URL ("http://host"), or the host alone; "" when the URL holds neither
// "://" nor ":\\"; the whole URL when nothing follows the host.
std::string GetHostPart(std::string_view url, bool hostOnly = false);

// scheme://host:port/path?query; the scheme keeps its ":" and the query its "?"; parts not present
// are empty. Backslashes count as "/".
void ParseURL(std::string_view url, std::string& scheme, std::string& host, std::string& port, std::string& path,
              std::string& query);

// first + "/" (unless first ends with it) + second less one leading "/"; "" first gives "/" + second.
std::string JoinURL(std::string_view first, std::string_view second);
// Either part empty: the other; otherwise the two with exactly one "/" between them.
std::string AppendURL(std::string_view first, std::string_view second);
// The text up to and including its last "/"; "" without one.
std::string GetURLFolder(std::string_view url);
// The text after the last "."; "" without one.
std::string GetExtension(std::string_view path);
void ToForwardSlashes(std::string& path);
// Begins with "//" or holds ":" anywhere.
bool IsAbsoluteURL(std::string_view path);
bool IsRelativeURL(std::string_view path);
bool IsRootRelativeURL(std::string_view path);
// True when the named file's size can be read (it exists, is a file and can be reached).
bool FileExists(std::string_view localPath);
// A path segment that stays where it is written: not empty, not "." or "..", no "/", "\",
// NUL or other control characters. A name a document or a server supplies is used as a file name
// only when it is one.
bool IsPlainSegment(std::string_view name);

}  // namespace scrivane::modFileFunctions
