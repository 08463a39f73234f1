// PasswordHash.h - salted, slow password hashes in one self-describing text.
//
// A hash is PBKDF2-HMAC-SHA256 (OpenSSL's libcrypto) over the password's UTF-8 bytes with a random
// salt of its own, written as one text that carries everything needed to check it again:
//
//     $pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
//
// so the iteration count can be raised later without invalidating stored hashes. The text holds
// only characters of base64, digits, "$" and "-", so it stores in any text column and needs no
// quoting beyond what every SQL text gets. Visitor passwords (VisitorPassword.h) use it; the
// administrators' passwords are meant to use the same format.
//
// Nothing here looks at letter case or blanks: callers normalise the password first if their
// comparison has always ignored case.
#pragma once

#include <string>
#include <string_view>

namespace vorpix::rights {

// The iteration count new hashes get (the current advice for PBKDF2-HMAC-SHA256).
inline constexpr int kPasswordHashIterations = 600000;
// Stored counts outside 1 .. this are refused as malformed, so a damaged row cannot make a
// check run for minutes.
inline constexpr int kPasswordHashMaxIterations = 10000000;

// A new hash of the password with a fresh random salt. Raises ComError 40000 when the random
// source or the hash function fails (never answers a weak text).
std::string hashPassword(std::string_view password, int iterations = kPasswordHashIterations);

// True when the text has the form above (prefix, a count in range, a 16-byte salt or longer and
// a 32-byte key); says nothing about which password it holds.
bool isPasswordHash(std::string_view stored);

// True when `stored` is a well-formed hash of `password`; false for any other text. The keys are
// compared in constant time.
bool verifyPasswordHash(std::string_view stored, std::string_view password);

// Costs what checking `password` against a stored hash costs, and finds nothing: for a login
// whose name has no row, so that the time of a refusal never tells which names exist.
void spendPasswordCheck(std::string_view password);

// The iteration count of a well-formed hash; 0 otherwise.
int passwordHashIterations(std::string_view stored);

}  // namespace vorpix::rights
