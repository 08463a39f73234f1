// MediaTypes.h - the system's table of media types by file extension, as web servers read it.
//
// On Debian the table is /etc/mime.types (package media-types): lines of a media type followed by
// the extensions it is given to, "#" beginning a comment. The first line naming an extension
// gives its type. The system's table is read once, at its first use, and kept for the process;
// a missing or unreadable table names no type (callers fall back to their own default).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::win32 {

class MediaTypeTable {
public:
    MediaTypeTable() = default;  // names no type
    // The table in `file`; empty when the file cannot be read.
    static MediaTypeTable read(const std::filesystem::path& file);
    // The system's table, read once.
    static const MediaTypeTable& system();

    // The media type of `extension` (without its dot, letter case ignored); empty when the table
    // names none.
    std::string typeOf(std::string_view extension) const;

private:
    std::unordered_map<std::string, std::string> types_;  // lower-case extension -> type
};

// Where the system keeps its table.
inline constexpr const char* kSystemMediaTypes = "/etc/mime.types";

}  // namespace platform::win32
