// VisitorLogin.cpp - the visitor login and logout posts.
#include "webhost/handlers/VisitorLogin.h"

#include "platform/ado/Connection.h"
#include "platform/asp/Request.h"
#include "platform/asp/Response.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/asp/Session.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "webhost/AspBinding.h"
#include "webhost/Exchange.h"
#include "webhost/LoginGuard.h"
#include "webhost/PageServer.h"
#include "webhost/handlers/HttpsSite.h"
#include "webhost/handlers/SiteRoot.h"

namespace webhost {

using platform::com::iequals;
using platform::com::Variant;

bool staysOnSite(std::string_view address, std::string_view host) {
    for (char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\') return false;
    if (!address.empty() && address.front() == '/') return address.size() == 1 || address[1] != '/';
    for (std::string_view scheme : {"http://", "https://"}) {
        if (address.size() < scheme.size() || !iequals(address.substr(0, scheme.size()), scheme)) continue;
        std::string_view rest = address.substr(scheme.size());
        if (rest.size() < host.size() || !iequals(rest.substr(0, host.size()), host)) return false;
        rest = rest.substr(host.size());
        return rest.empty() || rest.front() == '/' || rest.front() == '?';
    }
    return false;
}

namespace {
// The name and password as the page server reads them (Request.Item: query string, form, cookies;
// any case, %-encoded names, repeated values joined), so the guard counts the very ones the check
// is given, whatever road brought them. A logout is a field of the posted form (a logout checks
// no password), so no cookie can turn every login into one.
struct LoginFields {
    bool logout = false;
    std::string username, password;  // trimmed and in small letters, as checked
};

LoginFields loginFieldsOf(const platform::asp::Request& request) {
    auto field = [&](const char* name) {
        return platform::vb::LCase(platform::vb::Trim(platform::vb::TextOf(request.Item(name))));
    };
    return {!request.Form("vorpix_logoutTarget").isEmpty() || !request.Form("vorpix_logoutLocation").isEmpty(),
            field("vorpix_username"), field("vorpix_password")};
}

class VisitorLogin : public Handler {
public:
    std::string_view name() const override { return "visitor login"; }

    Answer handle(Exchange& ex) override {
        if (auto plain = plainHttpLogin(ex, "/vrxLogin.asp")) return *plain;
        if (!ex.isPost()) return Answer::status(405);
        // The form is read before the session is touched: a login moves the session to a fresh
        // id first, as the administrators' does, so an id planted or learnt before it is worth
        // nothing after it.
        const LoginFields fields = loginFieldsOf(ex.request());
        const bool logout = fields.logout;
        const std::string& typedName = fields.username;
        const bool guess = !logout && (!fields.username.empty() || !fields.password.empty());
        LoginGuard::Admission admission;
        if (guess) {
            admission = ex.app.logins.admit(LoginGuard::Kind::Member, ex.visitor().client, typedName);
            if (!admission.turn) return refusedLogin(ex, admission);
        }
        if (!logout) ex.renewSession();
        AspContext& asp = ex.asp();
        // A right password gives the session a new login token; anything else leaves it.
        auto token = [&] { return platform::vb::TextOf(ex.session().values->Value("vrx_password")); };
        const std::string tokenBefore = guess ? token() : std::string();

        auto lease = ex.app.connections->borrow();
        PageServer server;
        server.connect(Variant(lease.connection()));
        std::string next;
        try {
            next = logout ? server.getLogoutURL() : server.getLoginURL();
        } catch (const platform::com::ComError& e) {
            // Every field of the form is the visitor's: a target naming no page is a bad request,
            // not a failure of the site.
            ex.app.log.note(std::string(logout ? "logout" : "login") + " form refused: " + e.description());
            return Answer::status(400);
        }
        if (guess) {
            const std::string tokenAfter = token();
            if (!tokenAfter.empty() && tokenAfter != tokenBefore)
                ex.app.logins.succeeded(LoginGuard::Kind::Member, ex.visitor().client, typedName);
            else
                ex.app.logins.failed(LoginGuard::Kind::Member, ex.visitor().client, typedName);
        }
        if (next.empty()) return Answer::status(400);
        if (!staysOnSite(next, ex.host)) {
            ex.app.log.note("login answer leads off the site; sent to the default page");
            next = defaultPageAddress(ex);
            if (next.empty()) next.assign(1, '/');  // (a plain "/" trips a false -Wrestrict in g++ 12)
        }
        asp.response().Redirect(next);  // ends the page
        return Answer::handled();
    }
};
}  // namespace

void registerVisitorLogin(HandlerTable& table) {
    table.mount(Route::exact("/vrxLogin.asp", getAndPost), std::make_unique<VisitorLogin>());
}

}  // namespace webhost
