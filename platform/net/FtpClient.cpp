// FtpClient.cpp - the FTP session over one libcurl easy handle: every request names its folder
// from the server's root ("%2F" first), so the server's current folder never matters.
#include "platform/net/FtpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <random>

#include "platform/fso/Confinement.h"
#include "platform/net/TransferFiles.h"
#include "platform/win32/TempFiles.h"

namespace platform::net {

namespace {

// Carries out FTP operations as single libcurl requests and turns their outcome into an FtpResult
// with an error kind, a text and the server's reply code. Operations on a name first check that a
// session is open, that the name is plain and that the command line fits; then they build an
// address from cwd and go through perform() and transfer(). A Request in the caller's frame links
// the two sides: the callbacks read their source or target from it and leave the last reply and
// the reason for a stop in it. open() has to succeed first, and cwd changes only after the server
// has accepted the folder.
bool plainHost(std::string_view host) {
    if (host.empty()) return false;
    for (char c : host) {
        unsigned char u = static_cast<unsigned char>(c);
        // The host is put into the address unescaped, so characters that would end or split it
        // there are refused. A colon passes, as IPv6 addresses need it. The unsigned value keeps
        // bytes above 0x7F from counting as negative and so as control characters.
        if (u <= 0x20 || u == 0x7F || std::string_view("/\\@?#[]").find(c) != std::string_view::npos) return false;
    }
    return true;
}

std::string randomSuffix() {
    // One engine for each thread, so no lock is needed.
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string s;
    std::uint64_t v = engine();
    // Uses the low 48 bits of the number, four for each of the 12 digits.
    for (int i = 0; i < 12; ++i, v >>= 4) s += digits[v & 15];
    return s;
}

// The segments of an absolute folder path; false when one is not a plain name.
bool segmentsOf(std::string_view path, std::vector<std::string>& out) {
    out.clear();
    std::size_t start = 0;
    // start may equal the size, where substr() still gives an empty part; the step after it then
    // ends the loop. Empty parts are skipped, so "/a//b/" gives a and b, and "/" gives none.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty()) {
            if (!FtpClient::isPlainName(part)) return false;
            out.emplace_back(part);
        }
        start = end + 1;
    }
    return true;
}

// The form cwd is kept in: a leading slash, none at the end, and "/" alone for the root.
std::string joinPath(const std::vector<std::string>& segments) {
    std::string p;
    for (auto& s : segments) p += "/" + s;
    return p.empty() ? "/" : p;
}

std::string childPath(const std::string& folder, std::string_view name) {
    // The root already is a slash: "/" and "x" give "/x", while "/a" and "x" give "/a/x".
    return (folder == "/" ? std::string() : folder) + "/" + std::string(name);
}

// Whether "VERB argument" and its CR LF fit in one command line as every server takes it.
bool fitsCommandLine(std::string_view verb, std::string_view argument) {
    // One byte for the blank and two for CR LF: "MKD /a" counts 3 + 1 + 2 + 2 = 8.
    return verb.size() + 1 + argument.size() + 2 <= FtpClient::kMaxCommandLine;
}

// The state of one request, shared with the callbacks. The pointers are borrowed and have to stay
// valid until perform() returns. Which of them is set decides the request's kind: file or text
// takes the data in, and source makes it an upload.
struct Request {
    std::string lastReply;  // the server's last reply line
    const FtpProgress* progress = nullptr;
    bool cancelled = false;
    detail::WholeFile* file = nullptr;
    std::string* text = nullptr;
    detail::FileSource* source = nullptr;
    // Tells a failed local write from other causes of CURLE_WRITE_ERROR.
    bool writeFailed = false;
};

// libcurl passes the server's reply lines here as headers, without a closing zero byte, so the
// length is taken from size and count. Returning less than that would abort the transfer.
size_t onReply(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // Later lines replace earlier ones, so after a failure this is usually the line that tells
    // why. Lines that do not begin with a digit from 1 to 5 are passed over.
    if (line.size() >= 3 && line[0] >= '1' && line[0] <= '5') r->lastReply = std::string(line);
    return size * count;
}

size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Request*>(user);
    size_t n = size * count;
    if (r->file) {
        if (!r->file->write(data, n)) {
            r->writeFailed = true;
            // A count short of n makes libcurl stop with CURLE_WRITE_ERROR, which transfer()
            // explains by writeFailed.
            return 0;
        }
    } else if (r->text) {
        r->text->append(data, n);
    }
    return n;
}

size_t onSend(char* buffer, size_t size, size_t count, void* user) {
    long n = static_cast<Request*>(user)->source->read(buffer, size * count);
    // The abort comes back from libcurl as an error of its own; transfer() then asks the source
    // whether reading failed.
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* r = static_cast<Request*>(user);
    if (!r->progress || !*r->progress) return 0;
    // Only uploads have a source, so it also tells which pair of counters to report.
    bool up = r->source != nullptr;
    if ((*r->progress)(up ? ulNow : dlNow, up ? ulTotal : dlTotal)) return 0;
    r->cancelled = true;
    // Any value but 0 makes libcurl abort, so a progress function that returns false cancels the
    // transfer.
    return 1;
}

// Owns a command list. libcurl keeps only the pointer to it, so the object has to outlive the
// request that uses it.
struct Quote {
    curl_slist* list = nullptr;
    void add(const std::string& command) {
        // On failure curl_slist_append() returns null and leaves the old list alone; keeping the
        // old pointer lets the destructor still free it.
        if (auto* next = curl_slist_append(list, command.c_str())) list = next;
    }
    ~Quote() { curl_slist_free_all(list); }
};

}  // namespace

bool FtpClient::isPlainName(std::string_view name) { return platform::fso::isPlainName(name); }

struct FtpClient::Impl {
    // Holds the logged-in control connection between requests. It is null when libcurl could not
    // create it, which perform() checks.
    CURL* easy = nullptr;
    FtpLogin login;
    bool open = false;
    // Absolute and in the form joinPath() gives, which childPath() and changeDirectory() build on.
    std::string cwd = "/";

    Impl() {
        detail::curlGlobalInit();
        easy = curl_easy_init();
    }
    ~Impl() {
        if (easy) curl_easy_cleanup(easy);
    }

    // The server as the error texts name it: the host "::1" with port 0 reads "[::1]:21".
    std::string where() const {
        std::string host = login.host.find(':') != std::string::npos ? "[" + login.host + "]" : login.host;
        return host + ":" + std::to_string(login.port > 0 ? login.port : 21);
    }

    // The request address of a folder (ending in "/") or of a name in it.
    std::string url(const std::string& folder, std::string_view name = {}) const {
        std::string u = "ftp://" + (login.host.find(':') != std::string::npos ? "[" + login.host + "]" : login.host) +
                        ":" + std::to_string(login.port > 0 ? login.port : 21) + "/%2F";
        std::vector<std::string> segments;
        segmentsOf(folder, segments);
        for (auto& s : segments) {
            // The length is passed along because a string_view need not end in a zero byte. A
            // length of 0 would make libcurl measure the string itself; segments are never empty,
            // and an empty name is skipped below.
            char* e = curl_easy_escape(easy, s.data(), static_cast<int>(s.size()));
            u += "/" + std::string(e ? e : "");
            curl_free(e);
        }
        // The closing slash makes libcurl take the address as a folder and not as a file to fetch.
        u += "/";
        if (!name.empty()) {
            char* e = curl_easy_escape(easy, name.data(), static_cast<int>(name.size()));
            u += std::string(e ? e : "");
            curl_free(e);
        }
        return u;
    }

    FtpResult fail(NetError e, std::string text, int reply = 0) const {
        FtpResult r;
        r.error = e;
        r.errorText = std::move(text);
        r.replyCode = reply;
        return r;
    }

    // One request: the common settings, then the caller's, then the transfer and its outcome. A
    // request that failed may leave replies of the server unread on the control connection (a
    // server answers a line it could not take once at once and again at its end), so the next
    // request starts on a new connection and never reads a reply meant for another command.
    template <typename Configure>
    FtpResult perform(const std::string& address, Request& req, Configure&& configure) {
        // Also covers a handle that newConnection() could not create again.
        if (!easy) return fail(NetError::Other, "The FTP client could not be set up.");
        FtpResult r = transfer(address, req, std::forward<Configure>(configure));
        if (!r.ok()) newConnection();
        return r;
    }

    // Closes the kept control connection; the next request connects and logs in again.
    void newConnection() {
        // The handle's options and its answers to curl_easy_getinfo() go with it. transfer() has
        // read what it needs by then and sets the options anew for the next request.
        if (easy) curl_easy_cleanup(easy);
        easy = curl_easy_init();
    }

    template <typename Configure>
    FtpResult transfer(const std::string& address, Request& req, Configure&& configure) {
        CURL* h = easy;
        // Clears the options of the request before, among them pointers to a Request and lists
        // that no longer exist, but keeps the open connection for reuse.
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, address.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        // Zero or negative times fall back to 30 seconds for connecting and 60 for a stall.
        auto connect = login.connectTimeout.count() > 0 ? login.connectTimeout : std::chrono::milliseconds(30000);
        auto stall = login.stallTimeout.count() > 0 ? login.stallTimeout : std::chrono::milliseconds(60000);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect.count()));
        // These options take whole seconds, so the time is rounded up: 1500 ms gives 2, and 200 ms
        // gives 1 where plain division would give 0.
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((stall.count() + 999) / 1000));
        // Less than one byte per second over the whole stall time counts as a timeout.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stall.count() + 999) / 1000));
        // Sends one CWD for each folder of the path, which is why changeDirectory() measures each
        // segment by itself.
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_MULTICWD));
        if (!login.user.empty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, login.user.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, login.password.c_str());
        }
        // Active mode: the server connects back, and "-" makes libcurl offer its own default
        // address.
        if (!login.passive) curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
        if (!login.proxy.empty()) {
            curl_easy_setopt(h, CURLOPT_PROXY, login.proxy.c_str());
            // Makes libcurl ask the proxy for a tunnel and speak FTP through it.
            curl_easy_setopt(h, CURLOPT_HTTPPROXYTUNNEL, 1L);
        } else if (detail::isLoopbackHost(login.host)) {
            curl_easy_setopt(h, CURLOPT_PROXY, "");
        }
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onReply);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &req);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &req);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &req);
        // Progress is switched off by default, and onProgress would then not be called.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        // Runs after the common settings, so what the caller sets here wins.
        configure(h);
        CURLcode rc = curl_easy_perform(h);
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        if (rc == CURLE_OK) {
            FtpResult ok;
            ok.replyCode = static_cast<int>(code);
            return ok;
        }
        const std::string at = where();
        // Without a reply line, as when the connection broke early, libcurl's own text takes its
        // place.
        const std::string reply = req.lastReply.empty() ? std::string(curl_easy_strerror(rc)) : req.lastReply;
        int replyCode = static_cast<int>(code);
        // The code in the last reply line goes before libcurl's number: "550 No such file" gives
        // 550. The three digits are checked first because std::stoi throws on text that is no
        // number.
        if (req.lastReply.size() >= 3 && std::isdigit(static_cast<unsigned char>(req.lastReply[0])) &&
            std::isdigit(static_cast<unsigned char>(req.lastReply[1])) && std::isdigit(static_cast<unsigned char>(req.lastReply[2])))
            replyCode = std::stoi(req.lastReply.substr(0, 3));
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return fail(NetError::Resolve, "The host name '" + login.host + "' could not be resolved.");
        case CURLE_COULDNT_CONNECT:
            return fail(NetError::Refused, "Could not connect to " + at + ": the connection was refused or the host is unreachable.");
        case CURLE_OPERATION_TIMEDOUT:
            return fail(NetError::Timeout, at + " did not answer in time.");
        case CURLE_LOGIN_DENIED:
            return fail(NetError::LoginFailed, at + " refused the login (" + reply + ").", replyCode);
        case CURLE_ABORTED_BY_CALLBACK:
        case CURLE_READ_ERROR:
            // A failed read of the local file ends in the same libcurl errors as a cancelled
            // transfer, so the source is asked before the result is called a cancellation.
            if (req.source && req.source->failed())
                return fail(NetError::FileRead, "The local file could not be read to its end; the upload was stopped.");
            return fail(NetError::Cancelled, "The transfer with " + at + " was cancelled.");
        case CURLE_WRITE_ERROR:
            if (req.writeFailed)
                return fail(NetError::FileWrite, "Could not write the downloaded file '" + (req.file ? req.file->target() : std::string()) + "'.");
            return fail(NetError::Other, "The data from " + at + " could not be taken in.");
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            // A server that stopped the data connection with an error reply said why.
            if (replyCode >= 400 || (!req.lastReply.empty() && (req.lastReply[0] == '4' || req.lastReply[0] == '5')))
                return fail(NetError::ServerReply, at + " answered with an error (" + req.lastReply + ").", replyCode);
            return fail(NetError::PeerClosed, at + " closed the connection before the transfer was complete" +
                                                  (req.lastReply.empty() ? std::string(".") : " (" + req.lastReply + ")."),
                        replyCode);
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_QUOTE_ERROR:
        case CURLE_UPLOAD_FAILED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_REMOTE_DISK_FULL:
        case CURLE_FTP_COULDNT_USE_REST:
        case CURLE_FTP_PORT_FAILED:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_ACCEPT_FAILED:
        case CURLE_FTP_ACCEPT_TIMEOUT:
            return fail(NetError::ServerReply, at + " answered with an error (" + reply + ").", replyCode);
        default:
            return fail(NetError::Other, "The transfer with " + at + " failed (" + std::string(curl_easy_strerror(rc)) + ").",
                        replyCode);
        }
    }

    FtpResult notOpen() const { return fail(NetError::Other, "No FTP session is open."); }
    FtpResult badName(std::string_view what) const {
        return fail(NetError::BadRequest, "The " + std::string(what) + " is not a plain name of a file or folder.");
    }
    FtpResult tooLong(std::string_view what) const {
        return fail(NetError::BadRequest, "The " + std::string(what) + " is too long to be sent in an FTP command (at most " +
                                              std::to_string(kMaxCommandLine) + " bytes with the command).");
    }

    // A command on the current folder's address without a transfer.
    FtpResult command(const std::string& folder, const std::vector<std::string>& commands) {
        Request req;
        Quote quote;
        for (auto& c : commands) quote.add(c);
        // The quoted commands go out before libcurl changes to the folder, so callers name their
        // targets by whole paths. With no commands the walk to the folder is the whole request,
        // and its success shows that the folder can be entered.
        return perform(url(folder), req, [&](CURL* h) {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
            if (quote.list) curl_easy_setopt(h, CURLOPT_QUOTE, quote.list);
        });
    }
};

FtpClient::FtpClient() : impl_(std::make_unique<Impl>()) {}
FtpClient::~FtpClient() = default;

FtpResult FtpClient::open(const FtpLogin& login) {
    // An earlier session ends even when the new login is refused by the checks below.
    close();
    if (!plainHost(login.host)) return impl_->fail(NetError::BadUrl, "The FTP server's name is not a host name.");
    if (login.port < 0 || login.port > 65535) return impl_->fail(NetError::BadUrl, "The FTP server's port is not a port number.");
    // CR or LF would end the login's command line and start another one, and a zero byte would cut
    // the string short for libcurl. The set is built with its length of 3, since its own zero byte
    // would otherwise end it.
    for (const std::string* s : {&login.user, &login.password})
        if (s->find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            return impl_->fail(NetError::BadRequest, "The user name or the password holds characters that are not allowed.");
    // Stored before the request, because transfer() takes the login, the timeouts and the proxy
    // from here. The session still counts as closed until open is set below.
    impl_->login = login;
    Request req;
    // The login folder itself: logs in and asks where it stands, nothing else.
    std::string address = "ftp://" + (login.host.find(':') != std::string::npos ? "[" + login.host + "]" : login.host) +
                          ":" + std::to_string(login.port > 0 ? login.port : 21) + "/";
    FtpResult r = impl_->perform(address, req, [](CURL* h) { curl_easy_setopt(h, CURLOPT_NOBODY, 1L); });
    if (!r.ok()) return r;
    char* entry = nullptr;
    // The path belongs to the handle, so it is copied into segments before the handle is used
    // again.
    curl_easy_getinfo(impl_->easy, CURLINFO_FTP_ENTRY_PATH, &entry);
    std::vector<std::string> segments;
    // "/home/u/" is kept as "/home/u". When the server names no absolute path, or one with a part
    // that is not a plain name, the session starts at the root.
    impl_->cwd = entry && *entry == '/' && segmentsOf(entry, segments) ? joinPath(segments) : "/";
    impl_->open = true;
    return r;
}

void FtpClient::close() {
    if (!impl_->open) return;
    impl_->open = false;
    impl_->cwd = "/";
    if (impl_->easy) curl_easy_cleanup(impl_->easy);  // sends QUIT on the kept connection
    // A new handle at once, so that open() can be called again on the same object.
    impl_->easy = curl_easy_init();
}

bool FtpClient::isOpen() const { return impl_->open; }

const std::string& FtpClient::currentDirectory() const { return impl_->cwd; }

FtpResult FtpClient::changeDirectory(std::string_view path) {
    if (!impl_->open) return impl_->notOpen();
    std::vector<std::string> segments;
    // A relative path is appended to cwd: "b" in "/a" gives "/a/b". From the root it gives "//b",
    // whose empty part segmentsOf() drops, and an empty path stays in the current folder.
    std::string target = path.starts_with("/") ? std::string(path) : impl_->cwd + "/" + std::string(path);
    if (!segmentsOf(target, segments)) return impl_->badName("folder");
    for (const auto& segment : segments)
        if (!fitsCommandLine("CWD", segment)) return impl_->tooLong("folder name");
    std::string folder = joinPath(segments);
    FtpResult r = impl_->command(folder, {});
    // A refused folder leaves cwd where it was.
    if (r.ok()) impl_->cwd = folder;
    return r;
}

FtpResult FtpClient::makeDirectory(std::string_view name) {
    if (!impl_->open) return impl_->notOpen();
    if (!isPlainName(name)) return impl_->badName("folder");
    const std::string path = childPath(impl_->cwd, name);
    // MKD carries the whole path, so a name that fits in one folder may be too long in a deeper
    // one.
    if (!fitsCommandLine("MKD", path)) return impl_->tooLong("folder name");
    return impl_->command(impl_->cwd, {"MKD " + path});
}

FtpResult FtpClient::removeFile(std::string_view name) {
    if (!impl_->open) return impl_->notOpen();
    if (!isPlainName(name)) return impl_->badName("file");
    const std::string path = childPath(impl_->cwd, name);
    if (!fitsCommandLine("DELE", path)) return impl_->tooLong("file name");
    return impl_->command(impl_->cwd, {"DELE " + path});
}

FtpResult FtpClient::listNames(std::vector<std::string>& names) {
    // Cleared before the first check, so a failed call leaves no names of an earlier listing.
    names.clear();
    if (!impl_->open) return impl_->notOpen();
    Request req;
    std::string text;
    req.text = &text;
    // Asks for bare names instead of the server's long listing, which has no fixed layout.
    FtpResult r = impl_->perform(impl_->url(impl_->cwd), req, [](CURL* h) { curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L); });
    if (!r.ok()) return r;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Some servers answer with paths: "/a/b.txt" is cut to "b.txt". A line that ends in a
        // slash leaves nothing and is skipped.
        if (auto slash = line.find_last_of('/'); slash != std::string::npos) line.erase(0, slash + 1);
        if (!line.empty()) names.push_back(line);
        start = end + 1;
    }
    return r;
}

FtpResult FtpClient::download(std::string_view name, const std::string& localPath, FtpType type,
                              const FtpProgress& progress) {
    if (!impl_->open) return impl_->notOpen();
    if (!isPlainName(name)) return impl_->badName("file");
    // Only the name is measured, since RETR is sent after the change into the folder.
    if (!fitsCommandLine("RETR", name)) return impl_->tooLong("file name");
    detail::WholeFile file;
    std::string why;
    if (!file.open(localPath, why)) return impl_->fail(NetError::FileWrite, why);
    Request req;
    req.file = &file;
    req.progress = &progress;
    FtpResult r = impl_->perform(impl_->url(impl_->cwd, name), req, [&](CURL* h) {
        if (type == FtpType::Ascii) curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
    });
    // The file is committed only after the whole transfer has succeeded; a failed commit turns the
    // result into a local write error.
    if (r.ok() && !file.commit(why)) return impl_->fail(NetError::FileWrite, why);
    return r;
}

// Sends the data under a work name in the target folder and renames it at the end, so the real
// name does not stand for a half-sent file. The server sees STOR of the work name, then RNFR and
// RNTO.
FtpResult FtpClient::upload(const std::string& localPath, std::string_view name, FtpType type,
                            const FtpProgress& progress) {
    if (!impl_->open) return impl_->notOpen();
    if (!isPlainName(name)) return impl_->badName("file");
    const std::string folder = impl_->cwd;
    const std::string temp = platform::win32::workFilePrefix(name, 12) + randomSuffix();
    // The longest lines of an upload name the work file and the file by their whole paths.
    if (!fitsCommandLine("RNFR", childPath(folder, temp)) || !fitsCommandLine("RNTO", childPath(folder, name)))
        return impl_->tooLong("file name");
    detail::FileSource source;
    std::string why;
    if (!source.open(localPath, why)) return impl_->fail(NetError::FileRead, why);
    Request req;
    req.source = &source;
    req.progress = &progress;
    // Declared outside the settings lambda because libcurl reads the list only after the data has
    // been sent.
    Quote rename;
    rename.add("RNFR " + childPath(folder, temp));
    rename.add("RNTO " + childPath(folder, name));
    FtpResult r = impl_->perform(impl_->url(folder, temp), req, [&](CURL* h) {
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        // The size announced here is also the total that the progress function gets.
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.size()));
        curl_easy_setopt(h, CURLOPT_READFUNCTION, onSend);
        curl_easy_setopt(h, CURLOPT_READDATA, &req);
        // These commands run only after a transfer that succeeded, so a broken upload is never
        // renamed. A refused rename fails the whole request.
        curl_easy_setopt(h, CURLOPT_POSTQUOTE, rename.list);
        if (type == FtpType::Ascii) curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
    });
    // perform() has dropped the failed connection by now, so this command logs in again. It names
    // the work file only, so a file already standing under the real name is not touched by it.
    if (!r.ok()) impl_->command(folder, {"DELE " + childPath(folder, temp)});  // best effort; the first failure is the answer
    return r;
}

}  // namespace platform::net
