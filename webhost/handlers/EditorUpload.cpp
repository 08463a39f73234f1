// EditorUpload.cpp - the editor's uploads handed to the posting receiver.
#include "webhost/handlers/EditorUpload.h"

#include <filesystem>
#include <system_error>

#include "platform/asp/Session.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "upload/receiver/UploadReceiver.h"
#include "webhost/CookieHeader.h"
#include "webhost/Exchange.h"
#include "webhost/LibraryManager.h"
#include "webhost/ReplicatedUpload.h"
#include "webhost/SiteStanding.h"
#include "webhost/SessionId.h"

namespace webhost {

namespace {

constexpr const char* defaultExtensions = "gif,jpg,png,jpeg,jif,bmp";

// "?site=NN" puts the picture into that site's own picture folder (the images folder followed
// by the site's code), as the site's pictures lie: only a site in which the session's
// administrator may work (SiteStanding.h) and whose folder the installation has is taken, so the
// query never leads elsewhere; without it the picture folder's root, which all sites share, is
// written only for an administrator who may work in some site. The answer is 0, or the status
// of the refusal.
int siteFolder(Exchange& ex, scrivane::upload::ReceiveSettings& settings) {
    const std::string site = ex.queryValue("site");
    LibraryManager manager(ex);
    if (site.empty()) return refusalStatus(anySiteStanding(manager));
    if (int refused = refusalStatus(siteStanding(manager, site))) return refused;
    std::string dir = settings.destinationDir, url = settings.urlPrefix;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (!url.empty() && url.back() != '/') url += '/';
    std::error_code ec;
    if (!std::filesystem::is_directory(dir + site, ec)) return 404;
    settings.destinationDir = dir + site + "/";
    settings.urlPrefix = url + site + "/";
    return 0;
}

class EditorUpload : public Handler {
public:
    std::string_view name() const override { return "editor upload"; }

    Answer handle(Exchange& ex) override {
        if (!ex.isPost()) return Answer::status(405);
        if (!ex.administratorLoggedIn()) return Answer::status(403);
        scrivane::upload::ReceiveSettings settings;
        settings.destinationDir = ex.applicationText("vorpix_image_dir");
        settings.urlPrefix = ex.applicationText("vorpix_image_url");
        settings.allowedExtensions = ex.applicationText("vorpix_upload_extensions");
        if (settings.allowedExtensions.empty()) settings.allowedExtensions = defaultExtensions;
        if (settings.destinationDir.empty()) return Answer::status(503);
        if (int refused = siteFolder(ex, settings)) return Answer::status(refused);
        // Marked before the store, so that a host killed before the copies makes them when it starts.
        PendingCopies pending(ex, settings.destinationDir);
        auto result = scrivane::upload::receivePosting(ex.http.body, ex.http.header("Content-Type"), settings);
        if (result.httpStatus != 200) return Answer::status(result.httpStatus);
        if (!result.storedName.empty()) repeatOnOtherServers(ex, settings.destinationDir + result.storedName);
        ex.out.setHeader("X-Content-Type-Options", "nosniff");
        ex.send(std::move(result.body), result.contentType);
        return Answer::handled();
    }
};

}  // namespace

void registerEditorUpload(HandlerTable& table) {
    table.mount(Route::exact("/scrivane3/scrvreceive.asp", static_cast<Methods>(Method::Post)),
                std::make_unique<EditorUpload>());
}

}  // namespace webhost
