// ConnectionShare.h - what one client may hold of the host's connections.
//
// The connections of the HTTP layer are counted by the client they come from, the socket's peer
// (behind a proxy, the proxy's) as ClientIdentity.h keys it: one client may hold only its share of
// them, so a client that opens connections by the thousand leaves room for everyone else.
#pragma once

#include <cstddef>

#include "webhost/ClientIdentity.h"

namespace webhost {

// The connections one address may hold when the host takes `maxConnections` in all: a tenth, or
// all of a small number.
std::size_t connectionShareOf(std::size_t maxConnections);

}  // namespace webhost
