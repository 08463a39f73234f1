// Glosset3Library.cpp - the entry point of the Glosset3 shared library: a host that loads the
// library registers its class in the host's object registry through it.
#include "schemastore/Glosset3.h"

extern "C" __attribute__((visibility("default"))) void Glosset3_registerClasses(platform::com::ObjectRegistry* registry) {
    if (registry) scrivane::registerGlosset3(*registry);
}
