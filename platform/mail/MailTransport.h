// MailTransport.h - the way composed mails leave: an SMTP server or the pickup folder.
//
// A transport takes one mail at a time: the envelope's sender and recipient and the MIME text
// (MailMessage.h). It either delivers it whole or raises ComError with a MailError number and
// nothing delivered. openTransport chooses by the settings (MailSettings.h). A transport is used
// by one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/mail/MailSettings.h"

namespace platform::mail {

struct Envelope {
    std::string from;
    std::string to;
};

class MailTransport {
public:
    virtual ~MailTransport() = default;
    virtual void deliver(const Envelope& envelope, const std::string& mimeText) = 0;
};

// The SMTP transport when the settings name a server, else the pickup folder. Raises
// MailError::BadSettings for settings that cannot work (see MailSettings.h).
std::shared_ptr<MailTransport> openTransport(const MailSettings& settings);

}  // namespace platform::mail
