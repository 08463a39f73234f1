// VisitorPassword.h - the one place where an extranet visitor's password is compared.
//
// VORPIX_USERS.password holds a salted hash (PasswordHash.h). Rows written by older
// installations still hold the password as plain text: such a row is accepted once by plain
// comparison, and its text is then replaced by a hash of the same password, so every row turns
// into a hash at its visitor's next login.
//
// Visitor passwords have always been compared without regard to letter case (the posted
// password is lower-cased, and the database compared case-insensitively), so a hash is taken of
// the lower-cased password and plain rows are compared without regard to case. Blanks are kept:
// callers trim where their own rules say so. An empty password never matches anything.
//
// A successful visitor login keeps a random login token in the session (vrx_password) instead of
// the password. The token stands for the password of the visitor logged in to that session
// (vrx_username) and for nobody else's: checkVisitorPassword accepts it for that visitor's rows,
// by name, without hashing, so a page that checks the session's visitor costs no key derivation.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace vorpix::rights {

enum class VisitorPasswordMatch {
    NoMatch,
    Hashed,  // the stored hash holds the password
    Plain,   // an old row's plain text equals the password; it should be replaced by a hash
};

// How a stored password text compares with a given password; reads and writes nothing.
VisitorPasswordMatch matchVisitorPassword(std::string_view stored, std::string_view given);

// The text to store for a visitor password (a new hash of its lower-cased form).
std::string visitorPasswordHash(std::string_view password);

// True when `given` is the password of the visitor row `userId` whose stored text is `stored`.
// A plain-text row that matches is rewritten with a hash on `conn` (the caller's open
// connection or a connection text), and only while it still holds that same text, so a password
// changed meanwhile is never overwritten. The rewrite is a best effort: when it fails (a
// read-only database, a busy one) the check still answers true and the next login tries again.
// The session's own login token (of the request bound to the calling thread) is accepted for the
// rows of the session's visitor only.
bool checkVisitorPassword(const platform::com::Variant& conn, double userId, std::string_view stored,
                          std::string_view given);

// A new login token: 32 random hexadecimal digits. Raises 40000 when no random bytes are had.
std::string newVisitorLoginToken();

// True when `given` is the login token of the session of the request bound to the calling thread
// (compared in constant time) and a visitor is logged in to it.
bool isSessionLoginToken(std::string_view given);

}  // namespace vorpix::rights
