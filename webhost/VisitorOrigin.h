// VisitorOrigin.h - who sent a request and how: the visitor's address, scheme and host, seen
// through the proxies the host trusts.
//
// A request straight from a client is its peer's: its socket address, plain HTTP. Behind a
// trusted proxy (TrustedProxies.h) the host reads the forwarded headers of the one family it was
// told the proxies send, and no other, since a proxy passes the other family on as the client
// wrote it:
// - X-Forwarded-For / X-Forwarded-Proto / X-Forwarded-Host, as nginx and Apache send them: the
//   visitor is the nearest address of X-Forwarded-For, counted from the proxy back, that is not
//   a trusted proxy itself (what a client wrote there stands before what its proxy appended);
//   scheme and host are the last values the proxy set;
// - Forwarded (for=, proto=, host=): the same walk over its elements, the scheme and host taken
//   from the element of the visitor's hop.
// Values that are no scheme or host are passed over. A hop that names no address ("unknown", an
// obfuscated "_hidden", "127.2") ends the walk: the visitor is then a client of its own, named by
// that hop, never the proxy that wrote it. From any other peer these headers
// mean nothing. Every user of the visitor's address or scheme (the intrinsic Request, the login
// limit, the session cookie, the log) takes it from here.
#pragma once

#include <string>
#include <string_view>

#include "webhost/HttpMessage.h"
#include "webhost/TrustedProxies.h"

namespace webhost {

enum class ProxyHeaders { XForwarded, Forwarded };

struct VisitorOrigin {
    std::string address;  // the visitor's IP address (the last one known, for a hop that names none)
    bool https = false;   // reached the site over HTTPS
    std::string host;     // the host the visitor asked for, as its proxy forwarded it; "" none
    int port = 0;         // the port the visitor reached; 0 when no proxy said (the host's own)
    // Whom the host's bounds count (ClientIdentity.h): the address, or "hop " and the text of a
    // hop that names no address.
    std::string client{};
};

VisitorOrigin visitorOrigin(const HttpRequest& request, const TrustedProxies& trusted, ProxyHeaders headers);

// Whether the request carries a forwarded header saying the visitor came over https
// (X-Forwarded-Proto or Forwarded's proto=), whoever sent it.
bool saysForwardedHttps(const HttpRequest& request);

// Whether text has the form of a Host header's value (a name or address, an optional port).
bool validHostHeader(std::string_view host);

}  // namespace webhost
