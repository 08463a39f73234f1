// Url.h - an absolute http or https address taken apart: scheme, host, port and request target.
//
// Parsing is strict: the scheme must be http or https, a host must be present, and a port left
// out becomes the scheme's own (80, 443). A port written in the address is always kept: callers
// never send to a port the address did not name. Userinfo ("user:pw@") is refused, so secrets
// never ride in an address that may be logged; credentials travel in HttpRequest::credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

struct Url {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // as written, IPv6 without brackets
    int port = 0;        // always set: the written port or the scheme's default
    std::string target;  // path and query, never empty ("/" at least); no fragment

    // The parsed address, or nothing when it is not an absolute http(s) address.
    static std::optional<Url> parse(std::string_view text);
    // A reference (absolute, or relative like a Location header) resolved against a base;
    // nothing when the result is not an absolute http(s) address.
    static std::optional<Url> resolve(const Url& base, std::string_view reference);

    // host:port, with brackets around an IPv6 host; safe to show in messages.
    std::string hostPort() const;
    // scheme://host:port - two addresses with the same origin reach the same server.
    std::string origin() const;
    // The whole address again, port always written.
    std::string toString() const;
};

// Bounds that the callers hold redirects to (HttpRequest::redirectAllowed).
// `hop` stays with the server `first` names: the same host (without regard to case), and the
// same scheme and port, or the move from http on port 80 to https on port 443.
bool sameServer(const Url& first, const Url& hop);
// `address` lies below `root` (a folder's address, its path ending in "/"; else the one resource
// it names): the same origin, and a path below the root's as the server reads both (UrlPath.h);
// the query is not part of the test.
bool isBelow(const Url& address, const Url& root);

}  // namespace platform::net
