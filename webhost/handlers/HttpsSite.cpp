// HttpsSite.cpp - plain http on a site served wholly over https.
#include "webhost/handlers/HttpsSite.h"

#include <string>

#include "webhost/Exchange.h"
#include "webhost/WebApplication.h"

namespace webhost {

namespace {
bool plainOnHttpsSite(Exchange& ex) { return !ex.visitor().https && ex.applicationFlag("vrx_website_ssl"); }

// The same address over https, on the site's own host (its --public-host), as the page server
// writes it. Without one the host cannot tell its https address from one a request made up (the
// Host header, or what a proxy passed on of it), so plain http is refused.
Answer sendToHttps(Exchange& ex, std::string_view path) {
    if (ex.app.options.publicHost.empty()) return Answer::status(403);
    std::string to = "https://" + ex.app.options.publicHost + std::string(path);
    if (!ex.target.query.empty()) to += "?" + ex.target.query;
    ex.redirect(to);
    ex.out.setHeader("Cache-Control", "no-store");
    return Answer::handled();
}
}  // namespace

std::optional<Answer> plainHttpLogin(Exchange& ex, std::string_view path) {
    if (!plainOnHttpsSite(ex)) return std::nullopt;
    if (ex.isPost()) return Answer::status(403);
    return sendToHttps(ex, path);
}

std::optional<Answer> plainHttpPage(Exchange& ex, std::string_view path) {
    if (!plainOnHttpsSite(ex) || ex.applicationFlag("vorpix_frames")) return std::nullopt;
    return sendToHttps(ex, path);
}

}  // namespace webhost
