// NotificationMail.h - the HTML of the notification mail and of the error mail.
//
// The notification mail is ASCII only: in every text from the database (label texts, page titles,
// tree paths) the characters outside printable ASCII and those that mean something in HTML ("&",
// "<", ">", the quotes) are written as numeric character references, so no title can add markup
// and the mail reads as written, and the page id as a number. Of a page nothing else is sent. The
// error mail carries its label text as it is and the failure description with "&", "<" and ">"
// escaped.
#pragma once

#include <string>
#include <string_view>

#include "tools/mailing/PendingPages.h"

namespace tools::mailing {

// The text with every UTF-16 code unit as "&#<decimal>;", letters, digits and blanks included (a
// character beyond U+FFFF gives two), so that the mail's body is ASCII whatever the texts hold; a
// byte that is no UTF-8 gives the replacement character's reference.
std::string encodeText(std::string_view text);

// The interface texts a notification mail shows, already looked up (not yet encoded).
struct DigestTexts {
    std::string publishHeading;  // label 2574
    std::string approveHeading;  // label 2573
    std::string smallPrint1;     // label 2571
    std::string smallPrint2;     // label 2572
};

// The notification document; empty when both lists are empty. A NULL page id raises 94.
std::string digestDocument(const DigestTexts& texts, const PageList& publishPages, const PageList& approvePages);

// The error document: the intro (label 2569) as it is, " : " and the description escaped.
std::string errorDocument(std::string_view intro, std::string_view description);

}  // namespace tools::mailing
