// HttpServer.h - the HTTP/1.1 layer of the web host: connections driven by events, requests
// served by a pool of threads.
//
// Built on Boost.Beast and Boost.Asio. A few event loops, each on a thread of its own, hold the
// connections: a connection that waits (idle between requests, or sending its request slowly)
// costs a socket and a few buffers but no thread, so a crowd of idle or slow clients cannot keep
// anyone else waiting. A request, once read whole, is handed to one of `threads` workers and runs
// there to its end; that worker then writes the answer as far as the client takes it at once
// (the loop waits for room for the rest, never a worker), sets the connection waiting for its
// next request, and answers that one too when the client sent it with the last and no other
// client's request waits for a worker.
//
// What a client may make the host hold is bounded (HttpLimits): connections, those of one client
// address (ConnectionShare.h), the size of the
// request line and headers together, the number of headers, the target's length, the body
// (a url-encoded form less than any other), the time a connection may stay idle and the time a
// started request may take to arrive whole, and the bodies held by all connections together and
// by one client. An
// answer is sent a piece at a time (a file straight from the file), and its deadline is for
// progress: a client that keeps taking it gets the whole answer however long that takes, one that
// takes nothing for the write timeout is dropped. What the client's system acknowledged is taken
// too, and a client holding much of the answer unread in its own buffer (which it opens again
// only once its program has read a good part of it) has the time to read it at a slow reader's
// pace before it counts as stalled. A
// body's framing is read one way only: a Transfer-Encoding other than a lone "chunked", or one
// beside a Content-Length, is refused with 400 and the connection closed, so no part of a body
// is ever read as a request of its own; so is an HTTP/1.1 request that names no Host. The layer answers these refusals itself: 400 for a
// request it cannot read, 503 for a body beyond what may be held now, 408 for one that did not arrive in time, 413, 414, 431; the page of
// each comes from the refusal page callback, and each is logged like any other request; what the
// client still sends of a refused request is read away meanwhile, so the answer reaches it. Header
// parsing costs time linear in the header's size.
//
// Stopping closes the listening socket and every connection that is not in the middle of a
// request at once; requests in progress get a short grace to finish, then the loop ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "webhost/HttpMessage.h"

namespace webhost {

struct HttpLimits {
    std::size_t threads = 64;
    std::size_t maxConnections = 10000;  // beyond it a new connection is closed at once
    // What one client address may hold of them (ConnectionShare.h); beyond it, the same.
    std::size_t maxConnectionsPerAddress = 1000;
    // Addresses that speak for many clients (the trusted proxies in front of the host): held only
    // to the whole bound, since every visitor behind them comes through their connections.
    std::function<bool(const std::string& address)> sharesForMany;
    std::size_t maxHeaderBytes = 32 * 1024;
    std::size_t maxHeaderCount = 100;
    std::size_t maxTargetBytes = 8192;
    std::uint64_t maxBodyBytes = 8 * 1024 * 1024;
    std::uint64_t maxFormBodyBytes = 8192;  // application/x-www-form-urlencoded posts
    // The bodies of all connections held in memory at once, counted as they arrive (never what a
    // request announces): a request whose body would pass it, or pass what one client (its
    // ClientIdentity.h key; the proxies that speak for many aside) may hold of it, is answered
    // 503. A request other than a post may bring no more than a form's body.
    std::uint64_t maxBodiesHeld = 64 * 1024 * 1024;
    std::uint64_t maxBodiesHeldPerAddress = 16 * 1024 * 1024;
    // Requests this says wait for nothing but the host's own files (the public files of the web
    // root) run on a pool of `quickThreads` of their own, so that they never queue behind
    // requests that wait for a database. Asked once the request is read whole (on the
    // connection's loop, or on the worker that answered the one before): it must answer at once.
    // None: every request runs on the one pool.
    // It may note in the request what it read of it (HttpRequest::readTarget).
    std::function<bool(HttpRequest&)> quick;
    std::size_t quickThreads = 4;
    std::chrono::milliseconds idleTimeout{5000};      // for the first byte of a request
    std::chrono::milliseconds requestTimeout{10000};  // from that byte until the request is read whole
    std::chrono::milliseconds writeTimeout{10000};    // for the client to take some of the answer
    std::chrono::milliseconds stopGrace{800};  // for requests in progress when stopping
    // After a refusal, the rest of the refused body is read away for at most this long, so that a
    // client that reads only once it has sent everything still hears the answer.
    std::chrono::milliseconds lingerTime{30000};
};

// What the log phase learns of one request: also of one the layer refused, whose method and
// target are empty when it could not be read that far.
struct Exchanged {
    const HttpRequest& request;
    const HttpResponse& response;
    std::uint64_t bodyBytes;                   // body bytes sent (none for HEAD)
    std::chrono::steady_clock::duration took;  // from the request's first byte to its last byte sent
};

class HttpServer {
public:
    // Fills the response of a request read whole; runs on a pool thread. What it throws is
    // answered 500.
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Fills the response of a request the layer refuses with `status`.
    using RefusalPage = std::function<void(int status, HttpResponse&)>;
    using Logger = std::function<void(const Exchanged&)>;

    HttpServer(HttpLimits limits, Handler handler, RefusalPage refusal, Logger logger);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens on an address ("127.0.0.1", "::1", a host name) without sharing the
    // port with anyone; answers the port bound (the one chosen for port 0), or -1 with `error`
    // saying why.
    int bind(const std::string& address, int port, std::string& error);
    // Serves until stop(); returns at once when stop() came first.
    void serve();
    // Ends serve(); safe from any thread, also before serve() began. Returns within about the
    // stop grace.
    void stop();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace webhost
