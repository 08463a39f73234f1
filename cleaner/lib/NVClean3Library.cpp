// NVClean3Library.cpp - the entry point of the NVClean3 shared library: a host that loads the
// library registers its classes in the host's object registry through it.
#include "cleaner/com/NVClean3.h"

extern "C" __attribute__((visibility("default"))) void NVClean3_registerClasses(platform::com::ObjectRegistry* registry) {
    if (registry) scrivane::cleaner::registerNVClean3(*registry);
}
