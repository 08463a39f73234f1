// Application.cpp - the applications registry.
#include "cms/sites/Application.h"

#include "cms/core/Quoting.h"
#include "cms/sites/RegistryItems.h"
#include "cms/sites/SitesInternal.h"
#include "platform/ado/Recordset.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix {

namespace vb = platform::vb;
using platform::ado::Recordset;
using platform::com::guarded;
using platform::com::Variant;

// Looks applications up with queries on conn_, which connect must set before any lookup, while
// delApplication relies on context_ instead. getApplication is the one lookup that keeps its
// result: it fills the members the app... accessors read, and these hold until the next load. The
// name, id and list lookups return their answer directly and leave the loaded record alone.
Application::Application() : Application(platform::asp::GetObjectContext()) {}

// The null check must come before the two calls on context_, which would otherwise dereference a
// null pointer.
Application::Application(std::shared_ptr<platform::asp::ObjectContext> context) : context_(std::move(context)) {
    if (!context_) platform::com::raise(platform::com::err::CannotCreateObject);
    session_ = context_->session();
    application_ = context_->application();
}

// Resets system_ to "0" rather than to empty text, because getApplication leaves it untouched when
// app_system is null.
void Application::clearProperties() {
    exists_ = false;
    name_.clear();
    description_.clear();
    urlPublic_.clear();
    urlAdmin_.clear();
    urlPublish_.clear();
    system_ = "0";
}

// Passes its error text along instead of wrapping the call in guarded. A record loaded earlier
// stays in the properties, so appExists can still be true after its row is deleted.
std::string Application::delApplication(std::int16_t appId, std::int16_t advId) {
    return deleteRegistryItem(context_, kApplicationKind, appId, advId, "Error in function delApplication !");
}

bool Application::getApplication(std::int16_t appId) {
    // Clearing comes before the query, so a missing row or a failed open cannot leave the previous
    // application's values behind.
    clearProperties();
    return guarded("Error in function getApplication !", [&] {
        Recordset rs;
        rs.Open("select * from VORPIX_APPLICATIONS where app_id = " + std::to_string(appId), conn_);
        if (rs.Eof()) return false;
        auto text = [&](const char* column) { return vb::Trim(vb::TextOf(rs[column].Value())); };
        name_ = text("app_name");
        description_ = text("app_description");
        urlPublic_ = text("app_href_public");
        urlAdmin_ = text("app_href_admin");
        urlPublish_ = text("app_href_publish");
        if (!rs["app_system"].IsNull()) system_ = vb::CStr(rs["app_system"].Value());
        // Set last: if reading a column raises, some texts may already be filled but appExists
        // stays false.
        exists_ = true;
        return true;
    });
}

std::int16_t Application::getApplicationId(std::string_view name) {
    return guarded("Error in function getApplicationId !",
                   [&] { return registryIdOf(conn_, kApplicationKind, name, "", ""); });
}

Variant Application::getApplicationList(std::int16_t listType) {
    return guarded("Error in function getApplicationList !", [&] {
        // Indexed directly by listType, so the order of the entries is part of the interface: 2
        // gives " where app_system = 0 order by app_name". In entry 1 the <> '' test also drops
        // rows whose app_href_publish is null, since SQL does not count a comparison with null as
        // true.
        static constexpr const char* kSelection[] = {
            " order by app_system, app_name",
            " where app_href_publish <> '' order by app_system, app_name",
            " where app_system = 0 order by app_name",
            " where app_system = 1 order by app_name",
        };
        // Has to precede the use of kSelection[listType]; -1 or 4 would read outside the array.
        if (listType < 0 || listType > 3) platform::com::raise(platform::com::err::InvalidProcedureCall);
        using sites::Cell;
        return sites::listOf(conn_,
                             std::string("select app_id, app_name, app_description, app_system from "
                                         "VORPIX_APPLICATIONS") +
                                 kSelection[listType],
                             {{"app_id", Cell::Raw},
                              {"app_name", Cell::Text},
                              {"app_description", Cell::Text},
                              {"app_system", Cell::Raw}});
    });
}

std::string Application::getApplicationName(std::int16_t appId) {
    return guarded("Error in function getApplicationName !", [&]() -> std::string {
        Recordset rs;
        rs.Open("select app_name from VORPIX_APPLICATIONS where app_id = " + std::to_string(appId), conn_);
        // Not trimmed, unlike the name getApplication stores, so the two can differ in outer
        // spaces.
        return rs.Eof() ? "" : vb::TextOf(rs["app_name"].Value());
    });
}

}  // namespace vorpix
