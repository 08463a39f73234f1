// Exchange.h - one request in flight: what the read phase found, the visitor's session, the
// intrinsic objects bound to it, and the response being built.
//
// An Exchange lives on the request's thread for the request's duration and is never shared.
// The session is found or started only when a handler asks for it (static files need none);
// from then on the request holds the session's turn (SessionStore.h) until it ends.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "webhost/RequestTarget.h"
#include "webhost/UrlEncodedText.h"
#include "webhost/WebApplication.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace webhost {

class AspContext;

inline constexpr std::string_view sessionCookieName = "vorpix_session";

class Exchange {
public:
    Exchange(WebApplication& app, const httplib::Request& http, httplib::Response& out);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    WebApplication& app;
    const httplib::Request& http;
    httplib::Response& out;

    // Set by the read phase.
    RequestTarget target;
    NameValues form;     // posted url-encoded fields, in order
    NameValues cookies;
    std::string host;    // what "HTTP_HOST" answers: the configured public host, else the Host header

    bool isPost() const;

    // The visitor's session: the one its cookie names, or a new one (Setup.initSession runs for
    // it, and the response will carry its cookie). Throws when the session cannot be started.
    VisitorSession& session();
    bool hasSession() const { return session_ != nullptr; }
    bool sessionIsNew() const { return newSession_; }

    // The intrinsic objects (Request, Response, Session, Application, Server) bound to this
    // request; made on first use (this starts the session).
    AspContext& asp();
    bool hasAsp() const { return asp_ != nullptr; }

    // Response helpers for handlers that do not go through the intrinsic Response.
    void redirect(const std::string& url);
    void send(std::string body, const std::string& contentType);

private:
    std::shared_ptr<VisitorSession> session_;
    std::unique_lock<std::mutex> turn_;
    bool newSession_ = false;
    std::unique_ptr<AspContext> asp_;
};

}  // namespace webhost
