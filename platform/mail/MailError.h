// MailError.h - the ways sending a mail can fail, as the numbers of the raised ComError.
//
// Every failure of the mail layer raises platform::com::ComError with one of these numbers, the
// source "platform::mail" and a clear English sentence. No text ever carries a password.
#pragma once

#include <cstdint>
#include <string>

namespace platform::mail {

enum class MailError : std::int32_t {
    BadAddress = 14001,   // a sender or recipient that is not one plain address (or would add a header)
    NoSender = 14002,     // the mail has no sender
    BadSettings = 14003,  // the mail settings cannot work (server name, port, a login sent in the clear)
    Connect = 14004,      // the mail server cannot be reached
    Timeout = 14005,      // the mail server did not answer in time
    Tls = 14006,          // the secure channel could not be set up (or the server offers none)
    Login = 14007,        // the mail server refused the login
    Refused = 14008,      // the mail server refused the mail (sender, recipient or message)
    Pickup = 14009,       // the mail could not be written into the pickup folder
    Other = 14010,        // any other failure of the exchange
};

inline constexpr const char* kMailSource = "platform::mail";

[[noreturn]] void raiseMail(MailError error, const std::string& text);

}  // namespace platform::mail
