// BaseTemplate.cpp - the base templates registry's page lookups.
#include "cms/sites/BaseTemplate.h"

#include "cms/sites/RegistryWalk.h"
#include "platform/com/ComError.h"

namespace vorpix {

using platform::com::guarded;

BaseTemplate::BaseTemplate() : BaseTemplate(platform::asp::GetObjectContext()) {}

BaseTemplate::BaseTemplate(std::shared_ptr<platform::asp::ObjectContext> context) : RegistryBase(std::move(context)) {}

std::string BaseTemplate::getBaseTemplateFile(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getBaseTemplateFile !", [&] {
        return effectiveRegistryItem(conn_, kBaseTemplateColumns, pageIdent, mode, RegistryAnswer::File);
    });
}

std::string BaseTemplate::getBaseTemplateName(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getBaseTemplateName !", [&] {
        return effectiveRegistryItem(conn_, kBaseTemplateColumns, pageIdent, mode, RegistryAnswer::Name);
    });
}

}  // namespace vorpix
