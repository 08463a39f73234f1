// PublicPage.cpp - the public road.
#include "webhost/handlers/PublicPage.h"

#include "platform/ado/Connection.h"
#include "platform/asp/Request.h"
#include "platform/asp/Response.h"
#include "platform/asp/Session.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "webhost/AspBinding.h"
#include "webhost/ErrorPages.h"
#include "webhost/Exchange.h"
#include "webhost/PageServer.h"
#include "webhost/handlers/HttpsSite.h"
#include "webhost/handlers/SiteRoot.h"

namespace webhost {

namespace {
// Runs one page request through the page server in a fixed order: look-up, security check,
// assembly, link rewriting, title, hit count, and only then the output. Any step before the count
// can end the request with a redirect or a 404, so such requests are not counted here. The handler
// holds one borrowed connection throughout, and the page server keeps the looked-up page between
// the calls, which is why getPage comes before them.
std::string trimmedSpaces(std::string s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

class PublicPage : public Handler {
public:
    std::string_view name() const override { return "public page"; }

    Answer handle(Exchange& ex) override {
        if (auto plain = plainHttpPage(ex, "/vrx.asp")) return *plain;
        AspContext& asp = ex.asp();
        // The public road changes no page: what it reads again and again is asked once.
        asp.context()->keepReads();
        auto& response = asp.response();
        std::string pageId = trimmedSpaces(platform::vb::TextOf(asp.request().QueryString("pageId")));
        if (pageId.empty()) {
            std::string fallback = defaultPageAddress(ex);
            // No return follows this or the later redirects: the steps below rely on Redirect
            // leaving the handler. Without a default address the empty id goes on to getPage.
            if (!fallback.empty()) response.Redirect(fallback);
        }

        // Declared before the snapshot and the page server, which both use the connection: they
        // are destroyed first on every way out, and the lease last.
        auto lease = ex.app.connections->borrow();
        // Everything up to the hit count only reads: seen as of one moment.
        platform::ado::ReadSnapshot snapshot(*lease.connection());
        PageServer server;
        server.connect(platform::com::Variant(lease.connection()));
        server.setCodePage();
        server.getPage(pageId, platform::vb::TextOf(asp.session().Value("vrx_username")),
                       platform::vb::TextOf(asp.session().Value("vrx_password")));
        std::string next = server.securityCheck();
        if (!next.empty()) response.Redirect(next);
        // Asked only after the security check, so a visitor it turns away is not sent on to the
        // application.
        if (platform::com::iequals(server.pgType(), "A")) response.Redirect(server.pgAppURLpublic());

        std::string html = server.preparePage();
        // Only a leading "error:" counts, and its six characters are cut off:
        // "error:/error.asp?error=no_login" redirects to "/error.asp?error=no_login".
        if (html.rfind("error:", 0) == 0) response.Redirect(html.substr(6));
        if (html.empty()) return Answer::status(404);
        // The first two characters of the node id are the site's code: "0103" gives "01".
        html = server.buildLinks(html, server.pgNodeId().substr(0, 2));
        // The page's own title, where the site's templates ask for it with the tag of the host's pages.
        if (std::size_t at = html.find(kFrameTitle); at != std::string::npos) {
            const std::string title = htmlEscape(server.pgTitle());
            for (; at != std::string::npos; at = html.find(kFrameTitle, at + title.size()))
                html.replace(at, kFrameTitle.size(), title);
        }
        // The reads are over and logPage writes, so the snapshot must end first.
        snapshot.end();
        try {
            server.logPage(server.pgPageIdText());
        } catch (const platform::com::ComError& e) {
            ex.app.log.note("hit not counted: " + e.description());
        }
        response.SetContentType("text/html");
        response.Write(html);
        return Answer::handled();
    }
};
}  // namespace

void registerPublicPage(HandlerTable& table) {
    table.mount(Route::exact("/vrx.asp", getAndPost), std::make_unique<PublicPage>());
}

}  // namespace webhost
