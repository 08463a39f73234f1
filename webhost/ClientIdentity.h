// ClientIdentity.h - which client a request comes from, as every bound of the host counts it.
//
// The connection share, the body reservation and the login guard all count a client under this
// key, so no bound can be passed by a road another bound counts differently. An IPv4 address
// counts on its own (one written over IPv6, "::ffff:192.0.2.7", as itself); an IPv6 address
// counts with its /64 network, which one client usually holds whole and can pick addresses from
// at will.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace webhost {

// The key of the client at `address` ("192.0.2.7", "2001:db8::1" gives "2001:db8::/64"); a text
// that is no address counts as itself.
std::string clientKey(std::string_view address);

// The client's key and the two wider networks around it that one holder may have whole: for
// IPv6 the /64, the /48 of a site and the /32 of a provider ("2001:db8::/32"); for IPv4 the
// address, its /24 and its /16. A text that is no address is all three itself.
std::array<std::string, 3> clientNetworks(std::string_view address);

}  // namespace webhost
