// ConnectionShare.h - what one client may hold of the host's connections.
//
// The connections of the HTTP layer are counted by the client address they come from, the
// socket's peer (behind a proxy, the proxy's): one address may hold only its share of them, so a
// client that opens connections by the thousand leaves room for everyone else. An IPv4 address
// counts on its own; an IPv6 address counts with its /64 network, which one client usually holds
// whole and can pick addresses from at will.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace webhost {

// The key a connection from `address` ("192.0.2.7", "2001:db8::1") is counted under; a text that
// is no address counts as itself.
std::string connectionShareKey(std::string_view address);

// The connections one address may hold when the host takes `maxConnections` in all: a tenth, or
// all of a small number.
std::size_t connectionShareOf(std::size_t maxConnections);

}  // namespace webhost
