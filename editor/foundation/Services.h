// Services.h - CServices, the framework's registry of services by name, and modServiceNames, the
// names of the built-in services by number.
//
// Entries keep registration order (a replacing newcomer goes to the end); names compare without
// regard to case and at most one entry exists per name. Every arrival and departure is told to
// the other services synchronously, in registration order. The registry owns its entries; when
// it ends without Clear they are dropped without any Unregistration call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/Service.h"
#include "platform/ui/Prompt.h"

namespace scrivane {

class CFramework;

class CServices {
public:
    // Registers the service under its name; True when an entry was added. An existing name is
    // kept (False) unless replace, which unregisters and removes the old entry first without
    // telling the others. The newcomer hears of every service already there, then each of them
    // hears of it, then it gets Registration with the framework's configuration store, locale
    // and path. An error ends the registration with what was reached.
    bool Register(CFramework& framework, const std::shared_ptr<IService>& service, const std::string& parentFeature,
                  bool replace);
    // Unregisters and removes the entry of the service's name (which may hold another object);
    // the others are told that the given service left. False when there is no such entry.
    bool UnregisterService(const std::shared_ptr<IService>& service);
    std::shared_ptr<IService> ServiceClass(const std::string& name) const;
    std::shared_ptr<IService> ServiceInterface(const std::string&) const { return nullptr; }
    // Registers nothing: kept for old callers, it shows why and answers False.
    bool RegisterService(platform::ui::Prompt& prompt, const std::shared_ptr<IService>& service, bool replace);
    // Unregisters every service, first registered first; each later one hears of every earlier
    // one leaving. Errors are ignored so one failing service does not keep the others.
    void Clear();
    bool Exists(const std::string& name) const;

    std::size_t Count() const { return entries_.size(); }
    // The registered names in registration order.
    std::vector<std::string> Names() const;

    // The name a service is registered under: its ServiceName, else its class name.
    static std::string ServiceNameOf(const IService* service);

private:
    struct CServiceObject {
        std::string ServiceType;
        std::shared_ptr<IService> ServiceReference;
    };

    std::vector<CServiceObject>::iterator Entry(const std::string& name);
    std::vector<CServiceObject>::const_iterator Entry(const std::string& name) const;

    std::vector<CServiceObject> entries_;
};

namespace modServiceNames {
// The built-in service names by number 1 to 6; another number raises "Subscript out of range".
const std::string& ServiceName(int number);
}  // namespace modServiceNames

}  // namespace scrivane
