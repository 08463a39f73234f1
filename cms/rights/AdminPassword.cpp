// AdminPassword.cpp - administrator password hashes, the old digest they replace, and the
// session's token of the stored text.
#include "cms/rights/AdminPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "cms/rights/PasswordHash.h"
#include "platform/com/ComError.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace vorpix::rights {

namespace vb = platform::vb;

// Makes the stored password text, checks typed passwords against it and derives the session's
// token from it. matchAdminPassword picks the rule by the form of the stored text: a hash goes to
// verifyPasswordHash, one to twenty digits are compared with a recomputed digest, and other text
// matches nothing. It only reports a legacy match; replacing the row is left to the caller.
std::string adminPasswordHash(std::string_view password) { return hashPassword(password); }

bool adminPasswordGiven(std::string_view password) { return !vb::Trim(password).empty(); }

std::string legacyPasswordDigest(std::string_view password) {
    const std::string normal = vb::Left(vb::Trim(vb::UCase(password)), 20);
    if (normal.empty()) return "";
    std::string codes;
    unsigned long long sum = 0;
    for (char32_t c : vb::utf8::decode(normal)) {
        int code = vb::utf8::isRawByte(c) ? -1 : vb::ansiCodeOf(c);
        if (code < 0) code = '?';
        codes += std::to_string(code);
        sum += static_cast<unsigned long long>(code);
    }
    // For "a" the text is "A" with code 65, so the digits are "65" and k is 65. Then 6 * 66 = 396
    // and 5 * 67 = 335 give "396335", short enough to need no folding.
    const unsigned long long k = sum % kLegacyDigestModulus;
    std::string w;
    for (std::size_t i = 0; i < codes.size(); ++i)
        w += std::to_string(static_cast<unsigned long long>(codes[i] - '0') * (i + 1 + k));
    while (w.size() > 20) {
        std::string folded;
        // The last digit of an odd length is dropped, and a pair may give two digits (9 and 8 give
        // 17). Both belong to the stored format; a change would stop old rows from matching.
        for (std::size_t i = 0; i + 1 < w.size(); i += 2) folded += std::to_string((w[i] - '0') + (w[i + 1] - '0'));
        w = std::move(folded);
    }
    return w;
}

bool isLegacyPasswordDigest(std::string_view stored) {
    if (stored.empty() || stored.size() > 20) return false;
    for (char c : stored)
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

bool sameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both texts.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

AdminPasswordMatch matchAdminPassword(std::string_view stored, std::string_view given) {
    if (stored.empty() || !adminPasswordGiven(given)) return AdminPasswordMatch::NoMatch;
    if (isPasswordHash(stored))
        return verifyPasswordHash(stored, given) ? AdminPasswordMatch::Hashed : AdminPasswordMatch::NoMatch;
    if (isLegacyPasswordDigest(stored))
        return sameText(stored, legacyPasswordDigest(given)) ? AdminPasswordMatch::Legacy
                                                             : AdminPasswordMatch::NoMatch;
    return AdminPasswordMatch::NoMatch;
}

std::string loginToken(std::string_view stored) {
    if (stored.empty()) return "";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(stored.data(), stored.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        throw platform::com::ComError(platform::com::err::Application, "AdminPassword",
                                      "the login token could not be computed");
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned int i = 0; i < length; ++i) {
        token += hex[digest[i] >> 4];
        token += hex[digest[i] & 15];
    }
    return token;
}

// sameText finds two empty texts equal, hence the separate test for an empty token.
bool sameLoginToken(std::string_view a, std::string_view b) { return !a.empty() && sameText(a, b); }

}  // namespace vorpix::rights
