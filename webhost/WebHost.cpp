// WebHost.cpp - the phases of a request over the HTTP layer.
#include "webhost/WebHost.h"

#include <sys/resource.h>

#include <algorithm>
#include <exception>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "webhost/AspBinding.h"
#include "webhost/ByteRange.h"
#include "webhost/ConnectionShare.h"
#include "webhost/CookieHeader.h"
#include "webhost/DatabaseOutage.h"
#include "webhost/ErrorPages.h"
#include "webhost/Exchange.h"
#include "webhost/RequestTarget.h"
#include "webhost/VisitorState.h"
#include "webhost/handlers/SecuredDownload.h"

namespace webhost {

namespace {
bool hasFormContentType(const HttpRequest& req) {
    std::string type = platform::com::asciiLowerCopy(req.header("Content-Type"));
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

// The read phase; false when the request is malformed.
bool readRequest(Exchange& ex) {
    if (ex.http.readTarget) {
        ex.target = *ex.http.readTarget;
    } else {
        auto target = readRequestTarget(ex.http.target);
        if (!target) return false;
        ex.target = std::move(*target);
    }

    std::string cookieHeader;
    for (std::size_t i = 0, n = ex.http.headerCount("Cookie"); i < n; ++i) {
        if (!cookieHeader.empty()) cookieHeader += "; ";
        cookieHeader += ex.http.header("Cookie", i);
        if (cookieHeader.size() > maxCookieHeader) return false;
    }
    auto cookies = readCookies(cookieHeader);
    if (!cookies) return false;
    ex.cookies = std::move(*cookies);

    if (ex.http.headerCount("Host") > 1) return false;
    std::string host = ex.http.header("Host");
    if (!validHostHeader(host)) return false;
    if (!ex.visitor().host.empty()) host = ex.visitor().host;
    if (!ex.app.options.publicHost.empty()) host = ex.app.options.publicHost;
    if (host.empty()) host = hostAndPort(ex.app.options.listenAddress, ex.app.options.listenPort);
    ex.host = std::move(host);

    if (ex.isPost() && hasFormContentType(ex.http) && !isWellFormedUrlEncoded(ex.http.body)) return false;
    return true;
}

Answer runPhases(WebApplication& app, Exchange& ex) {
    if (!readRequest(ex)) return Answer::status(400);

    Method method = ex.isPost() ? Method::Post : Method::Get;
    Routing routing = app.handlers.route(ex.target.path, method);
    if (routing.methodRefused) return Answer::status(405);
    if (routing.handlers.empty()) return Answer::status(404);

    for (const auto& check : app.handlers.accessChecks()) {
        Answer a = check->handle(ex);
        if (a.kind() != Answer::Kind::Declined) return a;
    }
    for (Handler* handler : routing.handlers) {
        Answer a = Answer::declined();
        try {
            a = handler->handle(ex);
        } catch (const platform::com::ResponseEnd&) {
            a = Answer::handled();  // Response.End: what was written so far is the response
        }
        if (a.kind() != Answer::Kind::Declined) return a;
    }
    return Answer::status(404);
}

// What every answer says of itself, the layer's refusals included: it is read as no other type
// than the one it names (a document never as a page or a script), and it is shown in a frame of
// the site's own pages only (the site's frame set), never inside another site's page that could
// make a visitor click on it unawares.
void markAnswer(HttpResponse& res) {
    res.setHeader("X-Content-Type-Options", "nosniff");
    res.setHeader("X-Frame-Options", "SAMEORIGIN");
    res.addHeader("Content-Security-Policy", "frame-ancestors 'self'");
}

// `frame` is the site's frame with the visitor's state shown; without a request, the frame as it is.
void writeErrorPage(HttpResponse& res, int status, const WebApplication& app, const std::string* frame = nullptr) {
    res.status = status;
    res.body = errorPage(status, {}, app.styleSheet, frame ? *frame : app.frame);
    res.setHeader("Content-Type", "text/html; charset=utf-8");
}
}  // namespace

HttpLimits httpLimitsFor(const HostOptions& options) {
    HttpLimits limits;
    limits.threads = options.threads;
    limits.maxBodyBytes = options.maxBodyBytes;
    limits.requestTimeout = options.requestTimeout;
    limits.writeTimeout = options.writeTimeout;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        // What a request opens beside its connection: its database connection's files (the
        // database, its journal, the attached audit file), the search catalog's (a handful),
        // a template, the file it serves, a file it stores; and the log, the library and the
        // listening socket once. A connection beyond what is left would only be answered 500.
        std::size_t reserve = 64 + options.threads * 24;
        std::size_t usable = files.rlim_cur > reserve + 16 ? static_cast<std::size_t>(files.rlim_cur) - reserve : 16;
        limits.maxConnections = std::min(limits.maxConnections, usable);
    }
    limits.maxConnectionsPerAddress = connectionShareOf(limits.maxConnections);
    // A quarter of the bodies' room, and always room for one body of the largest size.
    limits.maxBodiesHeldPerAddress = std::max(limits.maxBodyBytes, limits.maxBodiesHeld / 4);
    if (!options.trustedProxies.empty())
        limits.sharesForMany = [proxies = options.trustedProxies](const std::string& address) { return proxies.contains(address); };
    return limits;
}

void raiseOpenFileLimit() {
    // The soft limit (often 1,024) may rise to the hard one without privileges: the connections
    // the host takes are sized by it.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
}

namespace {
// The static road: a read of the web root that no page's route claims and that lies outside
// the folders whose rights the database holds. Decided from the address alone, at once.
bool onStaticRoad(const WebApplication& app, const HttpRequest& req, const RequestTarget& target) {
    if (req.method != "GET" && req.method != "HEAD") return false;
    return !app.handlers.ownsRoute(target.path) && !belowSecuredFolder(app, target.path);
}
bool onStaticRoad(const WebApplication& app, const HttpRequest& req) {
    if (req.readTarget) return onStaticRoad(app, req, *req.readTarget);
    if (req.method != "GET" && req.method != "HEAD") return false;
    const auto target = readRequestTarget(req.target);
    return target && onStaticRoad(app, req, *target);
}
// As the pool is chosen: the target read is kept for the request's phases.
bool onStaticRoad(const WebApplication& app, HttpRequest& req) {
    if (req.method != "GET" && req.method != "HEAD") return false;
    req.readTarget = readRequestTarget(req.target);
    return req.readTarget && onStaticRoad(app, req, *req.readTarget);
}

// The answer to a request that met a database unavailable (`finding`: the engine's words): 503,
// with when to ask again.
Answer outage(WebApplication& app, HttpResponse& res, const std::string& finding) {
    app.log.note("database unavailable, answered 503: " + finding);
    res.setHeader("Retry-After", "5");
    return Answer::status(503);
}
}  // namespace

WebHost::WebHost(WebApplication& app) : app_(app) {
    raiseOpenFileLimit();
    limits_ = httpLimitsFor(app_.options);
    limits_.quick = [this](HttpRequest& req) { return onStaticRoad(app_, req); };
    server_ = std::make_unique<HttpServer>(
        limits_, [this](const HttpRequest& req, HttpResponse& res) { handle(req, res); },
        [this](int status, HttpResponse& res) {
            writeErrorPage(res, status, app_);
            markAnswer(res);
        },
        [this](const Exchanged& done) {
            LoggedRequest line;
            line.at = std::chrono::system_clock::now();
            const VisitorOrigin visitor = visitorOrigin(done.request, app_.options.trustedProxies, app_.options.proxyHeaders);
            line.remoteAddr = visitor.address;
            line.method = done.request.method.empty() ? std::string_view("-") : std::string_view(done.request.method);
            line.target = done.request.target.empty() ? std::string_view("-") : std::string_view(done.request.target);
            line.status = done.response.status;
            line.bytes = done.bodyBytes;
            line.took = std::chrono::duration_cast<std::chrono::microseconds>(done.took);
            app_.log.write(line);
        });
}

WebHost::~WebHost() = default;

int WebHost::bind() {
    int port = server_->bind(app_.options.listenAddress, app_.options.listenPort, bindError_);
    bound_ = port > 0;
    return port;
}

bool WebHost::serve() {
    if (stopRequested_) return true;
    if (!bound_) return false;
    server_->serve();
    return true;
}

void WebHost::stop() {
    stopRequested_ = true;
    server_->stop();
}

void WebHost::handle(const HttpRequest& req, HttpResponse& res) {
    if (req.method != "GET" && req.method != "HEAD" && req.method != "POST") {
        res.setHeader("Allow", "GET, HEAD, POST");
        writeErrorPage(res, 405, app_);
        markAnswer(res);
        return;
    }
    // A proxy left off --trusted-proxy sends visitors round to https for ever; said once.
    if (!toldOfUntrustedHttps_.load(std::memory_order_relaxed) && saysForwardedHttps(req) &&
        !app_.options.trustedProxies.contains(req.remoteAddress) && !toldOfUntrustedHttps_.exchange(true))
        app_.log.note("a request from " + req.remoteAddress +
                      " says it was forwarded from https, but that address is no trusted proxy (--trusted-proxy): its "
                      "forwarded headers are ignored; said once");
    Answer answer = Answer::declined();
    Exchange ex(app_, req, res);
    try {
        // A server the host knows to be silent is not waited for again by every request: only the
        // static road goes on.
        const std::string silence = app_.connections ? app_.connections->silence() : std::string();
        if (!silence.empty() && !onStaticRoad(app_, req)) {
            answer = outage(app_, res, silence);
        } else {
            answer = runPhases(app_, ex);
            // A page that wrote through the intrinsic Response has it sent now.
            if (answer.kind() == Answer::Kind::Handled && ex.hasAsp() && res.status == -1 && res.body.empty() && !res.file)
                ex.asp().writeTo(res);
        }
    } catch (const platform::com::ComError& e) {
        if (isDatabaseOutage(e.description())) {
            if (app_.connections && isDatabaseSilent(e.description())) app_.connections->foundSilent(e.description());
            answer = outage(app_, res, e.description());
        } else {
            app_.log.note("request failed: " + e.description());
            answer = Answer::status(500);
        }
    } catch (const std::exception& e) {
        app_.log.note(std::string("request failed: ") + e.what());
        answer = Answer::status(500);
    } catch (...) {
        app_.log.note("request failed");
        answer = Answer::status(500);
    }
    // An answer made for a session that holds a login may show what only that login may see.
    bool forOneLogin = false;
    try {
        forOneLogin = ex.sessionHoldsLogin();
    } catch (...) {
        forOneLogin = true;
    }
    std::string frame;
    if (answer.kind() == Answer::Kind::Status) {
        try {
            frame = showVisitorState(app_.frame, visitorLoggedIn(ex));
        } catch (...) {
            frame = showVisitorState(app_.frame, false);
        }
    }
    try {
        ex.finish();
    } catch (...) {
        app_.log.note("request could not be finished");
    }
    if (answer.kind() == Answer::Kind::Status) {
        // A refusal replaces whatever a handler may have begun to write.
        res.clearContent();
        writeErrorPage(res, answer.code(), app_, &frame);
    } else if (res.status == -1) {
        res.status = 200;
    }
    if (!serveByteRange(req, res)) {
        res.clearContent();  // the Content-Range naming the file's size stays
        writeErrorPage(res, 416, app_);
    }
    markAnswer(res);
    if (forOneLogin && !res.hasHeader("Cache-Control")) res.setHeader("Cache-Control", "private");
    // Secure as the host is told, and on a site wholly served over https for a visitor who came
    // over https: there no page needs the cookie over plain http.
    const bool secure = app_.options.secureCookie || (ex.visitor().https && ex.applicationFlag("vrx_website_ssl"));
    if (ex.sessionIsNew()) {
        // An answer that starts a visitor's session is that visitor's alone: no cache keeps it
        // for anyone else, or at all.
        res.setHeader("Cache-Control", "private, no-store");
        res.addHeader("Set-Cookie", std::string(sessionCookieName) + "=" + ex.session().id + "; Path=/; HttpOnly; SameSite=Lax" +
                                        (secure ? "; Secure" : ""));
    }
}

}  // namespace webhost
