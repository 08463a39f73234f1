// PasswordHash.cpp - PBKDF2-HMAC-SHA256 hashes over libcrypto, in their one text form.
#include "cms/rights/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <optional>
#include <vector>

#include "platform/com/ComError.h"

namespace vorpix::rights {

namespace {

// Turns a password into a salted text and checks passwords against such texts. hashPassword draws
// a salt, derives a key and writes prefix, count, salt and key; parse takes that text apart again,
// and the functions that read stored texts go through it, so they agree on what counts as a hash.
// verifyPasswordHash repeats the derivation with the stored salt and count and compares the keys.
// A failing library call is raised, while a malformed text is merely answered with false or 0.
constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kKeyBytes = 32;

using RawBytes = std::vector<unsigned char>;

[[noreturn]] void fail(const char* what) {
    throw platform::com::ComError(platform::com::err::Application, "PasswordHash", what);
}

std::string base64(const RawBytes& bytes) {
    // Four characters for each started group of three bytes: 16 bytes give 24 characters, 32 give
    // 44. EVP_EncodeBlock also writes a closing NUL, which falls on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Strict: only the standard alphabet with its padding, whole groups of four.
std::optional<RawBytes> unbase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // EVP_DecodeBlock passes over blanks at the ends of its input, so they are refused here
        // first. "=" is let through in the last two places only.
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
                  (c == '=' && i + 2 >= text.size());
        if (!ok) return std::nullopt;
    }
    RawBytes out(3 * text.size() / 4);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes. A 16-byte salt is 24 characters ending in
    // "==", decodes to 18 bytes and is cut by 2 to 16.
    std::size_t pad = 0;
    if (text.back() == '=') ++pad;
    if (text.size() > 1 && text[text.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

RawBytes derive(std::string_view password, const RawBytes& salt, int iterations, std::size_t length) {
    RawBytes key(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(length), key.data()) != 1)
        fail("the password hash could not be computed");
    return key;
}

struct Parsed {
    int iterations = 0;
    RawBytes salt;
    RawBytes key;
};

std::optional<Parsed> parse(std::string_view stored) {
    if (stored.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    std::string_view rest = stored.substr(kPrefix.size());
    std::size_t d1 = rest.find('$');
    if (d1 == std::string_view::npos) return std::nullopt;
    std::size_t d2 = rest.find('$', d1 + 1);
    // Exactly two "$" may follow the prefix; a third refuses the whole text.
    if (d2 == std::string_view::npos || rest.find('$', d2 + 1) != std::string_view::npos) return std::nullopt;
    std::string_view count = rest.substr(0, d1);
    Parsed p;
    // Nine digits always fit an int, and without leading zeros a count has one spelling.
    if (count.empty() || count.size() > 9 || count[0] == '0') return std::nullopt;
    auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), p.iterations);
    // from_chars stops at the first character it cannot use, so "600x" is caught by the end test;
    // a negative number is read and falls to the range test.
    if (ec != std::errc() || end != count.data() + count.size()) return std::nullopt;
    if (p.iterations < 1 || p.iterations > kPasswordHashMaxIterations) return std::nullopt;
    auto salt = unbase64(rest.substr(d1 + 1, d2 - d1 - 1));
    auto key = unbase64(rest.substr(d2 + 1));
    if (!salt || !key || salt->size() < kSaltBytes || key->size() != kKeyBytes) return std::nullopt;
    p.salt = std::move(*salt);
    p.key = std::move(*key);
    return p;
}

}  // namespace

std::string hashPassword(std::string_view password, int iterations) {
    if (iterations < 1 || iterations > kPasswordHashMaxIterations) fail("the iteration count is out of range");
    RawBytes salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) fail("no random salt could be drawn");
    RawBytes key = derive(password, salt, iterations, kKeyBytes);
    return std::string(kPrefix) + std::to_string(iterations) + "$" + base64(salt) + "$" + base64(key);
}

bool isPasswordHash(std::string_view stored) { return parse(stored).has_value(); }

int passwordHashIterations(std::string_view stored) {
    auto p = parse(stored);
    return p ? p->iterations : 0;
}

void spendPasswordCheck(std::string_view password) {
    // Made at the first call and kept. It carries the default iteration count, so the check runs
    // as many rounds as for a newly stored hash.
    static const std::string decoy = hashPassword("no login has this password");
    (void)verifyPasswordHash(decoy, password);
}

bool verifyPasswordHash(std::string_view stored, std::string_view password) {
    auto p = parse(stored);
    if (!p) return false;
    RawBytes key = derive(password, p->salt, p->iterations, p->key.size());
    // Both sides are kKeyBytes long: parse admits no other key, and derive was asked for that
    // length.
    return CRYPTO_memcmp(key.data(), p->key.data(), key.size()) == 0;
}

}  // namespace vorpix::rights
