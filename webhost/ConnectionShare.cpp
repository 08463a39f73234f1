// ConnectionShare.cpp - the share of one client.
#include "webhost/ConnectionShare.h"

#include <algorithm>

namespace webhost {

std::size_t connectionShareOf(std::size_t maxConnections) {
    // Enough for the browsers of a busy office behind one address.
    constexpr std::size_t smallest = 64;
    return std::max(maxConnections / 10, std::min(maxConnections, smallest));
}

}  // namespace webhost
