// cManager_languages.cpp - content languages: keeping the Application's shared character set in
// step with the languages.
#include "cms/core/cManager.h"

#include "cms/core/CommonCharset.h"

namespace vorpix {

void cManager::refreshDefaultCharset() {
    CommonCharset common = commonCharset(conn_);
    platform::asp::ApplicationLock hold(*application_);
    application_->SetValue("vorpix_charset", platform::com::Variant(common.label));
    application_->SetValue("vorpix_codepage", platform::com::Variant(common.codePage));
}

}  // namespace vorpix
