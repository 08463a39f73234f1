// SameOrigin.h - the access check that keeps other sites from changing this one's data.
//
// Every route that changes data takes posts only. A post whose Origin header names another
// origin than the site's own (the scheme the visitor reached the site by, through the proxies the
// host trusts, followed by the host the request is answered for: the public host, else the Host
// header; so a plain-http page of an https site is another origin), or, without an Origin, whose
// Referer
// lies on another origin, is answered 403 before any content handler runs: a browser sends them
// on a form or a script's post from another page, so a page elsewhere (another host, or another
// port of this one) never logs a visitor in or out or stores a file in the visitor's name. An
// Origin of "null" (a sandboxed or local page) is another origin. A post with neither header
// comes from no web page (the editor's transfers, a command-line client) and is left to the
// route's own checks.
#pragma once

#include <string_view>

#include "webhost/HandlerTable.h"

namespace webhost {

void registerSameOrigin(HandlerTable& table);

// True when `address` (an Origin, or a Referer's whole address) lies on `host` reached over https
// (`https`) or plain http.
bool isOwnOrigin(std::string_view address, bool https, std::string_view host);

}  // namespace webhost
