// SiteHandlers.h - the list of every handler the site's web host mounts.
//
// Each handler file has one registration function; this list calls them explicitly, in an
// order that only matters within one kind of route (HandlerTable.h). Mounting a new route means
// writing its handler file under webhost/handlers/ and adding its registration call here.
#pragma once

#include "webhost/HandlerTable.h"

namespace webhost {

void registerSiteHandlers(HandlerTable& table);

}  // namespace webhost
