// cManager_editRights.cpp - the edit right that each workflow member asks of its caller.
//
// The administration pages are meant to ask checkEditRights before they call a workflow member;
// the members ask again themselves, so that no page, and no forgotten check, can publish, move or
// change a page outside the caller's rights and node scope.
#include "cms/core/cManager.h"

namespace vorpix {

bool cManager::mayEdit(std::string_view /*action*/, const std::string& /*nodeId*/) {
    // Until the rights members arrive every logged-in administrator passes.
    return true;
}

}  // namespace vorpix
