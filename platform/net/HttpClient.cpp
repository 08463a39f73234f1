// HttpClient.cpp - HTTP exchanges over one libcurl easy handle, redirects followed by hand so that
// cookies and credentials never travel to another origin.
#include "platform/net/HttpClient.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/com/NoCase.h"
#include "platform/net/TransferFiles.h"
#include "platform/net/Url.h"

namespace platform::net {

// The loop stops at the first match, so a name sent several times, such as Set-Cookie, answers its
// earliest value; the others can be reached only through the headers list.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (auto& [n, v] : headers)
        if (platform::com::iequals(n, name)) return v;
    return std::nullopt;
}

// The test is on the error field and not on the status: a 404 that arrived whole has
// NetError::None and raises nothing, while a time-out raises number 12002.
void raiseIfFailed(const HttpResponse& response) {
    if (response.ok()) return;
    throw platform::com::ComError(static_cast<std::int32_t>(response.error), "platform::net", response.errorText);
}

namespace {

constexpr std::chrono::milliseconds kDefaultConnect{30000};
constexpr std::chrono::milliseconds kDefaultTotal{120000};

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Refuses texts that would let a value add or split header lines.
std::optional<std::string> checkRequest(const HttpRequest& r) {
    // A blank or line break in the method would shift the fields of the request line, which is
    // split at blanks.
    if (r.method.empty() || r.method.find_first_of(" \t\r\n") != std::string::npos) return "The request method is not valid.";
    for (auto& [n, v] : r.headers) {
        if (n.empty() || n.find_first_of(":\r\n \t") != std::string::npos || hasLineBreak(v))
            return "A request header name or value holds characters that are not allowed.";
    }
    for (auto& [n, v] : r.cookies) {
        // A cookie value may hold "=", because a pair is split at its first one, but not ";",
        // which would start another cookie in the joined Cookie line.
        if (n.empty() || n.find_first_of("=;, \t\r\n") != std::string::npos || v.find_first_of(";\r\n") != std::string::npos)
            return "A cookie name or value holds characters that are not allowed.";
    }
    // Basic authorization joins user and password with a colon and the receiver splits at the
    // first one: user "a:b" with password "c" would be read as user "a" with password "b:c". A
    // colon in the password does no harm and is let through.
    if (r.credentials &&
        (hasLineBreak(r.credentials->user) || hasLineBreak(r.credentials->password) ||
         r.credentials->user.find(':') != std::string::npos))
        return "The credentials hold characters that are not allowed.";
    if (hasLineBreak(r.userAgent)) return "The user agent text holds characters that are not allowed.";
    return std::nullopt;
}

// The comparison ignores case, so a caller's "content-type" counts as naming "Content-Type".
bool hasHeader(const Headers& headers, std::string_view name) {
    for (auto& [n, v] : headers)
        if (platform::com::iequals(n, name)) return true;
    return false;
}

// The state that one hop shares with its libcurl callbacks. A callback can only tell libcurl to
// stop, and several causes end in the same CURLcode, so the flags here let send() tell them apart
// afterwards. The pointers are borrowed from send(). Its first four fields are filled by position
// there, so their order matters.
struct Exchange {
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    detail::WholeFile* file = nullptr;
    detail::FileSource* source = nullptr;
    bool writeFailed = false;
    int writeErrno = 0;
    bool tooLarge = false;
    bool cancelled = false;
    // The network address a hop must reach (nullptr: any), the one it reached, and whether it
    // reached another.
    const std::string* pinnedAddress = nullptr;
    std::string reachedAddress = {};
    bool addressMoved = false;
};

// Called once the connection stands, before anything is sent on it.
int onConnected(void* user, char* primaryIp, char*, int, int) {
    auto* x = static_cast<Exchange*>(user);
    x->reachedAddress = primaryIp ? primaryIp : "";
    if (x->pinnedAddress && *x->pinnedAddress != x->reachedAddress) {
        x->addressMoved = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

size_t onRequestBody(char* buffer, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    long n = x->source->read(buffer, size * count);
    // A negative count cannot go through size_t: it would turn into a huge length. The abort stops
    // the request, and send() then asks the source whether it failed.
    if (n < 0) return CURL_READFUNC_ABORT;
    return static_cast<size_t>(n);
}

// Takes one piece of the reply into the file or into memory. Answering a count other than the one
// given makes libcurl stop with CURLE_WRITE_ERROR, so both refusals answer 0 and leave their
// reason in the Exchange.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    size_t n = size * count;
    const std::int64_t most = x->request->maxBodyBytes;
    // The test comes before the piece is stored, so the kept body never passes the bound. With a
    // bound of 100 and 90 bytes held, a piece of 10 is taken (100 is not more than 100) and a
    // piece of 11 is refused.
    if (most > 0 && x->response->bodyBytes + static_cast<std::int64_t>(n) > most) {
        x->tooLarge = true;
        return 0;
    }
    if (x->file) {
        if (!x->file->write(data, n)) {
            x->writeFailed = true;
            // The error number is saved at once, because later calls may change it before send()
            // builds the text.
            x->writeErrno = x->file->lastErrno();
            return 0;
        }
    } else {
        x->response->body.append(data, n);
    }
    x->response->bodyBytes += static_cast<std::int64_t>(n);
    return n;
}

// libcurl hands over one complete header line per call, status lines and the closing blank line
// included. The blank line has no colon and falls through both branches.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line (after 1xx interim replies): only the last reply's headers count.
        x->response->headers.clear();
        x->response->statusText.clear();
        auto sp = line.find(' ');
        if (sp != std::string_view::npos) {
            // The reason phrase is all that follows the second blank: "HTTP/1.1 404 Not Found"
            // gives "Not Found", and "HTTP/2 200" has no second blank and leaves it empty.
            auto sp2 = line.find(' ', sp + 1);
            if (sp2 != std::string_view::npos) x->response->statusText = std::string(line.substr(sp2 + 1));
        }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        x->response->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return n;
}

// A non-zero answer makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK. The four counts
// go into Progress by position, so its field order must stay that of libcurl's arguments.
int onExchangeProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
    auto* x = static_cast<Exchange*>(user);
    if (!x->request->onProgress) return 0;
    Progress p{dlTotal, dlNow, ulTotal, ulNow};
    if (x->request->onProgress(p)) return 0;
    x->cancelled = true;
    return 1;
}

// Owns the header lines of one hop. libcurl does not copy the list given as CURLOPT_HTTPHEADER, so
// this object has to live until curl_easy_perform has returned.
struct HeaderList {
    curl_slist* list = nullptr;
    void add(const std::string& line) {
        if (auto* next = curl_slist_append(list, line.c_str())) list = next;
    }
    ~HeaderList() { curl_slist_free_all(list); }
};

// Sets just the error and its text; a status or headers already received stay in the response
// beside them.
void fail(HttpResponse& r, NetError e, std::string text) {
    r.error = e;
    r.errorText = std::move(text);
}

std::string ms(std::chrono::milliseconds d) { return std::to_string(d.count()) + " ms"; }

// Nothing of a reply refused for its length is kept.
void failTooLarge(HttpResponse& r, const std::string& where, std::int64_t most) {
    fail(r, NetError::TooLarge,
         "The reply from " + where + " is larger than the " + std::to_string(most) + " bytes this request takes; it was not read.");
    r.body.clear();
    r.bodyBytes = 0;
}

}  // namespace

// Owns the easy handle, which also holds the kept connections. The global set-up has to come
// before the first handle is made. The handle may be null when libcurl could not make one; send()
// checks for that.
struct HttpClient::Impl {
    CURL* easy = nullptr;
    Impl() {
        detail::curlGlobalInit();
        easy = curl_easy_init();
    }
    ~Impl() {
        if (easy) curl_easy_cleanup(easy);
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

// Cleaning up the handle closes its connections, which curl_easy_reset in send() does not do. If
// no new handle can be made, the next send() answers NetError::Other.
void HttpClient::reset() {
    if (impl_->easy) curl_easy_cleanup(impl_->easy);
    impl_->easy = curl_easy_init();
}

// Checks the request before any file is opened, then runs one libcurl transfer per hop until a
// reply is final. What a redirect may change (url, method, sendBody, sendSecrets) is kept in
// locals, since the request is const. Failing returns skip the commit at the end, and the response
// holds what the last hop brought.
HttpResponse HttpClient::send(const HttpRequest& request) {
    HttpResponse response;
    auto url = Url::parse(request.url);
    if (!url) {
        fail(response, NetError::BadUrl, "The address is not an absolute http or https address.");
        return response;
    }
    if (auto why = checkRequest(request)) {
        fail(response, NetError::BadRequest, *why);
        return response;
    }
    CURL* h = impl_->easy;
    if (!h) {
        fail(response, NetError::Other, "The HTTP client could not be set up.");
        return response;
    }

    auto connectTimeout = request.connectTimeout.count() > 0 ? request.connectTimeout : kDefaultConnect;
    auto totalTimeout = request.totalTimeout.count() > 0 ? request.totalTimeout : kDefaultTotal;
    // One deadline covers all hops. With a total of 120000 ms and a first hop that took 100000 ms,
    // the second gets 20000 ms in all, and its connect limit falls from 30000 to 20000 ms.
    auto deadline = std::chrono::steady_clock::now() + totalTimeout;

    detail::WholeFile file;
    if (!request.bodyFile.empty()) {
        std::string why;
        if (!file.open(request.bodyFile, why)) {
            fail(response, NetError::FileWrite, why);
            return response;
        }
    }
    detail::FileSource source;
    const bool fromFile = !request.bodyFromFile.empty();
    if (fromFile) {
        std::string why;
        if (!source.open(request.bodyFromFile, why)) {
            fail(response, NetError::FileRead, why);
            return response;
        }
        // A piece size of 0 would never move the file forward, so the default size takes its
        // place.
        source.pieceBytes = request.bodyPieceBytes > 0 ? request.bodyPieceBytes : 65536;
    }

    std::string method = request.method;
    // POST and PUT count as having a body even when it is empty, so they go out with a length of
    // 0.
    bool sendBody = fromFile || !request.body.empty() || method == "POST" || method == "PUT";
    bool sendSecrets = true;
    std::string cookieLine;
    // Two cookies a=1 and b=2 give "a=1; b=2"; the separator is put before each pair but the
    // first.
    for (auto& [n, v] : request.cookies) cookieLine += (cookieLine.empty() ? "" : "; ") + n + "=" + v;
    // A copy, because url is replaced at each redirect while the address pin still has to compare
    // with the first host.
    const Url first = *url;
    std::string firstAddress;  // the network address the first hop reached

    for (int hop = 0;; ++hop) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (remaining.count() <= 0) {
            fail(response, NetError::Timeout, url->hostPort() + " did not answer within " + ms(totalTimeout) + ".");
            return response;
        }
        // The redirect reply before this hop has left its headers, body and count here. Without
        // clearing, its body would stand before the final one and its bytes would count against
        // maxBodyBytes.
        response.headers.clear();
        response.statusText.clear();
        response.body.clear();
        response.bodyBytes = 0;
        response.status = 0;
        if (file.isOpen() && !file.restart()) {
            fail(response, NetError::FileWrite, "Could not write the reply into '" + request.bodyFile + "'.");
            return response;
        }

        // A 307 or 308 sends the same body again, and the hop before has already read the file, so
        // it must start from the beginning.
        if (fromFile && sendBody && !source.rewind()) {
            fail(response, NetError::FileRead, "Could not read the file '" + request.bodyFromFile + "' again.");
            return response;
        }
        Exchange x{&request, &response, file.isOpen() ? &file : nullptr, fromFile && sendBody ? &source : nullptr};
        // The pin holds for redirects back to the first host name; a redirect to another host may
        // have any address, as redirectAllowed has already judged it.
        if (hop > 0 && request.redirectAllowed && platform::com::iequals(url->host, first.host))
            x.pinnedAddress = &firstAddress;
        std::string target = url->toString();
        // Clears the options of the previous hop, among them pointers to its Exchange, header list
        // and error buffer, which no longer exist. Live connections survive this call, so they can
        // still be reused.
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_URL, target.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its time-outs, which would disturb a program with
        // several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(connectTimeout, remaining).count()));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
        if (request.receiveTimeout.count() > 0) {
            // Below one byte a second for that long: nothing is coming.
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // libcurl takes whole seconds here, so the limit is rounded up: 1500 ms gives 2, and
            // 200 ms gives 1 instead of 0, which would switch the limit off.
            curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>((request.receiveTimeout.count() + 999) / 1000));
        }
        curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
        // Nothing compressed is asked for ("identity"), but what comes compressed is decoded.
        if (request.decodeContent) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "identity");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        // An empty proxy text makes libcurl ignore proxy settings from the environment; a proxy
        // would take a loopback address to be its own machine.
        if (detail::isLoopbackHost(url->host)) curl_easy_setopt(h, CURLOPT_PROXY, "");

        if (method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        } else {
            // This replaces just the method word. The kind of transfer comes from the options
            // below: with a body it runs as a POST under another name, without one as a plain
            // request.
            if (method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
            if (sendBody && x.source) {
                // The file's bytes as the whole body, read in pieces as they are sent.
                curl_easy_setopt(h, CURLOPT_POST, 1L);
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(source.size()));
                curl_easy_setopt(h, CURLOPT_READFUNCTION, onRequestBody);
                curl_easy_setopt(h, CURLOPT_READDATA, &x);
            } else if (sendBody) {
                // The explicit size lets a body hold NUL bytes; without it libcurl would measure
                // the text up to the first one. POSTFIELDS is not copied, so request.body must
                // stay unchanged until the transfer ends.
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
            }
        }

        HeaderList headers;
        for (auto& [n, v] : request.headers) headers.add(n + ": " + v);
        headers.add("Expect:");  // no 100-continue round trip; the body follows at once
        // A file body is sent as it is: no content type unless the caller names one.
        if (x.source && !hasHeader(request.headers, "Content-Type")) headers.add("Content-Type:");
        // Once a redirect has changed the origin, the cookies are left out here and the
        // credentials just below.
        if (sendSecrets && !cookieLine.empty()) headers.add("Cookie: " + cookieLine);
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
        if (sendSecrets && request.credentials) {
            curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(h, CURLOPT_USERNAME, request.credentials->user.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, request.credentials->password.c_str());
        }

        // A reply that says it is longer than the request takes is refused before its body comes.
        if (request.maxBodyBytes > 0)
            curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
        // MAXFILESIZE depends on an announced length; a chunked reply has none, so onBody counts
        // the bytes as well.
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &x);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &x);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onExchangeProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &x);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        // The address check is needed only when the caller bounds redirects. It is installed on
        // the first hop too, where nothing is pinned yet, in order to learn the address.
        if (request.redirectAllowed) {
            curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, onConnected);
            curl_easy_setopt(h, CURLOPT_PREREQDATA, &x);
        }
        char detail[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail);

        CURLcode rc = curl_easy_perform(h);
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        response.status = static_cast<int>(status);
        response.finalUrl = target;
        // Later hops must not overwrite this: they are all compared with the first connection.
        if (hop == 0) firstAddress = x.reachedAddress;

        if (rc != CURLE_OK) {
            std::string where = url->hostPort();
            switch (rc) {
            case CURLE_ABORTED_BY_CALLBACK:
            case CURLE_READ_ERROR:
                // A moved address, an unreadable source file and a cancel all arrive under these
                // two codes. The specific causes are tested first, and a cancel is what remains.
                if (x.addressMoved)
                    fail(response, NetError::RedirectRefused,
                         "The redirect to " + where + " reached another network address than the first request did; it was not followed.");
                else if (x.source && source.failed())
                    fail(response, NetError::FileRead,
                         "The file '" + request.bodyFromFile + "' could not be read to its end; nothing more was sent.");
                else
                    fail(response, NetError::Cancelled, "The transfer with " + where + " was cancelled.");
                break;
            case CURLE_FILESIZE_EXCEEDED:
                failTooLarge(response, where, request.maxBodyBytes);
                break;
            case CURLE_WRITE_ERROR:
                // onBody answers 0 for both a too long reply and a failed write, so the flags
                // decide which error is reported.
                if (x.tooLarge)
                    failTooLarge(response, where, request.maxBodyBytes);
                else if (x.writeFailed)
                    fail(response, NetError::FileWrite,
                         "Could not write the reply into '" + request.bodyFile + "': " + std::strerror(x.writeErrno) + ".");
                else
                    fail(response, NetError::Other, "The reply from " + where + " could not be taken in.");
                break;
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_RESOLVE_PROXY:
                fail(response, NetError::Resolve, "The host name '" + url->host + "' could not be resolved.");
                break;
            case CURLE_COULDNT_CONNECT:
                fail(response, NetError::Refused, "Could not connect to " + where + ": the connection was refused or the host is unreachable.");
                break;
            case CURLE_OPERATION_TIMEDOUT: {
                double connectTime = 0;
                curl_easy_getinfo(h, CURLINFO_CONNECT_TIME, &connectTime);
                // A connect time of 0 means that no connection was made, so the text names the
                // connect limit that was in force for this hop.
                if (connectTime <= 0)
                    fail(response, NetError::Timeout, "No connection to " + where + " within " +
                                                          ms(std::min(connectTimeout, remaining)) + ".");
                else if (request.receiveTimeout.count() > 0 && std::chrono::steady_clock::now() < deadline)
                    fail(response, NetError::Timeout, where + " sent nothing for " + ms(request.receiveTimeout) + ".");
                else
                    fail(response, NetError::Timeout, where + " did not answer within " + ms(totalTimeout) + ".");
                break;
            }
            case CURLE_PARTIAL_FILE:
            case CURLE_GOT_NOTHING:
            case CURLE_RECV_ERROR:
            case CURLE_SEND_ERROR:
                fail(response, NetError::PeerClosed, where + " closed the connection before the reply was complete.");
                break;
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
                // The buffer was zeroed before the transfer, so an empty one means libcurl wrote
                // no detail and its general text for the code is used.
                fail(response, NetError::Tls, "The secure connection to " + where + " failed (" + std::string(detail[0] ? detail : curl_easy_strerror(rc)) + ").");
                break;
            default:
                fail(response, NetError::Other, "The transfer with " + where + " failed (" + std::string(curl_easy_strerror(rc)) + ").");
                break;
            }
            return response;
        }

        bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (!request.followRedirects || !redirect) break;
        auto location = response.header("Location");
        // A redirect status without a target cannot be followed; the reply is then handed back as
        // the final one, with its status and body.
        if (!location || location->empty()) break;
        // With maxRedirects 10, hops 0 to 9 may each be followed by another, which makes at most
        // 11 requests; a redirect answered at hop 10 fails. With 0 the first redirect fails.
        if (hop + 1 > request.maxRedirects) {
            fail(response, NetError::Other, "Too many redirections from " + url->hostPort() + ".");
            return response;
        }
        // Resolved against the address that just answered, not the first one, so a relative
        // Location after several hops leads to the right place.
        auto next = Url::resolve(*url, *location);
        if (!next) {
            fail(response, NetError::BadUrl, url->hostPort() + " redirected to an address that is not http or https.");
            return response;
        }
        if (request.redirectAllowed && !request.redirectAllowed(*next)) {
            fail(response, NetError::RedirectRefused,
                 url->hostPort() + " redirected to " + next->hostPort() + ", where this request may not follow.");
            response.body.clear();
            response.bodyBytes = 0;
            return response;
        }
        // Nothing sets this back to true, so a chain that leaves the origin and returns to it
        // still goes on without cookies and credentials.
        if (next->origin() != url->origin()) sendSecrets = false;
        // A POST answered with 302 goes on as a GET without a body; answered with 307 or 308 it
        // keeps its method and sends the body again.
        if (status == 303 || ((status == 301 || status == 302) && method != "GET" && method != "HEAD")) {
            method = "GET";
            sendBody = false;
        }
        url = next;
    }

    // Reached only with a final reply received whole, whatever its status. A failed commit still
    // turns the exchange into a FileWrite failure, although status and headers are filled in.
    if (file.isOpen()) {
        std::string why;
        if (!file.commit(why)) fail(response, NetError::FileWrite, why);
    }
    return response;
}

}  // namespace platform::net
