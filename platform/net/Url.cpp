// Url.cpp - address parsing over libcurl's URL parser.
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>

#include "platform/com/NoCase.h"
#include "platform/net/UrlPath.h"

namespace platform::net {

namespace {

// Takes addresses apart with libcurl's URL parser and adds stricter checks of its own.
// Url::resolve joins a reference to a base and sends the result through Url::parse, so both hand
// out only addresses that passed the same checks. hostPort, origin and toString build on one
// another to write the address back, and sameServer and isBelow compare addresses already parsed.
// UrlHandle frees the curl handle on each early return.
struct UrlHandle {
    CURLU* h = curl_url();
    ~UrlHandle() { curl_url_cleanup(h); }
};

// The string curl allocates is copied and released here with curl_free, so callers own a plain
// std::string. A part the address lacks comes back as nothing.
std::optional<std::string> part(CURLU* h, CURLUPart which, unsigned flags = 0) {
    char* out = nullptr;
    if (curl_url_get(h, which, &out, flags) != CURLUE_OK || !out) return std::nullopt;
    std::string value(out);
    curl_free(out);
    return value;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    std::string s(text);
    // Control characters and blanks never belong in an address; refuse rather than guess.
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    UrlHandle u;
    if (!u.h || curl_url_set(u.h, CURLUPART_URL, s.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto scheme = part(u.h, CURLUPART_SCHEME);
    if (!scheme) return std::nullopt;
    std::string sch = platform::com::asciiLowerCopy(*scheme);
    if (sch != "http" && sch != "https") return std::nullopt;
    // The scheme must have been written: curl would otherwise guess one for "host/path".
    if (!platform::com::iequals(std::string_view(s).substr(0, sch.size() + 3), sch + "://")) return std::nullopt;
    if (s.size() > sch.size() + 3 && (s[sch.size() + 3] == '/' || s[sch.size() + 3] == '\\')) return std::nullopt;
    if (part(u.h, CURLUPART_USER) || part(u.h, CURLUPART_PASSWORD)) return std::nullopt;
    auto host = part(u.h, CURLUPART_HOST);
    if (!host || host->empty()) return std::nullopt;
    // With CURLU_DEFAULT_PORT curl fills in 80 or 443 when the address names no port.
    auto port = part(u.h, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!port) return std::nullopt;
    Url url;
    url.scheme = sch;
    url.host = *host;
    // curl returns an IPv6 host with its brackets: "[::1]" is stored as "::1", and hostPort puts
    // them back.
    if (url.host.size() > 2 && url.host.front() == '[' && url.host.back() == ']')
        url.host = url.host.substr(1, url.host.size() - 2);
    auto [p, ec] = std::from_chars(port->data(), port->data() + port->size(), url.port);
    if (ec != std::errc() || p != port->data() + port->size() || url.port <= 0 || url.port > 65535)
        return std::nullopt;
    url.target = part(u.h, CURLUPART_PATH).value_or("/");
    if (url.target.empty()) url.target = "/";
    if (auto query = part(u.h, CURLUPART_QUERY)) url.target += "?" + *query;
    return url;
}

std::optional<Url> Url::resolve(const Url& base, std::string_view reference) {
    std::string ref(reference);
    // A blank passes here, unlike in parse: CURLU_URLENCODE below encodes it before parse sees the
    // result.
    for (unsigned char c : ref)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    UrlHandle u;
    if (!u.h || curl_url_set(u.h, CURLUPART_URL, base.toString().c_str(), 0) != CURLUE_OK) return std::nullopt;
    if (curl_url_set(u.h, CURLUPART_URL, ref.c_str(), CURLU_URLENCODE) != CURLUE_OK) return std::nullopt;
    auto whole = part(u.h, CURLUPART_URL);
    if (!whole) return std::nullopt;
    return parse(*whole);
}

std::string Url::hostPort() const {
    // The port is kept apart from the host, so a colon in it can only come from an IPv6 address.
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string Url::origin() const { return scheme + "://" + hostPort(); }

std::string Url::toString() const { return origin() + target; }

// The order of the arguments counts: a hop from https back to http is refused, and so is one from
// http on port 8080 to https on 443.
bool sameServer(const Url& first, const Url& hop) {
    if (!platform::com::iequals(first.host, hop.host)) return false;
    if (first.scheme == hop.scheme && first.port == hop.port) return true;
    // The common move of a site to its secure address.
    return first.scheme == "http" && first.port == 80 && hop.scheme == "https" && hop.port == 443;
}

bool isBelow(const Url& address, const Url& root) {
    return address.scheme == root.scheme && address.port == root.port && platform::com::iequals(address.host, root.host) &&
           pathIsBelow(pathOf(address.target), pathOf(root.target));
}

}  // namespace platform::net
