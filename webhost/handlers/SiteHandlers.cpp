// SiteHandlers.cpp - the handlers of the public site, mounted one by one.
#include "webhost/handlers/SiteHandlers.h"

#include "webhost/handlers/NeverServed.h"
#include "webhost/handlers/StaticFiles.h"

namespace webhost {

void registerSiteHandlers(HandlerTable& table) {
    registerNeverServed(table);
    registerStaticFiles(table);
}

}  // namespace webhost
