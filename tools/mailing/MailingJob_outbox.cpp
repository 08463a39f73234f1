// MailingJob_outbox.cpp - the run's mails kept in the database from the run's commit until each
// one has gone out, so that a run cut short is finished by the next one and no mail goes twice.
#include "tools/mailing/MailingJob.h"

#include <vector>

#include "cms/core/Quoting.h"
#include "cms/core/Schema.h"
#include "platform/com/ComError.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MailMessage.h"
#include "platform/vb/Conversions.h"

namespace tools::mailing {

namespace vb = platform::vb;
using platform::ado::Recordset;

namespace {

constexpr const char* kOutbox = "VORPIX_MAIL_OUTBOX";

// A mail the server refused for good: sending it again would only fail again.
bool refusedForGood(std::int32_t number) {
    using platform::mail::MailError;
    return number == static_cast<std::int32_t>(MailError::BadAddress) ||
           number == static_cast<std::int32_t>(MailError::NoSender) ||
           number == static_cast<std::int32_t>(MailError::Refused);
}

}  // namespace

void MailingJob::ensureOutbox() {
    try {
        Recordset rs;
        rs.Open(std::string("select count(*) from ") + kOutbox, connection);
        return;
    } catch (const platform::com::ComError&) {
        // No such table: it is made below.
    }
    // A database made before the job kept its mails: the table is made now, as the schema says.
    for (const auto& sql : vorpix::Schema::tableStatements(*vorpix::Schema::table(kOutbox), connection->engine()))
        connection->Execute(sql);
}

int MailingJob::queuedMails() {
    Recordset rs;
    rs.Open(std::string("select count(*) from ") + kOutbox, connection);
    return vb::CLng(rs.Fields(0).Value());
}

bool MailingJob::queueMail() {
    if (mailBody.empty() || recipientAddress.empty()) return false;
    platform::mail::MailMessage mail{senderAddress, recipientAddress, getVocab(interfaceLanguage, 2570), mailBody,
                                     platform::mail::BodyFormat::Html};
    // Composed whole now, its date and message id with it: a mail sent again after a run that was
    // cut short between the server's answer and the mail's removal is the same message.
    const std::string text =
        platform::mail::composeMessage(mail, platform::mail::dateHeaderNow(), platform::mail::newMessageId(senderAddress));
    connection->Execute(std::string("insert into ") + kOutbox + " (mailFrom, mailTo, message) values (N'" +
                        vorpix::sqlQuote(senderAddress) + "', N'" + vorpix::sqlQuote(recipientAddress) + "', N'" +
                        vorpix::sqlQuote(text) + "')");
    return true;
}

void MailingJob::sendOutbox() {
    struct Queued {
        std::string id, from, to, text;
    };
    std::vector<Queued> queue;
    {
        Recordset rs;
        rs.Open(std::string("select mailId, mailFrom, mailTo, message from ") + kOutbox + " order by mailId", connection);
        for (; !rs.Eof(); rs.MoveNext())
            queue.push_back({std::to_string(vb::CLng(rs["mailId"].Value())), vb::TextOf(rs["mailFrom"].Value()),
                             vb::TextOf(rs["mailTo"].Value()), vb::TextOf(rs["message"].Value())});
    }
    for (const auto& mail : queue) {
        try {
            transport()->deliver(platform::mail::Envelope{mail.from, mail.to}, mail.text);
            ++mailsSent;
        } catch (const platform::com::ComError& e) {
            // Anything but a refusal for good (the server unreachable, slow, the login refused)
            // leaves this mail and the ones after it for the next run.
            if (!refusedForGood(e.number())) throw;
            undelivered += (undelivered.empty() ? "" : "; ") + mail.to + ": " + e.description();
        }
        connection->Execute(std::string("delete from ") + kOutbox + " where mailId = " + mail.id);
    }
}

}  // namespace tools::mailing
