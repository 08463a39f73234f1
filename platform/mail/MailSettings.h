// MailSettings.h - where mails go: an SMTP server, or the pickup folder when none is named.
//
// The settings come from the installation. With a server name, mails are sent over SMTP: the
// secure channel is required by default (STARTTLS on the submission port), certificates are
// verified, and a login is only ever sent over a secured channel, or in the clear to a server on
// this machine (127.0.0.1, ::1, localhost). Without a server name, each mail is written as one
// .eml file into the pickup folder, for the machine's mail service to take. The password is kept
// here and handed to the transport only; nothing in this layer prints or logs it.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::mail {

enum class Security {
    StartTls,  // plain connection, switched to TLS before anything else is sent; refused if not offered
    Tls,       // TLS from the first byte (smtps)
    None,      // no encryption at all
};

struct MailSettings {
    std::string server;  // host name or address; empty: the pickup folder
    int port = 0;        // 0: 587 for StartTls, 465 for Tls, 25 for None
    Security security = Security::StartTls;
    std::string user;      // empty: no login
    std::string password;  // used with `user` only
    std::filesystem::path pickupFolder;  // where .eml files go without a server; made when missing

    std::chrono::milliseconds connectTimeout{30000};   // to reach the server
    std::chrono::milliseconds responseTimeout{60000};  // for each reply of the server (whole seconds)
    std::chrono::milliseconds totalTimeout{300000};    // for one whole mail

    bool usesPickupFolder() const { return server.empty(); }
    // The port actually used.
    int effectivePort() const;
};

// "starttls", "tls" (also "ssl"), "none" (also "plain"), without regard to case or surrounding
// blanks; an empty text gives StartTls. Raises MailError::BadSettings for any other text.
Security securityFromText(std::string_view text);

}  // namespace platform::mail
