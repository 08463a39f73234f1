// Exchange.h - one request in flight: what the read phase found, the visitor's session, the
// intrinsic objects bound to it, and the response being built.
//
// An Exchange lives on the request's thread for the request's duration and is never shared.
// The session is found or started only when a handler asks for it (static files need none);
// from then on the request holds the session's turn (SessionStore.h) until it ends.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "webhost/HttpMessage.h"
#include "webhost/PublicFiles.h"
#include "webhost/RequestTarget.h"
#include "webhost/UrlEncodedText.h"
#include "webhost/VisitorOrigin.h"
#include "webhost/WebApplication.h"

namespace platform::asp {
class MemoryRequest;
}

namespace webhost {

class AspContext;

inline constexpr std::string_view sessionCookieName = "vorpix_session";

class Exchange {
public:
    Exchange(WebApplication& app, const HttpRequest& http, HttpResponse& out);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    WebApplication& app;
    const HttpRequest& http;
    HttpResponse& out;

    // Set by the read phase.
    RequestTarget target;
    NameValues cookies;
    std::string host;    // what "HTTP_HOST" answers: the configured public host, else the Host header

    bool isPost() const;
    // The visitor's address, scheme and host, through the proxies the host trusts
    // (VisitorOrigin.h): what every part of the host that asks for the client's address or
    // scheme is told.
    const VisitorOrigin& visitor();
    // The file of the web root the target names, looked up once per request (PublicFiles.h),
    // so every handler decides on the same file, the one that will be served.
    const PublicFile& publicFile();
    // The request as the library's Request object reads it (query, form, cookies, server
    // variables), parsed once and the same object the intrinsic Request is: a host's page that
    // decides on a value the library will read (the login guard on a password) reads it here, by
    // the same rules, so no other spelling of the request reaches the library unseen. Takes the
    // visitor's live session, whose code page reads the bytes (UTF-8 without one), but starts none.
    platform::asp::MemoryRequest& request();
    const std::shared_ptr<platform::asp::MemoryRequest>& requestObject();
    // The first value of a query key (matched without regard to case), decoded as UTF-8; empty
    // when absent. For the host's own pages, which need no session to read their query.
    std::string queryValue(std::string_view key) const;
    // An Application value as text ("" when unset, Null or not text-like), and as a switch
    // (false when unset or not readable as one).
    std::string applicationText(std::string_view key) const;
    bool applicationFlag(std::string_view key) const;

    // The visitor's session: the one its cookie names, or a new one whose cookie the response
    // will carry. A handler reaches it through asp(), which also runs Setup.initSession for a
    // new session; from then on the request holds the session's turn.
    VisitorSession& session();
    bool hasSession() const { return session_ != nullptr; }
    bool sessionIsNew() const { return newSession_; }
    // Forgets a new session whose start failed: it is dropped and no cookie names it.
    void dropNewSession();
    // The live session the visitor's cookie names, taken as session() takes it; null when there
    // is none. Never starts a session.
    VisitorSession* existingSession();
    // True when the visitor's live session holds a logged-in administrator (a login id above 0).
    bool administratorLoggedIn();
    // True when the session this request has taken holds a login, a visitor's or an
    // administrator's; false when it took none.
    bool sessionHoldsLogin() const;
    // Moves the visitor's session, values and all, to a fresh id whose cookie the response
    // carries; the old id finds nothing any more. Done before an administrator logs in, so an
    // id someone planted or learnt before the login is worth nothing after it. Must come before
    // asp().
    void renewSession();

    // The intrinsic objects (Request, Response, Session, Application, Server) bound to this
    // request and to its thread's object context; made on first use, which starts the session.
    // Throws when the session cannot be started.
    AspContext& asp();
    bool hasAsp() const { return asp_ != nullptr; }

    // End of the request, on its thread: releases what the request held of the Application
    // lock, and drops a session the page abandoned.
    void finish();

    // Response helpers for handlers that do not go through the intrinsic Response.
    void redirect(const std::string& url);
    void send(std::string body, const std::string& contentType);

private:
    std::shared_ptr<VisitorSession> session_;
    std::unique_lock<std::mutex> turn_;
    bool newSession_ = false;
    std::unique_ptr<AspContext> asp_;
    std::shared_ptr<platform::asp::MemoryRequest> request_;
    std::optional<PublicFile> publicFile_;
    std::optional<VisitorOrigin> visitor_;
};

// An Application value as Exchange::applicationText reads it, for a caller with no request.
std::string applicationText(const WebApplication& app, std::string_view key);

}  // namespace webhost
