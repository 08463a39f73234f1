// RedirectPage.h - "/redirect.asp?pageId=N": the way into the frame set from inside a frame.
//
// The library answers this address in frames mode when the visitor must see a page in a fresh
// frame set (after a login or logout, or when the protocol changes), and the answer is followed
// inside the content frame. So the page does not redirect the frame: its script replaces the top
// window with "/frameset.asp?pageId=N" (a link does the same without script). The address is
// built here from the page id alone, encoded; nothing the client sends can make it point
// elsewhere. On a site without frames (vorpix_frames off) there is no frame set to reload: the
// address redirects to "/vrx.asp?pageId=N" instead.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerRedirectPage(HandlerTable& table);

}  // namespace webhost
