// cServer.cpp - creation of the page server and its reads of settings and request values.
#include "cms/pageserver/cServer.h"

#include "cms/core/Quoting.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::Variant;

// Takes the object context of the current request apart once, at creation, and gives the other
// members their reads of settings, session values and server variables. Every reader tests its own
// pointer first, so an absent object yields an empty Variant, empty text or a plain encoding. The
// text and bool readers build on app and ses and convert what those return.
cServer::cServer() : cServer(platform::asp::GetObjectContext()) {}

cServer::cServer(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
    request_ = context_->request();
    server_ = context_->server();
}

Variant cServer::app(std::string_view key) const { return application_ ? application_->Value(key) : Variant(); }

// Switches read as the runtime's CBool reads them; unset (or Null) is off.
bool cServer::appBool(std::string_view key) const {
    Variant v = app(key);
    return !v.isEmpty() && !v.isNull() && vb::CBool(v);
}

std::string cServer::appText(std::string_view key) const { return vb::TextOf(app(key)); }

Variant cServer::ses(std::string_view key) const { return session_ ? session_->Value(key) : Variant(); }

std::string cServer::sesText(std::string_view key) const { return vb::TextOf(ses(key)); }

bool cServer::sesBool(std::string_view key) const {
    // CBool comes last so that it is not handed an Empty or Null value.
    Variant v = ses(key);
    return !v.isEmpty() && !v.isNull() && vb::CBool(v);
}

void cServer::setSes(std::string_view key, Variant value) {
    // Without a session the value is dropped without an error.
    if (session_) session_->SetValue(key, std::move(value));
}

std::string cServer::serverVariable(std::string_view name) const {
    return request_ ? request_->ServerVariables(name) : std::string();
}

std::string cServer::htmlEncode(std::string_view text) const {
    return server_ ? server_->HTMLEncode(text) : platform::asp::htmlEncode(text);
}

std::string cServer::urlencode(std::string_view queryString) const {
    // The namespace qualifier matters: unqualified, the one-argument call would come back to this
    // member without end.
    return server_ ? vorpix::urlencode(queryString, *server_) : vorpix::urlencode(queryString);
}

}  // namespace vorpix
