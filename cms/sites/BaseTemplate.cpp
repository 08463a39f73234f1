// BaseTemplate.cpp - the base templates registry.
#include "cms/sites/BaseTemplate.h"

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

// Binds the shared registry functions to base templates by handing them kBaseTemplateKind or, for
// the page lookups, kBaseTemplateColumns. The lookups, the name check and the list run on conn_,
// so connect has to come first; deletion takes context_ instead. Only getBaseTemplate changes
// record_, which the btpl... accessors read.
BaseTemplate::BaseTemplate() : BaseTemplate(platform::asp::GetObjectContext()) {}

BaseTemplate::BaseTemplate(std::shared_ptr<platform::asp::ObjectContext> context) : RegistryBase(std::move(context)) {}

// Differs from getBaseTemplateName only in the RegistryAnswer it asks for, so both resolve a page
// by the same walk and a change to that walk affects both.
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

std::string BaseTemplate::checkBaseTemplate(std::string_view site, std::string_view lang,
                                            std::string_view baseTemplateId, std::string_view name,
                                            std::string_view file) {
    return guarded("Error in function checkBaseTemplate !",
                   [&] { return checkRegistryItem(conn_, kBaseTemplateKind, site, lang, baseTemplateId, name, file); });
}

// Leaves record_ as it is, so btplExists still describes the last load after a deletion.
std::string BaseTemplate::delBaseTemplate(std::int16_t baseTemplateId, std::int16_t advId) {
    return deleteRegistryItem(context_, kBaseTemplateKind, baseTemplateId, advId,
                              "Error in function delBaseTemplate !");
}

// A failure surfaces as an error with this function's text, while false means only that no row was
// found; in both cases the earlier record is gone.
bool BaseTemplate::getBaseTemplate(std::int16_t baseTemplateId) {
    record_ = RegistryRecord{};
    return guarded("Error in function getBaseTemplate !", [&] { return load(kBaseTemplateKind, baseTemplateId); });
}

std::int16_t BaseTemplate::getBaseTemplateId(std::string_view name, std::string_view site, std::string_view lang) {
    return guarded("Error in function getBaseTemplateId !",
                   [&] { return registryIdOf(conn_, kBaseTemplateKind, name, site, lang); });
}

// The site is trimmed and the language trimmed and lower-cased before comparison, so " EN " is
// looked up as 'en'. The case of the site is passed on unchanged.
Variant BaseTemplate::getBaseTemplateList(std::string_view site, std::string_view lang) {
    return guarded("Error in function getBaseTemplateList !", [&] {
        using sites::Cell;
        // sqlQuote is applied last, to the final text, because both values are placed between
        // single quotes in the statement; a new text condition needs the same treatment.
        return sites::listOf(
            conn_,
            "select btpl_id, btpl_Name, btpl_Description from VORPIX_BASETEMPLATES where btpl_site = '" +
                sqlQuote(vb::Trim(site)) + "' and btpl_lang = '" + sqlQuote(vb::LCase(vb::Trim(lang))) +
                "' order by btpl_Name",
            {{"btpl_id", Cell::Raw}, {"btpl_Name", Cell::Raw}, {"btpl_Description", Cell::Raw}});
    });
}

}  // namespace vorpix
