// vorpix_3_1.cpp - the entry point of the server library vorpix_3_1: a host that loads the
// library by its registered path registers the library's classes in the host's object registry
// through it. The classes themselves come whole from the static library vorpix.
#include "BuildStamp.h"
#include "cms/core/Registration.h"

extern "C" __attribute__((visibility("default"))) void vorpix_3_1_registerClasses(platform::com::ObjectRegistry* registry) {
    if (registry) vorpix::registerClasses(*registry);
}

// The source revision the library was built from; the host serves only with a copy of its own.
extern "C" __attribute__((visibility("default"))) const char* vorpix_3_1_buildStamp() { return VORPIX_BUILD_STAMP; }
