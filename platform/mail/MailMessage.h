// MailMessage.h - one mail and its MIME text.
//
// A mail is a sender, one recipient, a subject and a body (HTML or plain text). composeMessage
// writes it as a MIME message: the body in UTF-8, quoted-printable (so no line is ever longer
// than SMTP allows, whatever the body holds); a subject outside plain ASCII as RFC 2047 encoded
// words. No value can add a header line: addresses must be single plain addresses (no blanks,
// control characters, brackets, commas or semicolons), and line breaks and other control
// characters in a subject become spaces.
#pragma once

#include <string>
#include <string_view>

namespace platform::mail {

enum class BodyFormat { Html, Text };

struct MailMessage {
    std::string from;
    std::string to;
    std::string subject;  // UTF-8
    std::string body;     // UTF-8
    BodyFormat format = BodyFormat::Html;
};

// Raises MailError::BadAddress unless `address` is one plain address local@domain in printable
// ASCII without blanks and without any of < > ( ) [ ] \ , ; : " (`role` names it in the text:
// "sender", "recipient").
void checkAddress(std::string_view address, std::string_view role);

// The MIME text of the mail, lines ending in CR LF. `dateText` is the Date header's value and
// `messageId` the Message-ID's (without angle brackets). Raises MailError::NoSender for an empty
// sender and BadAddress for an address checkAddress refuses; an empty recipient is refused as
// well (MailError::BadAddress).
std::string composeMessage(const MailMessage& mail, std::string_view dateText, std::string_view messageId);

// The current local time as a Date header writes it ("Tue, 15 Dec 2026 11:45:32 +0000"), and a
// new unique message id under the sender's domain.
std::string dateHeaderNow();
std::string newMessageId(std::string_view senderAddress);

}  // namespace platform::mail
