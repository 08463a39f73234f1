// ObjectContext.h - the object context of the current call and the intrinsic objects in it.
//
// The web host binds one context to the thread that runs a request (ObjectContext::Scope);
// a class of the library, created anywhere during that request, asks GetObjectContext() for it
// and takes Session, Application, Request and Server when it is created, and Response only
// at the moment it writes. `Item` answers by name ("Session", "Application", "Request",
// "Response", "Server", without regard to case) the object as a Variant, Empty for other names.
// Outside a request (a desktop program, a test that binds nothing) there is no context.
#pragma once

#include <memory>
#include <string_view>

#include "platform/asp/Application.h"
#include "platform/asp/Request.h"
#include "platform/asp/Response.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"

namespace platform::asp {

class ObjectContext : public com::Dispatch {
public:
    ObjectContext(std::shared_ptr<Session> session, std::shared_ptr<Application> application,
                  std::shared_ptr<Request> request, std::shared_ptr<Response> response, std::shared_ptr<Server> server);

    const std::shared_ptr<Session>& session() const { return session_; }
    const std::shared_ptr<Application>& application() const { return application_; }
    const std::shared_ptr<Request>& request() const { return request_; }
    const std::shared_ptr<Response>& response() const { return response_; }
    const std::shared_ptr<Server>& server() const { return server_; }

    com::Variant Item(std::string_view name) const;

    std::string typeName() const override { return "ObjectContext"; }
    com::Variant get(std::string_view name) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;

    // Binds a context to the calling thread for its lifetime (restoring the one before).
    class Scope {
    public:
        explicit Scope(std::shared_ptr<ObjectContext> context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<ObjectContext> previous_;
    };

private:
    std::shared_ptr<Session> session_;
    std::shared_ptr<Application> application_;
    std::shared_ptr<Request> request_;
    std::shared_ptr<Response> response_;
    std::shared_ptr<Server> server_;
};

// The context bound to the calling thread; null when none is.
std::shared_ptr<ObjectContext> GetObjectContext();

}  // namespace platform::asp
