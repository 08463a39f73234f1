// NvMediaTransfer.cpp - registration of the transfer library's classes.
#include "upload/client/NvMediaTransfer.h"

#include <memory>

#include "upload/client/LocalFileStoreObject.h"
#include "upload/client/NvTransferObject.h"

namespace scrivane::upload {

// Puts two factories into the registry, each under a versioned and a version-independent ProgID,
// so both names of a class make the same kind of object. The transfer factory keeps its own copy
// of host for every object it makes.
void registerNvMediaTransfer(platform::com::ObjectRegistry& registry, TransferHost host) {
    auto transfer = [host] { return std::make_shared<NvTransferObject>(host); };
    auto store = [] { return std::make_shared<LocalFileStoreObject>(); };
    registry.add(kNvTransferClass.progId, transfer);
    registry.add(kNvTransferClass.versionIndependentProgId, transfer);
    registry.add(kLocalFileStoreClass.progId, store);
    registry.add(kLocalFileStoreClass.versionIndependentProgId, store);
}

}  // namespace scrivane::upload
