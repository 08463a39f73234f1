// Service.h - IService, the face every editor service shows the registry, and CServiceBase, the
// stored-name form the built-in services share.
//
// A service is registered under its name (ServiceName, else its class name) and is told of the
// other services as they arrive and leave, so that it can keep and drop references to them. The
// default members do nothing and answer an empty text or nothing.
#pragma once

#include <memory>
#include <string>

namespace scrivane {

class CConfigStore;
class CLocale;
class CPath;

class IService {
public:
    virtual ~IService() = default;

    // Called once, after the entry was added: keep what is needed of the three.
    virtual void Registration(CConfigStore* config, CLocale* locale, CPath* path);
    // Unregistered, replaced or cleared: release every reference held, to other services too.
    virtual void Unregistration() {}
    virtual std::string ServiceName() const { return {}; }
    virtual void ServiceName(const std::string& name);
    virtual std::string ParentFeature() const { return {}; }
    virtual void ParentFeature(const std::string& name);
    // Another service arrived; the service may keep a reference to it.
    virtual void AvailableService(const std::shared_ptr<IService>& service);
    // Another service left; any reference to it must be dropped.
    virtual void UnavailableService(const std::shared_ptr<IService>& service);
    // The object behind the service, to reach its own interface.
    virtual std::shared_ptr<IService> ServiceObject() { return nullptr; }
};

// The class name of a service object, without namespace ("CMediaFileInfo").
std::string TypeName(const IService& service);

// A built-in service: keeps the name and parent feature it is given, answers itself as its object.
class CServiceBase : public IService, public std::enable_shared_from_this<CServiceBase> {
public:
    std::string ServiceName() const override { return serviceName_; }
    void ServiceName(const std::string& name) override { serviceName_ = name; }
    std::string ParentFeature() const override { return parentFeature_; }
    void ParentFeature(const std::string& name) override { parentFeature_ = name; }
    std::shared_ptr<IService> ServiceObject() override { return shared_from_this(); }

private:
    std::string serviceName_;
    std::string parentFeature_;
};

}  // namespace scrivane
