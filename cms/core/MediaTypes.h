// MediaTypes.h - the media type a file is sent with, by its extension: one lookup for the secured
// download of the image and document folders and for every other file of the public web root.
//
// The seven types built into the page server answer first ("gif", "jpg", "jpeg", "bmp", "doc",
// "xls", "pdf"), then the site's own table when the caller has one (VORPIX_MIMETYPES, which only
// the secured download reads), then the system's table of media types
// (platform/win32/MediaTypes.h), and last "application/octet-stream".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vorpix {

// The site's row for a trimmed, lower-case extension: its type (possibly empty), or nullopt when
// it has none. Its failures pass to the caller of mediaTypeOf.
using SiteMediaTypes = std::function<std::optional<std::string>(const std::string& extension)>;

// The media type of `extension` (without its dot; trimmed and lower-cased here).
std::string mediaTypeOf(std::string_view extension, const SiteMediaTypes& siteTable = nullptr);

// True when a browser that shows a file of this type runs the script the file holds: HTML, and
// XML of every kind (XHTML, SVG, an XML document holding XHTML); also a type that names nothing,
// which a browser guesses. Pictures, plain text, PDF and office documents run nothing.
bool runsInBrowser(std::string_view mediaType);

}  // namespace vorpix
