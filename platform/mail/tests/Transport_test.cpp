// Transport_test.cpp - mails sent to an SMTP server on 127.0.0.1 that the test starts, and mails
// written into a pickup folder: what arrives, and each way sending can fail.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/com/ComError.h"
#include "platform/mail/MailError.h"
#include "platform/mail/NewMail.h"
#include "platform/mail/PickupFolder.h"
#include "platform/mail/SmtpTransport.h"
#include "platform/mail/testsupport/SmtpTestServer.h"

using platform::mail::kMailSource;
using platform::mail::MailError;
using platform::mail::MailSettings;
using platform::mail::MailTransport;
using platform::mail::NewMail;
using platform::mail::openTransport;
using platform::mail::PickupFolder;
using platform::mail::Security;
using platform::mail::securityFromText;
using platform::mail::SmtpTransport;
using platform::mail::testing::decodeHeaderWords;
using platform::mail::testing::decodeQuotedPrintable;
using platform::mail::testing::messageBody;
using platform::mail::testing::messageHeader;
using platform::mail::testing::SmtpBehaviour;
using platform::mail::testing::SmtpTestServer;
namespace fs = std::filesystem;

namespace {

// Runs real deliveries against small servers started inside the test, and against a folder on
// disk. The settings helpers describe a server on this machine, send pushes one mail through
// NewMail, and failure turns the raised error into a number and a text to compare. A test passes a
// transport or settings through these helpers and then looks at what the server received or the
// folder holds. The limits in the settings keep a silent server from hanging the run.
MailSettings loopback(int port) {
    MailSettings s;
    s.server = "127.0.0.1";
    s.port = port;
    s.security = Security::None;
    s.connectTimeout = std::chrono::milliseconds(5000);
    s.responseTimeout = std::chrono::milliseconds(5000);
    s.totalTimeout = std::chrono::milliseconds(10000);
    return s;
}

// The same with a server that gets one second for each reply.
MailSettings impatient(int port) {
    // Only the wait for a single reply is shortened; the total stays at 10 seconds, so a time-out
    // after about one second comes from the reply limit.
    MailSettings s = loopback(port);
    s.responseTimeout = std::chrono::milliseconds(1000);
    return s;
}

// Makes a new NewMail for each call, while the transport may be shared. The format stays at its
// default, HTML.
bool send(const std::shared_ptr<MailTransport>& transport, const std::string& to, const std::string& subject = "Hello",
          const std::string& body = "<b>hi</b>") {
    NewMail mail(transport);
    mail.From = "jobs@example.com";
    mail.To = to;
    mail.Subject = subject;
    mail.Body = body;
    return mail.Send();
}

// The number and text of the error that sending raises.
std::pair<int, std::string> failure(const std::function<void()>& f) {
    // A result of 0 with an empty text means that nothing was raised. Exceptions other than
    // ComError pass through and fail the test.
    try {
        f();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.source(), kMailSource);
        return {e.number(), e.description()};
    }
    return {0, ""};
}

constexpr int num(MailError e) { return static_cast<int>(e); }

}  // namespace

// Both mails use the same transport object, which is what lets the second one find the connection
// still open.
TEST(SmtpTransport, MailsArriveWholeOverOneConnection) {
    SmtpTestServer server;
    auto transport = openTransport(loopback(server.port()));
    // The line with a lone dot would end the SMTP transfer early if it were sent as it is; the
    // 3000 letters force soft line breaks.
    const std::string body = std::string(3000, 'x') + "\n.\n" + "f\xC3\xBCr";  // a lone dot line, long lines, UTF-8
    EXPECT_TRUE(send(transport, "ann@example.com", "F\xC3\xBCr Sie", body));
    EXPECT_TRUE(send(transport, "bob@example.com"));
    auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].from, "jobs@example.com");
    EXPECT_EQ(got[0].to, std::vector<std::string>{"ann@example.com"});
    EXPECT_EQ(decodeHeaderWords(messageHeader(got[0].text, "Subject")), "F\xC3\xBCr Sie");
    // The bare LFs come back as CR LF, and the body gains a final line end.
    EXPECT_EQ(decodeQuotedPrintable(messageBody(got[0].text)), std::string(3000, 'x') + "\r\n.\r\nf\xC3\xBCr\r\n");
    EXPECT_EQ(got[1].to, std::vector<std::string>{"bob@example.com"});
    int greetings = 0;
    // Counts the commands that start with EHLO. Without encryption a client greets once per
    // connection, so a count of 1 for two mails shows that the connection was reused.
    for (const auto& c : server.commands()) greetings += c.rfind("EHLO", 0) == 0;
    EXPECT_EQ(greetings, 1);
}

// A login without encryption is accepted by SmtpTransport here only because the server is on a
// loopback address.
TEST(SmtpTransport, LogsInAndNeverShowsThePassword) {
    SmtpBehaviour b;
    b.user = "jobs";
    b.password = "s3cret-pw";
    SmtpTestServer server(b);
    auto settings = loopback(server.port());
    settings.user = "jobs";
    settings.password = "s3cret-pw";
    EXPECT_TRUE(send(openTransport(settings), "ann@example.com"));
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].user, "jobs");

    settings.password = "wrong-pw";
    // openTransport makes a new transport, so the wrong password is tried on a new connection and
    // not hidden by the one already logged in.
    auto [number, text] = failure([&] { send(openTransport(settings), "ann@example.com"); });
    EXPECT_EQ(number, num(MailError::Login));
    EXPECT_EQ(text.find("wrong-pw"), std::string::npos) << text;
    // The count is still 1 from the first mail: the refused login delivered nothing.
    EXPECT_EQ(server.received().size(), 1u);
}

// Each server below misbehaves in one way, and the table pairs it with the error number and a
// piece of the text that the sender must see.
TEST(SmtpTransport, FailuresAreClearAndSendNothing) {
    SmtpBehaviour refusing;
    refusing.refusedRecipients = {"eve@example.com"};
    SmtpTestServer server(refusing);

    SmtpBehaviour silent;
    // The server accepts the connection but sends no greeting, so the client waits for a first
    // reply that does not come.
    silent.greet = false;
    SmtpTestServer mute(silent);

    SmtpBehaviour slow;
    // The answer to the end of the mail takes 3 seconds, longer than the 1 second that impatient
    // allows, so the time-out strikes after the text has been sent.
    slow.endOfDataDelay = std::chrono::milliseconds(3000);
    SmtpTestServer sluggish(slow);

    SmtpBehaviour tlsLess;  // offers no STARTTLS, but would take a login in the clear
    tlsLess.user = "jobs";
    tlsLess.password = "s3cret-pw";
    SmtpTestServer plain(tlsLess);

    int unused = 0;
    {
        // The probe is started only to learn a free port. It is destroyed at the end of the block,
        // which leaves a port number where nobody should be listening.
        SmtpTestServer probe;
        unused = probe.port();
    }

    struct Case {
        const char* name;
        // A function and not a finished value, so the settings are built when the loop reaches the
        // case.
        std::function<MailSettings()> settings;
        const char* to;
        MailError expected;
        const char* mentions;
    } cases[] = {
        {"refused recipient", [&] { return loopback(server.port()); }, "eve@example.com", MailError::Refused,
         "Recipient address rejected"},
        {"a server that never answers", [&] { return impatient(mute.port()); }, "ann@example.com", MailError::Timeout,
         "did not answer in time"},
        {"a server too slow to take the mail", [&] { return impatient(sluggish.port()); }, "ann@example.com",
         MailError::Timeout, "did not answer in time"},
        {"nobody listening", [&] { return loopback(unused); }, "ann@example.com", MailError::Connect, "127.0.0.1"},
        {"STARTTLS required but not offered",
         [&] {
             auto s = loopback(plain.port());
             // With StartTls the transport insists on encryption. This server offers none, so the
             // mail must end with a Tls error before the login is attempted.
             s.security = Security::StartTls;
             s.user = "jobs";
             s.password = "s3cret-pw";
             return s;
         },
         "ann@example.com", MailError::Tls, "STARTTLS"},
        {"a header in the recipient", [&] { return loopback(server.port()); }, "ann@example.com\r\nBcc: eve@example.com",
         MailError::BadAddress, "recipient"},
    };
    for (const auto& c : cases) {
        auto started = std::chrono::steady_clock::now();
        auto [number, text] = failure([&] { send(openTransport(c.settings()), c.to); });
        EXPECT_EQ(number, num(c.expected)) << c.name << ": " << text;
        EXPECT_NE(text.find(c.mentions), std::string::npos) << c.name << ": " << text;
        // Checked for every case, although only one of them sets this password.
        EXPECT_EQ(text.find("s3cret-pw"), std::string::npos) << c.name;
        // The limits allow 10 seconds at most for a transfer; 15 leaves room for a busy machine
        // but still catches a sender that hangs.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15)) << c.name;
    }
    // Covers the refused recipient and the address with a line break: neither may leave a mail on
    // this server.
    EXPECT_TRUE(server.received().empty());
    EXPECT_TRUE(sluggish.received().size() <= 1u);  // it may still queue what it took
    // The password never travelled over the connection that offered no secured channel.
    for (const auto& command : plain.commands()) EXPECT_NE(command.rfind("AUTH", 0), 0u) << command;
    EXPECT_TRUE(plain.received().empty());
}

// No mail is sent here: the errors must come from openTransport itself. Each table entry calls its
// lambda on the spot to fill in a settings object.
TEST(SmtpTransport, SettingsThatCannotWorkAreRefused) {
    struct Case {
        const char* name;
        MailSettings settings;
    } cases[] = {
        {"a login in the clear to another machine", [] {
             MailSettings s;
             // Not a loopback name, so a user together with Security::None is refused.
             s.server = "mail.example.com";
             s.security = Security::None;
             s.user = "jobs";
             s.password = "pw";
             return s;
         }()},
        {"a server name that is an address", [] {
             MailSettings s;
             // The slash is the first character that a host name may not contain; it would
             // otherwise start the path of the URL.
             s.server = "mail.example.com/evil?x";
             return s;
         }()},
        {"a port out of range", [] {
             MailSettings s;
             s.server = "mail.example.com";
             // One of the values above the limit of 65535.
             s.port = 70000;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        auto [number, text] = failure([&] { openTransport(c.settings); });
        EXPECT_EQ(number, num(MailError::BadSettings)) << c.name << ": " << text;
    }
    // Blanks around the word and its case do not matter.
    EXPECT_EQ(securityFromText(" STARTTLS "), Security::StartTls);
    EXPECT_EQ(securityFromText(""), Security::StartTls);
    EXPECT_EQ(securityFromText("tls"), Security::Tls);
    EXPECT_EQ(securityFromText("none"), Security::None);
    // An unknown word raises an error instead of falling back to some default.
    EXPECT_EQ(failure([] { securityFromText("maybe"); }).first, num(MailError::BadSettings));
}

TEST(PickupFolder, EachMailIsOneWholeFile) {
    // The process id keeps test runs at the same time apart, and remove_all clears what an earlier
    // run with the same id may have left.
    fs::path folder = fs::temp_directory_path() / ("vorpix-pickup-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    MailSettings settings;
    settings.pickupFolder = folder / "pickup";  // made on first use
    auto transport = openTransport(settings);
    EXPECT_TRUE(send(transport, "ann@example.com", "One"));
    EXPECT_TRUE(send(transport, "bob@example.com", "Two"));
    // Send answers false before it reaches the transport, so no third file may appear below.
    EXPECT_FALSE(send(transport, "", "Nobody"));  // no recipient: nothing to deliver
    std::vector<std::string> subjects;
    for (const auto& entry : fs::directory_iterator(settings.pickupFolder)) {
        // The iterator lists hidden names too, so a temporary file left behind would show its .tmp
        // extension and fail here.
        EXPECT_EQ(entry.path().extension(), ".eml") << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        subjects.push_back(messageHeader(text.str(), "Subject"));
        EXPECT_EQ(decodeQuotedPrintable(messageBody(text.str())), "<b>hi</b>\r\n");
    }
    // Directory order is not defined, and names made within the same second differ only in their
    // random part, so the subjects are sorted before comparing.
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{"One", "Two"}));

    // A pickup "folder" that is a file: a clear error and nothing left behind.
    std::ofstream(folder / "file") << "x";
    // The path exists but is no directory, so it cannot serve as the folder; the error must name
    // it.
    auto [number, text] = failure([&] { send(std::make_shared<PickupFolder>(folder / "file"), "ann@example.com"); });
    EXPECT_EQ(number, num(MailError::Pickup));
    EXPECT_NE(text.find((folder / "file").string()), std::string::npos) << text;
    // The EXPECT checks do not end the test when they fail, so this clean-up is still reached
    // after them.
    fs::remove_all(folder);
}
