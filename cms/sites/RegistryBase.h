// RegistryBase.h - what the three design registry classes (Template, StyleSheet, BaseTemplate)
// share: the request context taken at creation, the caller's connection, the page identity
// members every one of them carries, and the loaded record that their properties read
// (RegistryItems.h does the work of their members).
//
// Creation takes Session and Application from the object context bound to the thread and raises
// 429 outside a request. connect keeps a copy of the caller's value (an open connection or a
// connection text) for all later queries.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cms/sites/RegistryItems.h"
#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class RegistryBase : public platform::com::Dispatch {
public:
    void connect(const platform::com::Variant& conn) { conn_ = conn; }
    const platform::com::Variant& connection() const { return conn_; }

    std::string getNodeId(double pageId) const;
    double getPageId(std::string_view nodeId) const;

protected:
    explicit RegistryBase(std::shared_ptr<platform::asp::ObjectContext> context);

    // Clears the record and loads the item; true when it exists.
    bool load(const RegistryKind& kind, std::int16_t id);

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;
    RegistryRecord record_;
};

}  // namespace vorpix
