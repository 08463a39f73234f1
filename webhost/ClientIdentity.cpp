// ClientIdentity.cpp - an address's client key.
#include "webhost/ClientIdentity.h"

#include <arpa/inet.h>

#include <cstring>

#include "webhost/TrustedProxies.h"

namespace webhost {

std::string clientKey(std::string_view address) {
    auto bytes = ipAddress(address);
    if (!bytes) return std::string(address);
    static constexpr unsigned char mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    char written[INET6_ADDRSTRLEN] = {};
    if (std::memcmp(bytes->data(), mappedPrefix, sizeof mappedPrefix) == 0) {
        inet_ntop(AF_INET, bytes->data() + 12, written, sizeof written);
        return written;
    }
    std::memset(bytes->data() + 8, 0, 8);
    inet_ntop(AF_INET6, bytes->data(), written, sizeof written);
    return std::string(written) + "/64";
}

}  // namespace webhost
