// SmtpTransport.h - mails sent to an SMTP server over libcurl.
//
// One transport keeps its connection to the server between mails. Time-outs are always set
// (MailSettings.h): a server that never answers, or answers too slowly, ends the mail with
// MailError::Timeout. Error texts name the server as host:port and quote the server's last reply
// (trimmed, control characters removed); the password never appears in them, and nothing is
// written to any log.
#pragma once

#include <memory>

#include "platform/mail/MailTransport.h"

namespace platform::mail {

class SmtpTransport : public MailTransport {
public:
    // Raises MailError::BadSettings for an unusable server name or port, or a login that would
    // travel in the clear to another machine.
    explicit SmtpTransport(MailSettings settings);
    ~SmtpTransport() override;
    SmtpTransport(const SmtpTransport&) = delete;
    SmtpTransport& operator=(const SmtpTransport&) = delete;

    void deliver(const Envelope& envelope, const std::string& mimeText) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::mail
