// MailingJob.h - one run of the mailing job: administrators are mailed the pages that wait for
// their approval or publishing.
//
// A run reads the start-up file from the jobs folder (StartupFile.h), opens the installation's
// database and does all its database work in one transaction: it reads the notification mode
// and the sender, collects the pending pages, clears the pages' notification flags and makes the
// mail of every login valid today (the pages within its rights and scope, in its interface
// language), which it puts into the outbox (the table VORPIX_MAIL_OUTBOX). Only once that is
// committed do the mails go out, one by one, each removed from the outbox as soon as the mail
// server took it. A failure before the commit rolls everything back (the flags are set again and
// nothing was sent); a failure while sending leaves the mails not yet sent in the outbox. Either
// way the failure is mailed to the login "sa".
//
// Why the mails wait for the commit instead of going out as each is made inside the transaction:
// a failure after some had gone would roll the flags back, and the next run would mail those
// administrators the same pages again; a failure before the commit now sends nothing, and one
// after it is finished by the next run.
//
// A run that finds mails in the outbox (a run before it was killed or failed after its commit)
// sends those and does nothing else: it finishes that run, so that no mail goes twice and none is
// skipped. A mail the server refuses for good (its address, its sender, the message) is taken out
// and named in the failure. The one mail that may go twice is one the server took just as the
// run was killed, before it could be taken out: it goes again as the same message (its date and
// message id kept), which the receiving side can tell.
//
// Notification modes (setting vorpix_Heraldon): 0, missing or no number: nothing happens; 1 the
// digest of modified or deleted, unlocked pages; 2 the pages whose flag is set; 3 each login's own
// choice (its Heraldon column: 1 or 2 as above, anything else nothing); any other value clears
// the flags and mails nobody. An empty sender (vorpix_email_from) is mode 0 as well.
//
// One run at a time per installation: a run holds the installation's run lock from its start to
// its end (PostgreSQL: an advisory lock of the run's session, which every server's job asks for;
// SQLite: a lock on the jobs folder). A run that finds it held says so and leaves everything to
// the run holding it; a killed run's lock ends with its process. The flags cleared are those of
// the flagged pages the run collected, so a page flagged while a run is under way keeps its flag
// for the next run.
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
#include "platform/win32/FileLock.h"
#include "tools/mailing/PendingPages.h"
#include "tools/mailing/StartupFile.h"

namespace tools::mailing {

// How a run ended; the values are the program's exit codes.
enum class JobOutcome {
    Done = 0,           // committed: mails sent, or nothing to do
    Failed = 1,         // a failure after the database was open: rolled back, or mails left in the outbox; mailed to "sa"
    NoStartupFile = 2,  // no start-up file, one that cannot be read, or one without a data source
    NoDatabase = 3,     // the database named by the start-up file cannot be opened
    Running = 4,        // another run of the installation was running: this one did nothing
};

struct JobResult {
    JobOutcome outcome = JobOutcome::Done;
    // One line, never a password: what went wrong; for a run that was done, what it did (how
    // many mails went where, or why none did).
    std::string message;
    int mailsSent = 0;    // notification mails the mail transport took in this run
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
    // The outbox (MailingJob_outbox.cpp): made when the database has none yet; the mails in it;
    // the mail of mailBody put into it (false when there is no body or no address); its mails
    // sent in order, each taken out once sent (raises what stops the sending).
    void ensureOutbox();
    int queuedMails();
    bool queueMail();
    void sendOutbox();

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
    int mailsQueued = 0;
    std::string undelivered;  // the mails refused for good: "address: reason; ..."
    std::string unusable;     // the logins whose address no mail can go to: "login NAME, address ...: why; ..."
    int loginsWithPages = 0;  // logins that had pages to be told of, with an address or without

private:
    void mailLogins();
    std::string doneMessage(bool mailing) const;
    std::string destination() const;  // where the mails go, as the run's line says it
    void failurePath(const std::string& description);
    bool takeRunLock();  // false when another run holds it; raises what keeps it from being asked
    const std::shared_ptr<platform::mail::MailTransport>& transport();

    std::filesystem::path jobsFolder_;
    std::shared_ptr<platform::mail::MailTransport> transport_;
    platform::win32::FileLock runLock_;  // SQLite's run lock, while the run lasts
};

// Today as yyyymmdd, from the process clock (platform/vb/Clock.h).
std::string todayText();

}  // namespace tools::mailing
