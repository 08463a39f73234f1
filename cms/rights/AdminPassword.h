// AdminPassword.h - the one place where an administrator's password is turned into what
// VORPIX_LOGINS.password stores, and where a typed password is compared with it.
//
// New passwords are stored as a salted PBKDF2 hash of the exact text typed (PasswordHash.h):
// letter case, every character and its length count. The login (cManager::login), saving a login
// (cManager::saveLogin) and the installation wizard, which stores the first administrator's
// password, all call adminPasswordHash, so they can never disagree.
//
// Older installations stored a keyless digest of at most 20 decimal digits, which ignored letter
// case, surrounding blanks and everything after the 20th character; the upgrade program copies
// such rows as they are. A stored digest is still checked by its old rule, once: the login that
// passes it replaces it by a hash of the password just typed (see cManager::login).
//
// Neither hashes, digests nor passwords are ever logged or shown; the web session keeps only
// loginToken of the stored text, which is no use for guessing the password.
#pragma once

#include <string>
#include <string_view>

namespace vorpix::rights {

// The text to store for a new administrator password. Raises ComError 40000 when the random
// source or the hash function fails. A password that is empty or only blanks is no password:
// callers refuse it before they get here (adminPasswordGiven).
std::string adminPasswordHash(std::string_view password);

// False for an empty password or one of blanks only.
bool adminPasswordGiven(std::string_view password);

// The digest of older installations: upper-cased, trimmed, cut to 20 characters; each
// character's code in the ANSI code page (Windows-1252, "?" for a character it lacks) appended
// to a digit string C and added to a sum S; k = S modulo kLegacyDigestModulus; the digit at
// position i of C (from 1) times (i + k) appended to W; W folded by summing its digits in pairs
// until it has at most 20 digits. "" for an empty password.
inline constexpr int kLegacyDigestModulus = 100;
std::string legacyPasswordDigest(std::string_view password);
// One to twenty decimal digits: a row that has not been upgraded yet.
bool isLegacyPasswordDigest(std::string_view stored);

enum class AdminPasswordMatch {
    NoMatch,
    Hashed,  // the stored hash holds the password
    Legacy,  // an old digest matched; the row should now store adminPasswordHash(given)
};

// How a stored password text compares with a typed password; reads and writes nothing. An empty
// stored text or an empty typed password never matches.
AdminPasswordMatch matchAdminPassword(std::string_view stored, std::string_view given);

// What the web session keeps of a login's stored password text (vorpix_password): a SHA-256
// fingerprint, so that a later revalidation sees whether the password has changed. "" for "".
std::string loginToken(std::string_view stored);

// Compares two tokens in constant time; "" never equals anything.
bool sameLoginToken(std::string_view a, std::string_view b);

}  // namespace vorpix::rights
