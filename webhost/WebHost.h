// WebHost.h - the HTTP server of one installation: cpp-httplib on a thread pool, every request
// taken through the phases read, route, access, content and log.
//
//   read    - the target, the posted form, the cookies and the Host header are read strictly
//             (RequestTarget.h, UrlEncodedText.h, CookieHeader.h); anything malformed is 400,
//             an oversized body 413 (the HTTP layer's limit), an overlong target 414;
//   route   - the handler table names the handlers for the path (HandlerTable.h): none is 404,
//             a method no route accepts 405;
//   access  - the access checks run in mounting order; any answer but declined ends the request;
//   content - the route's handlers are asked in order until one does not decline; all declining
//             is 404. Response.End inside a handler ends the content phase as handled;
//   log     - one line per request (RequestLog.h), also for requests the HTTP layer refused.
// A status answered by any phase gets its error page (ErrorPages.h); a failure escaping a handler
// is logged and answered 500; the server goes on serving. Each request runs on one pool thread
// from start to end.
#pragma once

#include <atomic>
#include <memory>

#include "webhost/WebApplication.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace webhost {

class WebHost {
public:
    explicit WebHost(WebApplication& app);
    ~WebHost();

    // Binds the listening socket; answers the port bound (the free one chosen for port 0), or -1
    // when the address cannot be bound.
    int bind();
    // Serves until stop(); answers false when serving could not start.
    bool serve();
    // Ends serve(), also one that has not begun listening yet: no new connections; requests in
    // progress finish. Safe from any thread.
    void stop();
    bool stopRequested() const { return stopRequested_; }

    // One request through the phases; public for the HTTP layer's callbacks.
    void handle(const httplib::Request& request, httplib::Response& response);

private:
    WebApplication& app_;
    std::unique_ptr<httplib::Server> server_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> serveEnded_{false};
};

}  // namespace webhost
