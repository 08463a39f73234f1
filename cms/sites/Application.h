// Application.h - the registry of applications (vorpix_3_1.Application): the web applications that
// pages of type A embed.
//
// The administration pages create one per request, connect it and load one application into its
// properties, look names and numbers up, list the applications in four selections and delete one
// that no page uses (RegistryItems.h). No member adds or changes an application. Creation takes
// Session and Application from the object context bound to the thread and raises 429 outside a
// request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class Application : public platform::com::Dispatch {
public:
    Application();
    explicit Application(std::shared_ptr<platform::asp::ObjectContext> context);

    std::string typeName() const override { return "Application"; }
    // Members and properties by name (RegistryMembers.cpp).
    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;

    void connect(const platform::com::Variant& conn) { conn_ = conn; }

    // "0" deleted, "2" no such application, "3" a page of the design or live tree uses it, "4"
    // another administrator's edit lock, "-10" nobody logged in or no edit right, "-1" rolled back.
    // Works on a connection of its own.
    std::string delApplication(std::int16_t appId, std::int16_t advId = 0);
    // Loads the record (properties below); false, with a cleared record, without a row.
    bool getApplication(std::int16_t appId);
    // The id of the application of that name (taken as given); -1 when none.
    std::int16_t getApplicationId(std::string_view name);
    // listType 0 all, 1 with a publishing address, 2 ordinary, 3 system applications: a table of
    // id, name, description, system flag and an empty column; "" without rows; another listType
    // raises 40000.
    platform::com::Variant getApplicationList(std::int16_t listType);
    // The name as stored; "" when none.
    std::string getApplicationName(std::int16_t appId);

    bool appExists() const { return exists_; }
    const std::string& appName() const { return name_; }
    const std::string& appDescription() const { return description_; }
    const std::string& appURLPublic() const { return urlPublic_; }
    const std::string& appURLAdmin() const { return urlAdmin_; }
    const std::string& appURLPublish() const { return urlPublish_; }
    const std::string& appSystem() const { return system_; }

private:
    void clearProperties();

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;

    bool exists_ = false;
    std::string name_, description_, urlPublic_, urlAdmin_, urlPublish_;
    std::string system_ = "0";
};

}  // namespace vorpix
