// Registration.h - the server library's classes by ProgID ("vorpix_3_1." + class name).
//
// The web host (and any program that creates the library's objects by name) calls
// registerClasses once at start-up; nothing registers itself from a static initialiser. Each
// factory creates the object in the object context bound to the calling thread, as the classes
// take their intrinsic objects when they are created.
#pragma once

#include "platform/com/ObjectRegistry.h"

namespace vorpix {

void registerClasses(platform::com::ObjectRegistry& registry = platform::com::ObjectRegistry::instance());

}  // namespace vorpix
