// ObjectFactory.cpp - the allow-list check and the creation by ProgID.
#include "editor/foundation/ObjectFactory.h"

#include <exception>

#include "editor/foundation/Registry.h"
#include "platform/com/NoCase.h"
#include "platform/com/ObjectRegistry.h"

namespace scrivane {

// Creates an object by ProgID only after the registry has confirmed it for the feature. Creation
// runs the check first and asks the object registry only when the stored value equals the ProgID.
// A standard exception in either step becomes a refusal, false or null, so callers cannot tell a
// forbidden object from a failed one.
bool CObjectFactory::VerifyProgID(const std::string& strProgID, std::string& strName,
                                  const std::string& strFeatureName) const {
    if (strName.empty()) strName = "(Default)";
    try {
        CRegistry registry = registryRoot_ ? CRegistry(*registryRoot_) : CRegistry();
        registry.QueryValue(platform::win32::HKEY_LOCAL_MACHINE, kFeatureAllowListKey + strFeatureName, strName);
        // An empty ProgID is refused before the comparison, so an empty registry value cannot
        // match it.
        return !strProgID.empty() && platform::com::iequals(registry.Value(), strProgID);
    } catch (const std::exception&) {
        return false;
    }
}

platform::com::ObjectRef CObjectFactory::Create(const std::string& strProgID, const std::string&, std::string& strName,
                                                const std::string& strFeatureName) const {
    try {
        if (!VerifyProgID(strProgID, strName, strFeatureName)) return nullptr;
        return platform::com::ObjectRegistry::instance().create(strProgID);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace scrivane
