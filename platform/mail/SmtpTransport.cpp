// SmtpTransport.cpp - one libcurl easy handle speaking SMTP, kept between mails so that a run of
// mails to one server uses one connection.
#include "platform/mail/SmtpTransport.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/com/NoCase.h"
#include "platform/mail/MailError.h"
#include "platform/mail/PickupFolder.h"

namespace platform::mail {

namespace {

// Sends mails through one libcurl handle that is set up once and configured anew for every
// delivery. The constructor checks the settings and builds the server's URL; deliver then fills in
// the options, runs the transfer and turns a failure into a MailError. During the transfer libcurl
// calls back into onRead for the text and onDebug for the server's replies, both working on
// objects on deliver's stack. The handle is shared state without a lock, so one transport must not
// deliver from two threads at once.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isLoopback(const std::string& host) {
    return host == "127.0.0.1" || host == "::1" || com::iequals(host, "localhost");
}

// A host name or an IPv4/IPv6 address; nothing that could change the address built from it.
bool validHost(const std::string& host) {
    // Characters such as '/', '?' and '@' have a meaning in a URL, so "mail.example.com/x" is
    // refused at its slash.
    if (host.empty() || host.size() > 253) return false;
    bool ipv6 = host.find(':') != std::string::npos;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  (ipv6 && c == ':');
        if (!ok) return false;
    }
    return true;
}

// This machine's name for the greeting, when it is a plain host name.
std::string greetingName() {
    // The zeroed buffer and the byte held back keep the name terminated even when it is cut.
    // validHost lets colons through for IPv6, so they are excluded separately.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0 && validHost(name) && std::strchr(name, ':') == nullptr) return name;
    return "localhost";
}

// The reading position in a text that is borrowed, not copied; sent stays between 0 and the text's
// size.
struct Upload {
    const std::string* text = nullptr;
    std::size_t sent = 0;
};

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    // With a buffer of 16384 bytes, a text of 40000 goes out as 16384, 16384 and 7232 bytes; the
    // next call returns 0, which tells libcurl that the upload is complete.
    std::size_t n = std::min(size * count, up->text->size() - up->sent);
    std::memcpy(buffer, up->text->data() + up->sent, n);
    up->sent += n;
    return n;
}

// The server's replies: the last one, and the last refusal (4xx or 5xx), which the closing
// exchange after a refusal would otherwise hide.
struct Replies {
    std::string last;
    std::string refusal;
    // After "550 Rejected" and then "221 Bye", last holds the 221 line and refusal the 550 line;
    // the error text should quote the 550.
    const std::string& telling() const { return refusal.empty() ? last : refusal; }
};

// libcurl hands the server's replies over only through its debug channel, of which this keeps
// the incoming reply lines and nothing that was sent (the login travels there).
int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* replies = static_cast<Replies*>(user);
    std::string line;
    // Only the first line of what arrives is kept, cut at 200 characters, so a long reply cannot
    // swell the error text.
    for (std::size_t i = 0; i < size && line.size() < 200; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '\r' || c == '\n') break;
        line += (c < 32 || c == 127) ? ' ' : static_cast<char>(c);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (line.empty()) return 0;
    replies->last = line;
    if (line[0] == '4' || line[0] == '5') replies->refusal = line;
    return 0;
}

// Frees the recipient list on every way out of deliver, including an exception;
// curl_slist_free_all accepts a null list.
struct SList {
    curl_slist* list = nullptr;
    ~SList() { curl_slist_free_all(list); }
};

}  // namespace

// Owns the curl handle. The handle is still null when the constructor raises a settings error,
// hence the test in the destructor.
struct SmtpTransport::Impl {
    MailSettings settings;
    std::string url;
    std::string where;  // host:port for error texts
    CURL* handle = nullptr;

    ~Impl() {
        if (handle) curl_easy_cleanup(handle);
    }
};

// The settings are checked before the handle is made, so a bad server name, port or login policy
// raises an error without any network traffic.
SmtpTransport::SmtpTransport(MailSettings settings) : impl_(std::make_unique<Impl>()) {
    globalInit();
    auto& s = impl_->settings;
    s = std::move(settings);
    if (!validHost(s.server))
        raiseMail(MailError::BadSettings, "The mail server name '" + s.server + "' is not a host name or address.");
    const int port = s.effectivePort();
    if (port < 1 || port > 65535)
        raiseMail(MailError::BadSettings, "The mail server port " + std::to_string(port) + " is not a port number.");
    if (!s.user.empty() && s.security == Security::None && !isLoopback(s.server))
        raiseMail(MailError::BadSettings, "A login to the mail server " + s.server +
                                              " is only sent over a secured connection; set the mail security to "
                                              "starttls or tls.");
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" with port 25
    // becomes "[::1]:25".
    const bool v6 = s.server.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + s.server + "]" : s.server;
    impl_->where = host + ":" + std::to_string(port);
    // None and StartTls share the smtp scheme and differ only in CURLOPT_USE_SSL later. libcurl
    // takes the path part of the URL as the name for its EHLO greeting.
    impl_->url = std::string(s.security == Security::Tls ? "smtps://" : "smtp://") + impl_->where + "/" + greetingName();
    impl_->handle = curl_easy_init();
    if (!impl_->handle) raiseMail(MailError::Other, "The mail transfer could not be set up.");
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
SmtpTransport::~SmtpTransport() = default;

// Returns only when the transfer succeeded; otherwise an exception leaves it. The list, upload,
// replies and error buffer are locals that libcurl reaches through pointers, so they must outlive
// curl_easy_perform.
void SmtpTransport::deliver(const Envelope& envelope, const std::string& mimeText) {
    auto& s = impl_->settings;
    CURL* h = impl_->handle;
    curl_easy_reset(h);  // options of the last mail go; its open connection stays

    std::string from = "<" + envelope.from + ">";
    SList rcpt;
    rcpt.list = curl_slist_append(nullptr, ("<" + envelope.to + ">").c_str());
    Upload upload{&mimeText, 0};
    Replies replies;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, impl_->url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.list);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(mimeText.size()));
    // CURLUSESSL_ALL makes encryption a condition: without STARTTLS the transfer ends with
    // CURLE_USE_SSL_FAILED before a login is sent, instead of going on in the clear.
    curl_easy_setopt(h, CURLOPT_USE_SSL, s.security == Security::None ? static_cast<long>(CURLUSESSL_NONE)
                                                                      : static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.user.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, s.user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, s.password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout.count()));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(s.totalTimeout.count()));
    // This option counts whole seconds, so milliseconds are rounded up: 1000 gives 1, 1500 gives
    // 2, and 0 is raised to 1.
    const long responseSeconds = std::max<long>(1, static_cast<long>((s.responseTimeout.count() + 999) / 1000));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds);
    // The debug channel only feeds onDebug; nothing reaches stderr.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &replies);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);

    CURLcode rc = curl_easy_perform(h);
    // Turned off because the debug data points at the local replies, while the handle and its
    // connection live on after this call.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    if (rc == CURLE_OK) return;

    const std::string& where = impl_->where;
    const std::string& told = replies.telling();
    const std::string reply = told.empty() ? std::string() : " (the server's reply: " + told + ")";
    // The cases have no break: each relies on raiseMail throwing.
    switch (rc) {
        case CURLE_OPERATION_TIMEDOUT:
            raiseMail(MailError::Timeout, "The mail server " + where + " did not answer in time" + reply + ".");
        case CURLE_COULDNT_RESOLVE_HOST:
            raiseMail(MailError::Connect, "The mail server name " + s.server + " does not resolve.");
        case CURLE_COULDNT_CONNECT:
            raiseMail(MailError::Connect, "Nobody accepts connections at the mail server " + where + ".");
        case CURLE_USE_SSL_FAILED:
            raiseMail(MailError::Tls, "The mail server " + where + " offers no secured connection (STARTTLS)" + reply + ".");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            raiseMail(MailError::Tls, "The secured connection to the mail server " + where + " failed: " +
                                          std::string(curl_easy_strerror(rc)) + ".");
        case CURLE_LOGIN_DENIED:
            raiseMail(MailError::Login, "The mail server " + where + " refused the login of user " + s.user + reply + ".");
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            // A server may refuse the mail and then drop the connection. With a refusal on record
            // the case falls through and is reported as Refused, not as a closed connection.
            if (replies.refusal.empty())
                raiseMail(MailError::Other, "The mail server " + where + " closed the connection" + reply + ".");
            [[fallthrough]];
        default: {
            long code = 0;
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
            if (code >= 400 || !replies.refusal.empty())
                raiseMail(MailError::Refused, "The mail server " + where + " refused the mail" + reply + ".");
            // The error buffer holds the more exact text but may be empty; the general text for
            // the code then stands in.
            std::string detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc);
            raiseMail(MailError::Other, "Sending the mail to " + where + " failed: " + detail + reply + ".");
        }
    }
}

// A pickup folder takes precedence over a server. Since the SmtpTransport constructor checks its
// settings, BadSettings is raised here, before a mail exists.
std::shared_ptr<MailTransport> openTransport(const MailSettings& settings) {
    if (settings.usesPickupFolder()) return std::make_shared<PickupFolder>(settings.pickupFolder);
    return std::make_shared<SmtpTransport>(settings);
}

}  // namespace platform::mail
