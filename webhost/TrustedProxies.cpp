// TrustedProxies.cpp - address parsing and network matching.
#include "webhost/TrustedProxies.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

#include "webhost/HttpMessage.h"

namespace webhost {

namespace {
bool mappedV4(const std::array<std::uint8_t, 16>& a) {
    static constexpr std::uint8_t prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(a.data(), prefix, sizeof prefix) == 0;
}
}  // namespace

std::optional<std::array<std::uint8_t, 16>> ipAddress(std::string_view text) {
    // 45 characters is the longest text an IPv6 address can have, with its last 32 bits dotted.
    if (text.empty() || text.size() > 45) return std::nullopt;
    const std::string s(text);
    std::array<std::uint8_t, 16> out{};
    in_addr v4{};
    if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
        out[10] = out[11] = 0xff;
        std::memcpy(out.data() + 12, &v4, 4);
        return out;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, s.c_str(), &v6) == 1) {
        std::memcpy(out.data(), &v6, 16);
        return out;
    }
    return std::nullopt;
}

std::string canonicalAddress(std::string_view text) {
    auto a = ipAddress(text);
    if (!a) return "";
    char buf[INET6_ADDRSTRLEN] = {};
    if (mappedV4(*a))
        inet_ntop(AF_INET, a->data() + 12, buf, sizeof buf);
    else
        inet_ntop(AF_INET6, a->data(), buf, sizeof buf);
    return buf;
}

// Entries gather in `found` and join networks_ only after the last one parses, so a bad entry
// leaves the list as it was. An empty entry, as after a trailing comma, is bad too.
bool TrustedProxies::add(std::string_view list) {
    std::vector<Network> found;
    while (true) {
        std::size_t comma = list.find(',');
        std::string_view entry = trimmedOws(list.substr(0, comma));
        std::size_t slash = entry.find('/');
        auto address = ipAddress(entry.substr(0, slash));
        if (!address) return false;
        Network n{*address, 128};
        const int offset = mappedV4(*address) ? 96 : 0;  // an IPv4 network's bits count from its own first
        if (slash != std::string_view::npos) {
            std::string_view bits = entry.substr(slash + 1);
            int b = -1;
            auto [end, ec] = std::from_chars(bits.data(), bits.data() + bits.size(), b);
            if (ec != std::errc() || end != bits.data() + bits.size() || b < 0 || b + offset > 128) return false;
            n.bits = b + offset;
        }
        found.push_back(n);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    networks_.insert(networks_.end(), found.begin(), found.end());
    return true;
}

bool TrustedProxies::contains(std::string_view address) const {
    auto a = ipAddress(address);
    if (!a) return false;
    for (const Network& n : networks_) {
        const int whole = n.bits / 8, rest = n.bits % 8;
        if (std::memcmp(a->data(), n.address.data(), static_cast<std::size_t>(whole)) != 0) continue;
        // `rest == 0` must be tested first: a single address has 128 bits, so `whole` is 16, past
        // the last byte.
        if (rest == 0 || ((a->at(whole) ^ n.address.at(whole)) & (0xff << (8 - rest)) & 0xff) == 0) return true;
    }
    return false;
}

std::string TrustedProxies::text() const {
    std::string out;
    for (const Network& n : networks_) {
        char buf[INET6_ADDRSTRLEN] = {};
        const bool v4 = mappedV4(n.address);
        if (v4)
            inet_ntop(AF_INET, n.address.data() + 12, buf, sizeof buf);
        else
            inet_ntop(AF_INET6, n.address.data(), buf, sizeof buf);
        if (!out.empty()) out += ", ";
        out += buf;
        // Takes off the 96 that add() put on, so 104 is written as "/8" again; a single address
        // gets no suffix.
        if (n.bits < 128) out += "/" + std::to_string(v4 ? n.bits - 96 : n.bits);
    }
    return out;
}

}  // namespace webhost
