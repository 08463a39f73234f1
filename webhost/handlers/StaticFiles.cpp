// StaticFiles.cpp - public files served from the web root.
#include "webhost/handlers/StaticFiles.h"

#include <memory>
#include <stdexcept>

#include "cms/core/MediaTypes.h"
#include "webhost/Exchange.h"
#include "webhost/PublicFiles.h"
#include "webhost/RequestTarget.h"
#include "webhost/VisitorState.h"
#include "webhost/handlers/SecuredDownload.h"

namespace webhost {

namespace fs = std::filesystem;

std::string contentTypeOf(std::string_view fileName) {
    std::size_t dot = fileName.rfind('.');
    std::string type = vorpix::mediaTypeOf(dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1));
    // The site's own text files are written in UTF-8, as every text of the system is.
    if (type.rfind("text/", 0) == 0) type += "; charset=utf-8";
    return type;
}

void sendPublicFile(Exchange& ex, const fs::path& file) {
    ex.out.file = FileBody::open(file.string());
    if (!ex.out.file) throw std::runtime_error("cannot read " + file.filename().string());
    ex.out.status = 200;
    ex.out.setHeader("Content-Type", contentTypeOf(file.filename().string()));
}

namespace {
class StaticFiles : public Handler {
public:
    std::string_view name() const override { return "static files"; }

    Answer handle(Exchange& ex) override {
        const PublicFile& found = ex.publicFile();
        if (found.state != FileState::Found) return Answer::status(404);
        if (!found.directory) return send(ex, found.file);
        const std::string& path = ex.target.path;
        if (path.back() != '/') {
            // Written from the normalised path, so the address always names this host.
            std::string location = encodedPath(path) + "/";
            if (!ex.target.query.empty()) location += "?" + ex.target.query;
            ex.redirect(location);
            return Answer::handled();
        }
        for (const char* index : {"index.html", "index.htm", "default.htm", "default.html"}) {
            PublicFile page = findPublicFile(ex.app.webRoot, path + index);
            if (page.state == FileState::Found && !page.directory) return send(ex, page.file);
        }
        return Answer::status(404);
    }

private:
    // A file that really lies in a secured folder goes out only through the secured download.
    static Answer send(Exchange& ex, const fs::path& file) {
        if (auto secured = securedDownload(ex, file)) return *secured;
        if (!sendPageWithVisitorState(ex, file)) sendPublicFile(ex, file);
        return Answer::handled();
    }
};
}  // namespace

void registerStaticFiles(HandlerTable& table) { table.mount(Route::any(getOnly), std::make_unique<StaticFiles>()); }

}  // namespace webhost
