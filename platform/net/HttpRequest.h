// HttpRequest.h - what one HTTP exchange sends and what comes back, and the ways it can fail.
//
// These are plain values; HttpClient (HttpClient.h) carries them out. Header, cookie and
// credential texts are checked before anything is sent: a CR or LF in any of them, or a ";"
// or "=" in a cookie name, refuses the request (NetError::BadRequest), so outside text can never
// add a header line. Credentials are sent as an Authorization header (Basic) to the address's
// own origin only, and never appear in an error text.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/Url.h"

namespace platform::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// How an exchange failed. The numbers are stable and are what callers report as the system's
// error code of a failed transfer (12000 and upward, as the platform's HTTP clients numbered them).
enum class NetError : std::int32_t {
    None = 0,
    Timeout = 12002,         // the total time-out (or the connect time-out) ran out
    ServerReply = 12003,     // the server answered the command with an error (its reply is in the text)
    BadUrl = 12005,          // not an absolute http(s) address
    BadRequest = 12009,      // a header, cookie or credential text would break the request
    Resolve = 12007,         // the host name does not resolve
    LoginFailed = 12015,     // the server refused the user name or the password
    Cancelled = 12017,       // the progress callback asked to stop
    Refused = 12029,         // nobody accepts connections at host:port
    PeerClosed = 12030,      // the peer closed or reset the connection before the reply was whole
    Tls = 12157,             // the secure channel could not be set up or verified
    FileWrite = 12158,       // the reply body could not be written to the requested file
    FileRead = 12159,        // the local file to send could not be opened or read to its end
    TooLarge = 12160,        // the reply body is larger than the request takes (maxBodyBytes)
    RedirectRefused = 12156, // a redirect led where the request may not follow (redirectAllowed)
    Other = 12999,           // any other failure of the transfer
};

struct Credentials {
    std::string user;
    std::string password;
};

// Byte counts so far; a total is 0 while it is not known.
struct Progress {
    std::int64_t downloadTotal = 0;
    std::int64_t downloaded = 0;
    std::int64_t uploadTotal = 0;
    std::int64_t uploaded = 0;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;                           // absolute http(s) address (Url::parse)
    Headers headers;                           // extra request headers, sent as given
    std::string body;                          // request body bytes; sent when not empty or method is POST/PUT
    // When not empty the body is this file's bytes instead of `body`: read in pieces of at most
    // bodyPieceBytes while they are sent, under a Content-Length taken when the exchange starts,
    // with no Content-Type unless `headers` names one. A file that cannot be opened, or that reads
    // short of that length, fails the exchange (NetError::FileRead) instead of sending a cut body.
    std::string bodyFromFile;
    std::size_t bodyPieceBytes = 65536;
    std::vector<std::pair<std::string, std::string>> cookies;  // sent as one Cookie header
    std::optional<Credentials> credentials;    // Basic authorization, original origin only

    // Both are always in force; a zero or negative value means the default.
    std::chrono::milliseconds connectTimeout{30000};  // name lookup and connection
    std::chrono::milliseconds totalTimeout{120000};   // the whole exchange, redirects included
    // Once connected, the longest time without a byte of the reply (counted in whole seconds,
    // rounded up); zero or negative: no such limit, only the total.
    std::chrono::milliseconds receiveTimeout{0};

    // Follow 301/302/303/307/308 up to maxRedirects hops, http(s) only. Cookies and credentials
    // are dropped as soon as a hop leaves the original origin.
    bool followRedirects = false;
    int maxRedirects = 10;
    // When set, a redirect is followed only to an address it allows (each hop's address, resolved
    // against the one before), so every hop is held to the bound the caller held the first address
    // to; a refused hop ends the exchange with NetError::RedirectRefused before anything is sent
    // to it. Every hop to the first address's host must then also reach the network address the
    // first connection reached, so that the name cannot be made to point elsewhere midway.
    std::function<bool(const Url& hop)> redirectAllowed;

    // The longest reply body the request takes, wherever it goes; a longer one (by its
    // Content-Length or by what arrives) ends the exchange with NetError::TooLarge, and nothing of
    // it is kept. Zero or negative: no bound.
    std::int64_t maxBodyBytes = std::int64_t(64) << 20;

    // A reply its source compressed although the request did not ask for it (Content-Encoding
    // gzip or deflate) is decoded, and maxBodyBytes counts it decoded; one in an encoding that
    // cannot be decoded fails the exchange (NetError::Other, the reason in the text). Off: the
    // body as it came.
    bool decodeContent = false;

    // When not empty the reply body goes to this file instead of HttpResponse::body. The file is
    // written whole or not at all: the body is streamed to a temporary file beside it, which
    // replaces the target only after the exchange succeeded; on any failure the target is left as
    // it was. A reply with an error status is still a success here (its body is written).
    std::string bodyFile;

    // Called often while the exchange runs (also while it waits); answering false cancels it
    // (NetError::Cancelled). Runs on the thread that called HttpClient::send.
    std::function<bool(const Progress&)> onProgress;

    std::string userAgent = "Vorpix";
};

struct HttpResponse {
    NetError error = NetError::None;
    std::string errorText;      // a clear English sentence; names host:port, never the whole address
    int status = 0;             // the final reply's status, 0 when none came
    std::string statusText;     // its reason phrase ("Not Found"), possibly empty
    Headers headers;            // the final reply's headers in order
    std::string body;           // the reply body (empty when it went to bodyFile)
    std::int64_t bodyBytes = 0; // the reply body's length, in memory or in the file
    std::string finalUrl;       // the address that answered (after redirects)

    bool ok() const { return error == NetError::None; }
    // The first header of that name (compared without regard to case), or nothing.
    std::optional<std::string> header(std::string_view name) const;
};

}  // namespace platform::net
