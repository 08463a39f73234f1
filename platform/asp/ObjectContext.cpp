// ObjectContext.cpp - the per-thread binding of a request's intrinsic objects.
#include "platform/asp/ObjectContext.h"

#include "platform/asp/AspInternal.h"
#include "platform/vb/Conversions.h"

namespace platform::asp {

using com::Variant;

namespace {
// Keeps one current context per thread and finds the intrinsic objects in it by name. A Scope puts
// its context in this variable and puts the earlier one back when it ends; the free functions
// below read it, so they see only what their own thread has bound.
thread_local std::shared_ptr<ObjectContext> boundContext;
}

ObjectContext::ObjectContext(std::shared_ptr<Session> session, std::shared_ptr<Application> application,
                             std::shared_ptr<Request> request, std::shared_ptr<Response> response,
                             std::shared_ptr<Server> server)
    : session_(std::move(session)), application_(std::move(application)), request_(std::move(request)),
      response_(std::move(response)), server_(std::move(server)) {}

Variant ObjectContext::Item(std::string_view name) const {
    // A null pointer becomes Empty, so an object that was not supplied reads like an unknown name.
    auto wrap = [](const auto& object) { return object ? Variant(object) : Variant(); };
    if (com::iequals(name, "Session")) return wrap(session_);
    if (com::iequals(name, "Application")) return wrap(application_);
    if (com::iequals(name, "Request")) return wrap(request_);
    if (com::iequals(name, "Response")) return wrap(response_);
    if (com::iequals(name, "Server")) return wrap(server_);
    return Variant();
}

Variant ObjectContext::get(std::string_view name) {
    Variant v = Item(name);
    // Empty sends the name on to the base class.
    return v.isEmpty() ? Dispatch::get(name) : v;
}

Variant ObjectContext::call(std::string_view name, std::vector<Variant>& args) {
    if (internal::isDefaultMember(name)) return Item(vb::CStr(internal::arg(args, 0)));
    if (args.empty()) return get(name);
    return Dispatch::call(name, args);
}

// Scopes nest: with A bound, a Scope for B keeps A in previous_ and its end restores A. They must
// end in reverse order, on the thread that made them.
ObjectContext::Scope::Scope(std::shared_ptr<ObjectContext> context) : previous_(std::move(boundContext)) {
    boundContext = std::move(context);
}

ObjectContext::Scope::~Scope() { boundContext = std::move(previous_); }

std::shared_ptr<ObjectContext> GetObjectContext() { return boundContext; }

// The pointer is borrowed from the context and dangles once that context is destroyed or keepReads
// replaces the memo.
ReadMemo* boundReadMemo() { return boundContext ? boundContext->readMemo() : nullptr; }

}  // namespace platform::asp
