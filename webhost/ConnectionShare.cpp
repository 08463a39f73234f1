// ConnectionShare.cpp - the key an address counts under, and the share of one.
#include "webhost/ConnectionShare.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace webhost {

std::string connectionShareKey(std::string_view address) {
    const std::string text(address);
    in6_addr v6{};
    if (text.find(':') == std::string::npos || inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
    static constexpr unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    char written[INET6_ADDRSTRLEN] = {};
    if (std::memcmp(v6.s6_addr, mappedPrefix, sizeof mappedPrefix) == 0) {  // IPv4 reached over IPv6
        inet_ntop(AF_INET, v6.s6_addr + 12, written, sizeof written);
        return written;
    }
    std::memset(v6.s6_addr + 8, 0, 8);
    inet_ntop(AF_INET6, &v6, written, sizeof written);
    return std::string(written) + "/64";
}

std::size_t connectionShareOf(std::size_t maxConnections) {
    // Enough for the browsers of a busy office behind one address.
    constexpr std::size_t smallest = 64;
    return std::max(maxConnections / 10, std::min(maxConnections, smallest));
}

}  // namespace webhost
