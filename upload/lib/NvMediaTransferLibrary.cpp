// NvMediaTransferLibrary.cpp - the entry point of the NvMediaTransfer shared library: a host that
// loads the library registers its classes in the host's object registry through it.
#include "upload/client/NvMediaTransfer.h"

extern "C" __attribute__((visibility("default"))) void NvMediaTransfer_registerClasses(
    platform::com::ObjectRegistry* registry) {
    if (registry) scrivane::upload::registerNvMediaTransfer(*registry);
}
