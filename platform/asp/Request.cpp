// Request.cpp - the in-memory request: server variables, query, form and cookie parsing.
#include "platform/asp/Request.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/asp/AspInternal.h"
#include "platform/asp/UrlCoding.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Utf8.h"

namespace platform::asp {

using com::Variant;

namespace {

// Turns the parts of an HTTP request held in memory into the values a page asks for by name. The
// constructor parses query, form and cookies once into lists of decoded pairs, while server
// variables are worked out from the stored parts at each ask. Late-bound access enters through
// `get` and `call`, which convert the arguments and pass on to the typed methods. `Item` tries the
// sources in turn and needs each of them to tell an absent name from an empty value. After
// construction only `BinaryRead` changes the object, by moving its read position on.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string variableNameOfHeader(std::string_view header) {
    std::string name = "HTTP_";
    // "X-Forwarded-For" becomes "HTTP_X_FORWARDED_FOR". The cast to unsigned char is needed
    // because std::toupper is undefined for negative values, which bytes above 127 can be.
    for (char c : header) name.push_back(c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return name;
}

// "a=1; b=2": the first cookie of a name wins, as browsers send the most specific first.
RequestData::Pairs parseCookies(std::string_view header, int codePage) {
    RequestData::Pairs cookies;
    while (!header.empty()) {
        std::size_t semi = header.find(';');
        std::string_view piece = trimmed(header.substr(0, semi));
        // Without a further ";" the piece just taken was the rest of the text, so the header
        // becomes empty and the loop ends.
        header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
        if (piece.empty()) continue;
        // Only the first "=" divides: "a=b=c" gives the name "a" and the value "b=c". A piece with
        // no "=" is a name with an empty value.
        std::size_t eq = piece.find('=');
        std::string name = urlDecode(trimmed(piece.substr(0, eq)), codePage);
        std::string value = eq == std::string_view::npos ? std::string() : urlDecode(trimmed(piece.substr(eq + 1)), codePage);
        // Names are compared after decoding and without regard to case, so "A=1; a=2" keeps only A
        // with "1".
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
    // Stands before the key is made below, because its argument is a number of bytes and not a
    // name.
    if (com::iequals(name, "BinaryRead")) return Variant(BinaryRead(vb::CLng(internal::arg(args, 0))));
    // From here on a call without arguments is a property read; the names below all take their
    // first argument as a text key.
    if (args.empty()) return get(name);
    std::string key = vb::CStr(internal::arg(args, 0));
    if (com::iequals(name, "QueryString")) return QueryString(key);
    if (com::iequals(name, "Form")) return Form(key);
    if (com::iequals(name, "Cookies")) return Variant(Cookies(key));
    if (com::iequals(name, "ServerVariables")) return Variant(ServerVariables(key));
    // The form Request("name") arrives here as a call of the default member and gets the combined
    // lookup.
    if (internal::isDefaultMember(name)) return Item(key);
    return Dispatch::call(name, args);
}

MemoryRequest::MemoryRequest(RequestData data) : data_(std::move(data)) {
    query_ = parseQuery(data_.query, data_.codePage);
    std::string contentType, cookieHeader;
    for (auto& [name, value] : data_.headers) {
        if (com::iequals(name, "Content-Type")) contentType = vb::utf8::sanitize(value);
        // Several Cookie headers are joined as if they were one, so for a repeated name the cookie
        // of the earlier header wins in `parseCookies`.
        if (com::iequals(name, "Cookie"))
            cookieHeader += (cookieHeader.empty() ? "" : "; ") + vb::utf8::sanitize(value);
    }
    // Comparing only the start lets parameters follow the type, as in "; charset=utf-8". With
    // another content type `form_` stays empty, and the body can still be had through
    // `BinaryRead`.
    if (startsWithNoCase(trimmed(contentType), "application/x-www-form-urlencoded")) form_ = parseQuery(data_.body, data_.codePage);
    cookies_ = parseCookies(cookieHeader, data_.codePage);
}

// The server variables are made when asked, a page asking a few of them: those derived from the
// request, then one for each header name ("HTTP_" and the name in capitals, "-" as "_"; the
// values of headers of one such name joined by ", "), each replaced by the further variable of
// its name (the last of them), and the further variables of other names.
std::optional<std::string> MemoryRequest::variable(std::string_view name) const {
    // The loop runs to the end without a break so that the last variable of the name wins. It
    // comes before the derived ones, which is what lets a further variable replace them.
    const std::string* further = nullptr;
    for (auto& [n, v] : data_.serverVariables)
        if (com::iequals(n, name)) further = &v;
    if (further) return *further;
    // Answers the last header of that name, or "" when there is none; the "HTTP_" variables below
    // join the values instead.
    auto header = [&](std::string_view headerName) {
        std::string text;
        for (auto& [n, v] : data_.headers)
            if (com::iequals(n, headerName)) text = vb::utf8::sanitize(v);
        return text;
    };
    auto is = [&](std::string_view n) { return com::iequals(name, n); };
    if (is("REQUEST_METHOD")) return data_.method;
    if (is("SCRIPT_NAME") || is("PATH_INFO") || is("URL")) return data_.path;
    if (is("QUERY_STRING")) return data_.query;
    if (is("REMOTE_ADDR") || is("REMOTE_HOST")) return data_.remoteAddress;
    if (is("HTTPS")) return std::string(data_.https ? "on" : "off");
    if (is("SERVER_PORT")) return std::to_string(data_.serverPort);
    if (is("SERVER_PORT_SECURE")) return std::string(data_.https ? "1" : "0");
    if (is("SERVER_PROTOCOL")) return std::string("HTTP/1.1");
    if (is("SERVER_NAME")) {
        // The host name without its port ("[::1]:8080" keeps its brackets).
        std::string host = header("Host");
        std::size_t colon = host.rfind(':');
        // A colon counts as the start of a port only when no "]" follows it: "example.com:8080"
        // gives "example.com" and "[::1]:8080" gives "[::1]", while in "[::1]" the last colon lies
        // inside the brackets and the text stays whole.
        if (colon != std::string::npos && host.find(']', colon) == std::string::npos) host = host.substr(0, colon);
        return host.empty() ? std::string("localhost") : host;
    }
    if (is("CONTENT_TYPE")) return header("Content-Type");
    // Counts the body actually held; the header's own text is read as HTTP_CONTENT_LENGTH.
    if (is("CONTENT_LENGTH")) return std::to_string(data_.body.size());
    const bool all = is("ALL_HTTP");
    // No value, as opposed to an empty one, tells `Item` that the name is unknown.
    if (!all && !startsWithNoCase(name, "HTTP_")) return std::nullopt;
    // The headers' variables in the order their names first came, or the one asked.
    Pairs variables;
    for (auto& [n, v] : data_.headers) {
        std::string variableName = variableNameOfHeader(vb::utf8::sanitize(n));
        if (!all && !com::iequals(variableName, name)) continue;
        std::string text = vb::utf8::sanitize(v);
        // Both names are already in capitals, so an exact comparison is enough. "X-Tag: a" and
        // "x_tag: b" meet here as HTTP_X_TAG with "a, b".
        auto same = std::find_if(variables.begin(), variables.end(), [&](const auto& hv) { return hv.first == variableName; });
        if (same != variables.end())
            same->second += ", " + text;
        else
            variables.emplace_back(std::move(variableName), std::move(text));
    }
    // When one name was asked, every header that got this far has the same variable name, so the
    // list holds one entry at most.
    if (!all) return variables.empty() ? std::nullopt : std::optional<std::string>(std::move(variables[0].second));
    std::string allHttp;
    for (auto& [n, v] : variables) allHttp += n + ":" + v + "\n";
    return allHttp;
}

Variant MemoryRequest::lookup(const Pairs& pairs, std::string_view key) {
    std::string joined;
    // A flag of its own is needed because a value may be empty: the values "" and "2" must join to
    // ", 2", and a key whose only value is empty must answer "" and not Empty.
    bool found = false;
    for (auto& [k, v] : pairs) {
        if (!com::iequals(k, key)) continue;
        if (found) joined += ", ";
        joined += v;
        found = true;
    }
    return found ? Variant(std::move(joined)) : Variant();
}

// Lists each key once, in the order of first appearance and in the spelling that came first: keys
// "a", "B", "A" give "a", "B".
std::vector<std::string> MemoryRequest::keysOf(const Pairs& pairs) {
    std::vector<std::string> keys;
    for (auto& [k, v] : pairs) {
        bool seen = false;
        for (auto& s : keys) seen = seen || com::iequals(s, k);
        if (!seen) keys.push_back(k);
    }
    return keys;
}

std::string MemoryRequest::ServerVariables(std::string_view name) const { return variable(name).value_or(""); }

Variant MemoryRequest::QueryString(std::string_view key) const { return lookup(query_, key); }
std::vector<std::string> MemoryRequest::QueryStringKeys() const { return keysOf(query_); }
Variant MemoryRequest::Form(std::string_view key) const { return lookup(form_, key); }
std::vector<std::string> MemoryRequest::FormKeys() const { return keysOf(form_); }

std::string MemoryRequest::Cookies(std::string_view name) const {
    // The constructor kept one cookie for each name, so the first match is the only one.
    for (auto& [k, v] : cookies_)
        if (com::iequals(k, name)) return v;
    return "";
}

Variant MemoryRequest::Item(std::string_view name) const {
    // A key present with an empty value is not Empty and ends the search here, hiding a form field
    // or cookie of the same name.
    if (auto v = lookup(query_, name); !v.isEmpty()) return v;
    if (auto v = lookup(form_, name); !v.isEmpty()) return v;
    // Walks the list itself instead of calling `Cookies`, whose "" could mean either an empty
    // cookie or none.
    for (auto& [k, v] : cookies_)
        if (com::iequals(k, name)) return Variant(v);
    if (auto v = variable(name)) return Variant(std::move(*v));
    return Variant();
}

com::Bytes MemoryRequest::BinaryRead(long count) {
    // Must come before the cast below, which would turn a negative count into a huge one.
    if (count < 0) com::raise(com::err::InvalidProcedureCall);
    // The position never passes the end of the body, so the subtraction cannot wrap. With a body
    // of 10 bytes, reads of 4, 100 and 1 give 4, 6 and 0 bytes.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count), data_.body.size() - readPosition_);
    com::Bytes out(data_.body.begin() + static_cast<std::ptrdiff_t>(readPosition_),
                   data_.body.begin() + static_cast<std::ptrdiff_t>(readPosition_ + n));
    readPosition_ += n;
    return out;
}

}  // namespace platform::asp
