// HttpsSite.cpp - plain http on a site served wholly over https.
#include "webhost/handlers/HttpsSite.h"

#include <string>

#include "webhost/Exchange.h"

namespace webhost {

namespace {
bool plainOnHttpsSite(Exchange& ex) { return !ex.visitor().https && ex.applicationFlag("vrx_website_ssl"); }

// The same address over https, on the host answered for (the public host, else the Host
// header), as the page server writes it.
Answer sendToHttps(Exchange& ex, std::string_view path) {
    std::string to = "https://" + ex.host + std::string(path);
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
