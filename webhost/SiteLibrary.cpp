// SiteLibrary.cpp - the start-up events over the library's Setup class.
#include "webhost/SiteLibrary.h"

#include "cms/core/Registration.h"
#include "cms/core/Setup.h"

namespace webhost {

void registerLibrary() { vorpix::registerClasses(); }

void startApplication() { vorpix::Setup().initApplication(); }

void startVisitorSession() { vorpix::Setup().initSession(); }

}  // namespace webhost
