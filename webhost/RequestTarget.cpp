// RequestTarget.cpp - strict reading of the request target.
#include "webhost/RequestTarget.h"

#include "platform/net/UrlPath.h"

namespace webhost {

std::vector<std::string> pathSegments(std::string_view path) { return platform::net::splitSegments(path); }

// An empty list answers "/" whatever `folder` says, and the single test keeps a folder without
// segments from becoming "//". {"a", "b"} gives "/a/b", or "/a/b/" as a folder.
std::string joinedPath(const std::vector<std::string>& segments, bool folder) {
    std::string path;
    for (const auto& segment : segments) path += "/" + segment;
    if (path.empty() || folder) path += "/";
    return path;
}

std::string encodedPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        // Where char is signed, a byte above 0x7F would be negative and its shifted value would
        // index before `hex`; unsigned, 0xC3 gives 12 and 3, so "%C3".
        const auto u = static_cast<unsigned char>(c);
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(hex[u >> 4]);
            out.push_back(hex[u & 15]);
        }
    }
    return out;
}

namespace {
// Whether a written path ends in a separator once decoded: "/", "\\", "%2f" or "%5c".
bool endsInSeparator(std::string_view raw) {
    // back() needs a non-empty `raw`; readRequestTarget has already refused an empty path.
    if (raw.back() == '/' || raw.back() == '\\') return true;
    if (raw.size() < 3 || raw[raw.size() - 3] != '%') return false;
    const std::string_view last = raw.substr(raw.size() - 2);
    return last == "2f" || last == "2F" || last == "5c" || last == "5C";
}
}  // namespace

std::optional<RequestTarget> readRequestTarget(std::string_view target) {
    // The fragment is cut before "?" is looked for, so a "?" behind "#" starts no query: "/a#b?c"
    // reads as path "/a" with an empty query.
    std::size_t hash = target.find('#');
    if (hash != std::string_view::npos) target = target.substr(0, hash);
    std::size_t mark = target.find('?');
    std::string_view rawPath = target.substr(0, mark);
    std::string_view rawQuery = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    if (rawPath.empty() || rawPath.front() != '/') return std::nullopt;

    // Read as every test of where an address leads reads it (platform/net UrlPath.h).
    auto segments = platform::net::servedSegments(rawPath);
    if (!segments) return std::nullopt;
    for (const auto& segment : *segments)
        if (segment == "..") return std::nullopt;
    if (!isWellFormedUrlEncoded(rawQuery)) return std::nullopt;

    RequestTarget out;
    // The segments no longer tell whether a separator closed the path, so that is read from the
    // raw text.
    out.path = joinedPath(*segments, endsInSeparator(rawPath));
    out.query = std::string(rawQuery);
    return out;
}

}  // namespace webhost
