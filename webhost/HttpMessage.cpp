// HttpMessage.cpp - header look-ups.
#include "webhost/HttpMessage.h"

#include <algorithm>

#include "platform/com/NoCase.h"

namespace webhost {

using platform::com::iequals;

// Linear scans over the header vectors, which keep arrival order and duplicates, back the look-ups
// here. On a response, setHeader is removeHeader followed by addHeader, so one text check serves
// both ways of setting.
std::string_view trimmedOws(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

const std::string& HttpRequest::header(std::string_view name, std::size_t index) const {
    // Static, so the reference returned for a miss outlives the call.
    static const std::string none;
    for (const auto& h : headers)
        if (iequals(h.name, name) && index-- == 0) return h.value;
    return none;
}

std::size_t HttpRequest::headerCount(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const HeaderField& h) { return iequals(h.name, name); }));
}

namespace {
bool safeHeaderText(std::string_view text) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}
}  // namespace

void HttpResponse::addHeader(std::string_view name, std::string_view value) {
    if (name.empty() || !safeHeaderText(name) || !safeHeaderText(value) || name.find(':') != std::string_view::npos)
        return;
    headers.push_back({std::string(name), std::string(value)});
}

void HttpResponse::setHeader(std::string_view name, std::string_view value) {
    // Removal comes first, so a value addHeader drops still leaves the old header gone.
    removeHeader(name);
    addHeader(name, value);
}

void HttpResponse::removeHeader(std::string_view name) {
    std::erase_if(headers, [&](const HeaderField& h) { return iequals(h.name, name); });
}

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& h : headers)
        if (iequals(h.name, name)) return h.value;
    return "";
}

bool HttpResponse::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const HeaderField& h) { return iequals(h.name, name); });
}

void HttpResponse::clearContent() {
    body.clear();
    // bodySize() prefers the file, so clearing `body` alone would not empty the response. Status
    // and other headers, such as Set-Cookie, stay.
    file.reset();
    fileFrom = 0;
    fileLength.reset();
    removeHeader("Content-Type");
    removeHeader("Content-Disposition");
    removeHeader("Location");
}


}  // namespace webhost
