// MailingJob.h - one run of the mailing job: administrators are mailed the pages that wait for
// their approval or publishing.
//
// A run reads the start-up file from the jobs folder (StartupFile.h), opens the installation's
// database and does all its database work in one transaction: it reads the notification mode
// and the sender, collects the pending pages, clears the pages' notification flags and mails
// every login valid today the pages within its rights and scope, in its interface language. Any
// failure after the database is open rolls the transaction back (the flags are set again, mails
// already sent stay sent) and mails the failure to the login "sa".
//
// Notification modes (setting vorpix_Heraldon): 0, missing or no number: nothing happens; 1 the
// digest of modified or deleted, unlocked pages; 2 the pages whose flag is set; 3 each login's own
// choice (its Heraldon column: 1 or 2 as above, anything else nothing); any other value clears
// the flags and mails nobody. An empty sender (vorpix_email_from) is mode 0 as well.
//
// The members carry the names of the job's operations; their files: MailingJob_run.cpp (run,
// settings, flags, failure path), MailingJob_pages.cpp (pending pages, rights and scopes),
// MailingJob_mail.cpp (interface language, vocabulary, the mails).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/mail/MailTransport.h"
#include "tools/mailing/PendingPages.h"
#include "tools/mailing/StartupFile.h"

namespace tools::mailing {

// How a run ended; the values are the program's exit codes.
enum class JobOutcome {
    Done = 0,           // committed: mails sent, or nothing to do
    Failed = 1,         // a failure after the database was open: rolled back, the failure mailed to "sa"
    NoStartupFile = 2,  // no start-up file, one that cannot be read, or one without a data source
    NoDatabase = 3,     // the database named by the start-up file cannot be opened
};

struct JobResult {
    JobOutcome outcome = JobOutcome::Done;
    // One line, never a password: what went wrong; for a run that was done, what it did (how
    // many mails went where, or why none did).
    std::string message;
    int mailsSent = 0;    // notification mails handed to the mail transport
};

class MailingJob {
public:
    // `jobsFolder`: the folder the job runs in (the process's current folder for the program).
    explicit MailingJob(std::filesystem::path jobsFolder);

    // Tests hand in a transport of their own; otherwise one is opened from the start-up file's
    // mail settings when the first mail goes out.
    void useTransport(std::shared_ptr<platform::mail::MailTransport> transport) { transport_ = std::move(transport); }

    JobResult run();

    // The operations of a run, public so that tests can reach each one over an open connection.
    bool readSettings();
    void collectPendingPages();
    void clearNotificationFlags();
    void selectLoginPages(std::int16_t selector);
    std::string getRightScope(std::string_view site, std::string_view lang, std::string_view right,
                              std::int16_t loginId);
    std::string getInterfaceLanguage(std::int16_t loginId);
    std::string getVocab(std::string_view language, int label);
    void buildDigest();
    bool sendMail();  // true when a mail went out
    void mailError(const std::string& description);

    // Run state, living for one run.
    StartupValues startup;
    std::shared_ptr<platform::ado::Connection> connection;
    platform::ado::Recordset outerRecordset;  // settings, sites and languages, logins
    std::int16_t notificationMode = 0;
    std::string senderAddress;
    std::string recipientAddress;
    std::string interfaceLanguage;
    std::string mailBody;
    std::string errorText;
    PageList digestPublishPages, digestApprovePages, flaggedPublishPages, flaggedApprovePages;
    PageList loginPublishPages, loginApprovePages;
    int mailsSent = 0;
    int loginsWithPages = 0;  // logins that had pages to be told of, with an address or without

private:
    void mailLogins();
    std::string doneMessage(bool mailing) const;
    void failurePath(const std::string& description);
    const std::shared_ptr<platform::mail::MailTransport>& transport();

    std::filesystem::path jobsFolder_;
    std::shared_ptr<platform::mail::MailTransport> transport_;
};

// Today as yyyymmdd, from the process clock (platform/vb/Clock.h).
std::string todayText();

}  // namespace tools::mailing
