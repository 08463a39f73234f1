// SiteRoot.cpp - the default page at "/".
#include "webhost/handlers/SiteRoot.h"

#include "platform/asp/UrlCoding.h"
#include "webhost/Exchange.h"
#include "webhost/PublicFiles.h"

namespace webhost {

// Only spaces are trimmed, so an id of nothing but spaces counts as none. With " 12 " and frames
// on, the result is "/frameset.asp?pageId=12". The visitor login also falls back on this address
// and puts "/" in place of an empty one.
std::string defaultPageAddress(const Exchange& ex) {
    std::string id = ex.applicationText("vrx_default_pageId");
    while (!id.empty() && id.front() == ' ') id.erase(0, 1);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    if (id.empty()) return "";
    return std::string(ex.applicationFlag("vorpix_frames") ? "/frameset.asp" : "/vrx.asp") +
           "?pageId=" + platform::asp::urlEncode(id);
}

namespace {
class SiteRoot : public Handler {
public:
    std::string_view name() const override { return "site root"; }
    Answer handle(Exchange& ex) override {
        // Any one of these names is enough to decline; which file is sent is settled by the static
        // files' own order.
        for (const char* index : {"/index.html", "/index.htm", "/default.htm", "/default.html"})
            if (findPublicFile(ex.app.webRoot, index).state == FileState::Found) return Answer::declined();
        std::string target = defaultPageAddress(ex);
        // Without an index file or a default page, declining ends in the static files' 404.
        if (target.empty()) return Answer::declined();
        ex.redirect(target);
        return Answer::handled();
    }
};
}  // namespace

void registerSiteRoot(HandlerTable& table) { table.mount(Route::exact("/"), std::make_unique<SiteRoot>()); }

}  // namespace webhost
