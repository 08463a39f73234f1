// ClientIdentity.cpp - an address's client key.
#include "webhost/ClientIdentity.h"

#include <arpa/inet.h>

#include <cstring>

#include "webhost/TrustedProxies.h"

namespace webhost {

namespace {
constexpr unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

// The network of `bits` around an address (IPv4 counted from its own first bit), as its text;
// the address itself when the bits are all of it.
std::string networkText(std::array<std::uint8_t, 16> bytes, int bits) {
    const bool v4 = std::memcmp(bytes.data(), mappedPrefix, sizeof mappedPrefix) == 0;
    const int whole = (v4 ? 96 : 0) + bits;
    for (int bit = whole; bit < 128; ++bit) bytes[static_cast<std::size_t>(bit / 8)] &= static_cast<std::uint8_t>(~(0x80 >> (bit % 8)));
    char written[INET6_ADDRSTRLEN] = {};
    inet_ntop(v4 ? AF_INET : AF_INET6, bytes.data() + (v4 ? 12 : 0), written, sizeof written);
    return whole == 128 ? std::string(written) : std::string(written) + "/" + std::to_string(bits);
}
}  // namespace

std::string clientKey(std::string_view address) {
    auto bytes = ipAddress(address);
    if (!bytes) return std::string(address);
    const bool v4 = std::memcmp(bytes->data(), mappedPrefix, sizeof mappedPrefix) == 0;
    return networkText(*bytes, v4 ? 32 : 64);
}

std::array<std::string, 3> clientNetworks(std::string_view address) {
    auto bytes = ipAddress(address);
    if (!bytes) return {std::string(address), std::string(address), std::string(address)};
    if (std::memcmp(bytes->data(), mappedPrefix, sizeof mappedPrefix) == 0)
        return {networkText(*bytes, 32), networkText(*bytes, 24), networkText(*bytes, 16)};
    return {networkText(*bytes, 64), networkText(*bytes, 48), networkText(*bytes, 32)};
}

}  // namespace webhost
