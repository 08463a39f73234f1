// Request.cpp - the in-memory request: server variables, query, form and cookie parsing.
#include "platform/asp/Request.h"

#include <algorithm>
#include <cctype>

#include "platform/asp/AspInternal.h"
#include "platform/asp/UrlCoding.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Utf8.h"

namespace platform::asp {

using com::Variant;

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string variableNameOfHeader(std::string_view header) {
    std::string name = "HTTP_";
    for (char c : header) name.push_back(c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return name;
}

// "a=1; b=2": the first cookie of a name wins, as browsers send the most specific first.
RequestData::Pairs parseCookies(std::string_view header, int codePage) {
    RequestData::Pairs cookies;
    while (!header.empty()) {
        std::size_t semi = header.find(';');
        std::string_view piece = trimmed(header.substr(0, semi));
        header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
        if (piece.empty()) continue;
        std::size_t eq = piece.find('=');
        std::string name = urlDecode(trimmed(piece.substr(0, eq)), codePage);
        std::string value = eq == std::string_view::npos ? std::string() : urlDecode(trimmed(piece.substr(eq + 1)), codePage);
        bool seen = false;
        for (auto& c : cookies) seen = seen || com::iequals(c.first, name);
        if (!seen && !name.empty()) cookies.emplace_back(std::move(name), std::move(value));
    }
    return cookies;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && com::iequals(s.substr(0, prefix.size()), prefix);
}

}  // namespace

Variant Request::get(std::string_view name) {
    if (com::iequals(name, "QueryString")) return Variant(QueryString());
    if (com::iequals(name, "TotalBytes")) return Variant(static_cast<std::int32_t>(TotalBytes()));
    return Dispatch::get(name);
}

Variant Request::call(std::string_view name, std::vector<Variant>& args) {
    if (com::iequals(name, "QueryString") && args.empty()) return Variant(QueryString());
    if (com::iequals(name, "BinaryRead")) return Variant(BinaryRead(vb::CLng(internal::arg(args, 0))));
    if (args.empty()) return get(name);
    std::string key = vb::CStr(internal::arg(args, 0));
    if (com::iequals(name, "QueryString")) return QueryString(key);
    if (com::iequals(name, "Form")) return Form(key);
    if (com::iequals(name, "Cookies")) return Variant(Cookies(key));
    if (com::iequals(name, "ServerVariables")) return Variant(ServerVariables(key));
    if (internal::isDefaultMember(name)) return Item(key);
    return Dispatch::call(name, args);
}

MemoryRequest::MemoryRequest(RequestData data) : data_(std::move(data)) {
    query_ = parseQuery(data_.query, data_.codePage);
    std::string contentType, cookieHeader, host;
    Pairs headerVariables;
    for (auto& [name, value] : data_.headers) {
        std::string text = vb::utf8::sanitize(value);
        if (com::iequals(name, "Content-Type")) contentType = text;
        if (com::iequals(name, "Host")) host = text;
        if (com::iequals(name, "Cookie")) cookieHeader += (cookieHeader.empty() ? "" : "; ") + text;
        std::string variable = variableNameOfHeader(vb::utf8::sanitize(name));
        bool merged = false;
        for (auto& hv : headerVariables)
            if (hv.first == variable) {
                hv.second += ", " + text;
                merged = true;
            }
        if (!merged) headerVariables.emplace_back(variable, text);
    }
    if (startsWithNoCase(trimmed(contentType), "application/x-www-form-urlencoded")) form_ = parseQuery(data_.body, data_.codePage);
    cookies_ = parseCookies(cookieHeader, data_.codePage);

    // The host name without its port ("[::1]:8080" keeps its brackets).
    std::string serverName = host;
    std::size_t colon = host.rfind(':');
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) serverName = host.substr(0, colon);
    std::string allHttp;
    for (auto& [n, v] : headerVariables) allHttp += n + ":" + v + "\n";
    variables_ = {
        {"REQUEST_METHOD", data_.method},
        {"SCRIPT_NAME", data_.path},
        {"PATH_INFO", data_.path},
        {"URL", data_.path},
        {"QUERY_STRING", data_.query},
        {"REMOTE_ADDR", data_.remoteAddress},
        {"REMOTE_HOST", data_.remoteAddress},
        {"HTTPS", data_.https ? "on" : "off"},
        {"SERVER_PORT", std::to_string(data_.serverPort)},
        {"SERVER_PORT_SECURE", data_.https ? "1" : "0"},
        {"SERVER_PROTOCOL", "HTTP/1.1"},
        {"SERVER_NAME", serverName.empty() ? std::string("localhost") : serverName},
        {"CONTENT_TYPE", contentType},
        {"CONTENT_LENGTH", std::to_string(data_.body.size())},
        {"ALL_HTTP", allHttp},
    };
    for (auto& hv : headerVariables) variables_.push_back(hv);
    for (auto& [name, value] : data_.serverVariables) {
        bool replaced = false;
        for (auto& v : variables_)
            if (com::iequals(v.first, name)) {
                v.second = value;
                replaced = true;
            }
        if (!replaced) variables_.emplace_back(name, value);
    }
}

Variant MemoryRequest::lookup(const Pairs& pairs, std::string_view key) {
    std::string joined;
    bool found = false;
    for (auto& [k, v] : pairs) {
        if (!com::iequals(k, key)) continue;
        if (found) joined += ", ";
        joined += v;
        found = true;
    }
    return found ? Variant(std::move(joined)) : Variant();
}

std::vector<std::string> MemoryRequest::keysOf(const Pairs& pairs) {
    std::vector<std::string> keys;
    for (auto& [k, v] : pairs) {
        bool seen = false;
        for (auto& s : keys) seen = seen || com::iequals(s, k);
        if (!seen) keys.push_back(k);
    }
    return keys;
}

std::string MemoryRequest::ServerVariables(std::string_view name) const {
    for (auto& [k, v] : variables_)
        if (com::iequals(k, name)) return v;
    return "";
}

Variant MemoryRequest::QueryString(std::string_view key) const { return lookup(query_, key); }
std::vector<std::string> MemoryRequest::QueryStringKeys() const { return keysOf(query_); }
Variant MemoryRequest::Form(std::string_view key) const { return lookup(form_, key); }
std::vector<std::string> MemoryRequest::FormKeys() const { return keysOf(form_); }

std::string MemoryRequest::Cookies(std::string_view name) const {
    for (auto& [k, v] : cookies_)
        if (com::iequals(k, name)) return v;
    return "";
}

Variant MemoryRequest::Item(std::string_view name) const {
    if (auto v = lookup(query_, name); !v.isEmpty()) return v;
    if (auto v = lookup(form_, name); !v.isEmpty()) return v;
    for (auto& [k, v] : cookies_)
        if (com::iequals(k, name)) return Variant(v);
    for (auto& [k, v] : variables_)
        if (com::iequals(k, name)) return Variant(v);
    return Variant();
}

com::Bytes MemoryRequest::BinaryRead(long count) {
    if (count < 0) com::raise(com::err::InvalidProcedureCall);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), data_.body.size() - readPosition_);
    com::Bytes out(data_.body.begin() + static_cast<std::ptrdiff_t>(readPosition_),
                   data_.body.begin() + static_cast<std::ptrdiff_t>(readPosition_ + n));
    readPosition_ += n;
    return out;
}

}  // namespace platform::asp
