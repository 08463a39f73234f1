// LoginScheme.cpp - the logins of an https site over plain http.
#include "webhost/handlers/LoginScheme.h"

#include <string>

#include "webhost/Exchange.h"

namespace webhost {

std::optional<Answer> plainHttpLogin(Exchange& ex, std::string_view path) {
    if (ex.visitor().https || !ex.applicationFlag("vrx_website_ssl")) return std::nullopt;
    if (ex.isPost()) return Answer::status(403);
    // The host answered for (the public host, else the Host header), as the site's own pages
    // are sent to https.
    std::string to = "https://" + ex.host + std::string(path);
    if (!ex.target.query.empty()) to += "?" + ex.target.query;
    ex.redirect(to);
    ex.out.setHeader("Cache-Control", "no-store");
    return Answer::handled();
}

}  // namespace webhost
