// AdminLogin.h - "/vorpix/login.asp": the administrators' login and logout page of the host.
//
// GET shows a form (user name and password), or, to a session with a logged-in administrator,
// who that is and a logout button. A POST with "username" and "password" first moves the
// visitor's session to a fresh id, then logs in through the library (cManager.login); a POST
// with "logout" logs out (cManager.logout, which ends the session). The editor's upload route
// then recognises the session by its administrator (Exchange::administratorLoggedIn), so a
// person or the editor's transfer client gets an administrator's session over HTTP.
//
// Answers: a successful login is 303 back to this page (the new session's cookie comes with it);
// a refused one is 403 with the form and the reason: 1 a wrong name or password, or a login
// outside its validity; 2 the client's address is not admitted; 3 the login is in use in another
// session from another address. Logout is 303 back to the form. On a site served wholly over https,
// the page reached over plain http is sent to https and a post there refused (HttpsSite.h).
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerAdminLogin(HandlerTable& table);

}  // namespace webhost
