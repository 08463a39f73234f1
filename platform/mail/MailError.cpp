// MailError.cpp - raising the mail layer's errors.
#include "platform/mail/MailError.h"

#include "platform/com/ComError.h"

namespace platform::mail {

void raiseMail(MailError error, const std::string& text) {
    throw com::ComError(static_cast<std::int32_t>(error), kMailSource, text);
}

}  // namespace platform::mail
