// SiteHandlers.cpp - the handlers of the public site, mounted one by one.
#include "webhost/handlers/SiteHandlers.h"

#include "webhost/handlers/AdminLogin.h"
#include "webhost/handlers/EditorImages.h"
#include "webhost/handlers/EditorUpload.h"
#include "webhost/handlers/ErrorPage.h"
#include "webhost/handlers/FrameSet.h"
#include "webhost/handlers/MediaPosting.h"
#include "webhost/handlers/NeverServed.h"
#include "webhost/handlers/PublicPage.h"
#include "webhost/handlers/SearchPage.h"
#include "webhost/handlers/SecuredDownload.h"
#include "webhost/handlers/VisitorLogin.h"
#include "webhost/handlers/RedirectPage.h"
#include "webhost/handlers/SameOrigin.h"
#include "webhost/handlers/SiteRoot.h"
#include "webhost/handlers/StaticFiles.h"

namespace webhost {

// Runs once the application has started and before the host binds its port, so the table is filled
// before the first request.
void registerSiteHandlers(HandlerTable& table) {
    registerNeverServed(table);
    registerSameOrigin(table);
    // Takes "/" alone and declines it when an index file exists or no default page is named; the
    // static files answer then.
    registerSiteRoot(table);
    registerFrameSet(table);
    registerRedirectPage(table);
    registerErrorPage(table);
    registerPublicPage(table);
    registerVisitorLogin(table);
    registerAdminLogin(table);
    registerEditorUpload(table);
    registerEditorImages(table);
    registerMediaPosting(table);
    registerSearchPage(table);
    // This handler declines folders and ordinary files, while the static files answer whatever
    // reaches them, with a 404 at worst, and so have to come last.
    registerSecuredDownload(table);  // before the static files: both take any path
    registerStaticFiles(table);
}

}  // namespace webhost
