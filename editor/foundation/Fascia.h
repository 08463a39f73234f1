// Fascia.h - IFascia, the face every script facade of the editor shows besides its own members.
//
// A facade is what a page script holds of an editor feature; the face itself does nothing and
// answers empty texts, so facades override only what they need.
#pragma once

#include <memory>
#include <string>

namespace scrivane {

class IService;

class IFascia {
public:
    virtual ~IFascia() = default;
    virtual void AddService(const std::shared_ptr<IService>&) {}
    virtual std::string FeatureName() const { return {}; }
    virtual void FeatureName(const std::string&) {}
    virtual std::string ObjectName() const { return {}; }
    virtual void ObjectName(const std::string&) {}
};

}  // namespace scrivane
