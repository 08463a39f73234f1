// VisitorLogin.h - "/vrxLogin.asp": the visitor login and logout forms post here.
//
// A post carrying a logout field ("vorpix_logoutTarget" or "vorpix_logoutLocation") logs the
// visitor out (cServer.getLogoutURL); any other post is a login (getLoginURL, with the fields
// "vorpix_pageId", "vorpix_username", "vorpix_password", "vorpix_loginTarget",
// "vorpix_loginTargetEnforced", "vorpix_loginLocation"). The visitor is sent where the page
// server answers. That answer may be the form's Referer, which the page server confines to this
// site; the host follows only an address on this site all the same (a path of its own, or an
// absolute address naming the host the request was served as) and sends anything else to the
// default page, so the login page can never become a way to another site. An empty answer (no
// valid page on the form, or visitor access control off) is 400. GET is not a login: it is
// answered 405. On a site served wholly over https, the page reached over plain http is sent to
// https and a post there refused (HttpsSite.h).
#pragma once

#include <string>
#include <string_view>

#include "webhost/HandlerTable.h"

namespace webhost {

void registerVisitorLogin(HandlerTable& table);

// True for an address that stays on the site served as `host`: "/path" (not "//host/..."), or
// "http://" / "https://" + host followed by "/", "?" or nothing.
bool staysOnSite(std::string_view address, std::string_view host);

}  // namespace webhost
