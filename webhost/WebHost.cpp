// WebHost.cpp - the phases of a request over cpp-httplib.
#include "webhost/WebHost.h"

#include <httplib.h>

#include <chrono>
#include <exception>
#include <thread>

#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "webhost/CookieHeader.h"
#include "webhost/ErrorPages.h"
#include "webhost/AspBinding.h"
#include "webhost/Exchange.h"
#include "webhost/RawMultipartBody.h"

namespace webhost {

namespace {
using Clock = std::chrono::steady_clock;

// When the request now on this thread began; the log phase reads it. The HTTP layer runs one
// request per thread from start to end, so a thread-local is exact.
thread_local Clock::time_point requestStart{};

bool validHostHeader(std::string_view host) {
    if (host.size() > 255) return false;
    for (char c : host) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
                  c == '_' || c == ':' || c == '[' || c == ']';
        if (!ok) return false;
    }
    return true;
}

bool isFormPost(const httplib::Request& req) {
    std::string type = platform::com::asciiLowerCopy(req.get_header_value("Content-Type"));
    return type.rfind("application/x-www-form-urlencoded", 0) == 0;
}

// The read phase; false when the request is malformed.
bool readRequest(Exchange& ex) {
    auto target = readRequestTarget(ex.http.target);
    if (!target) return false;
    ex.target = std::move(*target);

    std::string cookieHeader;
    for (std::size_t i = 0, n = ex.http.get_header_value_count("Cookie"); i < n; ++i) {
        if (!cookieHeader.empty()) cookieHeader += "; ";
        cookieHeader += ex.http.get_header_value("Cookie", i);
        if (cookieHeader.size() > maxCookieHeader) return false;
    }
    auto cookies = readCookies(cookieHeader);
    if (!cookies) return false;
    ex.cookies = std::move(*cookies);

    if (ex.http.get_header_value_count("Host") > 1) return false;
    std::string host = ex.http.get_header_value("Host");
    if (!validHostHeader(host)) return false;
    if (!ex.app.options.publicHost.empty()) host = ex.app.options.publicHost;
    if (host.empty()) host = ex.app.options.listenAddress + ":" + std::to_string(ex.app.options.listenPort);
    ex.host = std::move(host);

    if (ex.isPost() && isFormPost(ex.http) && !isWellFormedUrlEncoded(ex.http.body)) return false;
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

void writeErrorPage(httplib::Response& res, int status) {
    res.status = status;
    res.set_content(errorPage(status), "text/html; charset=utf-8");
}
}  // namespace

WebHost::WebHost(WebApplication& app) : app_(app), server_(std::make_unique<httplib::Server>()) {
    auto& s = *server_;
    std::size_t threads = app_.options.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Headers and body leave in separate writes; without this a page waits for the client's
    // delayed acknowledgement (some 40 ms) on every keep-alive request.
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(1000);
    s.set_keep_alive_timeout(5);
    s.set_read_timeout(10);
    s.set_write_timeout(10);
    s.set_payload_max_length(app_.options.maxBodyBytes);

    // GET and HEAD need no body: they are served before the HTTP layer's own routing. POST waits
    // for its body and comes through the catch-all route below; other methods are refused here.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        requestStart = Clock::now();
        if (req.method == "GET" || req.method == "HEAD") {
            handle(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method == "POST") {
            // The HTTP layer hands its own request object as const; it is ours to adjust.
            holdBackMultipartType(const_cast<httplib::Request&>(req));
            return httplib::Server::HandlerResponse::Unhandled;
        }
        res.set_header("Allow", "GET, HEAD, POST");
        writeErrorPage(res, 405);
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        restoreMultipartType(const_cast<httplib::Request&>(req));
        handle(req, res);
    });

    // Statuses the HTTP layer answers itself (a broken request line, a body over the limit, an
    // overlong target) get the same error pages as the phases' own.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && res.content_length_ == 0) res.set_content(errorPage(res.status), "text/html; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([this](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        app_.log.note("request failed in the HTTP layer");
        writeErrorPage(res, 500);
    });
    s.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        LoggedRequest line;
        line.remoteAddr = req.remote_addr;
        line.method = req.method.empty() ? std::string_view("-") : std::string_view(req.method);
        line.target = req.target.empty() ? std::string_view("-") : std::string_view(req.target);
        line.status = res.status;
        line.bytes = res.body.empty() ? res.content_length_ : res.body.size();
        if (requestStart != Clock::time_point{})
            line.took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - requestStart);
        requestStart = Clock::time_point{};
        app_.log.write(line);
    });
}

WebHost::~WebHost() = default;

int WebHost::bind() {
    if (app_.options.listenPort == 0) return server_->bind_to_any_port(app_.options.listenAddress);
    return server_->bind_to_port(app_.options.listenAddress, app_.options.listenPort) ? app_.options.listenPort : -1;
}

bool WebHost::serve() {
    bool ok = stopRequested_ ? true : server_->listen_after_bind();
    serveEnded_ = true;
    return ok;
}

void WebHost::stop() {
    stopRequested_ = true;
    // The listening loop may not have begun yet: wait for it rather than let it start after us.
    while (!serveEnded_) {
        if (server_->is_running()) server_->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void WebHost::handle(const httplib::Request& req, httplib::Response& res) {
    if (requestStart == Clock::time_point{}) requestStart = Clock::now();
    Answer answer = Answer::declined();
    {
        Exchange ex(app_, req, res);
        try {
            answer = runPhases(app_, ex);
            // A page that wrote through the intrinsic Response has it sent now.
            if (answer.kind() == Answer::Kind::Handled && ex.hasAsp() && res.status == -1 && res.body.empty())
                ex.asp().writeTo(res);
        } catch (const platform::com::ComError& e) {
            app_.log.note("request failed: " + e.description());
            answer = Answer::status(500);
        } catch (const std::exception& e) {
            app_.log.note(std::string("request failed: ") + e.what());
            answer = Answer::status(500);
        } catch (...) {
            app_.log.note("request failed");
            answer = Answer::status(500);
        }
        try {
            ex.finish();
        } catch (...) {
            app_.log.note("request could not be finished");
        }
        if (answer.kind() == Answer::Kind::Status) {
            // A refusal replaces whatever a handler may have begun to write.
            res.body.clear();
            res.content_length_ = 0;
            res.content_provider_ = nullptr;
            res.headers.erase("Content-Type");
            res.headers.erase("Content-Disposition");
            res.headers.erase("Location");
            writeErrorPage(res, answer.code());
        } else if (res.status == -1) {
            res.status = 200;
        }
        if (ex.sessionIsNew())
            res.set_header("Set-Cookie", std::string(sessionCookieName) + "=" + ex.session().id +
                                             "; Path=/; HttpOnly; SameSite=Lax");
    }
}

}  // namespace webhost
