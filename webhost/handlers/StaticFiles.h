// StaticFiles.h - the files of the installation's public web root (style sheets, scripts,
// images of the site design), on any path no other route claims.
//
// Lookup and confinement are PublicFiles.h's: a refused file answers 404 like a missing one.
// A folder is answered by its index file ("index.html", "index.htm", "default.htm",
// "default.html"); a folder asked for without its final "/" is redirected to it first. Folders
// are never listed. GET and HEAD only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "webhost/Handler.h"
#include "webhost/HandlerTable.h"

namespace webhost {

void registerStaticFiles(HandlerTable& table);

// Writes `file` (a regular file found by findPublicFile) as the response, with the content type
// of its extension; shared by the handlers that end in a plain file.
void sendPublicFile(Exchange& exchange, const std::filesystem::path& file);

// The content type of a file name's extension, by the one lookup of media types
// (cms/core/MediaTypes.h; the site's table is the secured download's alone); a text type is
// sent as UTF-8. "application/octet-stream" when nothing names the extension.
std::string contentTypeOf(std::string_view fileName);

}  // namespace webhost
