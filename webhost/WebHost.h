// WebHost.h - the HTTP server of one installation: the HTTP layer (HttpServer.h) with every
// request taken through the phases read, route, access, content and log.
//
//   read    - the target, the posted form, the cookies and the Host header are read strictly
//             (RequestTarget.h, UrlEncodedText.h, CookieHeader.h); anything malformed is 400.
//             The HTTP layer has already refused what exceeds its limits: an oversized body
//             413, an overlong target 414, too many or too large headers 431, a request that
//             did not arrive in time 408;
//   route   - the handler table names the handlers for the path (HandlerTable.h): none is 404,
//             a method no route accepts 405;
//   access  - the access checks run in mounting order; any answer but declined ends the request;
//   content - the route's handlers are asked in order until one does not decline; all declining
//             is 404. Response.End inside a handler ends the content phase as handled;
//   log     - one line per request (RequestLog.h), also for requests the HTTP layer refused.
// A status answered by any phase gets its error page (ErrorPages.h); a failure escaping a handler
// is logged and answered 500; the server goes on serving. Each request runs on one pool thread
// from start to end. The static road (a read of the web root that no page's route claims, outside
// the images and documents folders) has threads of its own, so it never waits behind requests
// that wait for the database; and while the database is known to be silent (ConnectionPool.h)
// every other request is answered 503 before its phases.
#pragma once

#include <atomic>
#include <memory>

#include "webhost/HttpServer.h"
#include "webhost/WebApplication.h"

namespace webhost {

class WebHost {
public:
    explicit WebHost(WebApplication& app);
    ~WebHost();

    // Binds the listening socket; answers the port bound (the free one chosen for port 0), or -1
    // when the address cannot be bound (bindError() says why).
    int bind();
    const std::string& bindError() const { return bindError_; }
    // Serves until stop(); answers false when serving could not start.
    bool serve();
    // Ends serve(), also one that has not begun listening yet: no new connections, idle ones
    // closed; requests in progress get a moment to finish. Safe from any thread.
    void stop();
    bool stopRequested() const { return stopRequested_; }
    const HttpLimits& limits() const { return limits_; }

    // One request through the phases; public for the HTTP layer's callback.
    void handle(const HttpRequest& request, HttpResponse& response);

private:
    WebApplication& app_;
    HttpLimits limits_;
    std::unique_ptr<HttpServer> server_;
    std::string bindError_;
    std::atomic<bool> toldOfUntrustedHttps_{false};
    bool bound_ = false;
    std::atomic<bool> stopRequested_{false};
};

// The limits the HTTP layer applies for these options: the body limit, the thread count, the
// deadlines, as many connections as the process may open files for, less a reserve for its own
// files, and one address's share of them.
HttpLimits httpLimitsFor(const HostOptions& options);

// Raises the process's soft limit of open files to its hard limit (the host does so before it
// sizes its connections).
void raiseOpenFileLimit();

}  // namespace webhost
