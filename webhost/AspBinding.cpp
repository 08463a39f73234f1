// AspBinding.cpp - intrinsic objects over the HTTP request.
#include "webhost/AspBinding.h"

#include "platform/com/NoCase.h"
#include "platform/vb/CodePage.h"
#include "webhost/Exchange.h"
#include "webhost/SiteLibrary.h"

namespace webhost {

namespace asp = platform::asp;

// The response and the context share the visitor's session values. The scope is opened once the
// context is complete and before startVisitorSession, which takes no arguments and so relies on
// the current context.
AspContext::AspContext(Exchange& ex) {
    VisitorSession& visitor = ex.session();

    request_ = ex.requestObject();
    response_ = std::make_shared<asp::MemoryResponse>(visitor.values);
    server_ = std::make_shared<asp::MemoryServer>(ex.app.webRoot, ex.target.path);
    context_ = std::make_shared<asp::ObjectContext>(visitor.values, ex.app.application, request_, response_, server_);
    scope_ = std::make_unique<asp::ObjectContext::Scope>(context_);

    if (ex.sessionIsNew() && !visitor.started) {
        try {
            startVisitorSession();
        } catch (...) {
            // A session whose start failed is not kept: the visitor's next request starts anew.
            ex.dropNewSession();
            throw;
        }
        // Set after the start has succeeded, so it runs once per session.
        visitor.started = true;
    }
}

AspContext::~AspContext() { finish(); }

// Releases the application's locks if the page left them held. The destructor calls it as well, so
// it may run twice; another kind of application object is left alone.
void AspContext::finish() {
    if (auto* app = dynamic_cast<asp::MemoryApplication*>(context_->application().get())) app->ReleaseLocks();
}

void AspContext::writeTo(HttpResponse& out) const {
    out.status = response_->StatusCode();
    for (const auto& [name, value] : response_->Headers()) out.addHeader(name, value);
    for (const auto& cookie : response_->CookiesToSet()) out.addHeader("Set-Cookie", asp::setCookieHeader(cookie));
    std::string type = response_->ContentTypeHeader();
    // A charset is added just for text types whose page set none: "text/html" with the UTF-8 code
    // page becomes "text/html; charset=utf-8". An unknown code page with an empty charset name
    // adds nothing.
    if (response_->CharSet().empty() && platform::com::asciiLowerCopy(type).rfind("text/", 0) == 0) {
        int codePage = response_->CodePage();
        std::string charset = codePage == platform::vb::kUtf8CodePage ? "utf-8" : platform::vb::charsetOfCodePage(codePage);
        if (!charset.empty()) type += "; charset=" + platform::com::asciiLowerCopy(charset);
    }
    // A file takes the place of the buffered body; the two are not combined.
    if (response_->File())
        out.file = response_->File();
    else
        out.body = response_->Body();
    out.setHeader("Content-Type", type);
}

}  // namespace webhost
