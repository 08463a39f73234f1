// PublicPage.h - "/vrx.asp?pageId=N": the public road of one page.
//
// As the site's page did: the page server is created and connected to the request's connection
// (ConnectionPool.h), chooses the visitor's code page (setCodePage), looks the page up for the
// visitor logged in to the session (getPage with Session "vrx_username" and "vrx_password"),
// and its security check answers either nothing or the address to send the visitor to (a login
// page, the error page, the other protocol), which is followed at once. An application page is
// then sent to its application's public address. Otherwise the page is assembled
// (vorpix_preparePage); an answer beginning "error:" sends the visitor to the error page it
// names; the HTML has its links rewritten for the page's site (buildLinks), the tag
// "<!--!host_title!-->" of its templates receives the page's title (pgTitle, HTML-encoded), it is
// written in the session's code page, and the hit is counted (logPage). A failing hit count is logged and the
// page still shown. Without a page id the visitor goes to the installation's default page when
// it names one.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerPublicPage(HandlerTable& table);

}  // namespace webhost
