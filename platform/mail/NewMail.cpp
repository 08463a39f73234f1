// NewMail.cpp - composing one mail and handing it to its transport.
#include "platform/mail/NewMail.h"

#include "platform/com/Verify.h"

namespace platform::mail {

NewMail::NewMail(std::shared_ptr<MailTransport> transport) : transport_(std::move(transport)) {
    VERIFY(transport_ != nullptr);
}

bool NewMail::Send() {
    if (To.empty()) return false;
    MailMessage mail{From, To, Subject, Body, bodyFormat};
    std::string text = composeMessage(mail, dateHeaderNow(), newMessageId(From));
    transport_->deliver(Envelope{From, To}, text);
    return true;
}

}  // namespace platform::mail
