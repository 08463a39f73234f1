// VisitorPassword.cpp - visitor password checks over salted hashes, with the one-time upgrade of
// plain-text rows.
#include "cms/rights/VisitorPassword.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "cms/core/Quoting.h"
#include "cms/rights/PasswordHash.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::rights {

namespace vb = platform::vb;

// Compares a visitor's password with the stored text and moves plain rows over to hashes.
// checkVisitorPassword first tries the given text as the session's login token and only then asks
// matchVisitorPassword, whose answer Plain leads to the row being rewritten. visitorPasswordHash
// and the hash check lower-case the password in the same way; changing one without the other would
// lock out visitors with stored hashes.
VisitorPasswordMatch matchVisitorPassword(std::string_view stored, std::string_view given) {
    if (given.empty() || stored.empty()) return VisitorPasswordMatch::NoMatch;
    if (isPasswordHash(stored))
        return verifyPasswordHash(stored, vb::LCase(given)) ? VisitorPasswordMatch::Hashed
                                                              : VisitorPasswordMatch::NoMatch;
    return vb::StrComp(stored, given, vb::CompareMode::Text) == 0 ? VisitorPasswordMatch::Plain
                                                                  : VisitorPasswordMatch::NoMatch;
}

std::string visitorPasswordHash(std::string_view password) { return hashPassword(vb::LCase(password)); }

namespace {

// Reads as empty when the thread has no request or the request no session, so isSessionLoginToken
// then answers false.
std::string sessionText(const char* key) {
    auto context = platform::asp::GetObjectContext();
    if (!context || !context->session()) return "";
    return vb::TextOf(context->session()->Value(key));
}

}  // namespace

std::string newVisitorLoginToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw platform::com::ComError(platform::com::err::Application, "VisitorPassword",
                                      "no random login token could be drawn");
    static const char hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first, so a byte 0x3f becomes "3f" and 16 bytes become 32 digits.
        token.push_back(hex[b >> 4]);
        token.push_back(hex[b & 15]);
    }
    return token;
}

bool isSessionLoginToken(std::string_view given) {
    // Without this, an empty text would equal the missing token of a session that has a user name.
    if (given.empty()) return false;
    std::string token = sessionText("vrx_password");
    // The lengths must agree first, since CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    if (token.size() != given.size() || sessionText("vrx_username").empty()) return false;
    return CRYPTO_memcmp(token.data(), given.data(), token.size()) == 0;
}

bool checkVisitorPassword(const platform::com::Variant& conn, double userId, std::string_view stored,
                          std::string_view given) {
    // A text that is the session's token is settled here: for another visitor's row, or a row that
    // no longer exists, the answer is false and the stored password is not tried.
    if (isSessionLoginToken(given)) {
        // The session's login stands for its own visitor only.
        platform::ado::Recordset rs;
        rs.Open("select username from VORPIX_USERS where userId = " + vb::doubleText(userId), conn);
        return !rs.Eof() &&
               vb::StrComp(vb::TextOf(rs["username"].Value()), sessionText("vrx_username"), vb::CompareMode::Text) == 0;
    }
    VisitorPasswordMatch match = matchVisitorPassword(stored, given);
    if (match == VisitorPasswordMatch::NoMatch) return false;
    // With a userId of 0 or below nothing is written, and the match alone decides.
    if (match == VisitorPasswordMatch::Plain && userId > 0) {
        // The hashing stands inside the try as well, so a failure to connect, to hash or to write
        // leaves the answer true.
        try {
            auto connection = platform::ado::connectionFrom(conn);
            connection->Execute("update VORPIX_USERS set password = N'" + sqlQuote(visitorPasswordHash(given)) +
                                "' where userId = " + vb::doubleText(userId) + " and password = N'" +
                                sqlQuote(stored) + "'");
        } catch (...) {
            platform::com::passOver("the visitor proved the password; the upgrade waits for the next login");
        }
    }
    return true;
}

}  // namespace vorpix::rights
