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

std::optional<RequestTarget> readRequestTarget(std::string_view target) {
    std::size_t hash = target.find('#');
    if (hash != std::string_view::npos) target = target.substr(0, hash);
    std::size_t mark = target.find('?');
    std::string_view rawPath = target.substr(0, mark);
    std::string_view rawQuery = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    if (rawPath.empty() || rawPath.front() != '/') return std::nullopt;

    auto path = percentDecode(rawPath, false);
    if (!path) return std::nullopt;
    for (const auto& segment : pathSegments(*path))
        if (segment == "..") return std::nullopt;
    if (!isWellFormedUrlEncoded(rawQuery)) return std::nullopt;

    RequestTarget out;
    out.path = std::move(*path);
    out.query = std::string(rawQuery);
    return out;
}

}  // namespace webhost
