// cManager.cpp - the manager's object core: creation from the web session, the computer's name,
// month names and the query-string encoding.
#include "cms/core/cManager.h"

#include "cms/core/Quoting.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win32/ProcessMark.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::com::guarded;
using platform::com::Variant;

cManager::cManager() : cManager(platform::asp::GetObjectContext()) {}

cManager::cManager(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
    server_ = context_->server();
    request_ = context_->request();
    loadSession();
}

void cManager::loadSession() {
    // A value that is no number fails creation with the conversion's error, as the session
    // values are only ever written by the login.
    auto value = [&](const char* key) { return session_ ? session_->Value(key) : Variant(); };
    loginId_ = vb::CInt(value("vorpix_loginId"));
    username_ = vb::TextOf(value("vorpix_username"));
    password_ = vb::TextOf(value("vorpix_password"));
    fullname_ = vb::TextOf(value("vorpix_fullname"));
    sitemapLoadLevel_ = vb::CInt(value("vorpix_sitemap_loadLevel"));
    adminTemplatesDir_ = vb::TextOf(value("vorpix_adminTemplates_dir"));
}

std::string cManager::getServerName() {
    return guarded("Error in function getServerName !", []() -> std::string { return platform::win32::computerName(); });
}

std::string cManager::getMonth(std::int16_t monthId) {
    std::int16_t label = vb::CInt(Variant(std::int32_t(2800) + monthId));
    std::string language = session_ ? vb::TextOf(session_->Value("vorpix_current_interface")) : std::string();
    std::string text = vb::TextOf(getVocab(language, label, 1));
    if (!text.empty()) return text;
    return vb::TextOf(getVocab("en", label, 1));
}

std::string cManager::urlencode(std::string_view queryString) const {
    return server_ ? vorpix::urlencode(queryString, *server_) : vorpix::urlencode(queryString);
}

}  // namespace vorpix
