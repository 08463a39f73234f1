// MediaTypes.cpp - built-in types, the site's table, the system's table, the default.
#include "cms/core/MediaTypes.h"

#include <utility>

#include "platform/vb/Strings.h"
#include "platform/win32/MediaTypes.h"

namespace vorpix {

// Finds the media type of an extension in the first source that has one, and judges from a media
// type whether a browser would run script in such a file. Both functions trim and lower-case their
// input before they compare it.
std::string mediaTypeOf(std::string_view extensionArg, const SiteMediaTypes& siteTable) {
    const std::string extension = platform::vb::LCase(platform::vb::Trim(extensionArg));
    static const std::pair<const char*, const char*> builtIn[] = {
        {"gif", "image/gif"},           {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"},
        {"bmp", "image/bmp"},           {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"}, {"pdf", "application/pdf"},
    };
    for (const auto& [ext, type] : builtIn)
        if (extension == ext) return type;
    // A site row ends the search even when its type is empty; only nullopt moves on to the
    // system's table.
    if (siteTable)
        if (std::optional<std::string> site = siteTable(extension)) return *site;
    if (std::string system = platform::win32::MediaTypeTable::system().typeOf(extension); !system.empty()) return system;
    return "application/octet-stream";
}

bool runsInBrowser(std::string_view mediaType) {
    // Parameters are cut off before trimming, so "Text/HTML ; charset=utf-8" is compared as
    // "text/html".
    std::string type = platform::vb::LCase(platform::vb::Trim(mediaType.substr(0, mediaType.find(';'))));
    if (type.empty() || type.find('/') == std::string::npos) return true;
    if (type == "text/html" || type == "text/xsl") return true;
    auto endsWith = [&](std::string_view end) {
        return type.size() >= end.size() && type.compare(type.size() - end.size(), end.size(), end) == 0;
    };
    // Catches "application/xml" and "image/svg+xml" alike.
    return endsWith("/xml") || endsWith("+xml");
}

}  // namespace vorpix
