// EditorUpload.cpp - the editor's uploads handed to the posting receiver.
#include "webhost/handlers/EditorUpload.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/asp/Session.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "upload/receiver/UploadReceiver.h"
#include "webhost/CookieHeader.h"
#include "webhost/Exchange.h"
#include "webhost/SessionId.h"

namespace webhost {

namespace {

constexpr const char* defaultExtensions = "gif,jpg,png,jpeg,jif,bmp";

// "?site=NN" puts the picture into that site's own picture folder (the images folder followed
// by the site's code), as the site's pictures lie; only a code of two digits whose folder the
// installation has is taken, so the query never leads elsewhere.
bool siteFolder(Exchange& ex, scrivane::upload::ReceiveSettings& settings) {
    const std::string site = ex.queryValue("site");
    if (site.empty()) return true;
    if (site.size() != 2 || !std::isdigit(static_cast<unsigned char>(site[0])) ||
        !std::isdigit(static_cast<unsigned char>(site[1])))
        return false;
    std::string dir = settings.destinationDir, url = settings.urlPrefix;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    if (!url.empty() && url.back() != '/') url += '/';
    std::error_code ec;
    if (!std::filesystem::is_directory(dir + site, ec)) return false;
    settings.destinationDir = dir + site + "/";
    settings.urlPrefix = url + site + "/";
    return true;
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
        if (!siteFolder(ex, settings)) return Answer::status(404);
        auto result = scrivane::upload::receivePosting(ex.http.body, ex.http.header("Content-Type"), settings);
        if (result.httpStatus != 200) return Answer::status(result.httpStatus);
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
