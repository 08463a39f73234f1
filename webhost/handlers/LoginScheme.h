// LoginScheme.h - on a site served wholly over https, the logins are reached over https only.
//
// With the site's setting vrx_website_ssl on, a visitor who reaches a login page over plain http
// (the scheme as the host sees it: through the proxies it trusts, VisitorOrigin.h) never sends a
// password there: a GET or HEAD is sent to the same address over https, a POST is refused 403
// before any field of it is read, so no password that crossed in clear is ever checked.
#pragma once

#include <optional>
#include <string_view>

#include "webhost/Handler.h"

namespace webhost {

class Exchange;

// The answer for a login page at `path` reached over plain http on an https site; nothing when
// the login may go on.
std::optional<Answer> plainHttpLogin(Exchange& exchange, std::string_view path);

}  // namespace webhost
