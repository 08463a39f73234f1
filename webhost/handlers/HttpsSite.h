// HttpsSite.h - on a site served wholly over https (the setting vrx_website_ssl), what a visitor
// reaches over plain http: the scheme as the host sees it, through the proxies it trusts
// (VisitorOrigin.h).
//
// - A login never takes a password over plain http: a GET or HEAD of a login page is sent to the
//   same address over https, a POST is refused 403 before any field of it is read, so no password
//   that crossed in clear is ever checked.
// - A public page is sent to https before the page server looks at it (not frames mode, whose
//   pages follow the frame set's scheme): the page server would send it there all the same, but
//   only after counting the request as a page seen, which loses the page a visitor asked for
//   before a login (kept for the one page seen after the login redirect, the login page itself).
// The https address is always on the site's own host, its --public-host: without one, plain http
// is refused 403 rather than sent to a host a request named.
#pragma once

#include <optional>
#include <string_view>

#include "webhost/Handler.h"

namespace webhost {

class Exchange;

// The answer for a login page at `path` reached over plain http on an https site; nothing when
// the login may go on.
std::optional<Answer> plainHttpLogin(Exchange& exchange, std::string_view path);

// The answer for a public page at `path` reached over plain http on an https site outside
// frames mode: sent to https; nothing when the page may be served.
std::optional<Answer> plainHttpPage(Exchange& exchange, std::string_view path);

}  // namespace webhost
