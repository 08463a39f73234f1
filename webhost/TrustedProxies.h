// TrustedProxies.h - the proxies in front of the host whose forwarded headers it believes.
//
// A list of addresses and networks (IPv4 and IPv6, a network as ADDRESS/BITS), as the command
// line names them (HostOptions.h). Only a request whose peer is on the list has its forwarded
// headers read (VisitorOrigin.h); an empty list trusts nobody, and nothing is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace webhost {

// An IP address in 16 bytes (IPv4 as an IPv4-mapped IPv6 address, so either form of one address
// is the same address); nullopt for text that is no address.
std::optional<std::array<std::uint8_t, 16>> ipAddress(std::string_view text);
// The address as its canonical text ("10.0.0.1", "2001:db8::1"); "" for text that is no address.
std::string canonicalAddress(std::string_view text);

class TrustedProxies {
public:
    // Adds the comma-separated addresses and networks of `list`; false (and nothing added) when
    // an entry is neither.
    bool add(std::string_view list);
    bool empty() const { return networks_.empty(); }
    bool contains(std::string_view address) const;
    // The list as the start-up lines name it ("127.0.0.1, 10.0.0.0/8"); "" when empty.
    std::string text() const;

private:
    struct Network {
        std::array<std::uint8_t, 16> address{};
        int bits = 128;
    };
    std::vector<Network> networks_;
};

}  // namespace webhost
