// NVClean3.h - the cleaner library's one registration function: its creatable classes by ProgID.
//
// Registers, each under its version-dependent ProgID ("nvClean3.NvCleanObject.1") and its
// version-independent one ("nvClean3.NvCleanObject"): NvCleanObject, NvCleanCustomTags,
// NvCleanDTDFile and TagRules. NvCleanOptions is not creatable: a NvCleanObject makes its own.
#pragma once

#include "platform/com/ObjectRegistry.h"

namespace scrivane::cleaner {

void registerNVClean3(platform::com::ObjectRegistry& registry);

}  // namespace scrivane::cleaner
