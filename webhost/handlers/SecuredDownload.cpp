// SecuredDownload.cpp - image and document files through the page server's folder checks.
#include "webhost/handlers/SecuredDownload.h"

#include "platform/ado/Connection.h"
#include "platform/com/NoCase.h"
#include "webhost/AspBinding.h"
#include "webhost/Exchange.h"
#include "webhost/PageServer.h"
#include "webhost/PublicFiles.h"

namespace webhost {

using platform::com::iequals;
using platform::com::Variant;

namespace {
// True only for a path strictly inside the folder. The "/" added to the folder stops a sibling
// from matching: "/images" covers "/images/a.gif", but neither "/images2/a.gif" nor "/images/"
// itself. An empty or "/" folder matches nothing, since otherwise an unset address would put the
// whole web root behind the check.
bool below(std::string_view path, std::string_view folderUrl) {
    if (folderUrl.empty() || folderUrl == "/") return false;
    std::string folder(folderUrl);
    if (folder.back() != '/') folder.push_back('/');
    return path.size() > folder.size() && iequals(path.substr(0, folder.size()), folder);
}

class SecuredDownload : public Handler {
public:
    std::string_view name() const override { return "secured download"; }

    Answer handle(Exchange& ex) override {
        const PublicFile& found = ex.publicFile();
        // Folders and missing files are declined, which leaves the index lookup and the 404 to the
        // static files.
        if (found.state != FileState::Found || found.directory) return Answer::declined();
        if (auto answer = securedDownload(ex, found.file)) return *answer;
        return Answer::declined();
    }
};
}  // namespace

std::optional<Answer> securedDownload(Exchange& ex, const std::filesystem::path& file) {
    const std::string real = realUrlPath(ex.app.webRoot, file);
    // Ordinary files leave here, before a connection is borrowed. A match also means `real` is
    // longer than its folder, so the substr(1) below cannot run past its end.
    if (!belowSecuredFolder(ex.app, real)) return std::nullopt;
    std::string physical = ex.app.webRootText + real.substr(1);
    ex.asp();
    auto lease = ex.app.connections->borrow();
    PageServer server;
    server.connect(Variant(lease.connection()));
    std::string code = server.sendBinaryFile(physical);
    if (code == "0") return Answer::handled();
    // Any code but "0" and "-99" ends as 403, so an unfamiliar answer refuses the file.
    return Answer::status(code == "-99" ? 404 : 403);
}

bool belowSecuredFolder(const WebApplication& app, std::string_view urlPath) {
    return below(urlPath, applicationText(app, "vorpix_image_url")) || below(urlPath, applicationText(app, "vorpix_doc_url"));
}

void registerSecuredDownload(HandlerTable& table) {
    table.mount(Route::any(getOnly), std::make_unique<SecuredDownload>());
}

}  // namespace webhost
