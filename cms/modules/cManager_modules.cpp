// cManager_modules.cpp - the administrator check that the content modules' publishing asks for.
#include "cms/core/cManager.h"

#include "cms/rights/AdminTasks.h"

namespace vorpix {

bool cManager::mayPublishModule(rights::AdminTask task, std::string_view site) {
    return loginId_ > 0 && sessionHoldsLogin() && mayDo(task, site);
}

}  // namespace vorpix
