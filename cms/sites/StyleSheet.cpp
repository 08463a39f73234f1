// StyleSheet.cpp - the style sheets registry's page lookups.
#include "cms/sites/StyleSheet.h"

#include "cms/sites/RegistryWalk.h"
#include "platform/com/ComError.h"

namespace vorpix {

using platform::com::guarded;

StyleSheet::StyleSheet() : StyleSheet(platform::asp::GetObjectContext()) {}

StyleSheet::StyleSheet(std::shared_ptr<platform::asp::ObjectContext> context) : RegistryBase(std::move(context)) {}

std::string StyleSheet::getStylesheetFile(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getStyleSheetFile !", [&] {
        return effectiveRegistryItem(conn_, kStylesheetColumns, pageIdent, mode, RegistryAnswer::File);
    });
}

std::string StyleSheet::getStylesheetName(std::string_view pageIdent, std::string_view mode) {
    return guarded("Error in function getStyleSheetName !", [&] {
        return effectiveRegistryItem(conn_, kStylesheetColumns, pageIdent, mode, RegistryAnswer::Name);
    });
}

}  // namespace vorpix
