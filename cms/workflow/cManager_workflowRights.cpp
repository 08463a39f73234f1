// cManager_workflowRights.cpp - the edit right that each workflow member asks of its caller.
//
// The administration pages are meant to ask checkEditRights before they call a workflow member;
// the members ask again themselves, so that no page, and no forgotten check, can publish, move or
// change a page outside the caller's rights and node scope. The website is the one of the page's
// tree path; a session that no longer holds its login has no rights.
#include "cms/core/cManager.h"

#include "cms/core/TreePath.h"

namespace vorpix {

bool cManager::mayEdit(std::string_view action, const std::string& nodeId) {
    return checkEditRights(action, tree::siteOf(nodeId), tree::langOf(nodeId), nodeId);
}

}  // namespace vorpix
