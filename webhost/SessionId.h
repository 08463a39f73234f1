// SessionId.h - the visitor session's identifier: 128 random bits written as 32 hex digits.
//
// The identifier is the only secret of a session: it is drawn from OpenSSL's generator, travels
// only in an HttpOnly cookie and is what Session.SessionID answers (edit locks store it).
#pragma once

#include <string>
#include <string_view>

namespace webhost {

// A fresh identifier, 32 lower-case hex digits. Throws std::runtime_error when the system's
// random generator cannot deliver (the request then fails with 500; no weak id is ever made).
std::string newSessionId();

// True for text that has the form of an identifier (32 lower-case hex digits, as newSessionId writes them); anything else a browser
// sends in the session cookie is ignored and a new session starts.
bool isSessionIdText(std::string_view text);

}  // namespace webhost
