// ModuleFrame.h - what the content modules share: the request context taken at creation, the
// caller's connection, and the loading of a module template.
//
// A module object takes Session, Application and Server from the object context bound to the
// thread (429 outside a request) and keeps a copy of the value given to connect (an open
// connection or a connection text) for every query. A module template is a VORPIX_TEMPLATES row
// with tpl_system 1 whose file lies in the content templates folder + site + "/" + lang + "/".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/asp/ObjectContext.h"
#include "platform/com/Dispatch.h"

namespace vorpix {

class ModuleFrame : public platform::com::Dispatch {
public:
    void connect(const platform::com::Variant& conn) { conn_ = conn; }

protected:
    explicit ModuleFrame(std::shared_ptr<platform::asp::ObjectContext> context);

    // The module template's text with the blocks of the other view removed: every vorpix_admin
    // block in the public view, every vorpix_public block otherwise. nullopt when there is no
    // module template row of that id or its file is missing.
    std::optional<std::string> loadModuleTemplate(std::int16_t templateId, std::string_view site,
                                                  std::string_view lang, bool publicView);
    std::string htmlEncode(std::string_view text) const;

    platform::com::Variant conn_;
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Application> application_;
    std::shared_ptr<platform::asp::Server> server_;
};

}  // namespace vorpix
