// NewMail.h - the mail object of the mailing job: set its properties, then Send.
//
// A new object is made for every mail over a transport (MailTransport.h) that several mails may
// share. Send composes the MIME text (MailMessage.h) and hands it to the transport; it raises
// ComError (MailError numbers) when the mail is refused: by the checks of the sender and
// recipient, by the transport or by the server. A mail without a recipient address is not sent
// and not refused: Send answers false, as there is nobody to deliver it to.
#pragma once

#include <memory>
#include <string>

#include "platform/mail/MailMessage.h"
#include "platform/mail/MailTransport.h"

namespace platform::mail {

class NewMail {
public:
    explicit NewMail(std::shared_ptr<MailTransport> transport);

    BodyFormat bodyFormat = BodyFormat::Html;  // the body is HTML (or plain text)
    std::string Body;
    std::string From;
    std::string To;
    std::string Subject;

    // True when the mail went to the transport; false for an empty recipient.
    bool Send();

private:
    std::shared_ptr<MailTransport> transport_;
};

}  // namespace platform::mail
