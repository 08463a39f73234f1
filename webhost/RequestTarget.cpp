// RequestTarget.cpp - strict reading of the request target.
#include "webhost/RequestTarget.h"

namespace webhost {

std::vector<std::string> pathSegments(std::string_view path) {
    std::vector<std::string> segments;
    std::string current;
    auto flush = [&] {
        if (!current.empty() && current != ".") segments.push_back(current);
        current.clear();
    };
    for (char c : path) {
        if (c == '/' || c == '\\') flush();
        else current.push_back(c);
    }
    flush();
    return segments;
}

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

std::optional<RequestTarget> readRequestTarget(std::string_view target) {
    std::size_t hash = target.find('#');
    if (hash != std::string_view::npos) target = target.substr(0, hash);
    std::size_t mark = target.find('?');
    std::string_view rawPath = target.substr(0, mark);
    std::string_view rawQuery = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    if (rawPath.empty() || rawPath.front() != '/') return std::nullopt;

    auto path = percentDecode(rawPath, false);
    if (!path) return std::nullopt;
    auto segments = pathSegments(*path);
    for (const auto& segment : segments)
        if (segment == "..") return std::nullopt;
    if (!isWellFormedUrlEncoded(rawQuery)) return std::nullopt;

    RequestTarget out;
    const char last = path->back();
    out.path = joinedPath(segments, last == '/' || last == '\\');
    out.query = std::string(rawQuery);
    return out;
}

}  // namespace webhost
