// Template.cpp - the content templates registry's page lookups.
#include "cms/sites/Template.h"

#include "cms/sites/RegistryWalk.h"
#include "platform/com/ComError.h"

namespace vorpix {

using platform::com::guarded;

Template::Template() : Template(platform::asp::GetObjectContext()) {}

Template::Template(std::shared_ptr<platform::asp::ObjectContext> context) : RegistryBase(std::move(context)) {}

std::string Template::getTemplateFile(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getTemplateFile !", [&] {
        return effectiveRegistryItem(conn_, kTemplateColumns, pageIdent, mode, RegistryAnswer::File);
    });
}

std::string Template::getTemplateName(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getTemplateName !", [&] {
        return effectiveRegistryItem(conn_, kTemplateColumns, pageIdent, mode, RegistryAnswer::Name);
    });
}

}  // namespace vorpix
