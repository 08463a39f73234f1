// StaticFiles.cpp - public files served from the web root.
#include "webhost/handlers/StaticFiles.h"

#include <memory>

#include "cms/core/MediaTypes.h"
#include "webhost/Exchange.h"
#include "webhost/PublicFiles.h"
#include "webhost/VisitorState.h"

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
    ex.out.file = std::make_shared<FileBody>(file.string());
    ex.out.status = 200;
    ex.out.setHeader("Content-Type", contentTypeOf(file.filename().string()));
}

namespace {
class StaticFiles : public Handler {
public:
    std::string_view name() const override { return "static files"; }

    Answer handle(Exchange& ex) override {
        PublicFile found = findPublicFile(ex.app.webRoot, ex.target.path);
        if (found.state != FileState::Found) return Answer::status(404);
        if (!found.directory) {
            if (!sendPageWithVisitorState(ex, found.file)) sendPublicFile(ex, found.file);
            return Answer::handled();
        }
        const std::string& path = ex.target.path;
        if (path.back() != '/' && path.back() != '\\') {
            // The raw target keeps its escapes, so the address sent back is the one received.
            std::string_view raw = ex.http.target;
            std::size_t mark = raw.find('?');
            std::string location = std::string(raw.substr(0, mark)) + "/";
            if (mark != std::string_view::npos) location += raw.substr(mark);
            ex.redirect(location);
            return Answer::handled();
        }
        for (const char* index : {"index.html", "index.htm", "default.htm", "default.html"}) {
            PublicFile page = findPublicFile(ex.app.webRoot, path + index);
            if (page.state == FileState::Found && !page.directory) {
                if (!sendPageWithVisitorState(ex, page.file)) sendPublicFile(ex, page.file);
                return Answer::handled();
            }
        }
        return Answer::status(404);
    }
};
}  // namespace

void registerStaticFiles(HandlerTable& table) { table.mount(Route::any(getOnly), std::make_unique<StaticFiles>()); }

}  // namespace webhost
