// cManager_siteCodes.cpp - whether a site code or a content language code is registered.
//
// Both take the code exactly as given: a code that is not two characters long is no code, and
// answers false without asking the database.
#include "cms/core/cManager.h"

#include "cms/core/HeldParents.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"

namespace vorpix {

using platform::com::Variant;


bool cManager::isSite(std::string_view site) {
    return platform::com::guarded("Error in function isSite !", [&] {
        return platform::vb::Len(site) == 2 && parents::there(conn_, parents::kSites, "site", site);
    });
}

bool cManager::isLang(std::string_view lang) {
    return platform::com::guarded("Error in function isLang !", [&] {
        return platform::vb::Len(lang) == 2 && parents::there(conn_, parents::kLanguages, "lang", lang);
    });
}

}  // namespace vorpix
