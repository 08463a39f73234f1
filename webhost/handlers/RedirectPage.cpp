// RedirectPage.cpp - the page that reloads the frame set.
#include "webhost/handlers/RedirectPage.h"

#include "platform/asp/UrlCoding.h"
#include "webhost/ErrorPages.h"
#include "webhost/Exchange.h"
#include "webhost/ScriptText.h"

namespace webhost {

namespace {
class RedirectPage : public Handler {
public:
    std::string_view name() const override { return "frame set redirect"; }
    Answer handle(Exchange& ex) override {
        std::string id = platform::asp::urlEncode(ex.queryValue("pageId"));
        if (!ex.applicationFlag("vorpix_frames")) {
            // A site without frames has no frame set to reload: the page itself is shown.
            ex.redirect("/vrx.asp?pageId=" + id);
            return Answer::handled();
        }
        std::string target = "/frameset.asp?pageId=" + id;
        std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title>\n<script>top.location.replace(" +
                           jsString(target) + ");</script>\n</head><body><a href=\"" + htmlEscape(target) +
                           "\" target=\"_top\">Continue</a></body></html>\n";
        ex.send(std::move(html), "text/html; charset=utf-8");
        return Answer::handled();
    }
};
}  // namespace

void registerRedirectPage(HandlerTable& table) {
    table.mount(Route::exact("/redirect.asp", getAndPost), std::make_unique<RedirectPage>());
}

}  // namespace webhost
