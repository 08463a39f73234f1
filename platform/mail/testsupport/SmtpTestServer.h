// SmtpTestServer.h - a small SMTP server on 127.0.0.1 that tests start, send to and read back.
//
// It listens on a free loopback port from construction to destruction and serves one connection
// at a time on a thread of its own: EHLO/HELO, AUTH PLAIN (when a login is configured), MAIL,
// RCPT, DATA, RSET, NOOP and QUIT. Every accepted mail is kept with its envelope and its text as
// received (dot-stuffing undone). A test can refuse chosen recipients, delay the reply to a
// mail's end, hold a chosen mail's start, or make the server accept connections and never say
// anything.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform::mail::testing {

struct ReceivedMail {
    std::string from;             // the envelope sender, without angle brackets
    std::vector<std::string> to;  // the envelope recipients
    std::string text;             // the message as sent, lines ending in CR LF
    std::string user;             // the login used on the connection, if any
};

struct SmtpBehaviour {
    bool greet = true;                        // false: accept connections and stay silent
    bool offerStartTls = false;               // advertise STARTTLS (and refuse it when asked)
    std::string user, password;               // non-empty: AUTH PLAIN offered, and required for MAIL
    std::set<std::string> refusedRecipients;  // RCPT of these gets 550
    std::chrono::milliseconds endOfDataDelay{0};  // wait this long before answering a mail's end (it is kept at once)
};

class SmtpTestServer {
public:
    explicit SmtpTestServer(SmtpBehaviour behaviour = {});
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    int port() const { return port_; }
    std::vector<ReceivedMail> received() const;
    // Every command line the server read, in order (the AUTH lines included, as a test may need
    // to look for a password that should never have travelled).
    std::vector<std::string> commands() const;

    // From now on the MAIL command of the mail numbered `index` (0 the first this server took) is
    // not answered until release() or until the client goes: a test holds a sender still between
    // two mails (holding() says when it is held there). Without a call nothing is held.
    void holdMail(std::size_t index);
    bool holding() const { return holding_; }
    void release();

private:
    void run();
    void serve(int fd);

    SmtpBehaviour behaviour_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> holdAt_{static_cast<std::size_t>(-1)};
    std::atomic<bool> holding_{false};
    mutable std::mutex mutex_;
    std::vector<ReceivedMail> received_;
    std::vector<std::string> commands_;
    std::thread thread_;
};

// The text of a MIME body in quoted-printable made plain again (soft breaks joined, =XX decoded).
std::string decodeQuotedPrintable(const std::string& text);
// The body of a message text: everything after the first empty line.
std::string messageBody(const std::string& text);
// The value of a header of a message text (the first one of that name, unfolded); empty if none.
std::string messageHeader(const std::string& text, const std::string& name);
// A header value with its RFC 2047 "B" encoded words decoded (UTF-8 assumed).
std::string decodeHeaderWords(const std::string& value);

}  // namespace platform::mail::testing
