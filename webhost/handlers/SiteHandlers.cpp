// SiteHandlers.cpp - the handlers of the public site, mounted one by one.
#include "webhost/handlers/SiteHandlers.h"

#include "webhost/handlers/ErrorPage.h"
#include "webhost/handlers/FrameSet.h"
#include "webhost/handlers/NeverServed.h"
#include "webhost/handlers/RedirectPage.h"
#include "webhost/handlers/SiteRoot.h"
#include "webhost/handlers/StaticFiles.h"

namespace webhost {

void registerSiteHandlers(HandlerTable& table) {
    registerNeverServed(table);
    registerSiteRoot(table);
    registerFrameSet(table);
    registerRedirectPage(table);
    registerErrorPage(table);
    registerStaticFiles(table);
}

}  // namespace webhost
