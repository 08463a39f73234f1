// EditorUpload.cpp - the editor's uploads handed to the posting receiver.
#include "webhost/handlers/EditorUpload.h"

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
