// MediaLocalPath.cpp - location texts turned into file-system paths.
#include "editor/media/MediaLocalPath.h"

#include <filesystem>
#include <system_error>

#include "platform/vb/Strings.h"

namespace scrivane::media {

namespace vb = platform::vb;

// Turns a location text into a path by string work alone, without touching the disk. The file
// length and the dialog text both go through this conversion and take an empty result to mean that
// no usable path exists.
std::string FileSystemPath(std::string_view location) {
    std::string p(location);
    if (vb::UCase(vb::Left(p, 5)) == "FILE:") {
        p.erase(0, 5);
        // "file:///home/a.gif" keeps one leading "/"; "file://server/share/a" is a network path.
        std::size_t slashes = p.find_first_not_of("/\\");
        if (slashes == std::string::npos) return "";
        if (slashes >= 3) p.erase(0, slashes - 1);
    }
    for (auto& c : p)
        if (c == '\\') c = '/';
    if (p.size() > 2 && p[0] == '/' && p[1] == '/') {
        std::size_t serverEnd = p.find('/', 2);
        if (serverEnd == std::string::npos) return "";
        std::size_t shareEnd = p.find('/', serverEnd + 1);
        std::string server = p.substr(2, serverEnd - 2);
        std::string share = p.substr(serverEnd + 1, shareEnd == std::string::npos ? std::string::npos : shareEnd - serverEnd - 1);
        if (!IsPlainSegment(server) || !IsPlainSegment(share)) return "";
        // "\\server\share\a.gif" comes out as "/net/server/share/a.gif"; with nothing after the
        // share, the share's folder itself is the answer.
        return "/net/" + server + "/" + share + (shareEnd == std::string::npos ? std::string() : p.substr(shareEnd));
    }
    return p;
}

std::int64_t LocalFileLength(std::string_view location) {
    const std::string path = FileSystemPath(location);
    if (path.empty()) return -1;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return -1;
    auto size = std::filesystem::file_size(path, ec);
    // The error code form reports failure without throwing, for instance when the file vanishes
    // after the check above.
    return ec ? -1 : static_cast<std::int64_t>(size);
}

std::string ShownLocation(const std::string& location, bool local) {
    if (!local || location.empty()) return location;
    const std::string path = FileSystemPath(location);
    return path.empty() ? location : path;
}

}  // namespace scrivane::media
