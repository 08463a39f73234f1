// AdminLogin.cpp - the administrators' login page over the library's login and logout.
#include "webhost/handlers/AdminLogin.h"

#include <vector>

#include "platform/ado/Connection.h"
#include "platform/asp/Request.h"
#include "platform/asp/Session.h"
#include "platform/com/Dispatch.h"
#include "platform/com/ObjectRegistry.h"
#include "platform/vb/Conversions.h"
#include "webhost/AspBinding.h"
#include "webhost/ErrorPages.h"
#include "webhost/Exchange.h"
#include "webhost/LoginGuard.h"
#include "webhost/VisitorState.h"
#include "webhost/handlers/HttpsSite.h"

namespace webhost {

namespace {
constexpr const char* self = "/vorpix/login.asp";

std::string loginForm(std::string_view message) {
    std::string html;
    if (!message.empty()) html += "<p class=\"error\">" + htmlEscape(message) + "</p>\n";
    html += std::string("<form class=\"loginForm\" method=\"post\" action=\"") + self +
            "\">\n<label>Name <input name=\"username\" autocomplete=\"username\"></label>\n"
            "<label>Password <input type=\"password\" name=\"password\" autocomplete=\"current-password\"></label>\n"
            "<input type=\"submit\" value=\"Log in\">\n</form>\n";
    return html;
}

std::string_view refusal(int code) {
    switch (code) {
    case 2: return "Logging in is not allowed from your address.";
    case 3: return "This login is in use in another session from another address.";
    default: return "The name or the password was not right.";
    }
}

// The fields the login is checked with, read as the library's Request reads a form (any case,
// %-encoded names, repeated values joined, a url-encoded body only): the guard decides on the very
// name and password the check is given, whatever spelling of the form brought them.
struct LoginForm {
    bool logout = false;
    std::string username, password;
};

LoginForm loginFormOf(platform::asp::Request& request) {
    return {!request.Form("logout").isEmpty(), platform::vb::TextOf(request.Form("username")),
            platform::vb::TextOf(request.Form("password"))};
}

class AdminLogin : public Handler {
public:
    std::string_view name() const override { return "administrator login"; }

    Answer handle(Exchange& ex) override {
        if (auto plain = plainHttpLogin(ex, self)) return *plain;
        if (!ex.isPost()) return show(ex);
        // The form is read before the session is touched: a login moves the session first, and
        // the guard decides on the name before any password is checked.
        const LoginForm form = loginFormOf(ex.request());
        const bool logout = form.logout;
        const std::string& typedName = form.username;
        const bool guess = !logout && (!form.username.empty() || !form.password.empty());
        LoginGuard::Admission admission;
        if (guess) {
            admission = ex.app.logins.admit(LoginGuard::Kind::Administrator, ex.visitor().client, typedName);
            if (!admission.turn) return refusedLogin(ex, admission);
        }
        if (!logout) ex.renewSession();
        ex.asp();  // the object context the manager takes its request and session from
        auto lease = ex.app.connections->borrow();
        // The library's manager by ProgID, as an administration page creates it.
        auto manager = platform::com::ObjectRegistry::instance().create("vorpix_3_1.cManager");
        std::vector<platform::com::Variant> args{platform::com::Variant(lease.connection())};
        manager->call("connect", args);
        if (logout) {
            args.clear();
            manager->call("logout", args);
            ex.out.status = 303;
            ex.out.setHeader("Location", self);
            return Answer::handled();
        }
        int code = 1;
        if (guess) {
            args = {platform::com::Variant(form.username), platform::com::Variant(form.password)};
            code = platform::vb::CInt(manager->call("login", args));
        }
        // 3: the password was right, but the login is in use elsewhere.
        if (guess && (code == 0 || code == 3))
            ex.app.logins.succeeded(LoginGuard::Kind::Administrator, ex.visitor().client, typedName);
        else if (guess && code == 1)
            ex.app.logins.failed(LoginGuard::Kind::Administrator, ex.visitor().client, typedName);
        if (code == 0) {
            ex.out.status = 303;
            ex.out.setHeader("Location", self);
            return Answer::handled();
        }
        ex.send(hostPage("Administration login", loginForm(refusal(code)), ex.app.styleSheet,
                         showVisitorState(ex.app.frame, visitorLoggedIn(ex))), "text/html; charset=utf-8");
        ex.out.status = 403;
        return Answer::handled();
    }

private:
    Answer show(Exchange& ex) {
        std::string body;
        if (ex.administratorLoggedIn()) {
            VisitorSession* visitor = ex.existingSession();
            std::string name = platform::vb::TextOf(visitor->values->Value("vorpix_fullname"));
            body = "<p class=\"loggedIn\">Logged in as " + htmlEscape(name) + ".</p>\n<form method=\"post\" action=\"" +
                   self + "\"><input type=\"hidden\" name=\"logout\" value=\"1\"><input type=\"submit\" value=\"Log out\"></form>\n";
        } else {
            body = loginForm("");
        }
        ex.send(hostPage("Administration login", body, ex.app.styleSheet, showVisitorState(ex.app.frame, visitorLoggedIn(ex))), "text/html; charset=utf-8");
        ex.out.setHeader("Cache-Control", "no-store");
        return Answer::handled();
    }
};
}  // namespace

void registerAdminLogin(HandlerTable& table) {
    table.mount(Route::exact(self, getAndPost), std::make_unique<AdminLogin>());
}

}  // namespace webhost
