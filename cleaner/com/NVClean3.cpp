// NVClean3.cpp - registration of the cleaner library's classes.
#include "cleaner/com/NVClean3.h"

#include "cleaner/com/NvCleanCustomTags.h"
#include "cleaner/com/NvCleanInert.h"
#include "cleaner/com/NvCleanObject.h"

namespace scrivane::cleaner {

namespace {

// Enters the cleaner's creatable classes in an object registry, giving each class one factory
// under two ProgIDs, so that either name makes a new object of the same type.
template <typename T>
void addBoth(platform::com::ObjectRegistry& registry, const std::string& versioned) {
    auto factory = [] { return std::make_shared<T>(); };
    registry.add(versioned, factory);
    // Dropping two characters takes off ".1", so a ProgID passed in must end in a dot and a single
    // digit.
    registry.add(versioned.substr(0, versioned.size() - 2), factory);
}

}  // namespace

void registerNVClean3(platform::com::ObjectRegistry& registry) {
    addBoth<com::NvCleanObject>(registry, com::kNvCleanObjectProgId);
    addBoth<com::NvCleanCustomTags>(registry, com::kNvCleanCustomTagsProgId);
    addBoth<com::NvCleanDTDFile>(registry, com::kNvCleanDTDFileProgId);
    addBoth<com::TagRules>(registry, com::kTagRulesProgId);
}

}  // namespace scrivane::cleaner
