// FrameSet.cpp - the public frame set and its script functions.
#include "webhost/handlers/FrameSet.h"

#include "platform/asp/Request.h"
#include "platform/asp/Session.h"
#include "platform/com/NoCase.h"
#include "webhost/AspBinding.h"
#include "webhost/ErrorPages.h"
#include "webhost/Exchange.h"
#include "webhost/ScriptText.h"

namespace webhost {

namespace {
// Answers with a frame set written out in one string, after noting the request's scheme in the
// session. The query is handed on to the content frame, and the document address becomes a script
// variable that popup() puts before the site and file. Each value is encoded for the place it
// lands in: jsString inside the script, htmlEscape inside the src attribute.
class FrameSet : public Handler {
public:
    std::string_view name() const override { return "frame set"; }
    Answer handle(Exchange& ex) override {
        AspContext& asp = ex.asp();
        asp.session().SetValue("ssl", platform::com::iequals(asp.request().ServerVariables("HTTPS"), "on"));

        // The query goes on as it came, and the "?" only when there is one: "pageId=5" gives
        // "/vrx.asp?pageId=5", an empty query plain "/vrx.asp".
        std::string content = "/vrx.asp" + (ex.target.query.empty() ? std::string() : "?" + ex.target.query);
        std::string docUrl = ex.applicationText("vorpix_doc_url");
        std::string html =
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title>\n<script>\n"
            "var vorpix_empty = \"\";\n"
            "var vorpix_docUrl = " + jsString(docUrl) + ";\n"
            "function page(pageId, nodeId) {\n"
            "  window.frames[\"vorpix_main\"].location.href = \"/vrx.asp?pageId=\" + encodeURIComponent(pageId);\n"
            "}\n"
            "function popup(site, file) {\n"
            "  window.open(vorpix_docUrl + encodeURIComponent(site) + \"/\" + encodeURI(file), \"vorpix_document\");\n"
            "}\n"
            "</script>\n</head>\n"
            "<frameset rows=\"100%,*\" border=\"0\">\n"
            "<frame name=\"vorpix_main\" src=\"" + htmlEscape(content) + "\">\n"
            "</frameset>\n</html>\n";
        // The markup is already UTF-8, so it goes out as bytes under that charset, whatever code
        // page the session uses.
        asp.response().SetContentType("text/html");
        asp.response().SetCharSet("utf-8");
        asp.response().BinaryWrite(std::string_view(html));
        return Answer::handled();
    }
};
}  // namespace

void registerFrameSet(HandlerTable& table) {
    table.mount(Route::exact("/frameset.asp", getAndPost), std::make_unique<FrameSet>());
}

}  // namespace webhost
