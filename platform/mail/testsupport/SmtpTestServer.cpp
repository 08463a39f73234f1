// SmtpTestServer.cpp - the loopback SMTP server of the tests and the decoders that read mails back.
#include "platform/mail/testsupport/SmtpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace platform::mail::testing {

namespace {

// Plays the server's side of an SMTP conversation on a loopback socket and turns the stored mail
// text back into plain strings. The constructor listens before it starts the thread, so a client
// can connect as soon as the object exists. run() hands one connection at a time to serve(), which
// reads through LineReader, answers with say() and fills received_ and commands_ under mutex_; the
// accessors copy them out under the same lock. The atomics stop_, holdAt_ and holding_ pass
// between the test's thread and the server's, and the waits run in short slices so that a set
// stop_ is noticed.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Gathers six bits per character and emits a byte whenever eight are pending. Characters outside
// the alphabet, '=' included, are skipped, and fewer than eight bits left at the end are dropped.
// "TWE=": 19 and 22 make 1238, and 1238 >> 4 is 77 'M'; adding 4 leaves ten bits, whose upper
// eight are 97 'a'.
std::string unbase64(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, acc = 0;
    for (char c : in) {
        int v = value(c);
        if (v < 0) continue;
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already emitted stay in acc above the pending ones; the mask cuts them off.
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// The address between angle brackets of "MAIL FROM:<x>" / "RCPT TO:<x>".
std::string bracketed(const std::string& line) {
    auto open = line.find('<');
    // The search starts at '<', so a '>' before it is not taken for the closing bracket.
    auto close = line.find('>', open == std::string::npos ? 0 : open);
    if (open == std::string::npos || close == std::string::npos) return "";
    return line.substr(open + 1, close - open - 1);
}

// Reads lines from a socket, giving up when the server stops.
class LineReader {
public:
    LineReader(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}
    // Hands out one line without its CR LF. Lines that arrived together wait in buffer_ and are
    // served before the socket is read again. False means that the server stops, the client closed
    // or the read failed; an unfinished last line is then lost.
    bool next(std::string& line) {
        for (;;) {
            auto end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                return true;
            }
            // The wait ends after 50 ms at the latest, so stop_ is looked at even when the client
            // sends nothing.
            pollfd p{fd_, POLLIN, 0};
            int r = ::poll(&p, 1, 50);
            if (stop_) return false;
            if (r <= 0) continue;
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_;
    // A reference to the server's own flag, which has to outlive the reader.
    const std::atomic<bool>& stop_;
    std::string buffer_;
};

// MSG_NOSIGNAL matters when the client has already gone: without it the write could raise SIGPIPE
// and end the whole test process.
void say(int fd, const std::string& text) {
    std::string out = text + "\r\n";
    ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

}  // namespace

SmtpTestServer::SmtpTestServer(SmtpBehaviour behaviour) : behaviour_(std::move(behaviour)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads back which one it was.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0)
        throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because run() uses the listening socket at once.
    thread_ = std::thread([this] { run(); });
}

SmtpTestServer::~SmtpTestServer() {
    // The flag has to be set before join(), or run() would never return. The socket is closed only
    // after the thread has ended, so run() cannot poll a closed descriptor.
    stop_ = true;
    thread_.join();
    ::close(listenFd_);
}

std::vector<ReceivedMail> SmtpTestServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

// serve() compares with >=, so later mails are held as well: with holdMail(2) the third MAIL
// waits, and no mail gets in after it until release().
void SmtpTestServer::holdMail(std::size_t index) { holdAt_ = index; }

// No count of stored mails reaches the largest size_t, so this value means that nothing is held.
void SmtpTestServer::release() { holdAt_ = static_cast<std::size_t>(-1); }

std::vector<std::string> SmtpTestServer::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void SmtpTestServer::run() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        serve(fd);
        ::close(fd);
    }
}

// Each return ends the connection, since run() closes the socket afterwards. The login lasts for
// the connection, the envelope in mail for one transaction.
void SmtpTestServer::serve(int fd) {
    LineReader reader(fd, stop_);
    std::string line;
    if (!behaviour_.greet) {
        // Lines are read and dropped so that the client's leaving is noticed; until then it sees
        // an open connection without a greeting.
        while (reader.next(line)) {
        }
        return;
    }
    say(fd, "220 localhost test server");
    const bool needLogin = !behaviour_.user.empty();
    std::string loggedIn;
    ReceivedMail mail;
    bool inMail = false;
    // Called for commands and for a login answer on a line of its own, but not for the lines of a
    // message.
    auto remember = [&](const std::string& l) {
        std::lock_guard lock(mutex_);
        commands_.push_back(l);
    };
    auto checkPlain = [&](const std::string& encoded) {
        std::string decoded = unbase64(encoded);  // authzid \0 user \0 password
        // For "\0ann\0pw" first is 0 and second is 4, so the user is the three characters from 1
        // and the password starts at 5. Whatever stands before the first zero byte is ignored.
        auto first = decoded.find('\0');
        auto second = first == std::string::npos ? std::string::npos : decoded.find('\0', first + 1);
        if (second != std::string::npos && decoded.substr(first + 1, second - first - 1) == behaviour_.user &&
            decoded.substr(second + 1) == behaviour_.password) {
            loggedIn = behaviour_.user;
            say(fd, "235 2.7.0 Authentication successful");
        } else {
            say(fd, "535 5.7.8 Authentication credentials invalid");
        }
    };
    while (reader.next(line)) {
        remember(line);
        // Without a blank find() gives npos, and substr() then takes the whole line as the verb.
        const std::string verb = upper(line.substr(0, line.find(' ')));
        if (verb == "EHLO") {
            say(fd, "250-localhost");
            if (behaviour_.offerStartTls) say(fd, "250-STARTTLS");
            if (needLogin) say(fd, "250-AUTH PLAIN");
            // The blank after 250 marks the last line of the reply, where the lines before have a
            // hyphen, so this one has to come last.
            say(fd, "250 8BITMIME");
        } else if (verb == "HELO") {
            say(fd, "250 localhost");
        } else if (verb == "STARTTLS") {
            say(fd, "454 4.7.0 TLS not available in this test");
        } else if (verb == "AUTH") {
            if (!needLogin) {
                say(fd, "503 5.5.1 No login here");
                continue;
            }
            std::string rest = line.size() > 10 ? line.substr(10) : "";  // after "AUTH PLAIN"
            while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
            if (upper(line.substr(0, 10)) != "AUTH PLAIN") {
                say(fd, "504 5.5.4 Only PLAIN");
            } else if (rest.empty()) {
                // The client left out its initial response. Its next line is login data and no
                // command, so it is read here and not by the main loop.
                say(fd, "334 ");
                if (!reader.next(line)) return;
                remember(line);
                checkPlain(line);
            } else {
                checkPlain(rest);
            }
        } else if (verb == "MAIL") {
            if (needLogin && loggedIn.empty()) {
                say(fd, "530 5.7.0 Authentication required");
                continue;
            }
            // A mail is counted at its end, so the count is the index of the mail now starting:
            // after holdMail(1), with one mail stored, the second waits here.
            if (received().size() >= holdAt_) {
                // Held until released, or until the client is gone (then nothing more is read).
                holding_ = true;
                bool gone = false;
                while (!stop_ && received().size() >= holdAt_) {
                    pollfd p{fd, POLLIN, 0};
                    if (::poll(&p, 1, 10) > 0) {
                        char c;
                        // MSG_PEEK leaves the byte in the socket for the reader; a result of 0
                        // means that the client has closed.
                        if (::recv(fd, &c, 1, MSG_PEEK) <= 0) {
                            gone = true;
                            break;
                        }
                    }
                }
                holding_ = false;
                if (gone || stop_) return;
            }
            mail = ReceivedMail{};
            mail.from = bracketed(line);
            mail.user = loggedIn;
            inMail = true;
            say(fd, "250 2.1.0 Ok");
        } else if (verb == "RCPT") {
            std::string to = bracketed(line);
            if (!inMail) {
                say(fd, "503 5.5.1 MAIL first");
            } else if (behaviour_.refusedRecipients.count(to)) {
                // The address is compared exactly, case included. A refused one is left out of
                // mail.to while the transaction goes on for the others.
                say(fd, "550 5.1.1 <" + to + ">: Recipient address rejected");
            } else {
                mail.to.push_back(to);
                say(fd, "250 2.1.5 Ok");
            }
        } else if (verb == "DATA") {
            if (!inMail || mail.to.empty()) {
                say(fd, "554 5.5.1 No valid recipients");
                continue;
            }
            say(fd, "354 End data with <CR><LF>.<CR><LF>");
            std::string text;
            bool whole = false;
            while (reader.next(line)) {
                if (line == ".") {
                    whole = true;
                    break;
                }
                // Undoes the sender's dot-stuffing: "..x" becomes ".x". It comes after the test
                // for a lone dot, so ".." is text and does not end the mail.
                if (!line.empty() && line[0] == '.') line.erase(0, 1);
                text += line + "\r\n";
            }
            // The connection ended before the closing dot, so the unfinished mail is not stored.
            if (!whole) return;
            // Taken before its answer is delayed: a test reads it back however late the answer.
            mail.text = text;
            {
                std::lock_guard lock(mutex_);
                received_.push_back(mail);
            }
            inMail = false;
            auto waitUntil = std::chrono::steady_clock::now() + behaviour_.endOfDataDelay;
            while (!stop_ && std::chrono::steady_clock::now() < waitUntil)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (stop_) return;
            say(fd, "250 2.0.0 Ok: queued");
        } else if (verb == "RSET") {
            // Drops the transaction but keeps the login.
            inMail = false;
            say(fd, "250 2.0.0 Ok");
        } else if (verb == "NOOP") {
            say(fd, "250 2.0.0 Ok");
        } else if (verb == "QUIT") {
            say(fd, "221 2.0.0 Bye");
            return;
        } else {
            say(fd, "502 5.5.2 Command not recognized");
        }
    }
}

// Soft breaks vanish, "=XX" becomes one byte with either case of hex digits, and any other '='
// stays as it is. "a=3Db" gives "a=b", since 3 * 16 + 13 is 61.
std::string decodeQuotedPrintable(const std::string& text) {
    std::string out;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            // Together with the loop's own step this passes all three characters.
            i += 2;
        } else if (i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += '=';
        }
    }
    return out;
}

std::string messageBody(const std::string& text) {
    auto split = text.find("\r\n\r\n");
    return split == std::string::npos ? "" : text.substr(split + 4);
}

std::string messageHeader(const std::string& text, const std::string& name) {
    std::string head = text.substr(0, text.find("\r\n\r\n"));
    // The colon is part of the comparison, so "To" does not match a header whose name merely
    // begins with it.
    std::string wanted = upper(name) + ":";
    std::size_t pos = 0;
    while (pos < head.size()) {
        std::size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        if (upper(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            // Continuation lines belong to the value.
            while (end + 2 < head.size() && (head[end + 2] == ' ' || head[end + 2] == '\t')) {
                // Only the line break goes; the blank that opens the continuation stays, so "a",
                // CR LF, " b" reads "a b".
                std::size_t next = head.find("\r\n", end + 2);
                if (next == std::string::npos) next = head.size();
                value += head.substr(end + 2, next - end - 2);
                end = next;
            }
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            return value;
        }
        pos = end + 2;
    }
    return "";
}

// Decodes only words that begin exactly with "=?UTF-8?B?"; other text passes through unchanged.
// "=?UTF-8?B?YQ==?= =?UTF-8?B?Yg==?=" gives "ab".
std::string decodeHeaderWords(const std::string& value) {
    std::string out;
    std::size_t pos = 0;
    bool lastWasWord = false;
    while (pos < value.size()) {
        std::size_t start = value.find("=?UTF-8?B?", pos);
        if (start == std::string::npos) {
            out += value.substr(pos);
            break;
        }
        std::string between = value.substr(pos, start - pos);
        // Blanks between two encoded words are not part of the text.
        if (!(lastWasWord && between.find_first_not_of(" \t") == std::string::npos)) out += between;
        // The prefix is 10 characters long. Base64 has no '?', so the next "?=" is the word's end.
        std::size_t end = value.find("?=", start + 10);
        // A word without an end is copied as it stands.
        if (end == std::string::npos) {
            out += value.substr(start);
            break;
        }
        out += unbase64(value.substr(start + 10, end - start - 10));
        pos = end + 2;
        lastWasWord = true;
    }
    return out;
}

}  // namespace platform::mail::testing
