// SessionId.cpp - random session identifiers from OpenSSL.
#include "webhost/SessionId.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace webhost {

std::string newSessionId() {
    std::array<unsigned char, 16> bits{};
    // Compared with 1 because failure may be 0 or negative, and a negative value would pass as
    // true.
    if (RAND_bytes(bits.data(), static_cast<int>(bits.size())) != 1)
        throw std::runtime_error("the random generator could not make a session id");
    static constexpr char hex[] = "0123456789abcdef";
    std::string id;
    id.reserve(32);
    for (unsigned char b : bits) {
        // High half first, so the byte 0x3f is written "3f" and 16 bytes fill the 32 characters
        // isSessionIdText asks for.
        id.push_back(hex[b >> 4]);
        id.push_back(hex[b & 15]);
    }
    return id;
}

bool isSessionIdText(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace webhost
