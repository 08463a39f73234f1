// MailingJob_run.cpp - the run in its order, the two settings, the flags and the failure path.
#include "tools/mailing/MailingJob.h"

#include <cstdio>
#include <exception>
#include <system_error>

#include "cms/core/Quoting.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Compare.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Dates.h"
#include "platform/vb/Strings.h"
#include "platform/mail/MailError.h"
#include "platform/mail/MailMessage.h"
#include "tools/mailing/NotificationMail.h"

namespace tools::mailing {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::Variant;

MailingJob::MailingJob(std::filesystem::path jobsFolder) : jobsFolder_(std::move(jobsFolder)) {}

std::string todayText() {
    const auto today = vb::Date();
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", vb::Year(today), vb::Month(today), vb::Day(today));
    return text;
}

namespace {

// A failure's description on one line.
std::string describe(const std::exception& e) {
    auto* com = dynamic_cast<const platform::com::ComError*>(&e);
    std::string text = com ? com->description() : e.what();
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n' || c == '\t') c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A text of a row as a message shows it: in double quotes, its line breaks and other control
// characters written as \n, \r, \t or \xNN, so that it reads as stored and ends no line.
std::string shownText(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else out += static_cast<char>(c);
    }
    return out + "\"";
}

// A login takes part from validFrom to validTo, both days included; an empty end is open and a
// NULL one shuts the login out.
bool validToday(const Recordset& login, const std::string& today) {
    const Variant& from = login["validFrom"].Value();
    const Variant& to = login["validTo"].Value();
    if (from.isNull() || to.isNull()) return false;
    const std::string f = vb::CStr(from), t = vb::CStr(to);
    return (f.empty() || vb::StrComp(f, today, vb::CompareMode::Text) <= 0) &&
           (t.empty() || vb::StrComp(t, today, vb::CompareMode::Text) >= 0);
}

}  // namespace

JobResult MailingJob::run() {
    JobResult result;
    try {
        startup = readStartupFile(jobsFolder_);
    } catch (const std::exception& e) {
        return {JobOutcome::NoStartupFile, "the start-up file " + startupFilePath(jobsFolder_).string() +
                                               " cannot be used: " + describe(e)};
    }
    if (!startup.found) {
        std::string places;
        for (const auto& place : startupFilePlaces(jobsFolder_)) places += (places.empty() ? "" : " or ") + place.string();
        return {JobOutcome::NoStartupFile, "there is no start-up file " + places};
    }
    if (startup.database.text.empty())
        return {JobOutcome::NoStartupFile,
                "the start-up file " + startup.file.string() + " names no data source (vorpix_odbc)"};

    try {
        connection = std::make_shared<platform::ado::Connection>();
        connection->Open(startup.database);
    } catch (const std::exception& e) {
        connection.reset();
        return {JobOutcome::NoDatabase, "the database cannot be opened: " + describe(e)};
    }

    try {
        if (!takeRunLock()) {
            connection->Close();
            return {JobOutcome::Running,
                    "another mailing run of this installation is under way: this run leaves its pages and mails to it"};
        }
    } catch (const std::exception& e) {
        connection->Close();
        return {JobOutcome::Failed, "the run cannot make sure that no other run is under way: " + describe(e)};
    }

    bool mailing = false, finishing = false, committed = false;
    try {
        ensureOutbox();
        finishing = queuedMails() > 0;
        if (finishing) {
            // An earlier run committed its mails and did not send them all (it was cut short, or
            // the mail server was out of reach): this run sends the rest.
            readSettings();
            committed = true;
        } else {
            connection->BeginTrans();
            mailing = readSettings();
            if (mailing) {
                collectPendingPages();
                clearNotificationFlags();
                mailLogins();
            }
            connection->CommitTrans();
            committed = true;
        }
        sendOutbox();
        // The other administrators' mails are out: what could not be mailed is the run's failure.
        std::string notMailed;
        if (!unusable.empty()) notMailed = "not mailed, for an address no mail can go to: " + unusable;
        if (!undelivered.empty())
            notMailed += (notMailed.empty() ? "" : "; ") + std::string("the mail server refused for good: ") + undelivered;
        if (!notMailed.empty())
            throw platform::com::ComError(static_cast<std::int32_t>(unusable.empty() ? platform::mail::MailError::Refused
                                                                                    : platform::mail::MailError::BadAddress),
                                          "Heraldon", notMailed);
        outerRecordset.Close();
        connection->Close();
    } catch (const std::exception& e) {
        std::string waiting;
        if (committed) {
            try {
                waiting = std::to_string(queuedMails());
            } catch (const std::exception&) {
                waiting = "some";
            }
        }
        failurePath(describe(e));
        if (!committed) return {JobOutcome::Failed, "the run failed and was undone: " + errorText, mailsSent};
        return {JobOutcome::Failed,
                std::to_string(mailsSent) + " mails sent, " +
                    (waiting == "0" ? std::string("none left: ")
                                    : waiting + " left in the outbox for the next run (VORPIX_MAIL_OUTBOX): ") +
                    errorText,
                mailsSent};
    }
    result.mailsSent = mailsSent;
    // Left by a run that was cut short, or whose mail server could not take them then.
    result.message = finishing ? std::to_string(mailsSent) + (mailsSent == 1 ? " notification mail" : " notification mails") +
                                     " that an earlier run left in the outbox (VORPIX_MAIL_OUTBOX) sent " + destination()
                               : doneMessage(mailing);
    return result;
}

std::string MailingJob::destination() const {
    return startup.mail.usesPickupFolder() ? "into the pickup folder " + startup.mail.pickupFolder.string()
                                           : "to the mail server " + startup.mail.server;
}

std::string MailingJob::doneMessage(bool mailing) const {
    if (!mailing && senderAddress.empty() && notificationMode != 0)
        return "no mails: there is no sender (the VORPIX_SETUP row vorpix_email_from is empty)";
    if (!mailing)
        return "no mails: notifications are off (the VORPIX_SETUP row vorpix_Heraldon is 0; 1 mails the "
               "administrators the pages waiting for them, 2 the pages flagged since the last run, 3 each one's own choice)";
    if (notificationMode < 1 || notificationMode > 3)
        return "no mails: the notification mode " + std::to_string(notificationMode) +
               " (vorpix_Heraldon) is none of 1, 2 and 3; the pages' flags were cleared";
    const std::string where = destination();
    const int withoutAddress = loginsWithPages - mailsQueued;
    std::string unsent;
    if (withoutAddress > 0)
        unsent = std::to_string(withoutAddress) + (withoutAddress == 1 ? " administrator" : " administrators") +
                 " with pages waiting but no e-mail address (VORPIX_LOGINS email)";
    if (mailsSent > 0)
        return std::to_string(mailsSent) + (mailsSent == 1 ? " notification mail" : " notification mails") + " sent " +
               where + (unsent.empty() ? "" : "; not mailed: " + unsent);
    if (!unsent.empty()) return "no mails: " + unsent;
    std::size_t waiting = 0;
    for (const PageList* list : {&digestPublishPages, &digestApprovePages, &flaggedPublishPages, &flaggedApprovePages})
        waiting += list->size();
    if (waiting == 0) return "no mails: no page waits for approval or publishing";
    return "no mails: no administrator valid today, and choosing to be told, has a waiting page within the rights of a role";
}

bool MailingJob::readSettings() {
    notificationMode = 0;
    outerRecordset.Open("select value from VORPIX_SETUP where parameter = 'vorpix_Heraldon'", connection);
    if (!outerRecordset.Eof()) {
        const Variant& value = outerRecordset["value"].Value();
        // Null and texts that are no number leave the mode off; a number beyond 16 bits fails.
        if (!value.isNull() && vb::IsNumeric(value)) notificationMode = vb::CInt(value);
    }
    outerRecordset.Close();

    senderAddress.clear();
    outerRecordset.Open("select value from VORPIX_SETUP where parameter = 'vorpix_email_from'", connection);
    if (!outerRecordset.Eof()) senderAddress = vb::Trim(vb::CStr(outerRecordset["value"].Value()));
    outerRecordset.Close();
    return !senderAddress.empty() && notificationMode != 0;
}

bool MailingJob::takeRunLock() {
    if (connection->engine() == platform::ado::Engine::PostgreSQL) {
        // Held by the run's session until it closes (or its process dies), whatever its
        // transactions do; the job's own class of keys, apart from the library's holds.
        Recordset rs;
        rs.Open("select pg_try_advisory_lock(1448038993, hashtext('mailing run')) as taken", connection);
        return !rs.Eof() && vb::CBool(rs["taken"].Value());
    }
    std::error_code ec;
    auto lock = platform::win32::FileLock::tryTake(jobsFolder_, platform::win32::LockKind::Exclusive, ec);
    if (ec) throw std::system_error(ec, "the jobs folder " + jobsFolder_.string() + " cannot be locked");
    if (!lock) return false;
    runLock_ = std::move(*lock);
    return true;
}

void MailingJob::clearNotificationFlags() {
    if (notificationMode != 2 && notificationMode != 3) {
        connection->Execute("update VORPIX_PAGES_DESIGN set Heraldon = 0 where Heraldon = 1");
        return;
    }
    // Only the flags of the pages this run collected (and mails): one flagged since stays for the
    // next run.
    std::vector<std::string> lists(1);
    std::size_t inList = 0;
    for (const PageList* list : {&flaggedPublishPages, &flaggedApprovePages})
        for (const PendingPage& page : *list) {
            if (inList == 500) {
                lists.emplace_back();
                inList = 0;
            }
            lists.back() += (inList++ ? "," : "") + vb::CStr(page.pageId);
        }
    for (const std::string& ids : lists)
        if (!ids.empty())
            connection->Execute("update VORPIX_PAGES_DESIGN set Heraldon = 0 where Heraldon = 1 and pageId in (" + ids + ")");
}

void MailingJob::mailLogins() {
    const std::string today = todayText();
    // All rows are read at once, as the other queries of a login run on the same connection.
    outerRecordset.Open("select * from vorpix_logins order by loginId", connection, platform::ado::CursorType::Dynamic);
    for (; !outerRecordset.Eof(); outerRecordset.MoveNext()) {
        if (!validToday(outerRecordset, today)) continue;
        const std::int16_t selector =
            notificationMode == 3 ? vb::CInt(outerRecordset["Heraldon"].Value()) : notificationMode;
        if (selector == 0) continue;
        recipientAddress = vb::Trim(vb::CStr(outerRecordset["email"].Value()));
        interfaceLanguage = getInterfaceLanguage(vb::CInt(outerRecordset["loginId"].Value()));
        selectLoginPages(selector);
        buildDigest();
        if (!mailBody.empty()) ++loginsWithPages;
        // One administrator's address that no mail can go to costs his mail alone.
        if (!mailBody.empty() && !recipientAddress.empty()) {
            try {
                platform::mail::checkAddress(recipientAddress, "recipient");
            } catch (const platform::com::ComError& e) {
                unusable += (unusable.empty() ? "" : "; ") + std::string("login ") +
                            shownText(vb::TextOf(outerRecordset["username"].Value())) + ", address " +
                            shownText(recipientAddress) + ": " + e.description();
                continue;
            }
        }
        if (queueMail()) ++mailsQueued;
    }
    outerRecordset.Close();
}

void MailingJob::failurePath(const std::string& description) {
    errorText = description;
    const bool open = connection && connection->IsOpen();
    try {
        if (open) {
            if (connection->InTransaction()) connection->RollbackTrans();
            outerRecordset.Close();
            mailError(errorText);
        }
    } catch (const std::exception&) {
        // A failure while handling the failure ends the run without a second mail.
    }
    try {
        outerRecordset.Close();
        if (connection) connection->Close();
    } catch (const std::exception&) {
        platform::com::passOver("the connection is left to close with the program");
    }
}

void MailingJob::mailError(const std::string& description) {
    recipientAddress.clear();
    mailBody.clear();
    {
        Recordset rs;
        rs.Open("select email from VORPIX_LOGINS where username = N'sa'", connection);
        if (!rs.Eof()) recipientAddress = vb::Trim(vb::CStr(rs["email"].Value()));
    }
    if (recipientAddress.empty()) return;
    mailBody = errorDocument(getVocab(interfaceLanguage, 2569), description);
    sendMail();
}

}  // namespace tools::mailing
