// VisitorPassword.cpp - visitor password checks over salted hashes, with the one-time upgrade of
// plain-text rows.
#include "cms/rights/VisitorPassword.h"

#include "cms/core/Quoting.h"
#include "cms/rights/PasswordHash.h"
#include "platform/ado/Connection.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::rights {

namespace vb = platform::vb;

VisitorPasswordMatch matchVisitorPassword(std::string_view stored, std::string_view given) {
    if (given.empty() || stored.empty()) return VisitorPasswordMatch::NoMatch;
    if (isPasswordHash(stored))
        return verifyPasswordHash(stored, vb::LCase(given)) ? VisitorPasswordMatch::Hashed
                                                              : VisitorPasswordMatch::NoMatch;
    return vb::StrComp(stored, given, vb::CompareMode::Text) == 0 ? VisitorPasswordMatch::Plain
                                                                  : VisitorPasswordMatch::NoMatch;
}

std::string visitorPasswordHash(std::string_view password) { return hashPassword(vb::LCase(password)); }

bool checkVisitorPassword(const platform::com::Variant& conn, double userId, std::string_view stored,
                          std::string_view given) {
    VisitorPasswordMatch match = matchVisitorPassword(stored, given);
    if (match == VisitorPasswordMatch::NoMatch) return false;
    if (match == VisitorPasswordMatch::Plain && userId > 0) {
        try {
            auto connection = platform::ado::connectionFrom(conn);
            connection->Execute("update VORPIX_USERS set password = N'" + sqlQuote(visitorPasswordHash(given)) +
                                "' where userId = " + vb::doubleText(userId) + " and password = N'" +
                                sqlQuote(stored) + "'");
        } catch (...) {
            // The visitor proved the password; the upgrade waits for the next login.
        }
    }
    return true;
}

}  // namespace vorpix::rights
