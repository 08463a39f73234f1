// NvMediaTransfer.h - the transfer library's one registration function: its creatable classes by
// ProgID.
//
// Registers NvTransfer ("NvMediaTransfer.NvTransfer.1" and "NvMediaTransfer.NvTransfer") and
// LocalFileStore ("NvMediaTransfer.LocalFileStore.1" and "NvMediaTransfer.LocalFileStore").
// Every NvTransfer made gets `host`: the program's message pump and its way to ask the user
// before the first upload (without one, nothing is uploaded; TransferHost.h).
#pragma once

#include "platform/com/ObjectRegistry.h"
#include "upload/client/TransferHost.h"

namespace scrivane::upload {

void registerNvMediaTransfer(platform::com::ObjectRegistry& registry, TransferHost host = {});

}  // namespace scrivane::upload
