// Service.cpp - the do-nothing members of IService and the class name of a service.
#include "editor/foundation/Service.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace scrivane {

void IService::Registration(CConfigStore*, CLocale*, CPath*) {}
void IService::ServiceName(const std::string&) {}
void IService::ParentFeature(const std::string&) {}
void IService::AvailableService(const std::shared_ptr<IService>&) {}
void IService::UnavailableService(const std::shared_ptr<IService>&) {}

std::string TypeName(const IService& service) {
    const char* mangled = typeid(service).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && plain) ? plain : mangled;
    std::free(plain);
    // The class name alone, as the automation runtime gives it.
    auto colon = name.rfind("::");
    if (colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace scrivane
