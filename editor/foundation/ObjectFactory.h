// ObjectFactory.h - CObjectFactory: outside objects created by ProgID only where the machine
// allows that ProgID for that feature.
//
// The allow-list is the per-machine key "Software\Norvak\Scrivane 3\Features\" + the feature
// name; the value the caller names (an empty name means the value named "(Default)") holds the
// one ProgID that may be created, compared without regard to case. A configuration can therefore
// name an outside object, but only an administrator of the machine can let it run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/com/Variant.h"

namespace scrivane {

inline constexpr const char* kFeatureAllowListKey = "Software\\Norvak\\Scrivane 3\\Features\\";

class CObjectFactory {
public:
    CObjectFactory() = default;
    // Reads the allow-list below another settings root (tests).
    explicit CObjectFactory(std::filesystem::path registryRoot) : registryRoot_(std::move(registryRoot)) {}

    // The object made from the ProgID when it is allowed for the feature; nothing when it is not
    // allowed or cannot be created. The server name is accepted and not used: objects are made in
    // this process. Never raises.
    platform::com::ObjectRef Create(const std::string& strProgID, const std::string& strServerName,
                                    std::string& strName, const std::string& strFeatureName) const;
    // An empty value name becomes "(Default)" (the caller's variable too).
    bool VerifyProgID(const std::string& strProgID, std::string& strName, const std::string& strFeatureName) const;

private:
    std::optional<std::filesystem::path> registryRoot_;
};

}  // namespace scrivane
