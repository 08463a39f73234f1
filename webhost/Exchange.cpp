// Exchange.cpp - sessions and response helpers of one request.
#include "webhost/Exchange.h"

#include <httplib.h>

#include "webhost/AspBinding.h"
#include "webhost/CookieHeader.h"
#include "webhost/SessionId.h"
#include "platform/asp/Session.h"
#include "platform/vb/CodePage.h"

namespace webhost {

Exchange::Exchange(WebApplication& a, const httplib::Request& h, httplib::Response& o) : app(a), http(h), out(o) {}

Exchange::~Exchange() = default;

bool Exchange::isPost() const { return http.method == "POST"; }

VisitorSession& Exchange::session() {
    if (session_) return *session_;
    if (auto id = cookieValue(cookies, sessionCookieName); id && isSessionIdText(*id)) session_ = app.sessions.find(*id);
    if (session_) {
        turn_ = std::unique_lock(session_->turn);
        return *session_;
    }
    auto fresh = app.sessions.create();
    fresh->values = std::make_shared<platform::asp::MemorySession>(
        fresh->id, platform::vb::kUtf8CodePage, static_cast<int>(app.sessions.idleTimeout().count()));
    turn_ = std::unique_lock(fresh->turn);
    session_ = fresh;
    newSession_ = true;
    return *session_;
}

void Exchange::dropNewSession() {
    if (!newSession_) return;
    app.sessions.remove(session_->id);
    newSession_ = false;
}

AspContext& Exchange::asp() {
    if (!asp_) asp_ = std::make_unique<AspContext>(*this);
    return *asp_;
}

void Exchange::finish() {
    if (asp_) asp_->finish();
    if (session_ && session_->values && session_->values->IsAbandoned()) {
        app.sessions.remove(session_->id);
        newSession_ = false;
    }
}

void Exchange::redirect(const std::string& url) {
    out.status = 302;
    out.set_header("Location", url);
}

void Exchange::send(std::string body, const std::string& contentType) {
    if (out.status == -1) out.status = 200;
    out.body = std::move(body);
    out.set_header("Content-Type", contentType);
}

}  // namespace webhost
