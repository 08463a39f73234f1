// StyleSheet.cpp - the style sheets registry.
#include "cms/sites/StyleSheet.h"

#include "cms/core/Quoting.h"
#include "cms/sites/RegistryItems.h"
#include "cms/sites/RegistryWalk.h"
#include "cms/sites/SitesInternal.h"
#include "platform/com/ComError.h"
#include "platform/vb/Strings.h"

namespace vorpix {

using platform::com::guarded;
using platform::com::Variant;
namespace vb = platform::vb;

// Binds the shared registry routines to the style sheet columns and kind. Questions about a page
// go to effectiveRegistryItem, the check, id lookup and loading go through kStylesheetKind, and
// the list is read by sites::listOf. These members work on conn_, which has to be connected first,
// and run inside guarded so that a failure carries the member's own error text. Deletion differs:
// it is handed context_ and its error text instead.
StyleSheet::StyleSheet() : StyleSheet(platform::asp::GetObjectContext()) {}

StyleSheet::StyleSheet(std::shared_ptr<platform::asp::ObjectContext> context) : RegistryBase(std::move(context)) {}

// getStylesheetName makes the same walk; only the last argument, file or name, differs.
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

std::string StyleSheet::checkStylesheet(std::string_view site, std::string_view lang, std::string_view stylesheetId,
                                        std::string_view name, std::string_view file) {
    return guarded("Error in function checkStylesheet !",
                   [&] { return checkRegistryItem(conn_, kStylesheetKind, site, lang, stylesheetId, name, file); });
}

// Not wrapped in guarded here: the error text is passed along, and the outcome comes back as a
// text code.
std::string StyleSheet::delStylesheet(std::int16_t stylesheetId, std::int16_t advId) {
    return deleteRegistryItem(context_, kStylesheetKind, stylesheetId, advId, "Error in function delStylesheet !");
}

bool StyleSheet::getStylesheet(std::int16_t stylesheetId) {
    // Cleared before the load and outside guarded, so neither a missing row nor a failed read
    // leaves the previous style sheet's values in the record.
    record_ = RegistryRecord{};
    return guarded("Error in function getStylesheet !", [&] { return load(kStylesheetKind, stylesheetId); });
}

std::int16_t StyleSheet::getStylesheetId(std::string_view name, std::string_view site, std::string_view lang) {
    return guarded("Error in function getStylesheetId !",
                   [&] { return registryIdOf(conn_, kStylesheetKind, name, site, lang); });
}

Variant StyleSheet::getStylesheetList(std::string_view site, std::string_view lang) {
    return guarded("Error in function getStylesheetList !", [&] {
        using sites::Cell;
        // Both texts are quoted for the SQL literal. The language is lower-cased to match the
        // stored codes, but the site is only trimmed, so "7" is not padded to "07" here. Raw cells
        // hand the values on as stored, nulls included; with listOf's empty one the table has four
        // columns.
        return sites::listOf(conn_,
                             "select ss_id, ss_Name, ss_Description from VORPIX_STYLESHEETS where ss_site = '" +
                                 sqlQuote(vb::Trim(site)) + "' and ss_lang = '" + sqlQuote(vb::LCase(vb::Trim(lang))) +
                                 "' order by ss_Name",
                             {{"ss_id", Cell::Raw}, {"ss_Name", Cell::Raw}, {"ss_Description", Cell::Raw}});
    });
}

}  // namespace vorpix
