// MailSettings.cpp - the default ports and the security words of the settings.
#include "platform/mail/MailSettings.h"

#include <string>

#include "platform/com/NoCase.h"
#include "platform/mail/MailError.h"

namespace platform::mail {

int MailSettings::effectivePort() const {
    // A port that was set wins over the security mode: 2525 stays 2525 with Tls.
    if (port != 0) return port;
    switch (security) {
        case Security::StartTls: return 587;
        case Security::Tls: return 465;
        case Security::None: return 25;
    }
    // Reached only if security holds a value outside the enum.
    return 25;
}

Security securityFromText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    using com::iequals;
    // Tested after trimming, so a text of blanks alone also gives StartTls, while " SSL " arrives
    // as "SSL" and gives Tls below.
    if (text.empty() || iequals(text, "starttls")) return Security::StartTls;
    if (iequals(text, "tls") || iequals(text, "ssl")) return Security::Tls;
    if (iequals(text, "none") || iequals(text, "plain")) return Security::None;
    // raiseMail does not return, so no value is needed after it.
    raiseMail(MailError::BadSettings,
              "The mail security setting '" + std::string(text) + "' is none of starttls, tls and none.");
}

}  // namespace platform::mail
