// StaticFiles.cpp - public files served from the web root.
#include "webhost/handlers/StaticFiles.h"

#include <array>
#include <memory>

#include "platform/com/NoCase.h"
#include "webhost/Exchange.h"
#include "webhost/PublicFiles.h"

namespace webhost {

namespace fs = std::filesystem;

std::string_view contentTypeOf(std::string_view fileName) {
    struct Type {
        std::string_view ext, type;
    };
    static constexpr std::array<Type, 22> types{{
        {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},   {"js", "text/javascript; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"}, {"xml", "text/xml; charset=utf-8"},
        {"xsl", "text/xml; charset=utf-8"},   {"json", "application/json"},
        {"gif", "image/gif"},                 {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},               {"png", "image/png"},
        {"bmp", "image/bmp"},                 {"svg", "image/svg+xml"},
        {"ico", "image/x-icon"},              {"webp", "image/webp"},
        {"pdf", "application/pdf"},           {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"},  {"zip", "application/zip"},
        {"woff", "font/woff"},                {"woff2", "font/woff2"},
    }};
    std::size_t dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        std::string_view ext = fileName.substr(dot + 1);
        for (const auto& t : types)
            if (platform::com::iequals(t.ext, ext)) return t.type;
    }
    return "application/octet-stream";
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
            sendPublicFile(ex, found.file);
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
                sendPublicFile(ex, page.file);
                return Answer::handled();
            }
        }
        return Answer::status(404);
    }
};
}  // namespace

void registerStaticFiles(HandlerTable& table) { table.mount(Route::any(getOnly), std::make_unique<StaticFiles>()); }

}  // namespace webhost
