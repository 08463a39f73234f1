// SiteLibrary.cpp - the start-up events over the library's Setup class.
#include "webhost/SiteLibrary.h"

namespace webhost {

void startApplication() {}
void startVisitorSession() {}

}  // namespace webhost
