// MailMessage.cpp - checking addresses and writing the MIME text of one mail.
#include "platform/mail/MailMessage.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <random>

#include "platform/mail/MailError.h"
#include "platform/mail/MimeText.h"

namespace platform::mail {

// Looks at each byte once and raises at the first rule broken. raiseMail never returns, so the
// code after a refusal can rely on the rule.
void checkAddress(std::string_view address, std::string_view role) {
    const std::string who(role);
    if (address.empty()) raiseMail(MailError::BadAddress, "The mail has no " + who + " address.");
    // The address itself is never quoted back: it may hold line breaks or other noise.
    auto refuse = [&](const char* why) {
        raiseMail(MailError::BadAddress, "The " + who + " address of the mail is not one plain address: " + why + ".");
    };
    if (address.size() > 254) refuse("it is longer than 254 characters");
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i < address.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        // Up to 32 covers the blank, CR, LF and the other control characters; from 127 on, DEL and
        // every byte of a UTF-8 sequence. composeMessage writes addresses unencoded, so this is
        // what keeps a header line from being added through one.
        if (c <= 32 || c >= 127) refuse("it holds blanks, line breaks or characters outside ASCII");
        if (std::string_view("<>()[]\\,;:\"").find(static_cast<char>(c)) != std::string_view::npos)
            refuse("it holds brackets, quotes, commas, colons or semicolons");
        if (c == '@') {
            if (at != std::string_view::npos) refuse("it holds more than one @");
            at = i;
        }
    }
    // Refuses "name" (no @), "@host" (at is 0) and "name@" (at + 1 is the size, 5). The domain
    // needs no dot: "root@localhost" passes.
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) refuse("it is not of the form name@domain");
}

std::string composeMessage(const MailMessage& mail, std::string_view dateText, std::string_view messageId) {
    // Checked apart from checkAddress, which would report an empty sender as BadAddress instead of
    // NoSender.
    if (mail.from.empty()) raiseMail(MailError::NoSender, "The mail has no sender address.");
    checkAddress(mail.from, "sender");
    checkAddress(mail.to, "recipient");
    std::string text;
    // Room for a tenth more body through escapes and soft breaks, and 512 bytes of headers: 10000
    // bytes reserve 11512. A body with more escapes just makes the string grow.
    text.reserve(mail.body.size() * 11 / 10 + 512);
    // The number is how many characters the line already holds, so that folding counts them:
    // "Date: " is 6, "Subject: " 9, "Message-ID: <" 13. It must change along with the header's
    // name.
    text += "Date: " + headerText(dateText, 6) + "\r\n";
    text += "From: " + mail.from + "\r\n";
    text += "To: " + mail.to + "\r\n";
    text += "Subject: " + headerText(mail.subject, 9) + "\r\n";
    text += "Message-ID: <" + headerText(messageId, 13) + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += std::string("Content-Type: ") + (mail.format == BodyFormat::Html ? "text/html" : "text/plain") +
            "; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: quoted-printable\r\n";
    text += "\r\n";
    text += quotedPrintable(mail.body);
    // quotedPrintable leaves the last line open, so it is ended here; a body that already ends in
    // a line break gets a second one.
    text += "\r\n";
    return text;
}

std::string dateHeaderNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    // The names in English whatever the locale, as the header wants them.
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    // The sign is taken off before the split, as / and % would otherwise both give negative parts:
    // -12600 seconds are -210 minutes, written as "-0330".
    if (offset < 0) offset = -offset;
    std::snprintf(buffer, sizeof buffer, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offset / 60, offset % 60);
    return buffer;
}

// Joins the time, 64 random bits, the process id and a counter, so two calls in the same
// microsecond still differ by the counter. Without text after an @, the domain stays "localhost".
std::string newMessageId(std::string_view senderAddress) {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    std::uint64_t random = (static_cast<std::uint64_t>(device()) << 32) | device();
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    std::string domain = "localhost";
    if (auto at = senderAddress.rfind('@'); at != std::string_view::npos && at + 1 < senderAddress.size())
        domain = std::string(senderAddress.substr(at + 1));
    // At their longest the parts and dots take 16 + 16 + 11 + 10 + 3 = 56 characters, so nothing
    // is cut; the domain is added outside the buffer.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%llx.%llx.%d.%u", static_cast<unsigned long long>(micros),
                  static_cast<unsigned long long>(random), static_cast<int>(::getpid()), counter.fetch_add(1));
    return std::string(buffer) + "@" + domain;
}

}  // namespace platform::mail
