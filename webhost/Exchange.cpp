// Exchange.cpp - sessions and response helpers of one request.
#include "webhost/Exchange.h"

#include "webhost/AspBinding.h"
#include "webhost/CookieHeader.h"
#include "webhost/SessionId.h"
#include "platform/asp/Application.h"
#include "platform/asp/Request.h"
#include "platform/asp/Session.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/CodePage.h"

namespace webhost {

// Gathers what one request needs and builds it late: the visitor's origin, the public file, the
// parsed request, the session and the intrinsic objects are made on first use and then kept, so
// later callers see the same result. target, cookies and host must be filled before those first
// uses. session() takes the session's lock, which is held until the exchange is destroyed, and
// newSession_ marks a session started or renewed here. finish() ends the intrinsic objects first,
// then removes an abandoned session or settles its login with the store.
Exchange::Exchange(WebApplication& a, const HttpRequest& h, HttpResponse& o) : app(a), http(h), out(o) {}

// Defined here because AspContext is incomplete in the header and unique_ptr needs the full type
// to delete it. Members die in reverse order of declaration, so turn_ unlocks the session's mutex
// while session_ still keeps that mutex alive.
Exchange::~Exchange() = default;

bool Exchange::isPost() const { return http.method == "POST"; }

const VisitorOrigin& Exchange::visitor() {
    if (!visitor_) visitor_ = visitorOrigin(http, app.options.trustedProxies, app.options.proxyHeaders);
    return *visitor_;
}

const PublicFile& Exchange::publicFile() {
    if (!publicFile_) publicFile_ = findPublicFile(app.webRoot, target.path);
    return *publicFile_;
}

const std::shared_ptr<platform::asp::MemoryRequest>& Exchange::requestObject() {
    if (request_) return request_;
    platform::asp::RequestData data;
    data.method = http.method;
    data.path = target.path;
    data.query = target.query;
    for (const auto& h : http.headers) data.headers.emplace_back(h.name, h.value);
    data.body = http.body;
    const VisitorOrigin& origin = visitor();
    data.remoteAddress = origin.address;
    data.https = origin.https;
    data.serverPort = origin.port ? origin.port : app.options.listenPort;
    // A new session reads in UTF-8; no session is started only to read the request, so a login
    // the guard refuses leaves none behind.
    VisitorSession* live = session_ ? session_.get() : existingSession();
    // session_ is asked first because existingSession() answers null for a session started or
    // renewed in this request. The code page is fixed at the first call; changing it in the
    // session later does not alter the request already built.
    data.codePage = live && live->values ? live->values->CodePage() : platform::vb::kUtf8CodePage;
    data.serverVariables = {{"HTTP_HOST", host}};
    request_ = std::make_shared<platform::asp::MemoryRequest>(std::move(data));
    return request_;
}

platform::asp::MemoryRequest& Exchange::request() { return *requestObject(); }

std::string Exchange::queryValue(std::string_view key) const {
    for (const auto& [name, value] : platform::asp::parseQuery(target.query))
        if (platform::com::iequals(name, key)) return value;
    return "";
}

std::string Exchange::applicationText(std::string_view key) const { return webhost::applicationText(app, key); }

std::string applicationText(const WebApplication& app, std::string_view key) {
    if (!app.application) return "";
    try {
        return platform::vb::TextOf(app.application->Value(key));
    } catch (const platform::com::ComError&) {
        return "";  // an object or array where text was expected
    }
}

bool Exchange::applicationFlag(std::string_view key) const {
    if (!app.application) return false;
    try {
        return platform::vb::CBool(app.application->Value(key));
    } catch (const platform::com::ComError&) {
        return false;
    }
}

VisitorSession& Exchange::session() {
    if (session_) return *session_;
    // A missing cookie, text without the form of a session id and an id the store does not find
    // all fall through to a new session below.
    if (auto id = cookieValue(cookies, sessionCookieName); id && isSessionIdText(*id)) session_ = app.sessions.find(*id);
    if (session_) {
        // Waits until any other request holding this session's turn is done, so requests of one
        // session run one after another from here on.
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

VisitorSession* Exchange::existingSession() {
    if (session_) return newSession_ ? nullptr : session_.get();
    auto id = cookieValue(cookies, sessionCookieName);
    // The id is looked up before session() is called, since session() would answer an unknown id
    // by creating a session.
    if (!id || !isSessionIdText(*id) || !app.sessions.find(*id)) return nullptr;
    VisitorSession& visitor = session();
    return newSession_ ? nullptr : &visitor;
}

bool Exchange::administratorLoggedIn() {
    VisitorSession* visitor = existingSession();
    if (!visitor || !visitor->values) return false;
    platform::com::Variant login = visitor->values->Value("vorpix_loginId");
    if (!login.isNumber()) return false;
    try {
        return platform::vb::CLng(login) > 0;
    } catch (const platform::com::ComError&) {
        return false;
    }
}

void Exchange::renewSession() {
    VisitorSession& visitor = session();
    auto old = visitor.values;
    std::string id = app.sessions.renew(visitor);
    // The session object takes its id when constructed, so one is built for the renewed id with
    // the old code page and timeout, and the values are carried over key by key. The
    // VisitorSession stays the same object, so the turn already held still covers it.
    auto fresh = std::make_shared<platform::asp::MemorySession>(id, old ? old->CodePage() : platform::vb::kUtf8CodePage,
                                                                old ? old->Timeout()
                                                                    : static_cast<int>(app.sessions.idleTimeout().count()));
    if (old)
        for (const auto& key : old->Keys()) fresh->SetValue(key, old->Value(key));
    visitor.values = fresh;
    newSession_ = true;  // the response carries the new id's cookie
}

void Exchange::dropNewSession() {
    if (!newSession_) return;
    app.sessions.remove(session_->id);
    newSession_ = false;
}

AspContext& Exchange::asp() {
    // If the constructor throws, asp_ stays null: finish() then skips it and a later call tries
    // again.
    if (!asp_) asp_ = std::make_unique<AspContext>(*this);
    return *asp_;
}

namespace {
// Who is logged in in the session: the administrator's and the member's names, "" for nobody;
// the store counts the sessions of one login together by it.
std::string loginOf(platform::asp::Session& values) {
    // Each name found adds one line: an administrator " Admin " alone gives "a:admin\n". Trimming
    // and lower case make spellings of one name count as one login, and the marks keep an
    // administrator apart from a member of the same name.
    std::string who;
    for (auto [key, mark] : {std::pair{"vorpix_username", "a:"}, std::pair{"vrx_username", "m:"}}) {
        platform::com::Variant user = values.Value(key);
        std::string name;
        try {
            if (!user.isEmpty() && !user.isNull()) name = platform::vb::LCase(platform::vb::Trim(platform::vb::TextOf(user)));
        } catch (const platform::com::ComError&) {
            name = "?";  // an object where a name belongs: kept, as a login would be
        }
        if (!name.empty()) who += mark + name + "\n";
    }
    return who;
}
}  // namespace

bool Exchange::sessionHoldsLogin() const { return session_ && session_->values && !loginOf(*session_->values).empty(); }

void Exchange::finish() {
    if (asp_) asp_->finish();
    if (!session_ || !session_->values) return;
    // An abandoned session is removed instead of settled, and one that was also started here no
    // longer reads as new.
    if (session_->values->IsAbandoned()) {
        app.sessions.remove(session_->id);
        newSession_ = false;
        return;
    }
    app.sessions.settle(*session_, loginOf(*session_->values));
}

void Exchange::redirect(const std::string& url) {
    out.status = 302;
    out.setHeader("Location", url);
}

void Exchange::send(std::string body, const std::string& contentType) {
    // Only a status of -1 becomes 200; one set beforehand, such as 404, stays.
    if (out.status == -1) out.status = 200;
    out.body = std::move(body);
    out.setHeader("Content-Type", contentType);
}

}  // namespace webhost
