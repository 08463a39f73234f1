// Services.cpp - registering, withdrawing, clearing and finding services.
#include "editor/foundation/Services.h"

#include <array>
#include <exception>

#include "editor/foundation/Framework.h"
#include "editor/foundation/MsgBox.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"

namespace scrivane {

// Keeps the services in one vector and tells them of each other as they come and go. Register,
// UnregisterService and Clear call into the services, and those calls may come back and change
// entries_; so they tell the others from a copy, hold the service by shared_ptr and look at
// entries_ afresh before erasing. Lookups go through Entry, which ignores case, with a name that
// ServiceNameOf supplies. What a service raises as a std::exception stays inside these three
// calls.
std::string CServices::ServiceNameOf(const IService* service) {
    if (!service) return {};
    std::string name = service->ServiceName();
    return name.empty() ? TypeName(*service) : name;
}

// Scans from the front. The iterator holds only until entries_ next changes, so an entry must be
// looked up again after a call into a service.
std::vector<CServices::CServiceObject>::iterator CServices::Entry(const std::string& name) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (platform::com::iequals(it->ServiceType, name)) return it;
    return entries_.end();
}

std::vector<CServices::CServiceObject>::const_iterator CServices::Entry(const std::string& name) const {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (platform::com::iequals(it->ServiceType, name)) return it;
    return entries_.end();
}

bool CServices::Register(CFramework& framework, const std::shared_ptr<IService>& service,
                         const std::string& parentFeature, bool replace) {
    // Set at the moment the entry goes in: a throw before that returns false, one from
    // ParentFeature or Registration returns true with the entry kept.
    bool added = false;
    try {
        if (!service) return false;
        std::string name = ServiceNameOf(service.get());
        if (name.empty()) return false;
        if (auto old = Entry(name); old != entries_.end()) {
            if (!replace) return false;
            // The shared_ptr copy keeps the old service alive through its Unregistration, even if
            // that call removes the entry.
            auto oldService = old->ServiceReference;
            oldService->Unregistration();
            // Searched again, since Unregistration may have added or removed entries and made the
            // iterator old invalid.
            if (auto again = Entry(name); again != entries_.end()) entries_.erase(again);
        }
        // Copies, because a listener may register or withdraw services while it is told.
        auto present = entries_;
        for (auto& entry : present) service->AvailableService(entry.ServiceReference);
        for (auto& entry : present) entry.ServiceReference->AvailableService(service);
        // Added only after both rounds, so this entry cannot yet be found by Exists or
        // ServiceClass while the others hear of the newcomer.
        entries_.push_back({name, service});
        added = true;
        if (!parentFeature.empty()) service->ParentFeature(parentFeature);
        service->Registration(framework.Config(), framework.Locale(), framework.Path());
    } catch (const std::exception&) {
        platform::com::passOver("the service is used as far as it was registered");
    }
    return added;
}

bool CServices::UnregisterService(const std::shared_ptr<IService>& service) {
    try {
        if (!service) return false;
        std::string name = ServiceNameOf(service.get());
        if (name.empty()) return false;
        auto entry = Entry(name);
        if (entry == entries_.end()) return false;
        auto registered = entry->ServiceReference;
        registered->Unregistration();
        if (auto again = Entry(name); again != entries_.end()) entries_.erase(again);
        // Copied after the erase, so the entry just removed is not among those told.
        auto remaining = entries_;
        for (auto& other : remaining) other.ServiceReference->UnavailableService(service);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<IService> CServices::ServiceClass(const std::string& name) const {
    auto entry = Entry(name);
    return entry == entries_.end() ? nullptr : entry->ServiceReference;
}

bool CServices::Exists(const std::string& name) const { return Entry(name) != entries_.end(); }

std::vector<std::string> CServices::Names() const {
    std::vector<std::string> names;
    for (auto& entry : entries_) names.push_back(entry.ServiceType);
    return names;
}

bool CServices::RegisterService(platform::ui::Prompt& prompt, const std::shared_ptr<IService>&, bool) {
    modMsgBox::ShowMessageBox(prompt, "Do not use RegisterService.  It is provided only for compatiblity.", 0, "");
    return false;
}

void CServices::Clear() {
    while (!entries_.empty()) {
        // Held here so that the service outlives its entry and can still be handed to the others
        // below.
        auto removed = entries_.front().ServiceReference;
        bool told = false;
        try {
            std::string name = ServiceNameOf(removed.get());
            if (!name.empty()) {
                // Set before the call, so the others hear of the departure even when
                // Unregistration throws.
                told = true;
                if (auto entry = Entry(name); entry != entries_.end()) entry->ServiceReference->Unregistration();
            }
        } catch (const std::exception&) {
            platform::com::passOver("the other services are still told");
        }
        // The first entry goes even when its service failed, or the loop would never end.
        if (!entries_.empty() && entries_.front().ServiceReference == removed) entries_.erase(entries_.begin());
        // Without a name, or when asking for it threw, the service goes without word to the
        // others.
        if (!told) continue;
        auto remaining = entries_;
        for (auto& other : remaining) {
            try {
                other.ServiceReference->UnavailableService(removed);
            } catch (const std::exception&) {
                platform::com::passOver("the other services are still told");
            }
        }
    }
}

namespace modServiceNames {

const std::string& ServiceName(int number) {
    static const std::array<std::string, 6> names = {"Clean",       "DOMFilter",         "DOMFilter", "Table",
                                                     "CXMLService", "CStyleSheetService"};
    if (number < 1 || number > 6)
        throw platform::com::ComError(platform::com::err::SubscriptOutOfRange, "Subscript out of range");
    // Numbers count from 1 and the array from 0: 4 gives names[3], "Table".
    return names[static_cast<std::size_t>(number - 1)];
}

}  // namespace modServiceNames

}  // namespace scrivane
