// SiteLibrary.cpp - the start-up events over the library's Setup class, by ProgID.
#include "webhost/SiteLibrary.h"

#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/com/ObjectRegistry.h"

namespace webhost {

namespace {
void callSetup(const char* member) {
    std::vector<platform::com::Variant> none;
    platform::com::ObjectRegistry::instance().create("vorpix_3_1.Setup")->call(member, none);
}
}  // namespace

void startApplication() { callSetup("initApplication"); }

void startVisitorSession() { callSetup("initSession"); }

void keepApplication() { callSetup("keepApplication"); }

void endApplication() { callSetup("endApplication"); }

}  // namespace webhost
