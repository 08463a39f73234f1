// AspBinding.h - the intrinsic objects of platform/asp bound to one HTTP request.
//
// An AspContext is made by Exchange::asp() on the request's thread. It takes the visitor's
// session (starting a new one: Setup.initSession runs before any handler code sees it), binds
// the request's one parsed Request (Exchange::request; its server variables: "HTTP_HOST" is the host the
// read phase settled on, "HTTPS", "SERVER_PORT" and "REMOTE_ADDR" the visitor's (VisitorOrigin.h),
// "SCRIPT_NAME" the path), a Response writing in the
// session's code page and a Server mapping paths below the web root, and binds them as the
// thread's object context for as long as it lives, so every library object created during the
// request finds them. finish() ends the request's part: the Application lock is released if the
// page left it held. writeTo sends what the page wrote as the HTTP response.
#pragma once

#include <memory>

#include "platform/asp/ObjectContext.h"
#include "webhost/HttpMessage.h"

namespace webhost {

class Exchange;

class AspContext {
public:
    explicit AspContext(Exchange& exchange);
    ~AspContext();
    AspContext(const AspContext&) = delete;
    AspContext& operator=(const AspContext&) = delete;

    platform::asp::MemoryRequest& request() { return *request_; }
    platform::asp::MemoryResponse& response() { return *response_; }
    platform::asp::Session& session() { return *context_->session(); }
    platform::asp::Application& application() { return *context_->application(); }
    platform::asp::Server& server() { return *server_; }
    const std::shared_ptr<platform::asp::ObjectContext>& context() const { return context_; }

    // The HTTP response becomes what the page wrote: status, headers, cookies, content type
    // (with the character set of the code page written in, when the page named none) and body.
    void writeTo(HttpResponse& out) const;
    void finish();

private:
    std::shared_ptr<platform::asp::MemoryRequest> request_;
    std::shared_ptr<platform::asp::MemoryResponse> response_;
    std::shared_ptr<platform::asp::MemoryServer> server_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::unique_ptr<platform::asp::ObjectContext::Scope> scope_;
};

}  // namespace webhost
