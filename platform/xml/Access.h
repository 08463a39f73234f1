// Access.h - what a load may read besides the text it was handed.
//
// Every read of the XML layer (a document named by location, a schema's includes and imports, a
// style sheet's includes, imports and document() calls) goes through one policy. By default
// nothing else is read: external entities and external document type definitions are never
// loaded, and a network address is read only when the caller allows one source and supplies the
// fetcher (the XML layer has no network code of its own; platform/net supplies one).
//
// Locations are file paths ("/srv/x/a.xsd", "\\" accepted as separator), "file:" URLs or
// network URLs ("http:", "https:", "ftp:"). Relative locations are taken against a base.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::xml {

// Fetches the body of a network URL; answers nothing and fills `error` when it cannot.
using UrlFetcher = std::function<std::optional<std::string>(const std::string& url, std::string& error)>;

struct Access {
    // The folder whose files (subfolders included) may be read; empty: no file beyond the one
    // the caller named itself.
    std::string fileRoot;
    // The one network source that may be read, through fetch: the addresses below this folder
    // address (ending in "/"), or this one resource, as its server reads them (platform/net
    // UrlPath.h). Empty, or no fetcher: no network read at all.
    std::string urlRoot;
    UrlFetcher fetch;
    // The most memory each document read this way (a style sheet's includes, imports and
    // document() calls) may take once parsed, as ParseOptions::maxTreeBytes; 0: no bound. A
    // document past it is not read (the read fails as a refused one does).
    std::uint64_t maxTreeBytes = 0;
};

// Location helpers shared by the layer and its callers.
namespace location {
// "http:", "https:" and "ftp:" addresses (any case).
bool isNetwork(std::string_view location);
// The location in the one form used for comparisons: a "file:" URL becomes its path,
// percent-escapes are decoded, "\\" becomes "/", "." and ".." segments are folded; a relative
// path is made absolute against the working folder.
std::string normalize(std::string_view location);
// `relative` taken against the location of the document that names it.
std::string resolve(std::string_view relative, std::string_view base);
// The folder part of a location, up to and including its last "/" (after normalize).
std::string folderOf(std::string_view location);
// Whether the file `location` lies inside folder `root` (both normalized; symbolic links are
// followed, so a link cannot lead out of the folder). A network location never does.
bool isInside(std::string_view location, std::string_view root);
}  // namespace location

}  // namespace platform::xml
