// NvMediaTransferTypes.h - what the NvMediaTransfer type library says of its classes and
// interfaces: the library's and classes' ids and ProgIDs, and the dispatch ids of every member of
// INvTransfer, of the event interface _INvFireEvent and of ILocalFileStore, in slot order.
//
// The late-bound faces of the library's objects (NvTransferObject, LocalFileStoreObject) answer
// exactly these names (without regard to case) and ids; anything else raises 438.
#pragma once

#include <cstdint>

#include "platform/com/DispatchIds.h"

namespace scrivane::upload {

inline constexpr const char* kNvMediaTransferLibraryName = "NVMEDIATRANSFERLib";
inline constexpr const char* kNvMediaTransferLibraryId = "{A6FC58AE-EEC6-4BC0-AB25-DDD10D3150F4}";
inline constexpr std::int32_t kNvMediaTransferLibraryMajor = 1;
inline constexpr std::int32_t kNvMediaTransferLibraryMinor = 0;

// A creatable class of the library, as its self-registration records it.
struct ClassIdentity {
    const char* name;
    const char* classId;
    const char* progId;                     // version-dependent ("….1")
    const char* versionIndependentProgId;
    const char* defaultInterface;
    const char* defaultInterfaceId;
    const char* sourceInterface;            // its event interface; "" for none
    const char* sourceInterfaceId;
    const char* threadingModel;
};

inline constexpr ClassIdentity kNvTransferClass{
    "NvTransfer",
    "{4AC98A5E-DB43-4E97-AD41-A8D0D0ADACF7}",
    "NvMediaTransfer.NvTransfer.1",
    "NvMediaTransfer.NvTransfer",
    "INvTransfer",
    "{314DD2D7-A1B3-43F0-A8AA-2B6476B92DB8}",
    "_INvFireEvent",
    "{99E631BA-AD16-471A-9E69-3CCA5BBEBB16}",
    "Both",
};

inline constexpr ClassIdentity kLocalFileStoreClass{
    "LocalFileStore",
    "{CA201499-1786-4BCE-9D2B-31D17F64FDD9}",
    "NvMediaTransfer.LocalFileStore.1",
    "NvMediaTransfer.LocalFileStore",
    "ILocalFileStore",
    "{9D7B2A0C-CC21-451E-B040-481CFF9C5F0F}",
    "",
    "",
    "Both",
};

// Members of INvTransfer, ids 1 to 25.
const platform::com::DispatchIds& INvTransferIds();
// Events of _INvFireEvent, ids 1 to 5 (the order of upload::EventKind).
const platform::com::DispatchIds& INvFireEventIds();
// Members of ILocalFileStore, ids 1 to 6.
const platform::com::DispatchIds& ILocalFileStoreIds();

}  // namespace scrivane::upload
