// SiteRoot.h - "/": the site's default page.
//
// When the web root holds an index file, the static files answer "/" with it; otherwise the
// visitor is sent to the default page the installation names (Application
// "vrx_default_pageId"): "/frameset.asp?pageId=N" in frames mode, "/vrx.asp?pageId=N" without.
// With neither, "/" is 404.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerSiteRoot(HandlerTable& table);

// The address of the installation's default page, empty when it names none.
std::string defaultPageAddress(const class Exchange& exchange);

}  // namespace webhost
